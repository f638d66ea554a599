// Answers far larger than any catalogue file: a body of 1.5 GiB from a fast
// local server, and a small compressed body that the framework inflates to
// gigabytes. One answer keeps at most NetworkUnion::kAnswerBound bytes, and
// the process's memory stays near that bound. Its own test program, so that
// the peak memory it measures is its own.

#include <QAtomicInt>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "net/networkunion.h"

namespace {
constexpr qint64 kMiB = 1024 * 1024;

// A body of `size` bytes: `head` once, then `period` over and over.
struct Stream
{
    QByteArray headers;
    QByteArray head;
    QByteArray period;
    qint64 size = 0;
};

// Serves one connection from a thread of its own with blocking sockets, so
// that it sends as fast as the client takes, whatever the client's thread
// does; the body is generated as it goes and never held whole.
class StreamServer : public QThread
{
public:
    explicit StreamServer(Stream stream) : m_stream(std::move(stream)) {}
    ~StreamServer() override
    {
        m_stop.storeRelaxed(1);
        wait();
    }

    quint16 startAndWaitForPort()
    {
        start();
        m_ready.acquire();
        return m_port;
    }

    qint64 bytesSent() const { return m_sent.loadRelaxed(); }

protected:
    void run() override
    {
        QTcpServer listener;
        const bool listening = listener.listen(QHostAddress::LocalHost);
        m_port = listening ? listener.serverPort() : 0;
        m_ready.release();
        if (!listening || !listener.waitForNewConnection(10000))
            return;
        QTcpSocket *socket = listener.nextPendingConnection();
        QByteArray request;
        while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
            request += socket->readAll();

        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_stream.size) + "\r\n"
                                + m_stream.headers + "\r\n";
        socket->write(head);
        qint64 sent = 0;
        const auto send = [&](const QByteArray &bytes) {
            const qint64 part = qMin(qint64(bytes.size()), m_stream.size - sent);
            socket->write(bytes.constData(), part);
            sent += part;
            m_sent.storeRelaxed(sent);
        };
        send(m_stream.head);
        while (sent < m_stream.size && !m_stop.loadRelaxed() && socket->state() == QAbstractSocket::ConnectedState) {
            send(m_stream.period);
            // Keep a few megabytes queued, no more: the client's pace decides.
            while (socket->bytesToWrite() > 4 * kMiB && !m_stop.loadRelaxed()
                   && socket->state() == QAbstractSocket::ConnectedState)
                socket->waitForBytesWritten(100);
        }
        while (socket->bytesToWrite() > 0 && !m_stop.loadRelaxed() && socket->waitForBytesWritten(100)) {
        }
        socket->abort();
    }

private:
    const Stream m_stream;
    QSemaphore m_ready;
    quint16 m_port = 0;
    QAtomicInt m_stop;
    QAtomicInteger<qint64> m_sent;
};

// The letters a to z over and over, in a period of about 64 KiB.
QByteArray letters()
{
    QByteArray bytes(26 * 2521, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// Appends bits to a byte array the way deflate packs them: least significant
// bit first; Huffman codes go in from their most significant bit.
class BitWriter
{
public:
    void bits(quint32 value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1u);
    }
    void code(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1u);
    }
    QByteArray bytes;

private:
    void bit(quint32 value)
    {
        if (m_used == 0)
            bytes.append('\0');
        bytes[bytes.size() - 1] = char(uchar(bytes.back()) | (value << m_used));
        m_used = (m_used + 1) % 8;
    }
    int m_used = 0;
};

// A zlib stream of zeros that never ends: one block with the fixed codes, a
// literal zero, then copies of 258 bytes at distance 1. Eight copies take 13
// bytes, so from the first whole byte of copies on (the fifth) the stream
// repeats every 13 bytes, each inflating to 2064 zeros. Sent as
// "Content-Encoding: gzip", the framework would inflate it unasked.
Stream zeroBomb(qint64 compressedSize)
{
    BitWriter writer;
    writer.bits(0x78, 8); // zlib header: deflate, 32 KiB window
    writer.bits(0x01, 8);
    writer.bits(0, 1);    // not the last block
    writer.bits(1, 2);    // fixed Huffman codes
    writer.code(0x30, 8); // literal 0
    for (int copy = 0; copy < 8 * 4; ++copy) {
        writer.code(0xC5, 8); // length 258 (code 285)
        writer.code(0x00, 5); // distance 1
    }
    Stream stream;
    stream.headers = "Content-Encoding: gzip\r\n";
    // Header, block header and literal take 27 bits.
    stream.head = writer.bytes.left(4);
    const QByteArray period = writer.bytes.mid(4, 13);
    for (int i = 0; i < 5000; ++i)
        stream.period += period;
    stream.size = compressedSize;
    return stream;
}

qint64 peakMemory()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024; // kilobytes on Linux
#else
    return -1;
#endif
}

// Peak memory is read where getrusage gives it. AddressSanitizer keeps freed
// memory in quarantine (256 MB by default), so there it says nothing about
// the bound.
#if !defined(Q_OS_UNIX) || defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakIsMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakIsMeaningful = false;
#else
constexpr bool kPeakIsMeaningful = true;
#endif
#else
constexpr bool kPeakIsMeaningful = true;
#endif
} // namespace

Q_DECLARE_METATYPE(Stream)

class TestAnswerBound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hugeAnswerIsCutAtTheBound_data();
    void hugeAnswerIsCutAtTheBound();
    void boundHoldsForOneAnswerOnly();

private:
    qint64 m_startPeak = 0;
};

void TestAnswerBound::initTestCase()
{
    // Warm up the network stack once, so that its one-time allocations do
    // not count against the first case.
    QTcpServer warmUp;
    QVERIFY(warmUp.listen(QHostAddress::LocalHost));
    NetworkUnion fetcher(QStringLiteral("http://127.0.0.1:%1/").arg(warmUp.serverPort()));
    warmUp.close();
    QCOMPARE(fetcher.fetch(), 0);
    m_startPeak = peakMemory();
}

void TestAnswerBound::hugeAnswerIsCutAtTheBound_data()
{
    QTest::addColumn<Stream>("stream");

    Stream plain;
    plain.period = letters();
    plain.size = 1536 * kMiB;
    QTest::newRow("1.5 GiB") << plain;
    // 16 MiB that would inflate to about 2.6 GB, then the connection closes.
    QTest::newRow("compression bomb") << zeroBomb(16 * kMiB);
}

void TestAnswerBound::hugeAnswerIsCutAtTheBound()
{
    QFETCH(Stream, stream);
    StreamServer server(stream);
    const quint16 port = server.startAndWaitForPort();
    QVERIFY(port != 0);

    NetworkUnion fetcher(QStringLiteral("http://127.0.0.1:%1/huge").arg(port));
    QCOMPARE(fetcher.fetch(), 0);
    fetcher.readReply();
    const QByteArray &body = fetcher.m_data;
    const QString taken = QStringLiteral("took %1 bytes, server sent %2").arg(body.size()).arg(server.bytesSent());

    // The server keeps far more than the first megabyte queued at once.
    QVERIFY2(body.size() >= kMiB && body.size() <= NetworkUnion::kAnswerBound, qPrintable(taken));
    // What was taken is the start of the body as sent, byte for byte: a
    // compressed body is not inflated.
    for (int i = 0; i < body.size(); ++i) {
        const int afterHead = i - stream.head.size();
        const char expected = afterHead < 0 ? stream.head.at(i) : stream.period.at(afterHead % stream.period.size());
        if (body.at(i) != expected)
            QFAIL(qPrintable(QStringLiteral("byte %1 differs; ").arg(i) + taken));
    }

    if (!kPeakIsMeaningful)
        return;
    // The bound once, plus the framework's buffers and the test's own server;
    // without a bound the framework held the whole answer.
    const qint64 grown = peakMemory() - m_startPeak;
    QVERIFY2(grown < 2 * NetworkUnion::kAnswerBound,
             qPrintable(QStringLiteral("peak memory grew by %1 MiB; ").arg(grown / kMiB) + taken));
}

// The bound counts one answer's bytes: a fetch object that has just cut an
// answer at the bound takes the next answer whole. The data files are all
// fetched with one object, so a large one must not cost the ones after it.
void TestAnswerBound::boundHoldsForOneAnswerOnly()
{
    Stream huge;
    huge.period = letters();
    huge.size = NetworkUnion::kAnswerBound + 16 * kMiB;
    StreamServer hugeServer(huge);
    const quint16 hugePort = hugeServer.startAndWaitForPort();
    QVERIFY(hugePort != 0);

    NetworkUnion fetcher(QStringLiteral("http://127.0.0.1:%1/huge").arg(hugePort));
    QCOMPARE(fetcher.fetch(), 0);
    // The reply keeps arriving after the wait, until the bound aborts it and
    // the server sees the connection go; only then is the answer cut at the
    // bound, however slow the machine.
    QTRY_VERIFY_WITH_TIMEOUT(hugeServer.isFinished(), 60000);
    fetcher.readReply();
    QCOMPARE(fetcher.m_data.size(), NetworkUnion::kAnswerBound);

    Stream small;
    small.period = letters();
    small.size = small.period.size();
    StreamServer smallServer(small);
    const quint16 smallPort = smallServer.startAndWaitForPort();
    QVERIFY(smallPort != 0);
    fetcher.m_url = QStringLiteral("http://127.0.0.1:%1/small").arg(smallPort);
    QCOMPARE(fetcher.fetch(), 0);
    fetcher.readReply();
    QCOMPARE(fetcher.m_data, small.period);
}

QTEST_GUILESS_MAIN(TestAnswerBound)
#include "tst_answerbound.moc"
