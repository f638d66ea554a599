// stringToInt on any text, against a reading of the same text digit by digit.

#include <QByteArray>
#include <QString>

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString copy = text;
    FUZZ_EXPECT(stringToInt(text) == expectedValue(text));
    FUZZ_EXPECT(text == copy);
    return 0;
}
