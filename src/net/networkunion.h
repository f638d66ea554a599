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
class NetworkUnion : public QObject
{
    Q_OBJECT

public:
    explicit NetworkUnion(QString url);
    ~NetworkUnion() override;

    // Sends the GET for m_url and waits. Returns 0 once the wait has ended,
    // whatever the outcome, or -1 without waiting when the completion signal
    // cannot be connected.
    int fetch();
    // Takes every byte the last reply holds into m_data; always true.
    bool readReply();
    // Takes every byte into m_data and returns it as UTF-8 text, cut at the
    // first zero byte; m_data keeps every byte.
    QString replyText();
    // Writes m_data to the device (which stays the caller's) and closes it:
    // up to ten attempts to open it with `mode`, up to ten to reset it, one
    // write. Reports nothing.
    void writeTo(QIODevice *device, QIODevice::OpenMode mode = QIODevice::WriteOnly);

private:
    void releaseLastFetch();

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkRequest m_request;
    QTimer m_timer;
    QNetworkReply *m_reply = nullptr;

public:
    QString m_url;
    QByteArray m_data;

private:
    QEventLoop m_loop;
};
