#include "catalogue.h"

#include <QFileInfo>
#include <QSettings>

#include "naming.h"
#include "plainini.h"
#include "workdir.h"

QString *catalogueName[kCatalogueSlots] = {};
QString *catalogueUrl[kCatalogueSlots] = {};
QString *catalogueLocalPath[kCatalogueSlots] = {};
bool catalogueNeedVerify[kCatalogueSlots] = {};

bool hasAshaSeries = false;
bool hasBB5 = false;
bool hasCareSuite = false;
bool hasDct4Wd2 = false;
bool hasDpm = false;
bool hasLumiaSeries = false;
bool hasPhoenix = false;
bool hasSoftwareUpdater = false;
bool hasXSeries = false;
bool hasAdservice = false;
bool hasAdserviceImg = false;

namespace {
struct KnownName
{
    const char *name;
    bool *flag;
};

const KnownName kKnownNames[] = {
    {"Asha Series", &hasAshaSeries},
    {"BB5", &hasBB5},
    {"Care Suite", &hasCareSuite},
    {"DCT4/WD2", &hasDct4Wd2},
    {"DPM", &hasDpm},
    {"Lumia Series", &hasLumiaSeries},
    {"PHOENIX", &hasPhoenix},
    {"Software Updater", &hasSoftwareUpdater},
    {"X Series", &hasXSeries},
    {"Adservice", &hasAdservice},
    {"Adservice_img", &hasAdserviceImg},
};

// Exact comparison: same length, same UTF-16 code units, nothing trimmed.
bool tableHoldsName(const QString &name)
{
    for (int slot = 0; slot < kCatalogueSlots && catalogueName[slot]; ++slot) {
        if (*catalogueName[slot] == name)
            return true;
    }
    return false;
}

void deleteTexts(QString *(&texts)[kCatalogueSlots])
{
    for (int slot = 0; slot < kCatalogueSlots && texts[slot]; ++slot) {
        delete texts[slot];
        texts[slot] = nullptr;
    }
}
} // namespace

bool readCatalogueConfig()
{
    const QString path = workDir + QStringLiteral("config.ini");
    if (!QFileInfo::exists(path))
        return false;

    // Values are read as plain text: QSettings' own INI format would decode
    // "@Variant(...)" and its kind, which a hostile service can make abort.
    QSettings settings(path, plainIniFormat());
    // Entries beyond the table's 128 slots are dropped: every walk over the
    // table stops at slot 127, so all slots may hold entries.
    for (int slot = 0; slot < kCatalogueSlots; ++slot) {
        const int entry = slot + 1;
        const QString name = settings.value(QStringLiteral("menu/%1").arg(entry)).toString();
        if (name.isEmpty())
            break;
        catalogueName[slot] = new QString(name);
        catalogueUrl[slot] = new QString(settings.value(QStringLiteral("%1/URL1").arg(entry)).toString());
        catalogueNeedVerify[slot] =
            stringToInt(settings.value(QStringLiteral("%1/NEEDVERIFY").arg(entry)).toString()) != 0;
        catalogueLocalPath[slot] =
            new QString(workDir + QStringLiteral("Data/%1").arg(fileNameFromUrl(*catalogueUrl[slot])));
    }

    for (const KnownName &known : kKnownNames) {
        if (tableHoldsName(QString::fromUtf8(known.name)))
            *known.flag = true;
    }
    return true;
}

void freeCatalogueTexts()
{
    deleteTexts(catalogueUrl);
    deleteTexts(catalogueName);
    deleteTexts(catalogueLocalPath);
    // An emptied slot is empty in all four arrays.
    for (bool &needVerify : catalogueNeedVerify)
        needVerify = false;
}
