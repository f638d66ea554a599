#pragma once

#include "table.h"

class BenchSite;

// readCatalogueConfig + syncDataFiles over a catalogue of `entries` entries,
// against (a) a bare loop of the same GETs with a new network access manager
// per request and (b) curl fetching the same URLs with "Connection: close".
BenchRow benchCatalogue(const BenchSite &site, int entries, int runs);
