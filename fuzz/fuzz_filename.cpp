// fileNameFromUrl on any text, and the check that decides whether its result
// may become a file inside "Data".

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "catalogue/naming.h"
#include "catalogue/safefilename.h"
#include "fuzzcheck.h"

namespace {
// The name a URL must give: the UTF-8 bytes after the last "/" of the text up
// to its first zero byte, or nothing when the URL or the name is too long for
// its fixed buffer.
QByteArray expectedName(const QString &url)
{
    QByteArray utf8 = url.toUtf8();
    const int zero = utf8.indexOf('\0');
    if (zero >= 0)
        utf8.truncate(zero);
    const QByteArray last = utf8.mid(utf8.lastIndexOf('/') + 1);
    if (utf8.size() > 999 || last.size() > 254)
        return QByteArray();
    return last;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString url = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString name = fileNameFromUrl(url);
    FUZZ_EXPECT(name.toUtf8() == expectedName(url));

    if (isSafeDataFileName(name)) {
        // A safe name is one new entry right inside the data folder.
        const QString folder = QStringLiteral("/work/zelk12345.tmp/Data");
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
        FUZZ_EXPECT(path.startsWith(folder + QLatin1Char('/')));
        FUZZ_EXPECT(path.indexOf(QLatin1Char('/'), folder.size() + 1) < 0);
        // Nor does Windows read a separator into it.
        FUZZ_EXPECT(!name.contains(QLatin1Char('\\')));
    }
    return 0;
}
