#pragma once

#include <QString>

// Whether a file name taken from a downloaded URL may become a path inside
// "Data" to write: not empty, not "." or ".." (nor any other name of dots and
// spaces only), no slash or backslash, and not a device name that Windows
// reserves (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9, the superscript-digit
// forms, CONIN$ and CONOUT$, with any extension or anything after a colon, in
// any letter case). Every other character is left to the platform: the name
// always follows the absolute path of "Data", so a colon cannot make it
// drive-relative, and where the platform does not take a character the write
// simply fails.
bool isSafeDataFileName(const QString &name);
