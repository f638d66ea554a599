#include <QSslConfiguration>
#include <QSslSocket>
#include <QTest>

#include "loopbacktls.h"
#include "net/networkunion.h"
#include "testserver.h"

// https through the fetch object, against a TLS server on loopback: the
// download servers a catalogue points at mostly speak nothing else.
class TestTlsFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wholeBodyArrivesOverTls_data();
    void wholeBodyArrivesOverTls();
    void untrustedServerGivesEmptyAnswer();

private:
    QByteArray fetch(const QByteArray &target);

    LoopbackTls tls;
    QSslConfiguration systemDefault;
    TestServer *server = nullptr;
};

void TestTlsFetch::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "this build has no TLS: https links are never fetched");
    tls = LoopbackTls::load();
    QVERIFY(!tls.certificate.isNull());
    QVERIFY(!tls.key.isNull());
    systemDefault = QSslConfiguration::defaultConfiguration();
}

void TestTlsFetch::init()
{
    QSslConfiguration::setDefaultConfiguration(systemDefault);
    server = new TestServer;
    QVERIFY(server->listenTls(tls.certificate, tls.key));
    QVERIFY(server->root().startsWith(QLatin1String("https://127.0.0.1:")));
}

void TestTlsFetch::cleanup()
{
    delete server;
    server = nullptr;
}

QByteArray TestTlsFetch::fetch(const QByteArray &target)
{
    NetworkUnion fetcher(server->url(target));
    fetcher.fetch();
    fetcher.readReply();
    return fetcher.m_data;
}

void TestTlsFetch::wholeBodyArrivesOverTls_data()
{
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("family file") << QByteArray("<?xml version=\"1.0\"?>\n<Lumia value=\"Lumia\"/>\n");
    // Many TLS records, bytes of every value, zero bytes among them.
    QByteArray large(256 * 1024, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 % 256);
    QTest::newRow("256 KiB of every byte value") << large;
}

void TestTlsFetch::wholeBodyArrivesOverTls()
{
    QFETCH(QByteArray, body);
    tls.trustByDefault();
    server->route("/data/file.bin", body);

    QCOMPARE(fetch("/data/file.bin"), body);
    QCOMPARE(server->targets(), QList<QByteArray>{"/data/file.bin"});
}

void TestTlsFetch::untrustedServerGivesEmptyAnswer()
{
    // GIVEN a server whose certificate nobody vouches for, WHEN it is asked,
    // THEN the handshake fails: no request is sent and the answer is empty.
    server->route("/data/file.bin", QByteArray("secret"));

    QCOMPARE(fetch("/data/file.bin"), QByteArray());
    QCOMPARE(server->targets(), QList<QByteArray>());
}

QTEST_GUILESS_MAIN(TestTlsFetch)
#include "tst_tlsfetch.moc"
