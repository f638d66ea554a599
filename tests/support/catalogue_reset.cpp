/*
 * Frees the catalogue texts first, then sets every listed presence flag back to false, so the next
 * configuration read starts with nothing marked present.
 */
#include "catalogue_reset.h"

#include "catalogue/catalogue.h"

void resetCatalogue()
{
    freeCatalogueTexts();
    for (bool *flag : {&hasAshaSeries, &hasBB5, &hasCareSuite, &hasDct4Wd2, &hasDpm, &hasLumiaSeries,
                       &hasPhoenix, &hasSoftwareUpdater, &hasXSeries, &hasAdservice, &hasAdserviceImg})
        *flag = false;
}
