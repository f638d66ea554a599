#pragma once

class NetworkUnion;

// Downloads every catalogue entry's data file into workDir + "Data/", in table
// order, with `fetcher`. True when the walk reaches its end; false when it
// stops on an entry without a file name (after a notice) or on an entry marked
// for verification that stayed empty ten times. An entry whose file name is
// refused (isSafeDataFileName) is fetched as if it stayed empty every time.
bool syncDataFiles(NetworkUnion *fetcher);
