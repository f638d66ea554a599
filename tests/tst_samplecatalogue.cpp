/*
 * Starts a local test server with the sample catalogue and reads it back over the network as the
 * program would. The configuration is fetched at both request paths and parsed as INI to list the
 * numbered entries. Each entry's URL is then fetched and checked: family XML files for their model
 * and version tree with https links on example domains, the advertising image for its size. The
 * banner redirect and a failing serve from a missing folder are checked too. A fresh server is
 * created in init and deleted in cleanup, so each test function starts from the same state.
 */
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "net/networkunion.h"
#include "samplecatalogue.h"
#include "testserver.h"

// The sample service must hand the program a catalogue it can use end to
// end: every declared entry served, every family file of the shape the lists
// read, and links that lead nowhere real.
class TestSampleCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bothConfigurationPathsServeTheCatalogue_data();
    void bothConfigurationPathsServeTheCatalogue();
    void declaresEveryFamilyAndTheAdvertising();
    void everyEntryIsServed();
    void familyFilesHaveThreeLevelsWithExampleLinks();
    void advertisingImageIsAPicture();
    void bannerLinkRedirectsToAnExampleAddress();
    void missingDataIsReported();

private:
    QByteArray fetch(const QString &url);
    // Entry number -> (name, URL), read from the served configuration.
    QList<QPair<QString, QString>> entries();

    TestServer *server = nullptr;
    QTemporaryDir scratch;
};

void TestSampleCatalogue::init()
{
    server = new TestServer;
    QVERIFY(server->listen());
    // Serving fails when the sample folder is missing, as missingDataIsReported shows, so this
    // check catches a wrong data path before any test runs.
    QVERIFY(serveSampleCatalogue(*server, QStringLiteral(QUORVANE_SAMPLE_DATA_DIR), server->root()));
}

void TestSampleCatalogue::cleanup()
{
    delete server;
    server = nullptr;
}

QByteArray TestSampleCatalogue::fetch(const QString &url)
{
    // Whatever NetworkUnion has in m_data after fetch and readReply is returned; callers treat an
    // empty result as nothing served.
    NetworkUnion fetcher(url);
    fetcher.fetch();
    fetcher.readReply();
    return fetcher.m_data;
}

QList<QPair<QString, QString>> TestSampleCatalogue::entries()
{
    // QSettings caches files by path: one file per call.
    static int calls = 0;
    // The counter yields config1.ini, config2.ini and so on, so every call writes and reads a
    // different file inside scratch.
    const QString path = scratch.filePath(QStringLiteral("config%1.ini").arg(++calls));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(fetch(server->url("/zelk/config.php")));
    file.close();

    QSettings ini(path, QSettings::IniFormat);
    QList<QPair<QString, QString>> result;
    // Entries are read as menu/1, menu/2 and so on, each URL taken from key URL1 of the section
    // with the same number; the first empty name ends the list, so a gap in the numbering hides
    // every later entry.
    for (int n = 1;; ++n) {
        const QString name = ini.value(QStringLiteral("menu/%1").arg(n)).toString();
        if (name.isEmpty())
            return result;
        result.append({name, ini.value(QStringLiteral("%1/URL1").arg(n)).toString()});
    }
}

void TestSampleCatalogue::bothConfigurationPathsServeTheCatalogue_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("first request") << QByteArray("/zelk/config.php");
    QTest::newRow("retry") << QByteArray("/zelk/config.php?increase=false");
}

void TestSampleCatalogue::bothConfigurationPathsServeTheCatalogue()
{
    QFETCH(QByteArray, target);
    const QByteArray body = fetch(server->url(target));
    // The body must begin as INI text, with either a comment or a section header.
    QVERIFY(body.startsWith(';') || body.startsWith('['));
    QVERIFY2(!body.contains("@SERVICE_URL@"), "the service address was not filled in");
    // Each data URL must point back at this server's root, which proves the placeholder was
    // replaced with the live address.
    QVERIFY(body.contains(server->root().toUtf8() + "/zelk/data/"));
}

void TestSampleCatalogue::declaresEveryFamilyAndTheAdvertising()
{
    QStringList names;
    for (const auto &entry : entries())
        names.append(entry.first);
    const QStringList expected = {
        QStringLiteral("Asha Series"), QStringLiteral("BB5"), QStringLiteral("Care Suite"),
        QStringLiteral("DCT4/WD2"), QStringLiteral("DPM"), QStringLiteral("Lumia Series"),
        QStringLiteral("PHOENIX"), QStringLiteral("Software Updater"), QStringLiteral("X Series"),
        QStringLiteral("Adservice"), QStringLiteral("Adservice_img"),
    };
    for (const QString &name : expected)
        QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" is not declared")));
}

void TestSampleCatalogue::everyEntryIsServed()
{
    const auto all = entries();
    QVERIFY(!all.isEmpty());
    for (const auto &entry : all) {
        // Every URL must lie under /zelk/data/ on the served path, whatever its host.
        QVERIFY2(QUrl(entry.second).path().startsWith(QStringLiteral("/zelk/data/")), qPrintable(entry.second));
        QVERIFY2(!fetch(entry.second).isEmpty(), qPrintable(entry.first + QStringLiteral(": nothing served")));
    }
}

void TestSampleCatalogue::familyFilesHaveThreeLevelsWithExampleLinks()
{
    const QStringList allowedHosts = {QStringLiteral("example.com"), QStringLiteral("example.org")};
    for (const auto &entry : entries()) {
        // Only .xml entries are family files; the image and other entries are skipped here.
        if (!entry.second.endsWith(QStringLiteral(".xml")))
            continue;
        QDomDocument document;
        QString error;
        QVERIFY2(document.setContent(fetch(entry.second), &error), qPrintable(entry.first + QStringLiteral(": ") + error));

        // versions counts across every model of one file; it is reset for each entry.
        int versions = 0;
        const QDomNodeList models = document.documentElement().childNodes();
        QVERIFY2(models.size() >= 2, qPrintable(entry.first));
        for (int m = 0; m < models.size(); ++m) {
            QVERIFY(!models.at(m).toElement().attribute(QStringLiteral("value")).isEmpty());
            const QDomNodeList modelVersions = models.at(m).childNodes();
            QVERIFY2(!modelVersions.isEmpty(), qPrintable(entry.first));
            for (int v = 0; v < modelVersions.size(); ++v, ++versions) {
                QVERIFY(!modelVersions.at(v).toElement().attribute(QStringLiteral("value")).isEmpty());
                // The link is the value attribute of the last child of each version element.
                const QUrl link(modelVersions.at(v).lastChild().toElement().attribute(QStringLiteral("value")));
                QCOMPARE(link.scheme(), QStringLiteral("https"));
                // section with -2 keeps the last two labels of the host, so "files.example.org"
                // gives "example.org", which must be in allowedHosts.
                const QString domain = link.host().section(QLatin1Char('.'), -2);
                QVERIFY2(allowedHosts.contains(domain), qPrintable(link.toString()));
            }
        }
        QVERIFY2(versions >= 3, qPrintable(entry.first));
    }
}

void TestSampleCatalogue::advertisingImageIsAPicture()
{
    for (const auto &entry : entries()) {
        // The test returns at the first entry with this name; if the loop finds none, the QFAIL
        // below runs.
        if (entry.first != QLatin1String("Adservice_img"))
            continue;
        QImage image;
        QVERIFY(image.loadFromData(fetch(entry.second)));
        // Fits the banner column of the main window.
        QVERIFY(image.width() <= 145 && image.height() <= 321);
        return;
    }
    QFAIL("no advertising image declared");
}

void TestSampleCatalogue::bannerLinkRedirectsToAnExampleAddress()
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(server->url("/zelk/redirect_to_ad.php"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // wait() uses QSignalSpy's default timeout and fails if the reply never finishes.
    QVERIFY(finished.wait());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    const QUrl target(QString::fromUtf8(reply->rawHeader("Location")));
    // Only the last two host labels of the Location header are compared, so any subdomain of
    // example.com passes.
    QCOMPARE(target.host().section(QLatin1Char('.'), -2), QStringLiteral("example.com"));
    delete reply;
}

void TestSampleCatalogue::missingDataIsReported()
{
    TestServer other;
    // A folder that does not exist inside scratch must make serving fail rather than serve an
    // empty catalogue.
    QVERIFY(!serveSampleCatalogue(other, scratch.filePath(QStringLiteral("nowhere")), other.root()));
}

QTEST_MAIN(TestSampleCatalogue)
#include "tst_samplecatalogue.moc"
