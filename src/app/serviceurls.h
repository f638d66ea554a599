#pragma once

#include <QString>

// Scheme, host and optional port of the configuration service, fixed at build
// time (CMake's SERVICE_URL). Tests that build the window in their own process
// point it at their own server.
extern QString serviceRoot;

QString configUrl();        // first configuration request of a start
QString configRetryUrl();   // every later configuration request
QString bannerRedirectUrl(); // what the advertising banner opens
