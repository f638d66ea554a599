/*
 * Reads the sample catalogue from disk and registers each response on a TestServer: the
 * configuration, every data file, and a redirect. Any failed read makes serveSampleCatalogue
 * return false, possibly after some routes were already added.
 */
#include "samplecatalogue.h"

#include <QDir>
#include <QFile>

#include "testserver.h"

namespace {
bool readFile(const QString &path, QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    content = file.readAll();
    return true;
}
} // namespace

bool serveSampleCatalogue(TestServer &server, const QString &dataDir, const QString &serviceRoot)
{
    QByteArray config;
    if (!readFile(dataDir + QStringLiteral("/config.ini"), config))
        return false;
    // Every "@SERVICE_URL@" in the file becomes serviceRoot's UTF-8 text.
    config.replace("@SERVICE_URL@", serviceRoot.toUtf8());
    server.route("/zelk/config.php", config);
    server.route("/zelk/config.php?increase=false", config);

    const QDir files(dataDir + QStringLiteral("/files"));
    const QStringList names = files.entryList(QDir::Files);
    // A missing or empty files folder yields no names, so it fails like an unreadable catalogue.
    if (names.isEmpty())
        return false;
    for (const QString &name : names) {
        QByteArray content;
        if (!readFile(files.filePath(name), content))
            return false;
        server.route("/zelk/data/" + name.toUtf8(), content);
    }

    server.route("/zelk/redirect_to_ad.php", TestServer::redirect("https://www.example.com/offers/"));
    return true;
}
