/*
 * Shows the application's modal notices, each a fixed English text in a box titled "Notice" with
 * no parent window. Every public function hands its text to one of two helpers, one opening a
 * critical box and one an information box, both with OK as their only button. The read-error
 * notice first formats the file name into a template, in a buffer sized so the name is never cut.
 */
#include "notices.h"

#include <QMessageBox>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr char kNoticeTitle[] = "Notice";
constexpr std::size_t kReadErrorBufferSize = 1024;

void critical(const QString &text)
{
    QMessageBox::critical(nullptr, QString::fromUtf8(kNoticeTitle), text, QMessageBox::Ok,
                          QMessageBox::NoButton);
}

void critical(const char *text)
{
    critical(QString::fromUtf8(text));
}

void information(const char *text)
{
    QMessageBox::information(nullptr, QString::fromUtf8(kNoticeTitle), QString::fromUtf8(text),
                             QMessageBox::Ok, QMessageBox::NoButton);
}
} // namespace

void showConnectError()
{
    critical("An error occurred while connecting to the server, click OK to exit.");
}

void showRemoteDataCorrupted()
{
    critical("Remote data corrupted, make sure the firewall allows me to visit the remote server "
             "or the internet connection is OK.");
}

QString readErrorText(const char *fileName)
{
    static const char format[] = "An error occurred while reading \n%s - No such file or directory. \nApplication exit.";
    // The usual 1024 bytes hold names of up to 942 bytes; a longer name gets
    // a buffer that fits it, so the whole path is always shown.
    const std::size_t needed = sizeof format - 2 + std::strlen(fileName);
    // With the two bytes of "%s" taken from sizeof format, which counts its zero, needed covers
    // the rest of the template, the zero and the name: a 1000-byte name gives 82 + 1000 = 1082
    // bytes, above the usual 1024.
    std::vector<char> buffer(std::max(kReadErrorBufferSize, needed));
    std::snprintf(buffer.data(), buffer.size(), format, fileName);
    return QString::fromUtf8(buffer.data());
}

void showReadError(const char *fileName)
{
    critical(readErrorText(fileName));
}

void showUrlLoadError()
{
    critical("Error while loading the URL.");
}

void showUrlCopied()
{
    information("URL was copied to your clipboard!");
}

void showUrlResolveError()
{
    critical("An error occurred while resolving the URL.");
}

void showInvalidXml()
{
    critical("Invalid XML - XML file might be corrupted.");
}

void showChooseModel()
{
    information("Please choose a Model.");
}
