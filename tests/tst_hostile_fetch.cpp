// Servers that misbehave on purpose: each fetch must still end, bounded by
// its 1000 ms wait, return 0 and hand over a prefix of what was sent.

#include <QElapsedTimer>
#include <QTest>

#include "net/networkunion.h"
#include "testserver.h"

namespace {
// The wait is a hard 1000 ms; this much more is allowed for a loaded machine
// (sanitizers, parallel tests) before the wait counts as unbounded.
constexpr qint64 kLateMarginMs = 1500;

QByteArray patternBody(int size)
{
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

QString describe(qint64 waited, const QByteArray &taken)
{
    return QStringLiteral("waited %1 ms, took %2 bytes").arg(waited).arg(taken.size());
}
} // namespace

class TestHostileFetch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dribblingServerIsCutAtOneSecond();
    void hugeBodyEndsWithinTheBound_data();
    void hugeBodyEndsWithinTheBound();
    void connectionResetMidBodyKeepsAPrefix();
    void redirectChainIsNotFollowed_data();
    void redirectChainIsNotFollowed();

private:
    TestServer *server = nullptr;
};

void TestHostileFetch::init()
{
    server = new TestServer;
    QVERIFY(server->listen());
}

void TestHostileFetch::cleanup()
{
    delete server;
    server = nullptr;
}

void TestHostileFetch::dribblingServerIsCutAtOneSecond()
{
    // One byte a second for a minute: data keeps arriving, yet the timer is
    // not restarted by it and the wait ends at its 1000 ms.
    TestServer::Response response;
    response.body = patternBody(60);
    response.chunkBytes = 1;
    response.chunkDelayMs = 1000;
    server->route("/drip", response);

    NetworkUnion fetcher(server->url("/drip"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(fetcher.fetch(), 0);
    const qint64 waited = clock.elapsed();
    fetcher.readReply();

    QVERIFY2(waited >= 1000 && waited < 1000 + kLateMarginMs, qPrintable(describe(waited, fetcher.m_data)));
    QVERIFY2(!fetcher.m_data.isEmpty() && fetcher.m_data.size() <= 3, qPrintable(describe(waited, fetcher.m_data)));
    QVERIFY(response.body.startsWith(fetcher.m_data));
}

void TestHostileFetch::hugeBodyEndsWithinTheBound_data()
{
    QTest::addColumn<int>("chunkBytes");
    QTest::addColumn<int>("chunkDelayMs");
    QTest::addColumn<bool>("mustBeCut");

    // Whatever the machine's speed, the first megabyte, sent at once, is in.
    QTest::newRow("50 MB at once") << 0 << 0 << false;
    // 1 MB every 100 ms needs five seconds: only a part can arrive in time,
    // at least the megabyte sent at once.
    QTest::newRow("50 MB paced") << (1 << 20) << 100 << true;
}

void TestHostileFetch::hugeBodyEndsWithinTheBound()
{
    QFETCH(int, chunkBytes);
    QFETCH(int, chunkDelayMs);
    QFETCH(bool, mustBeCut);
    TestServer::Response response;
    response.body = patternBody(50 << 20);
    response.chunkBytes = chunkBytes;
    response.chunkDelayMs = chunkDelayMs;
    server->route("/huge", response);

    NetworkUnion fetcher(server->url("/huge"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(fetcher.fetch(), 0);
    const qint64 waited = clock.elapsed();
    fetcher.readReply();

    QVERIFY2(waited < 1000 + kLateMarginMs, qPrintable(describe(waited, fetcher.m_data)));
    QVERIFY2(fetcher.m_data.size() >= (1 << 20), qPrintable(describe(waited, fetcher.m_data)));
    QVERIFY2(response.body.startsWith(fetcher.m_data), qPrintable(describe(waited, fetcher.m_data)));
    if (mustBeCut)
        QVERIFY2(fetcher.m_data.size() < response.body.size(), qPrintable(describe(waited, fetcher.m_data)));
}

void TestHostileFetch::connectionResetMidBodyKeepsAPrefix()
{
    // 20 KB at once, 20 KB more 300 ms later, then a reset. A reset may
    // discard what the client has not read yet, so only the first 20 KB,
    // sent well before it, must have arrived.
    TestServer::Response response;
    response.body = patternBody(64 * 1024);
    response.chunkBytes = 20 * 1024;
    response.chunkDelayMs = 300;
    response.closeAfterBytes = 40 * 1024;
    response.resetOnDrop = true;
    server->route("/reset", response);

    NetworkUnion fetcher(server->url("/reset"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(fetcher.fetch(), 0);
    const qint64 waited = clock.elapsed();
    fetcher.readReply();

    QVERIFY2(waited < 1000 + kLateMarginMs, qPrintable(describe(waited, fetcher.m_data)));
    QVERIFY2(fetcher.m_data.size() >= response.chunkBytes && fetcher.m_data.size() <= response.closeAfterBytes,
             qPrintable(describe(waited, fetcher.m_data)));
    QVERIFY(response.body.startsWith(fetcher.m_data));

    // The object is still usable for the next file of a series.
    server->route("/next", QByteArray("next"));
    fetcher.m_url = server->url("/next");
    QCOMPARE(fetcher.fetch(), 0);
    QCOMPARE(fetcher.replyText(), QStringLiteral("next"));
}

void TestHostileFetch::redirectChainIsNotFollowed_data()
{
    QTest::addColumn<QByteArray>("second");

    QTest::newRow("chain of three") << QByteArray("/hop2");
    QTest::newRow("loop to itself") << QByteArray("/hop1");
    QTest::newRow("to another server") << QByteArray();
}

void TestHostileFetch::redirectChainIsNotFollowed()
{
    QFETCH(QByteArray, second);
    TestServer elsewhere;
    QVERIFY(elsewhere.listen());
    elsewhere.setFallback(TestServer::redirect(elsewhere.url("/again").toUtf8()));

    const QByteArray firstTarget = second.isEmpty() ? elsewhere.url("/far").toUtf8() : server->url(second).toUtf8();
    TestServer::Response hop1 = TestServer::redirect(firstTarget, 301);
    hop1.body = "first hop";
    server->route("/hop1", hop1);
    server->route("/hop2", TestServer::redirect(server->url("/hop3").toUtf8(), 307));
    server->route("/hop3", QByteArray("end of chain"));

    NetworkUnion fetcher(server->url("/hop1"));
    QCOMPARE(fetcher.fetch(), 0);
    QCOMPARE(fetcher.replyText(), QStringLiteral("first hop"));
    QCOMPARE(server->targets(), QList<QByteArray>{"/hop1"});
    QVERIFY(elsewhere.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestHostileFetch)
#include "tst_hostile_fetch.moc"
