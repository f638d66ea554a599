#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the browser while it lives: every http and https URL that the
// program hands to the desktop's URL handler is recorded instead of opened.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    UrlRecorder();
    ~UrlRecorder() override;

    QList<QUrl> urls;

public slots:
    void record(const QUrl &url);
};
