/*
 * Exercises NetworkUnion, a fetcher built on a URL, against a local TestServer that init() starts
 * for each test and cleanup() deletes. Each test routes an answer on the server, calls fetch(),
 * then reads the body through replyText(), replyHasText(), or readReply() followed by m_data. It
 * also checks what the server recorded, such as requests, targets and counts, to show what was or
 * was not sent. Together the tests expect fetch() to return 0 every time it is called here. They
 * also expect the body to be kept whatever the status, waits to stay bounded, only http and https
 * URLs with a host to be requested, and redirects to go unfollowed. One object must also keep
 * working when m_url is reassigned between fetches.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "net/networkunion.h"
#include "testserver.h"

class TestNetworkUnion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bodyIsTakenWhateverTheStatus_data();
    void bodyIsTakenWhateverTheStatus();
    void slowAnswerIsCutAtTheBound_data();
    void slowAnswerIsCutAtTheBound();
    void unreachablePortGivesEmptyBody();
    void onlyWebUrlsAreRequested_data();
    void onlyWebUrlsAreRequested();
#ifdef Q_OS_UNIX
    void fifoIsNotOpened();
#endif
    void redirectIsNotFollowed();
    void replyTextStopsAtFirstZeroByte_data();
    void replyTextStopsAtFirstZeroByte();
    void sendsExactlyOneUserAgentHeader();
    void lateAnswerOfEarlierFetchDoesNotEndLaterWait();
    void secondTakeYieldsOnlyWhatArrivedSince();
    void connectionDroppedMidBodyKeepsWhatArrived();
    void writeToReplacesFileContent();
    void writeToMissingFolderIsSilent();
    void manyFetchesOnOneObject();

private:
    // Created and started by init() before each test and deleted by cleanup(), so routes and
    // recorded requests never carry over from one test to the next.
    TestServer *server = nullptr;
};

void TestNetworkUnion::init()
{
    server = new TestServer;
    QVERIFY(server->listen());
}

void TestNetworkUnion::cleanup()
{
    delete server;
    server = nullptr;
}

void TestNetworkUnion::bodyIsTakenWhateverTheStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("200") << 200 << QByteArray("[menu]\n1=PHOENIX\n");
    QTest::newRow("404 page") << 404 << QByteArray("<html>not here</html>");
    QTest::newRow("500 page") << 500 << QByteArray("oops");
    // An empty 200 body must come back as empty text and empty bytes, with fetch() still returning
    // 0.
    QTest::newRow("200 empty") << 200 << QByteArray();
}

void TestNetworkUnion::bodyIsTakenWhateverTheStatus()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    TestServer::Response response;
    response.status = status;
    response.body = body;
    server->route("/file", response);

    NetworkUnion fetcher(server->url("/file"));
    QCOMPARE(fetcher.fetch(), 0);
    QCOMPARE(fetcher.replyText(), QString::fromUtf8(body));
    QCOMPARE(fetcher.m_data, body);
    // Exactly one GET reaches the server, so fetch() neither retries nor sends any other request
    // first.
    QCOMPARE(server->requests().size(), 1);
    QCOMPARE(server->requests().first().method, QByteArray("GET"));
}

void TestNetworkUnion::slowAnswerIsCutAtTheBound_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QByteArray>("expected");

    // 10 bytes at once, the rest 4000 ms later: the body is what arrived.
    QTest::newRow("part of the body") << 0 << QByteArray(10, 'a');
    // Nothing before 5000 ms: the wait still ends at 1000 ms, empty.
    QTest::newRow("nothing yet") << 5000 << QByteArray();
}

void TestNetworkUnion::slowAnswerIsCutAtTheBound()
{
    QFETCH(int, delayMs);
    QFETCH(QByteArray, expected);
    TestServer::Response response;
    // Twenty bytes go out as two 10-byte chunks 4000 ms apart, after an initial delay of delayMs,
    // so neither row's body is complete within the wait.
    response.body = QByteArray(10, 'a') + QByteArray(10, 'b');
    response.delayMs = delayMs;
    response.chunkBytes = 10;
    response.chunkDelayMs = 4000;
    server->route("/slow", response);

    NetworkUnion fetcher(server->url("/slow"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(fetcher.fetch(), 0);
    // Only fetch() is timed, so the bounds checked below are those of its wait and not of
    // readReply().
    const qint64 waited = clock.elapsed();
    fetcher.readReply();
    // m_data is checked only after readReply(), which must take in whatever arrived before the
    // wait ended: 10 bytes in the first row, none in the second.
    QCOMPARE(fetcher.m_data, expected);
    // Neither row's body finishes within the bound, so fetch() must have waited the full 1000 ms
    // in both, even when the first chunk came at once.
    QVERIFY2(waited >= 1000, qPrintable(QStringLiteral("waited only %1 ms").arg(waited)));
    // Generous on the late side for a loaded machine, well short of the rest
    // of the body.
    QVERIFY2(waited < 2500, qPrintable(QStringLiteral("waited %1 ms").arg(waited)));
}

void TestNetworkUnion::unreachablePortGivesEmptyBody()
{
    const QString url = server->url("/nothing");
    delete server; // nothing listens on that port any more
    server = nullptr;

    // The URL still names the closed port, so the connection fails, yet fetch() still returns 0
    // and the body stays empty.
    NetworkUnion fetcher(url);
    QCOMPARE(fetcher.fetch(), 0);
    fetcher.readReply();
    QCOMPARE(fetcher.m_data, QByteArray());
}

void TestNetworkUnion::onlyWebUrlsAreRequested_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("requested");

    // "{server}" stands for the test server's host and port, "{file}" for a
    // readable local file, "{fileUrl}" for its file: URL, "{filePath}" for
    // that URL's path and "{host}" for this machine's name.
    QTest::newRow("http") << QStringLiteral("http://{server}/x") << true;
    // The scheme is matched without regard to letter case.
    QTest::newRow("HTTP in capitals") << QStringLiteral("HTTP://{server}/x") << true;
    QTest::newRow("local file") << QStringLiteral("{fileUrl}") << false;
    QTest::newRow("local file, no slashes") << QStringLiteral("file:{file}") << false;
    // file: URLs that name localhost or this machine's own host name are refused too, not only
    // those without a host.
    QTest::newRow("local file on localhost") << QStringLiteral("file://localhost{filePath}") << false;
    QTest::newRow("local file on this machine's name") << QStringLiteral("file://{host}{filePath}") << false;
    QTest::newRow("bare local path") << QStringLiteral("{file}") << false;
    // qrc: and data: URLs are refused as well, although the framework could read them without any
    // network traffic.
    QTest::newRow("resource") << QStringLiteral("qrc:/new/prefix1/Splash1.png") << false;
    QTest::newRow("data") << QStringLiteral("data:text/plain,PHOENIX") << false;
    QTest::newRow("ftp to the server") << QStringLiteral("ftp://{server}/x") << false;
    QTest::newRow("no scheme") << QStringLiteral("//{server}/x") << false;
    // http with an empty host, or with no "//" at all, is refused: the scheme alone is not enough
    // without a host.
    QTest::newRow("http without a host") << QStringLiteral("http:///x") << false;
    QTest::newRow("http, path only") << QStringLiteral("http:x") << false;
    QTest::newRow("empty") << QString() << false;
}

// Anything but http or https with a host is an empty answer: nothing is
// requested, read or opened, and the object stays usable.
void TestNetworkUnion::onlyWebUrlsAreRequested()
{
    QFETCH(QString, url);
    QFETCH(bool, requested);
    // The same bytes sit both in a local file and in the server's fallback answer, so a refused
    // URL that returned them would show that one of the two had been read.
    const QByteArray secret = "id_rsa contents";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString localFile = dir.filePath(QStringLiteral("id_rsa"));
    {
        QFile file(localFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(secret), qint64(secret.size()));
    }
    // The fallback gives these bytes for paths without their own route, so any accepted URL to the
    // server gets them back whatever its path.
    server->setFallback(TestServer::Response{200, "OK", {}, secret});
    // The server's port is only known once init() has started it, which is why the rows carry
    // placeholders that are filled in here.
    url.replace(QLatin1String("{server}"), QStringLiteral("127.0.0.1:%1").arg(server->port()))
        .replace(QLatin1String("{fileUrl}"), QUrl::fromLocalFile(localFile).toString())
        .replace(QLatin1String("{filePath}"), QUrl::fromLocalFile(localFile).path())
        .replace(QLatin1String("{file}"), localFile)
        .replace(QLatin1String("{host}"), QHostInfo::localHostName());

    NetworkUnion fetcher(url);
    QCOMPARE(fetcher.fetch(), 0);
    QCOMPARE(fetcher.replyText(), requested ? QString::fromUtf8(secret) : QString());
    QCOMPARE(fetcher.m_data, requested ? secret : QByteArray());
    // For a refused URL the server records no request at all; merely ignoring the answer would not
    // pass.
    QCOMPARE(server->requests().size(), requested ? 1 : 0);

    // Reusing the same object on a good URL shows that a refused one left no state behind; /next
    // has no route, so the fallback's bytes come back.
    fetcher.m_url = server->url("/next");
    QCOMPARE(fetcher.fetch(), 0);
    QCOMPARE(fetcher.replyText(), QString::fromUtf8(secret));
}

#ifdef Q_OS_UNIX
// A FIFO without a writer would block its reader for good.
void TestNetworkUnion::fifoIsNotOpened()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The file: URL must be refused before any attempt to open the FIFO, so the test returns
    // instead of blocking.
    NetworkUnion fetcher(QUrl::fromLocalFile(fifo).toString());
    QCOMPARE(fetcher.fetch(), 0);
    fetcher.readReply();
    QCOMPARE(fetcher.m_data, QByteArray());
}
#endif

void TestNetworkUnion::redirectIsNotFollowed()
{
    // The redirect answer carries its own body. Getting "moved" back, with only /start in the
    // server's log, shows the new location was never requested.
    TestServer::Response moved = TestServer::redirect(server->url("/target").toUtf8());
    moved.body = "moved";
    server->route("/start", moved);
    server->route("/target", QByteArray("target body"));

    NetworkUnion fetcher(server->url("/start"));
    QCOMPARE(fetcher.fetch(), 0);
    QCOMPARE(fetcher.replyText(), QStringLiteral("moved"));
    QCOMPARE(server->targets(), QList<QByteArray>{"/start"});
}

void TestNetworkUnion::replyTextStopsAtFirstZeroByte_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    // Text ends at the first zero byte, so a body that starts with one gives empty text while
    // m_data still holds all five bytes.
    QTest::newRow("leading zero") << QByteArray("\0rest", 5) << QString();
    QTest::newRow("zero inside") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
    // Each invalid byte becomes its own U+FFFD replacement character.
    QTest::newRow("invalid utf-8") << QByteArray("a\xff\xfe" "b") << QStringLiteral("a\uFFFD\uFFFDb");
    QTest::newRow("utf-8") << QByteArray("Nokia \xe5\xbe\xae") << QStringLiteral("Nokia \u5fae");
    // A leading UTF-8 byte-order mark is dropped, so a body holding only the mark, or the mark
    // followed by a zero byte, has no text.
    QTest::newRow("byte-order mark alone") << QByteArray("\xef\xbb\xbf") << QString();
    QTest::newRow("byte-order mark, zero") << QByteArray("\xef\xbb\xbf\0x", 5) << QString();
    QTest::newRow("byte-order mark, one byte") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("x");
    // Two bytes of a mark are not a mark: each decodes to a replacement character.
    QTest::newRow("cut byte-order mark") << QByteArray("\xef\xbb") << QStringLiteral("\uFFFD\uFFFD");
    QTest::newRow("one byte") << QByteArray("1") << QStringLiteral("1");
}

// replyHasText tells whether replyText would be empty, without converting
// the body: both are taken from the same answer, fetched twice.
void TestNetworkUnion::replyTextStopsAtFirstZeroByte()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    server->route("/bytes", body);

    NetworkUnion fetcher(server->url("/bytes"));
    QCOMPARE(fetcher.fetch(), 0);
    QCOMPARE(fetcher.replyText(), text);
    QCOMPARE(fetcher.m_data, body);

    // A second fetch brings the same answer again, so replyHasText() is judged on a fresh body
    // rather than one replyText() has already taken.
    QCOMPARE(fetcher.fetch(), 0);
    QCOMPARE(fetcher.replyHasText(), !text.isEmpty());
    QCOMPARE(fetcher.m_data, body);
}

void TestNetworkUnion::sendsExactlyOneUserAgentHeader()
{
    server->route("/ua", QByteArray("x"));
    NetworkUnion fetcher(server->url("/ua"));
    QCOMPARE(fetcher.fetch(), 0);

    // value(0) gives a default Request when none was recorded, so the checks below fail instead of
    // reading past the end of the list.
    const TestServer::Request request = server->requests().value(0);
    // A list of exactly one value, so a duplicated header fails as surely as a missing one.
    QCOMPARE(request.headerValues("User-Agent"), QList<QByteArray>{"Zelk/2.0"});
    // No compressed answers: the framework would inflate them without bound.
    QCOMPARE(request.headerValues("Accept-Encoding"), QList<QByteArray>{"identity"});
    QCOMPARE(request.target, QByteArray("/ua"));
}

void TestNetworkUnion::lateAnswerOfEarlierFetchDoesNotEndLaterWait()
{
    // The first answer comes 1300 ms after its request: after the first wait
    // has timed out, and inside the second wait, which must go on to the
    // second answer at 1800 ms of its own.
    TestServer::Response first;
    first.body = "first";
    first.delayMs = 1300;
    server->route("/first", first);
    TestServer::Response second;
    second.body = "second";
    second.delayMs = 800;
    server->route("/second", second);

    NetworkUnion fetcher(server->url("/first"));
    QCOMPARE(fetcher.fetch(), 0);
    // The first wait ends at 1000 ms with nothing, so the first request is still outstanding when
    // the URL changes.
    QCOMPARE(fetcher.replyText(), QString());

    fetcher.m_url = server->url("/second");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(fetcher.fetch(), 0);
    const qint64 waited = clock.elapsed();
    QCOMPARE(fetcher.replyText(), QStringLiteral("second"));
    // The first answer arrives about 300 ms into this wait (1300 - 1000). Had that ended the wait,
    // waited would fall well short of 700 ms and the text would not be "second", which comes at
    // 800 ms.
    QVERIFY2(waited >= 700, qPrintable(QStringLiteral("second wait ended after %1 ms").arg(waited)));
}

void TestNetworkUnion::secondTakeYieldsOnlyWhatArrivedSince()
{
    TestServer::Response response;
    response.body = "0123456789abcdefghij";
    response.chunkBytes = 10;
    response.chunkDelayMs = 1200;
    server->route("/twice", response);

    NetworkUnion fetcher(server->url("/twice"));
    QCOMPARE(fetcher.fetch(), 0);
    // The first chunk arrives at once and the second only 1200 ms later, past the 1000 ms wait, so
    // the first take holds just ten bytes.
    QCOMPARE(fetcher.replyText(), QStringLiteral("0123456789"));
    // The rest arrives about 200 ms later; each take holds only what came
    // since the one before, so the takes add up to the rest and no more.
    const QString rest = QStringLiteral("abcdefghij");
    QString later;
    // QTRY_COMPARE re-evaluates the expression on every try, so later collects each take until it
    // equals the rest or 3000 ms pass. A take that repeated earlier bytes would overshoot and
    // never match.
    QTRY_COMPARE_WITH_TIMEOUT(later += fetcher.replyText(), rest, 3000);
}

void TestNetworkUnion::connectionDroppedMidBodyKeepsWhatArrived()
{
    TestServer::Response response;
    response.body = QByteArray(4000, 'x');
    // The server sends 1000 of the 4000 bytes and then closes; the fetcher must keep those bytes
    // rather than throw away an incomplete body.
    response.closeAfterBytes = 1000;
    server->route("/cut", response);

    NetworkUnion fetcher(server->url("/cut"));
    QCOMPARE(fetcher.fetch(), 0);
    fetcher.readReply();
    QCOMPARE(fetcher.m_data, response.body.left(response.closeAfterBytes));
}

void TestNetworkUnion::writeToReplacesFileContent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Five hundred old bytes, more than the 16-byte body, so any leftover would show if the
        // file were not truncated.
        old.write(QByteArray(500, 'o'));
    }
    // CR, LF and a zero byte inside the body check that it is written as raw bytes, with no
    // line-ending translation and no stop at the zero.
    const QByteArray body("line\r\nnext\n\0tail", 16);
    server->route("/bin", body);

    NetworkUnion fetcher(server->url("/bin"));
    QCOMPARE(fetcher.fetch(), 0);
    fetcher.readReply();
    QCOMPARE(fetcher.m_data, body);
    QFile file(path);
    fetcher.writeTo(&file);
    // writeTo() leaves the file closed, so reading it back below opens it afresh.
    QVERIFY(!file.isOpen());

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
}

void TestNetworkUnion::writeToMissingFolderIsSilent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing/data.bin"));
    // Nothing is fetched: port 1 is never contacted because m_data is set directly.
    NetworkUnion fetcher(QStringLiteral("http://127.0.0.1:1/"));
    fetcher.m_data = "content";

    QFile file(path);
    // The framework names the file in the platform's separators.
    QTest::ignoreMessage(QtWarningMsg,
                         "QIODevice::write (QFile, \"" + QDir::toNativeSeparators(path).toUtf8() + "\"): device not open");
    // The open fails because the folder does not exist; the write only warns, and neither the file
    // nor the folder is created.
    fetcher.writeTo(&file);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

void TestNetworkUnion::manyFetchesOnOneObject()
{
    server->route("/n", QByteArray("n"));
    NetworkUnion fetcher(server->url("/n"));
    // Fifty fetches on one object, each returning the full body, and fifty requests counted by the
    // server show that every fetch sends its own request and no answer leaks into the next.
    for (int i = 0; i < 50; ++i) {
        QCOMPARE(fetcher.fetch(), 0);
        QCOMPARE(fetcher.replyText(), QStringLiteral("n"));
    }
    QCOMPARE(server->count("/n"), 50);
}

QTEST_GUILESS_MAIN(TestNetworkUnion)
#include "tst_networkunion.moc"
