#pragma once

class TestServer;

// Serves the sample catalogue where the program under test looks for its
// configuration service: on the port of the address it was built with, with
// links that point back there. False when the port cannot be had.
bool serveSampleAsService(TestServer &server);
