// The configuration reader against QSettings' own INI format on the same
// text: both must give the same keys and the same values wherever QSettings
// reads plain text, that is wherever no value starts with "@" (QSettings
// decodes those, and may abort doing so).

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "catalogue/plainini.h"
#include "fuzzcheck.h"

namespace {
QTemporaryDir *scratch = nullptr;
int fileNumber = 0;

bool startsWithAt(const QVariant &value)
{
    const QStringList texts = value.userType() == QMetaType::QStringList ? value.toStringList()
                                                                          : QStringList{value.toString()};
    for (const QString &text : texts) {
        if (text.startsWith(QLatin1Char('@')))
            return true;
    }
    return false;
}

// A file of its own for every read: QSettings caches each path it has read,
// whatever the format.
QString writeFile(const QByteArray &text)
{
    const QString path = scratch->filePath(QString::number(++fileNumber));
    QFile file(path);
    FUZZ_EXPECT(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    return path;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    scratch = new QTemporaryDir;
    return scratch->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    if (text.contains('@'))
        return 0;
    const QSettings::SettingsMap read = readPlainIni(text);
    for (const QVariant &value : read) {
        FUZZ_EXPECT(value.userType() == QMetaType::QString || value.userType() == QMetaType::QStringList);
        // Escapes can still spell an "@": QSettings is not safe there.
        if (startsWithAt(value))
            return 0;
    }

    const QString oursPath = writeFile(text);
    const QString frameworkPath = writeFile(text);
    {
        QSettings ours(oursPath, plainIniFormat());
        QSettings framework(frameworkPath, QSettings::IniFormat);
        // allKeys makes QSettings read every section, so that both sides
        // resolve a key given twice in the same order.
        const QStringList keys = framework.allKeys();
        FUZZ_EXPECT(ours.allKeys() == keys);
        for (const QString &key : keys) {
            if (key.isEmpty())
                continue;
            const QVariant mine = ours.value(key);
            const QVariant theirs = framework.value(key);
            FUZZ_EXPECT(mine.userType() == theirs.userType() && mine == theirs);
        }
    }
    QFile::remove(oursPath);
    QFile::remove(frameworkPath);
    return 0;
}
