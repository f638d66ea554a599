#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QSslCertificate;
class QSslKey;
class QTcpServer;
class QTcpSocket;

// A scripted HTTP/1.1 server on 127.0.0.1 for tests. It runs in the thread
// that creates it, so a client waiting in a nested event loop of that thread
// is served. Each request is matched by its exact target (path with query)
// and answered as scripted; every request is recorded.
class TestServer : public QObject
{
    Q_OBJECT

public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Response
    {
        int status = 200;
        QByteArray reason = "OK";
        QList<Header> headers;
        QByteArray body;
        // Wait before anything of the answer is sent.
        int delayMs = 0;
        // Send the body in pieces of this many bytes (0: at once), with a
        // pause between pieces.
        int chunkBytes = 0;
        int chunkDelayMs = 0;
        // Drop the connection after this many body bytes (-1: send it all).
        int closeAfterBytes = -1;
        // Drop it with a TCP reset (RST) rather than an orderly close.
        bool resetOnDrop = false;
        // Answer the first N requests of this target with an empty body.
        int emptyTimes = 0;
        // Leave the connection open for further requests after the answer
        // (no "Connection: close"), so a client may send its next one there.
        bool keepAlive = false;
    };

    struct Request
    {
        QByteArray method;
        QByteArray target;
        QList<Header> headers;
        // Serial number of the connection it came on, from 1 in the order
        // the connections were accepted.
        int connection = 0;
        // Every value of the header `name` (case-insensitive).
        QList<QByteArray> headerValues(const QByteArray &name) const;
    };

    explicit TestServer(QObject *parent = nullptr);
    ~TestServer() override;

    // Listens on 127.0.0.1, on `port` or on a free one (0).
    bool listen(quint16 port = 0);
    // The same, but every connection speaks TLS with this certificate and key.
    bool listenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>", or https after listenTls
    QString root() const;
    // root() + target
    QString url(const QByteArray &target) const;

    void route(const QByteArray &target, const Response &response);
    // Shorthand: 200 with this body.
    void route(const QByteArray &target, const QByteArray &body);
    // An answer for targets that have no route (default: 404, empty body).
    void setFallback(const Response &response);

    static Response redirect(const QByteArray &location, int status = 302);

    QList<Request> requests() const;
    QList<QByteArray> targets() const;
    int count(const QByteArray &target) const;
    void clearRequests();

private:
    void accept();
    void readFrom(QTcpSocket *socket, int connection);
    void answer(QTcpSocket *socket, const Request &request);
    void sendBody(QTcpSocket *socket, const Response &response, int offset);

    QTcpServer *m_server;
    bool m_tls = false;
    QHash<QByteArray, Response> m_routes;
    QHash<QByteArray, int> m_hits;
    Response m_fallback;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_connections = 0;
};
