#include "processstrings.h"

// The six process-wide strings are defined together, in one translation unit,
// so that they are constructed in this order and released in the reverse order
// at exit.
QString bannerLink;
QString adImageUrl;
QString tempRoot;
QString workDir;
QString workName;
QString adImageName;
