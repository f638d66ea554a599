// readCatalogueConfig over any configuration text. Each input goes to a
// config.ini at a path of its own: QSettings caches INI files per path.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue.h"
#include "catalogue/naming.h"
#include "catalogue/plainini.h"
#include "catalogue/workdir.h"
#include "catalogue_reset.h"
#include "fuzzcheck.h"

namespace {
QTemporaryDir *scratch = nullptr;
int inputNumber = 0;

bool tableHolds(const QString &name)
{
    for (int slot = 0; slot < kCatalogueSlots && catalogueName[slot]; ++slot) {
        if (*catalogueName[slot] == name)
            return true;
    }
    return false;
}

// The table holds the entries the text gives, in the order of their numbers,
// up to the first missing or empty name: slot i has entry i + 1's name, URL
// and verification value as the text reads without QSettings in between.
// Each local path is the URL's last segment (up to a zero character) inside
// the "Data/" folder of the working directory, or that folder itself when the
// segment or the URL is too long for its buffer (255 and 1000 bytes).
void checkTable(const QByteArray &text)
{
    const QSettings::SettingsMap values = readPlainIni(text);
    const auto value = [&](int entry, const char *key) {
        return values.value(QString::fromLatin1(key).arg(entry)).toString();
    };
    const QString dataFolder = workDir + QStringLiteral("Data/");
    int slot = 0;
    for (; slot < kCatalogueSlots && catalogueName[slot]; ++slot) {
        const int entry = slot + 1;
        FUZZ_EXPECT(*catalogueName[slot] == value(entry, "menu/%1") && !catalogueName[slot]->isEmpty());
        FUZZ_EXPECT(catalogueUrl[slot] && *catalogueUrl[slot] == value(entry, "%1/URL1"));
        FUZZ_EXPECT(catalogueNeedVerify[slot] == (stringToInt(value(entry, "%1/NEEDVERIFY")) != 0));

        FUZZ_EXPECT(catalogueLocalPath[slot] && catalogueLocalPath[slot]->startsWith(dataFolder));
        const QString name = catalogueLocalPath[slot]->mid(dataFolder.size());
        const QString url = catalogueUrl[slot]->left(catalogueUrl[slot]->indexOf(QChar(0)));
        // As bytes: the name is taken from the URL's UTF-8.
        const QString lastSegment = QString::fromUtf8(url.mid(url.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
        const bool tooLong = lastSegment.toUtf8().size() >= 255 || url.toUtf8().size() >= 1000;
        FUZZ_EXPECT(tooLong ? name.isEmpty() : name == lastSegment);
    }
    FUZZ_EXPECT(slot == kCatalogueSlots || value(slot + 1, "menu/%1").isEmpty());
    for (; slot < kCatalogueSlots; ++slot)
        FUZZ_EXPECT(!catalogueName[slot] && !catalogueUrl[slot] && !catalogueLocalPath[slot] && !catalogueNeedVerify[slot]);

    const struct { const char *name; bool flag; } known[] = {
        {"Asha Series", hasAshaSeries}, {"BB5", hasBB5}, {"Care Suite", hasCareSuite},
        {"DCT4/WD2", hasDct4Wd2}, {"DPM", hasDpm}, {"Lumia Series", hasLumiaSeries},
        {"PHOENIX", hasPhoenix}, {"Software Updater", hasSoftwareUpdater}, {"X Series", hasXSeries},
        {"Adservice", hasAdservice}, {"Adservice_img", hasAdserviceImg},
    };
    for (const auto &entry : known)
        FUZZ_EXPECT(entry.flag == tableHolds(QString::fromUtf8(entry.name)));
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
    workDir = scratch->filePath(QString::number(++inputNumber)) + QLatin1Char('/');
    FUZZ_EXPECT(QDir().mkpath(workDir));
    QFile config(workDir + QStringLiteral("config.ini"));
    FUZZ_EXPECT(config.open(QIODevice::WriteOnly) && config.write(text) == text.size());
    config.close();

    readCatalogueConfig();
    checkTable(text);
    // The reader writes nothing: the folder holds the configuration as it was.
    FUZZ_EXPECT(QDir(workDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                == QStringList{QStringLiteral("config.ini")});
    FUZZ_EXPECT(config.open(QIODevice::ReadOnly) && config.readAll() == text);
    config.close();

    resetCatalogue();
    QDir(workDir).removeRecursively();
    return 0;
}
