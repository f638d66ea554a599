#include "networkunion.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {
constexpr int kWaitMs = 1000;
constexpr int kDeviceAttempts = 10;
// The framework holds no more than this of an answer before it is read:
// enough that large files flow at full speed, small beside the answer bound.
constexpr qint64 kFrameworkBuffer = 1024 * 1024;

// Plain HTTP or HTTPS with a host: nothing local (file:, qrc:, data:, a bare
// path) and no other protocol is ever opened.
bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

NetworkUnion::NetworkUnion(QString url)
    : m_url(std::move(url))
{
    // The default coarse timer may fire up to 5% early; the wait is a hard
    // 1000 ms bound.
    m_timer.setTimerType(Qt::PreciseTimer);
}

NetworkUnion::~NetworkUnion()
{
    releaseLastFetch();
}

// The previous fetch's manager owns its reply. It is cut off from the loop
// before it goes, so that a late answer or the abort of an unfinished request
// can never end a later wait.
void NetworkUnion::releaseLastFetch()
{
    if (!m_manager)
        return;
    m_manager->disconnect(&m_loop);
    delete m_manager;
    m_manager = nullptr;
    m_reply = nullptr;
    m_received = QByteArray();
    m_receivedInAll = 0;
}

int NetworkUnion::fetch()
{
    releaseLastFetch();
    const QUrl url(m_url, QUrl::TolerantMode);
    if (!isWebUrl(url))
        return 0;
    // A manager per fetch: no connection, cookie or cache carries over.
    m_manager = new QNetworkAccessManager;
    m_request.setUrl(url);
    m_request.setRawHeader("User-Agent", "Zelk/2.0");
    // Left to itself, the framework asks for gzip and inflates whatever
    // comes, without bound once the connection closes with compressed bytes
    // still unread: a few megabytes become gigabytes. Asking for the body as
    // it is turns that off; a body compressed all the same stays as sent.
    m_request.setRawHeader("Accept-Encoding", "identity");
    m_reply = m_manager->get(m_request);
    m_reply->setReadBufferSize(kFrameworkBuffer);
    connect(m_reply, &QIODevice::readyRead, this, &NetworkUnion::receive);

    if (!connect(m_manager, SIGNAL(finished(QNetworkReply*)), &m_loop, SLOT(quit())))
        return -1;
    connect(&m_timer, SIGNAL(timeout()), &m_loop, SLOT(quit()), Qt::UniqueConnection);
    m_timer.setInterval(kWaitMs);
    m_timer.start();
    m_loop.exec(QEventLoop::AllEvents);
    if (m_timer.isActive())
        m_timer.stop();
    return 0;
}

// Moves what the reply holds into m_received as it arrives, so that the
// framework never holds much of it; at the bound the reply is aborted, which
// also ends a wait still running.
void NetworkUnion::receive()
{
    // An aborted reply is closed and has nothing more to give.
    if (!m_reply || !m_reply->isOpen())
        return;
    const qint64 room = kAnswerBound - m_receivedInAll;
    const QByteArray chunk = m_reply->read(room);
    const qint64 needed = qint64(m_received.size()) + chunk.size();
    if (needed > m_received.capacity()) {
        // Grown as usual, but never beyond the bound.
        const qint64 grown = qMax(needed, 2 * qint64(m_received.capacity()));
        m_received.reserve(int(qMin(grown, qint64(kAnswerBound))));
    }
    m_received.append(chunk);
    m_receivedInAll += chunk.size();
    if (m_receivedInAll >= kAnswerBound && m_reply->isRunning())
        m_reply->abort();
}

bool NetworkUnion::readReply()
{
    receive();
    m_data = m_received;
    m_received = QByteArray();
    return true;
}

QString NetworkUnion::replyText()
{
    readReply();
    const int textLength = int(qstrnlen(m_data.constData(), uint(m_data.size())));
    return QString::fromUtf8(m_data.constData(), textLength);
}

bool NetworkUnion::replyHasText()
{
    readReply();
    // A UTF-8 byte-order mark alone converts to nothing; any four bytes
    // (before a zero byte) that convert to something make the whole text
    // non-empty.
    const int textLength = int(qstrnlen(m_data.constData(), uint(qMin(m_data.size(), 4))));
    return !QString::fromUtf8(m_data.constData(), textLength).isEmpty();
}

void NetworkUnion::writeTo(QIODevice *device, QIODevice::OpenMode mode)
{
    for (int attempt = 0; attempt < kDeviceAttempts; ++attempt) {
        if (device->open(mode))
            break;
    }
    for (int attempt = 0; attempt < kDeviceAttempts; ++attempt) {
        if (device->reset())
            break;
    }
    device->write(m_data);
    device->close();
}
