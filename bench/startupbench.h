#pragma once

#include "table.h"

// From process start to the main window shown (offscreen, against the
// bench's service with the 13-entry catalogue), against a bare program that
// shows a dialog of the same eighteen widgets. Each start is a fresh process.
BenchRow benchStartup(int runs);
