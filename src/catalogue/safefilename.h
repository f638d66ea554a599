#pragma once

#include <QString>

// Whether a file name taken from a downloaded URL may become a path inside
// "Data" to write: not empty, not "." or ".." (nor any other name of dots and
// spaces only), no slash, backslash, colon or control character, and not a
// device name that Windows reserves (CON, PRN, AUX, NUL, COM1-COM9,
// LPT1-LPT9, with any extension, in any letter case; also COM0, LPT0, the
// superscript-digit forms and CONIN$/CONOUT$).
bool isSafeDataFileName(const QString &name);
