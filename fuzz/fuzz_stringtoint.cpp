// stringToInt on any text, against a reading of the same text digit by digit,
// and on numbers written out, which must read back unchanged.

#include <QByteArray>
#include <QString>

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "catalogue/naming.h"
#include "fuzzcheck.h"

namespace {
// What "%d" reads, with values beyond int held at its limits.
int expectedValue(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const char *p = utf8.constData(); // stops at the first zero byte
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > 1LL + INT_MAX)
            magnitude = 1LL + INT_MAX;
    }
    const long long value = negative ? -magnitude : magnitude;
    return value > INT_MAX ? INT_MAX : int(value);
}

// Any int written out - after blanks, with a sign and leading zeros, and
// followed by ';' and any text - reads back as itself.
// The first four bytes give the number, the fifth the padding, the rest the
// trailing text.
void expectWrittenNumberReadsBack(const std::uint8_t *data, std::size_t size)
{
    if (size < 5)
        return;
    qint32 number = 0;
    std::memcpy(&number, data, sizeof number);
    const int padding = data[4] % 4;
    const QString tail = QString::fromUtf8(reinterpret_cast<const char *>(data + 5), int(size - 5));
    const QString written = QString(padding, QLatin1Char(' ')) + QLatin1Char(number < 0 ? '-' : '+')
        + QString(padding, QLatin1Char('0')) + QString::number(qAbs(qint64(number))) + QLatin1Char(';') + tail;
    FUZZ_EXPECT(stringToInt(written) == number);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    FUZZ_EXPECT(stringToInt(text) == expectedValue(text));
    expectWrittenNumberReadsBack(data, size);
    return 0;
}
