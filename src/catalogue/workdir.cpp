#include "workdir.h"

#include <QDir>

namespace {
constexpr int kCreateAttempts = 10;

void makeDirectory(const QDir &parent, const QDir &target, const QString &name)
{
    if (target.exists())
        return;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (parent.mkdir(name))
            return;
    }
}
} // namespace

QString tempRootFromEnvironment()
{
#ifdef Q_OS_WIN
    // Windows holds the variable as UTF-16; its narrow form is in the ANSI
    // code page, which cannot name every folder and is not UTF-8.
    const QString root = qEnvironmentVariable("TMP");
#else
    const QByteArray tmp = qgetenv("TMP");
    const QString root = QString::fromUtf8(tmp.constData());
#endif
    // Outside Windows TMP is usually unset; the file system's root is no place
    // for an ordinary user's working directory.
    return root.isEmpty() ? QDir::tempPath() : root;
}

QString composeWorkDir(const QString &root, const QString &name)
{
    QString dir = root + QLatin1Char('/') + name + QLatin1Char('/');
    return dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void prepareWorkDirs()
{
    tempRoot.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir tempFolder(tempRoot);
    const QDir workFolder(tempRoot + QLatin1Char('/') + workName);
    const QDir dataFolder(tempRoot + QLatin1Char('/') + workName + QLatin1String("/Data"));

    makeDirectory(tempFolder, workFolder, workName);
    makeDirectory(workFolder, dataFolder, QStringLiteral("Data"));
}
