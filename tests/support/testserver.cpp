/*
 * Implements TestServer on a QTcpServer, or on a subclass that wraps every connection in TLS once
 * listenTls has been called. accept() numbers each new connection and wires it to readFrom().
 * readFrom() buffers bytes per socket until a blank line ends the headers, records the parsed
 * Request and hands it to answer(). answer() picks the route or the fallback, applies emptyTimes,
 * builds the status line and headers, and after delayMs hands over to sendBody(). sendBody()
 * writes the body in timed pieces and then leaves the connection open, closes it, or drops or
 * resets it mid-body, as the response says.
 */
#include "testserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {
// Reason phrases for the statuses the tests use; any other status gets the generic word "Status".
QByteArray statusReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Runs `action` after `ms` unless the socket has gone by then.
template<typename Action>
void later(QTcpSocket *socket, int ms, Action action)
{
    // The QPointer becomes null once the socket is deleted, and a timer whose context is the
    // socket is cancelled when the socket goes. Either way, a delayed step on a closed connection
    // does nothing.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(ms, socket, [guard, action] {
        if (guard)
            action(guard.data());
    });
}
// Accepts every connection as the server end of a TLS session.
class TlsServer : public QTcpServer
{
public:
    TlsServer(QSslConfiguration configuration, QObject *parent)
        : QTcpServer(parent)
        , m_configuration(std::move(configuration))
    {
    }

protected:
    // Wraps each accepted descriptor in a QSslSocket and starts the server side of the handshake
    // before queuing it. The sockets that accept() takes from nextPendingConnection() therefore
    // report decrypted data on readyRead.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        // When the descriptor cannot be adopted, the socket is deleted at once and nothing is
        // queued.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(m_configuration);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    QSslConfiguration m_configuration;
};
} // namespace

// Scans the headers in the order they were received; every duplicate is returned, and a header
// that is absent gives an empty list.
QList<QByteArray> TestServer::Request::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(header.second);
    }
    return values;
}

TestServer::TestServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // The default fallback is a 404 with an empty body, so a request for a target that has no
    // route gets an error.
    m_fallback.status = 404;
    m_fallback.reason = statusReason(404);
    connect(m_server, &QTcpServer::newConnection, this, &TestServer::accept);
}

TestServer::~TestServer() = default;

bool TestServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

// Starts from the default configuration, so any CA certificates already added to it are kept.
// VerifyNone means the server asks no certificate of its clients.
bool TestServer::listenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Call this before listening: it deletes the plain server made in the constructor, and any
    // listener that server had, then connects newConnection to the TLS server instead.
    delete m_server;
    m_server = new TlsServer(configuration, this);
    connect(m_server, &QTcpServer::newConnection, this, &TestServer::accept);
    m_tls = true;
    return listen(port);
}

quint16 TestServer::port() const
{
    return m_server->serverPort();
}

QString TestServer::root() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1")).arg(port());
}

QString TestServer::url(const QByteArray &target) const
{
    return root() + QString::fromUtf8(target);
}

void TestServer::route(const QByteArray &target, const Response &response)
{
    // Keyed by the exact target bytes, query included; routing the same target again replaces the
    // earlier response.
    m_routes.insert(target, response);
}

void TestServer::route(const QByteArray &target, const QByteArray &body)
{
    Response response;
    response.body = body;
    route(target, response);
}

void TestServer::setFallback(const Response &response)
{
    m_fallback = response;
}

// Sets only the status, the reason and a Location header, with an empty body. For example,
// redirect("/b", 301) answers with "HTTP/1.1 301 Moved Permanently" and "Location: /b".
TestServer::Response TestServer::redirect(const QByteArray &location, int status)
{
    Response response;
    response.status = status;
    response.reason = statusReason(status);
    response.headers.append({"Location", location});
    return response;
}

QList<TestServer::Request> TestServer::requests() const
{
    return m_requests;
}

QList<QByteArray> TestServer::targets() const
{
    QList<QByteArray> result;
    for (const Request &request : m_requests)
        result.append(request.target);
    return result;
}

// Counts recorded requests whose target matches exactly; after clearRequests() every count is 0.
int TestServer::count(const QByteArray &target) const
{
    int n = 0;
    for (const Request &request : m_requests)
        n += request.target == target ? 1 : 0;
    return n;
}

// Clears the hit counters as well, so emptyTimes counts from the first request again after this
// call.
void TestServer::clearRequests()
{
    m_requests.clear();
    m_hits.clear();
}

void TestServer::accept()
{
    // Loops until nextPendingConnection() returns null, so every queued connection is wired, even
    // when several arrive together.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Serial numbers start at 1 and keep growing across clearRequests(), so equal
        // Request::connection values mean two requests came on the same connection.
        const int connection = ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] { readFrom(socket, connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Removes the socket's partial buffer when the socket is destroyed, so m_pending never
        // keeps an entry for a dead socket.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
    }
}

void TestServer::readFrom(QTcpSocket *socket, int connection)
{
    // operator[] creates an empty buffer on the first data; bytes build up across readyRead calls
    // until the end of the headers arrives.
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;

    // Lines end in \r\n. Splitting on \n leaves a \r at the end of each line, which trimmed()
    // removes from the request line and from each header name and value.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Everything received so far is discarded, including any bytes that came after the blank line.
    buffer.clear();
    // "GET /a?b=1 HTTP/1.1" gives the method GET and the target /a?b=1; missing parts become
    // empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.connection = connection;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    m_requests.append(request);
    answer(socket, request);
}

void TestServer::answer(QTcpSocket *socket, const Request &request)
{
    // Works on a copy of the route (or of the fallback), so clearing the body below leaves the
    // stored response unchanged.
    Response response = m_routes.value(request.target, m_fallback);
    // Hits are counted per target, whether routed or not. With emptyTimes 2, the first two
    // requests get an empty body and the third gets the real one.
    const int hit = ++m_hits[request.target];
    if (hit <= response.emptyTimes)
        response.body.clear();

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    // Content-Length follows the body after emptyTimes has been applied but ignores
    // closeAfterBytes, so a dropped response arrives visibly short of its declared length.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // With keepAlive, no "Connection: close" header is sent, and an HTTP/1.1 client then keeps the
    // connection open by default.
    if (!response.keepAlive)
        head += "Connection: close\r\n";
    for (const Header &header : qAsConst(response.headers))
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";

    // The head and the first piece of the body go out together after delayMs; the head and the
    // response are captured by value because both are local to this call.
    later(socket, response.delayMs, [this, head, response](QTcpSocket *s) {
        s->write(head);
        sendBody(s, response, 0);
    });
}

void TestServer::sendBody(QTcpSocket *socket, const Response &response, int offset)
{
    const int total = response.body.size();
    // limit is the byte where sending stops. For example, a 1000-byte body with closeAfterBytes
    // 300 and chunkBytes 128 goes out as pieces of 128, 128 and 44 bytes, and then the connection
    // is dropped.
    const int limit = response.closeAfterBytes >= 0 ? qMin(response.closeAfterBytes, total) : total;
    const int piece = response.chunkBytes > 0 ? qMin(response.chunkBytes, limit - offset) : limit - offset;
    socket->write(response.body.constData() + offset, piece);
    offset += piece;

    // Bytes remain below the limit: the next piece is scheduled after chunkDelayMs, carrying the
    // new offset.
    if (offset < limit) {
        later(socket, response.chunkDelayMs, [this, response, offset](QTcpSocket *s) {
            sendBody(s, response, offset);
        });
    } else if (limit < total) {
        // Drop the connection once the bytes so far have left, mid-body.
        const bool reset = response.resetOnDrop;
        // Checked now and again on every bytesWritten, so the abort waits until the socket's write
        // buffer is empty; abort() would throw away anything still buffered there.
        auto dropWhenSent = [socket, reset] {
            if (socket->bytesToWrite() != 0)
                return;
            if (reset) {
                // A zero linger time makes the close send RST instead of FIN.
                const linger abortive{1, 0};
#ifdef Q_OS_WIN
                ::setsockopt(SOCKET(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                             reinterpret_cast<const char *>(&abortive), sizeof abortive);
#else
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                             sizeof abortive);
#endif
            }
            // abort() closes at once, without the orderly disconnect that waits for pending data.
            socket->abort();
        };
        // The socket is the connection's context, so the check is disconnected when the socket is
        // destroyed.
        connect(socket, &QTcpSocket::bytesWritten, socket, dropWhenSent);
        // flush() hands the buffered bytes to the operating system now, so the immediate check
        // below may already find the buffer empty.
        socket->flush();
        dropWhenSent();
    } else if (!response.keepAlive) {
        // An orderly close once pending data has been written; the disconnected signal then
        // triggers the deleteLater wired in accept().
        socket->disconnectFromHost();
    }
}
