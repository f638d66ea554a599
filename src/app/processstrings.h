#pragma once

#include <QString>

#include "catalogue/workdir.h"

// The URL the advertising banner opens; empty until the banner is set up.
extern QString bannerLink;
// URL and file name of the last advertising image the banner step handled.
extern QString adImageUrl;
extern QString adImageName;
