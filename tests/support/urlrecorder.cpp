/*
 * On construction, registers itself as the desktop URL handler for http and https, so opening such
 * a URL calls record() instead; on destruction, removes both handlers.
 */
#include "urlrecorder.h"

#include <QDesktopServices>

namespace {
const char *const kSchemes[] = {"http", "https"};
}

UrlRecorder::UrlRecorder()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "record");
}

UrlRecorder::~UrlRecorder()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlRecorder::record(const QUrl &url)
{
    urls.append(url);
}
