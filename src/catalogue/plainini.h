#pragma once

#include <QByteArray>
#include <QSettings>

// The configuration service's INI text read by QSettings' INI rules (sections,
// ';' comments, quoting, escapes, percent-encoded keys, the comma that makes a
// list, Latin-1 unless the text starts with a UTF-8 byte-order mark), but with
// every value kept as the text those rules give: a QString, or a QStringList
// for a comma list. Of QSettings' "@" forms, those it reads by plain text
// rules give the text QSettings' value gives ("@@x" is "@x", "@String(x)" and
// "@ByteArray(x)" are "x", "@Invalid()", "@Rect(...)", "@Size(...)" and
// "@Point(...)" are empty). "@Variant(...)" and "@DateTime(...)" stay as they
// are: QSettings decodes them through its binary stream, and a hostile one
// can abort or overflow the stack while being decoded.
//
// Every section is read, in the order of the section names, as QSettings does
// once it has read the whole file; a later key replaces an earlier one. On
// Windows, as there with QSettings, letter case does not tell keys or section
// names apart: the later value wins under the first spelling.
QSettings::SettingsMap readPlainIni(const QByteArray &text);

// The format to open a configuration file with: QSettings with readPlainIni as
// its reader. It cannot be written.
QSettings::Format plainIniFormat();
