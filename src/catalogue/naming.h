#pragma once

#include <QString>

// prefix + `digits` random decimal digits + suffix, e.g. zelk40917.tmp.
QString makeRandomName(const QString &prefix, const QString &suffix, int digits);

// The part of a URL after its last "/": the local file name of a download.
// Empty when the URL ends with "/", when its UTF-8 form is longer than 999
// bytes, or when that last part is longer than 254 bytes.
QString fileNameFromUrl(const QString &url);

// Reads a leading decimal integer the way "%d" does (blanks, one sign,
// digits); 0 when there is none. Values beyond int saturate at its limits.
int stringToInt(const QString &text);
