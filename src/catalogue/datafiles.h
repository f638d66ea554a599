#pragma once

class NetworkUnion;

// Downloads every catalogue entry's data file into workDir + "Data/", in table
// order, with `fetcher`. True when the walk reaches its end; false when it
// stops on an entry without a usable file name (after a notice) or on an entry
// marked for verification that stayed empty ten times.
bool syncDataFiles(NetworkUnion *fetcher);
