// readCatalogueConfig over any configuration text. Each input goes to a
// config.ini at a path of its own: QSettings caches INI files per path.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue.h"
#include "catalogue/naming.h"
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

// The table is filled from slot 0 without gaps, every filled slot whole, and
// each local path lies in the working directory's "Data" folder.
void checkTable()
{
    int slot = 0;
    for (; slot < kCatalogueSlots && catalogueName[slot]; ++slot) {
        FUZZ_EXPECT(!catalogueName[slot]->isEmpty());
        FUZZ_EXPECT(catalogueUrl[slot] && catalogueLocalPath[slot]);
        FUZZ_EXPECT(*catalogueLocalPath[slot] == workDir + QStringLiteral("Data/") + fileNameFromUrl(*catalogueUrl[slot]));
    }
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

    FUZZ_EXPECT(readCatalogueConfig());
    checkTable();
    // The reader writes nothing: the folder holds the configuration as it was.
    FUZZ_EXPECT(QDir(workDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                == QStringList{QStringLiteral("config.ini")});
    FUZZ_EXPECT(config.open(QIODevice::ReadOnly) && config.readAll() == text);
    config.close();

    resetCatalogue();
    QDir(workDir).removeRecursively();
    return 0;
}
