#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

#include "samplecatalogue.h"
#include "testserver.h"

// Serves the sample catalogue on 127.0.0.1 at the port of the address the
// program was built for, until it is stopped.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString serviceRoot = QStringLiteral(QUORVANE_SERVICE_URL);
    const int port = QUrl(serviceRoot).port(80);

    TestServer server;
    if (!serveSampleCatalogue(server, QStringLiteral(QUORVANE_SAMPLE_DATA_DIR), serviceRoot)) {
        std::fprintf(stderr, "Cannot read the sample catalogue in %s\n", QUORVANE_SAMPLE_DATA_DIR);
        return 1;
    }
    if (!server.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("Sample configuration service on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    return app.exec();
}
