/*
 * Builds each service URL by appending a fixed path to serviceRoot, read at every call, so a
 * changed root redirects later requests.
 */
#include "serviceurls.h"

QString serviceRoot = QStringLiteral(QUORVANE_SERVICE_URL);

QString configUrl()
{
    return serviceRoot + QStringLiteral("/zelk/config.php");
}

QString configRetryUrl()
{
    return serviceRoot + QStringLiteral("/zelk/config.php?increase=false");
}

QString bannerRedirectUrl()
{
    return serviceRoot + QStringLiteral("/zelk/redirect_to_ad.php");
}
