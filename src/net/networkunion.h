#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one URL at a time with an HTTP GET and waits for the answer in a
// nested event loop, at most 1000 ms from the moment the request is sent.
// Whatever part of the body has arrived by then is the body: callers judge an
// answer by its emptiness alone and retry by their own rules.
//
// Only http and https URLs with a host are requested: any other URL (a local
// file, a device, a resource) is an empty answer. Answers are asked for
// uncompressed, and one answer keeps at most kAnswerBound bytes however much
// the service sends; an answer cut there is cut like one cut by the wait.
class NetworkUnion : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAnswerBound = 64 * 1024 * 1024;

    explicit NetworkUnion(QString url);
    ~NetworkUnion() override;

    // Sends the GET for m_url and waits. Returns 0 once the wait has ended,
    // whatever the outcome, or -1 without waiting when the completion signal
    // cannot be connected. A URL that is not http or https with a host sends
    // nothing and returns 0 at once, like a request that fails at once.
    int fetch();
    // Takes every byte the last reply holds into m_data; always true.
    bool readReply();
    // Takes every byte into m_data and returns it as UTF-8 text, cut at the
    // first zero byte; m_data keeps every byte.
    QString replyText();
    // Takes every byte into m_data like replyText and tells whether that text
    // would be non-empty, converting no more than the first four bytes.
    bool replyHasText();
    // Writes m_data to the device (which stays the caller's) and closes it:
    // up to ten attempts to open it with `mode`, up to ten to reset it, one
    // write. Reports nothing.
    void writeTo(QIODevice *device, QIODevice::OpenMode mode = QIODevice::WriteOnly);

private:
    void releaseLastFetch();
    void receive();

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkRequest m_request;
    QTimer m_timer;
    QNetworkReply *m_reply = nullptr;
    // What the last reply has delivered since the body was last taken, and
    // how much it has delivered in all (never more than kAnswerBound).
    QByteArray m_received;
    qint64 m_receivedInAll = 0;

public:
    QString m_url;
    QByteArray m_data;

private:
    QEventLoop m_loop;
};
