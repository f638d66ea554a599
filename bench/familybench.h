#pragma once

#include <QString>

#include "table.h"

class BenchSite;

// A family click (syncXml with the two list slots, through the family
// button) on the family file of the given size, against (a) a bare DOM parse
// of the same file with a walk of its three levels and (b) xmllint --noout;
// each measured in a process of its own, with its peak memory.
BenchRow benchFamily(const BenchSite &site, bool large, int runs);

// Run in a child process of its own: performs `variant` ("ours" or "bare")
// twice and prints the milliseconds of the second time.
int familyProbe(const BenchSite &site, const QString &variant, bool large);
