#include "networkunion.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {
constexpr int kWaitMs = 1000;
constexpr int kDeviceAttempts = 10;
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
}

int NetworkUnion::fetch()
{
    releaseLastFetch();
    // A manager per fetch: no connection, cookie or cache carries over.
    m_manager = new QNetworkAccessManager;
    m_request.setUrl(QUrl(m_url, QUrl::TolerantMode));
    m_request.setRawHeader("User-Agent", "Zelk/2.0");
    m_reply = m_manager->get(m_request);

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

bool NetworkUnion::readReply()
{
    m_data = m_reply ? m_reply->readAll() : QByteArray();
    return true;
}

QString NetworkUnion::replyText()
{
    readReply();
    const int textLength = int(qstrnlen(m_data.constData(), uint(m_data.size())));
    return QString::fromUtf8(m_data.constData(), textLength);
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
