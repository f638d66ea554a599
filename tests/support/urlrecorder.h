#pragma once

#include <QList>
#include <QObject>
#include <QTest>
#include <QUrl>

// Windows hands links to its shell, not to the framework's URL handlers, so
// no recorder sees them there. What the Windows program's shell call hands the
// browser is checked under Wine, where the shell ends in a recording browser.
#ifdef Q_OS_WIN
#define SKIP_WHERE_THE_SHELL_OPENS_LINKS() \
    QSKIP("links go to the Windows shell, which no URL handler of the test sees")
#else
#define SKIP_WHERE_THE_SHELL_OPENS_LINKS()
#endif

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
