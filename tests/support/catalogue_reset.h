#pragma once

// Returns the process-wide catalogue table and presence flags to their state
// at program start, so that each test case reads a configuration afresh.
void resetCatalogue();
