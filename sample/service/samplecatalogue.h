#pragma once

#include <QString>

class TestServer;

// Scripts `server` to answer as the configuration service does, from the
// sample catalogue in `dataDir`: the configuration (config.ini, with
// @SERVICE_URL@ replaced by `serviceRoot`) on both configuration paths, every
// file of dataDir/files under /zelk/data/, and the advertising redirect.
// False when the catalogue cannot be read.
bool serveSampleCatalogue(TestServer &server, const QString &dataDir, const QString &serviceRoot);
