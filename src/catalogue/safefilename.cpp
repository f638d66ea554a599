#include "safefilename.h"

#include <QStringList>

namespace {
// Windows opens these as devices whatever the extension. Besides the digits,
// it takes the Latin-1 superscripts 1, 2 and 3 as digits of COM and LPT.
bool isReservedDeviceName(const QString &stem)
{
    static const QStringList devices = [] {
        QStringList names = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                             QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        const QString digits = QStringLiteral("0123456789") + QChar(0xB9) + QChar(0xB2) + QChar(0xB3);
        for (const QChar digit : digits) {
            names.append(QStringLiteral("COM") + digit);
            names.append(QStringLiteral("LPT") + digit);
        }
        return names;
    }();
    return devices.contains(stem, Qt::CaseInsensitive);
}

// Windows drops trailing dots and spaces from a name part.
QString withoutTrailingDotsAndSpaces(const QString &text)
{
    int end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char('.') || text.at(end - 1) == QLatin1Char(' ')))
        --end;
    return text.left(end);
}
} // namespace

bool isSafeDataFileName(const QString &name)
{
    // Also catches "", "." and "..": a name made of dots and spaces only
    // names the folder itself or its parent.
    if (withoutTrailingDotsAndSpaces(name).isEmpty())
        return false;
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')))
        return false;
    // Windows takes a device name up to the first "." and also up to the
    // first ":" ("CON:x.xml" opens the console).
    int stemEnd = 0;
    while (stemEnd < name.size() && name.at(stemEnd) != QLatin1Char('.') && name.at(stemEnd) != QLatin1Char(':'))
        ++stemEnd;
    return !isReservedDeviceName(withoutTrailingDotsAndSpaces(name.left(stemEnd)));
}
