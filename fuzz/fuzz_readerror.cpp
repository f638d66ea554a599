// The read-error notice's text for any file name: the whole name between the
// fixed words, never cut and never written past its buffer.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "app/notices.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // QByteArray keeps a zero byte after its data: the name ends at the first
    // zero of the input or at its end.
    const QByteArray name(reinterpret_cast<const char *>(data), int(size));
    const QString expected = QStringLiteral("An error occurred while reading \n")
        + QString::fromUtf8(name.constData()) + QStringLiteral(" - No such file or directory. \nApplication exit.");
    FUZZ_EXPECT(readErrorText(name.constData()) == expected);
    return 0;
}
