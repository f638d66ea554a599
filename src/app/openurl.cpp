#include "openurl.h"

#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>

#include <string>
#else
#include <QDesktopServices>
#endif

namespace {
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The one place that talks to the platform.
bool startDefaultHandler(const QUrl &url)
{
#ifdef Q_OS_WIN
    // The shell puts the link into the browser's command line, where a
    // double quote or a space could end the argument and add options: it gets
    // the fully encoded URL, which holds neither, nor any other character
    // outside ASCII's printable ones. The wide call: the narrow one reads the
    // ANSI code page.
    const std::wstring wide = url.toString(QUrl::FullyEncoded).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, nullptr, wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
#else
    return QDesktopServices::openUrl(url);
#endif
}
} // namespace

bool isOpenableLink(const QString &link)
{
    if (link.isEmpty() || hasControlCharacter(link))
        return false;
    // The text itself must start with the scheme: the shell reads the text,
    // not what a tolerant parser made of it.
    const bool webPrefix = link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!webPrefix)
        return false;
    const QUrl url(link, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty();
}

bool openUrl(const QString &link)
{
    if (!isOpenableLink(link))
        return false;
    return startDefaultHandler(QUrl(link, QUrl::TolerantMode));
}
