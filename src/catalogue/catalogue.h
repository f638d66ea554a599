#pragma once

#include <QString>

// The catalogue table: parallel arrays, slot i holding configuration entry
// i + 1. A slot is filled in all four arrays or in none; the first empty slot
// ends the table, which stores no count.
constexpr int kCatalogueSlots = 128;

extern QString *catalogueName[kCatalogueSlots];
extern QString *catalogueUrl[kCatalogueSlots];
extern QString *catalogueLocalPath[kCatalogueSlots];
extern bool catalogueNeedVerify[kCatalogueSlots];

// Presence flags: set when the table holds an entry of exactly that name.
extern bool hasAshaSeries;      // "Asha Series"
extern bool hasBB5;             // "BB5"
extern bool hasCareSuite;       // "Care Suite"
extern bool hasDct4Wd2;         // "DCT4/WD2"
extern bool hasDpm;             // "DPM"
extern bool hasLumiaSeries;     // "Lumia Series"
extern bool hasPhoenix;         // "PHOENIX"
extern bool hasSoftwareUpdater; // "Software Updater"
extern bool hasXSeries;         // "X Series"
extern bool hasAdservice;       // "Adservice"
extern bool hasAdserviceImg;    // "Adservice_img"

// Reads workDir + "config.ini" into the table and sets the presence flags.
// False, changing nothing, when no file exists there; true otherwise.
bool readCatalogueConfig();

// Deletes the table's texts, array by array (URL, name, local path), and
// empties their slots.
void freeCatalogueTexts();
