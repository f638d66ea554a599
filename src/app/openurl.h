#pragma once

#include <QString>

// Whether `link` may be handed to the system's URL handler: an absolute http
// or https URL with a host, free of control characters. The links come from
// files fetched over plain HTTP, and a shell given a drive path, a "file:"
// URL, a UNC name or another program's scheme would open or start that.
bool isOpenableLink(const QString &link);

// Opens `link` with the system's default handler, as the one URL a tolerant
// parse makes of it; the Windows shell gets that URL fully encoded. True only
// when the handler was started; false without touching the system for a link
// that isOpenableLink refuses.
bool openUrl(const QString &link);
