/*
 * Tests isOpenableLink and openUrl. The first decides which strings count as web links that may go
 * to a browser. The second must pass accepted links to the handler unchanged and refuse the rest
 * before any handler sees them. A UrlRecorder made in a test collects the QUrls that reach the
 * handler, so its urls list shows exactly what was opened. Tests that need a real handler are
 * skipped through SKIP_WHERE_THE_SHELL_OPENS_LINKS.
 */
#include <QRegularExpression>
#include <QTest>

#include "app/openurl.h"
#include "urlrecorder.h"

class TestOpenUrl : public QObject
{
    Q_OBJECT

private slots:
    void onlyWebLinksWithAHostAreOpenable_data();
    void onlyWebLinksWithAHostAreOpenable();
    void acceptedLinkReachesTheHandlerUnchanged_data();
    void acceptedLinkReachesTheHandlerUnchanged();
    void refusedLinkNeverReachesTheHandler();
    void withoutAHandlerTheOpenFails();
};

void TestOpenUrl::onlyWebLinksWithAHostAreOpenable_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("openable");

    QTest::newRow("http") << "http://example.com/fw/rm-1045.zip" << true;
    QTest::newRow("https with port and query") << "https://example.com:8443/get?id=7&x=1" << true;
    QTest::newRow("scheme in capitals") << "HTTP://EXAMPLE.COM/a" << true;
    // Characters beyond ASCII and raw spaces are accepted; they are percent-encoded only in the
    // address handed on.
    QTest::newRow("beyond ASCII") << QStringLiteral("http://example.com/固件/ß.zip") << true;
    QTest::newRow("space in path") << "http://example.com/a b.zip" << true;
    // Quotes and spaces stay part of one http address, which is openable as a whole.
    QTest::newRow("double quotes and spaces") << "http://a/\" --new-window \"file:///etc/passwd" << true;

    QTest::newRow("empty") << "" << false;
    QTest::newRow("file URL") << "file:///etc/passwd" << false;
    QTest::newRow("file URL with host") << "file://server/share/x.exe" << false;
    // A drive path is refused whether its separators are backslashes or forward slashes.
    QTest::newRow("drive path") << "C:\\Windows\\System32\\calc.exe" << false;
    QTest::newRow("drive path, forward slashes") << "C:/Windows/System32/calc.exe" << false;
    QTest::newRow("UNC name") << "\\\\server\\share\\setup.exe" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("other program's scheme") << "ms-settings:privacy" << false;
    QTest::newRow("bare program name") << "calc.exe" << false;
    QTest::newRow("relative path") << "fw/rm-1045.zip" << false;
    // No trimming is done: a leading blank makes the link unopenable rather than being cleaned
    // away.
    QTest::newRow("leading blank") << " http://example.com/" << false;
    QTest::newRow("no host") << "http:///etc/passwd" << false;
    QTest::newRow("no slashes") << "http:example.com" << false;
    // A control character anywhere refuses the link: line feed, tab, NUL, DEL and the C1 range
    // alike.
    QTest::newRow("line feed") << "http://example.com/\nfile:///etc/passwd" << false;
    QTest::newRow("tab") << "http://example.com/\tx" << false;
    // The explicit length of 22 keeps the NUL, and the b after it, inside the string.
    QTest::newRow("NUL") << QString::fromUtf8("http://example.com/a\0b", 22) << false;
    QTest::newRow("DEL") << QStringLiteral("http://example.com/\x7f") << false;
    QTest::newRow("C1 control") << QStringLiteral("http://example.com/\u0085") << false;
}

void TestOpenUrl::onlyWebLinksWithAHostAreOpenable()
{
    QFETCH(QString, link);
    QFETCH(bool, openable);
    QCOMPARE(isOpenableLink(link), openable);
}

void TestOpenUrl::acceptedLinkReachesTheHandlerUnchanged_data()
{
    QTest::addColumn<QString>("link");
    // The address in the form the browser's command line gets it.
    QTest::addColumn<QString>("encoded");
    QTest::newRow("ASCII") << "https://example.com/fw/rm-1045.zip?mirror=2"
                           << "https://example.com/fw/rm-1045.zip?mirror=2";
    QTest::newRow("beyond ASCII") << QStringLiteral("http://example.com/固件/ß.zip")
                                  << "http://example.com/%E5%9B%BA%E4%BB%B6/%C3%9F.zip";
    QTest::newRow("double quotes and spaces, one address")
        << "http://a/\" --new-window \"file:///etc/passwd"
        << "http://a/%22%20--new-window%20%22file:///etc/passwd";
}

void TestOpenUrl::acceptedLinkReachesTheHandlerUnchanged()
{
    SKIP_WHERE_THE_SHELL_OPENS_LINKS();
    QFETCH(QString, link);
    QFETCH(QString, encoded);
    UrlRecorder browser;
    QVERIFY(openUrl(link));
    // The handler must receive exactly the QUrl that TolerantMode parsing gives, so openUrl does
    // no rewriting of its own.
    QCOMPARE(browser.urls, QList<QUrl>{QUrl(link, QUrl::TolerantMode)});
    QCOMPARE(browser.urls.first().toString(QUrl::FullyEncoded), encoded);
}

void TestOpenUrl::refusedLinkNeverReachesTheHandler()
{
    UrlRecorder browser;
    // Each refused link returns false, and the recorder stays empty below, so the check happens
    // before the handler is ever called.
    QVERIFY(!openUrl(QStringLiteral("http:///no-host")));
    QVERIFY(!openUrl(QStringLiteral("javascript:alert(1)")));
    QVERIFY(!openUrl(QString()));
    QVERIFY(browser.urls.isEmpty());
}

void TestOpenUrl::withoutAHandlerTheOpenFails()
{
    SKIP_WHERE_THE_SHELL_OPENS_LINKS();
    // The offscreen platform has no browser: the handler cannot be started.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("does not support QPlatformServices::openUrl")));
    // openUrl must report failure when the platform cannot open the link, not only when the link
    // itself is refused.
    QVERIFY(!openUrl(QStringLiteral("http://example.com/")));
}

QTEST_MAIN(TestOpenUrl)
#include "tst_openurl.moc"
