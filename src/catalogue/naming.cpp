#include "naming.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {
constexpr std::size_t kUrlBufferSize = 1000; // 999 bytes of URL and its zero
constexpr std::size_t kNameBufferSize = 255; // 254 bytes of name and its zero

// Two runs started in the same second must not draw the same digits, or they
// would share (and delete) one working directory: mix the process id and the
// milliseconds into the calendar time.
unsigned int randomSeed()
{
    const auto pid = static_cast<unsigned long long>(QCoreApplication::applicationPid());
    const auto msecs = static_cast<unsigned long long>(QDateTime::currentMSecsSinceEpoch());
    const auto seconds = static_cast<unsigned long long>(std::time(nullptr));
    const unsigned long long mixed = seconds ^ (pid * 2654435761ULL) ^ (msecs * 40503ULL);
    return static_cast<unsigned int>(mixed ^ (mixed >> 32));
}
} // namespace

QString makeRandomName(const QString &prefix, const QString &suffix, int digits)
{
    const std::size_t count = digits > 0 ? std::size_t(digits) : 0;
    std::vector<char> buffer(count + 1, '\0');
    // Seeded once: a name drawn again after a clash must differ from the first.
    static const bool seeded = (std::srand(randomSeed()), true);
    Q_UNUSED(seeded)
    for (std::size_t i = 0; i < count; ++i)
        buffer[i] = char('0' + std::rand() % 10);
    return prefix + QString::fromLatin1(buffer.data()) + suffix;
}

QString fileNameFromUrl(const QString &url)
{
    const std::string utf8 = url.toStdString();
    const std::size_t length = std::strlen(utf8.c_str()); // up to the first zero byte
    // A URL or a name too long for its buffer yields no file name at all: a
    // cut-off name would be a different, wrong file.
    if (length >= kUrlBufferSize)
        return QString();

    char urlBuffer[kUrlBufferSize] = {};
    std::memcpy(urlBuffer, utf8.c_str(), length);
    char name[kNameBufferSize] = {};
    std::size_t position = 0;
    bool nameTooLong = false;
    for (std::size_t i = 0; i < length; ++i) {
        if (urlBuffer[i] == '/') {
            std::memset(name, 0, sizeof name);
            position = 0;
            nameTooLong = false;
        } else if (position + 1 < kNameBufferSize) {
            name[position++] = urlBuffer[i];
        } else {
            nameTooLong = true;
        }
    }
    if (nameTooLong)
        return QString();
    return QString::fromUtf8(name);
}

int stringToInt(const QString &text)
{
    const std::string utf8 = text.toStdString();
    const char *start = utf8.c_str();
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start)
        return 0;
    // Like "%d", but a number beyond int saturates instead of being undefined.
    if (value > INT_MAX || (errno == ERANGE && value > 0))
        return INT_MAX;
    if (value < INT_MIN || (errno == ERANGE && value < 0))
        return INT_MIN;
    return int(value);
}
