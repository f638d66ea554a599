/*
 * Takes the listening port from the service URL the program was built with, using 80 when that URL
 * names no port, and serves the sample catalogue only once listening has succeeded.
 */
#include "sampleservice.h"

#include <QString>
#include <QUrl>

#include "samplecatalogue.h"
#include "testserver.h"

bool serveSampleAsService(TestServer &server)
{
    const QString service = QStringLiteral(QUORVANE_SERVICE_URL);
    return server.listen(static_cast<quint16>(QUrl(service).port(80)))
           && serveSampleCatalogue(server, QStringLiteral(QUORVANE_SAMPLE_DATA_DIR), service);
}
