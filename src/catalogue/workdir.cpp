#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

#include "naming.h"

namespace {
// Enough draws that a few names taken by chance never matter; bounded, so
// that a temporary folder where nothing can be created ends the start.
constexpr int kNameDraws = 100;
constexpr int kCreateAttempts = 10;

bool createdWorkDir = false;

// Creates `path` only where nothing at all exists under that name (a folder,
// a file or a link, even a dangling one), private to the user where the
// platform has modes.
bool createFreshDirectory(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0;
#else
    return QDir().mkdir(path);
#endif
}

void makeDataFolder()
{
    const QDir workFolder(workDir);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (workFolder.mkdir(QStringLiteral("Data")))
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

QString drawWorkName()
{
    return makeRandomName(QStringLiteral("zelk"), QStringLiteral(".tmp"), 5);
}

QString composeWorkDir(const QString &root, const QString &name)
{
    QString dir = root + QLatin1Char('/') + name + QLatin1Char('/');
    return dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool prepareWorkDirs()
{
    tempRoot.replace(QLatin1Char('\\'), QLatin1Char('/'));
    createdWorkDir = false;
    for (int draw = 0; draw < kNameDraws; ++draw) {
        if (draw > 0)
            workName = drawWorkName();
        workDir = composeWorkDir(tempRoot, workName);
        if (createFreshDirectory(tempRoot + QLatin1Char('/') + workName)) {
            createdWorkDir = true;
            makeDataFolder();
            return true;
        }
    }
    return false;
}

bool ownsWorkDir()
{
    // Still the directory this run made, not a link put in its place.
    return createdWorkDir && !workDir.isEmpty() && !QFileInfo(QDir::cleanPath(workDir)).isSymLink();
}
