#include <QDir>
#include <QImage>
#include <QTest>

#include "net/networkunion.h"
#include "programrun.h"
#include "sampleservice.h"
#include "testserver.h"
#include "xsession.h"

namespace {
// Places in the main window, from its form.
const QPoint lumiaButton(230, 51);
const QPoint openLinkButton(535, 101);
const QPoint copyLinkButton(535, 131);
const QPoint firstModelRow(100, 100);
const QPoint bannerMiddle(540, 300);

const QString firstLumiaLink = QStringLiteral(
    "https://firmware.example.com/lumia/RM-1045/3058.50000.1425.0001/RM1045_3058.50000.1425.0001_EURO.zip");
const QString secondLumiaLink = QStringLiteral(
    "https://firmware.example.com/lumia/RM-914/3058.50000.1425.0004/RM914_3058.50000.1425.0004_EURO.zip");
const QString bannerPage = QStringLiteral(QUORVANE_SERVICE_URL "/zelk/redirect_to_ad.php");
} // namespace

// The real program against the sample catalogue, on an X server, driven as a
// user drives it.
class TestWholeRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void splashStaysUpWhenClickedUntilTheMainWindowIsShown();
    void familyListsFeedTheClipboardAndTheBrowser();

private:
    QByteArray servedConfiguration();
    // Closes the window as a window manager would and checks a clean end.
    void closeAndExpectCleanExit(ProgramRun &run, const QString &window);

    XSession x;
    TestServer *server = nullptr;
};

void TestWholeRun::initTestCase()
{
    QVERIFY2(x.start(), "Xvfb did not start");
}

void TestWholeRun::init()
{
    server = new TestServer;
    QVERIFY2(serveSampleAsService(*server), "the service's port is taken");
}

void TestWholeRun::cleanup()
{
    delete server;
    server = nullptr;
}

QByteArray TestWholeRun::servedConfiguration()
{
    NetworkUnion fetcher(server->url("/zelk/config.php"));
    fetcher.fetch();
    fetcher.readReply();
    server->clearRequests();
    return fetcher.m_data;
}

void TestWholeRun::closeAndExpectCleanExit(ProgramRun &run, const QString &window)
{
    QCOMPARE(run.workDirs().size(), 1);
    QVERIFY(x.close(window));
    QVERIFY2(run.waitForExit(), "the program did not end when its window was closed");
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.workDirs(), QStringList());
}

void TestWholeRun::splashStaysUpWhenClickedUntilTheMainWindowIsShown()
{
    // Four slow, empty configuration answers keep the download phase - and
    // the splash screen - going for a couple of seconds. Each comes well
    // within the program's one-second wait, and the program would retry a
    // late one anyway.
    TestServer::Response slowEmpty;
    slowEmpty.body = servedConfiguration();
    slowEmpty.delayMs = 500;
    slowEmpty.emptyTimes = 1;
    server->route("/zelk/config.php", slowEmpty);
    slowEmpty.emptyTimes = 3;
    server->route("/zelk/config.php?increase=false", slowEmpty);

    ProgramRun run(x);
    QVERIFY(run.start());
    QString splash;
    QVERIFY2(spinUntil([&] { return !(splash = run.visibleSplash()).isEmpty(); }, 15000),
             qPrintable(QStringLiteral("no splash screen; ") + run.errorOutput()));

    QVERIFY(x.click(splash, QPoint(220, 135)));
    QTest::qWait(300);
    QVERIFY2(x.visibleWindowsNamed(QStringLiteral("^Quorvane$")).isEmpty(),
             "the download phase ended before the click could be judged");
    QVERIFY2(x.isVisible(splash), "a click closed the splash screen");

    const QString window = x.waitForWindowNamed(QStringLiteral("^Quorvane$"));
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; ") + run.errorOutput()));
    QVERIFY2(x.waitUntilHidden(splash), "the splash screen stayed after the main window came");
    QCOMPARE(x.size(window), QSize(605, 480));
    QCOMPARE(x.minimumSizeHint(window), QSize(605, 480));
    QCOMPARE(x.maximumSizeHint(window), QSize(605, 480));
    closeAndExpectCleanExit(run, window);
}

void TestWholeRun::familyListsFeedTheClipboardAndTheBrowser()
{
    ProgramRun run(x);
    QVERIFY(run.start());
    const QString window = x.waitForWindowNamed(QStringLiteral("^Quorvane$"));
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; ") + run.errorOutput()));
    // Every family is declared: nothing to tell the user at start.
    QCOMPARE(run.boxes().size(), 0);

    // GIVEN the Lumia family chosen, WHEN "Copy Link" is pressed, THEN the
    // first version of the first model is on the clipboard and a notice with
    // the translated OK button says so.
    QVERIFY(x.click(window, lumiaButton));
    QVERIFY(x.click(window, copyLinkButton));
    QString notice = x.waitForWindowNamed(QStringLiteral("^Notice$"));
    QVERIFY(!notice.isEmpty());
    QTRY_COMPARE(x.clipboard(), firstLumiaLink);
    QTRY_COMPARE(run.boxes().size(), 1);
    QCOMPARE(run.boxes().last().value(QStringLiteral("text")).toString(),
             QStringLiteral("URL was copied to your clipboard!"));
    QCOMPARE(run.boxes().last().value(QStringLiteral("buttons")).toVariant().toStringList(),
             QStringList{QStringLiteral("确定")});
    QVERIFY(x.key(notice, QStringLiteral("Return")));
    QVERIFY(x.waitUntilHidden(notice));

    // The next model's first version becomes the link.
    QVERIFY(x.click(window, firstModelRow));
    QVERIFY(x.key(window, QStringLiteral("Down")));
    QVERIFY(x.click(window, copyLinkButton));
    notice = x.waitForWindowNamed(QStringLiteral("^Notice$"));
    QVERIFY(!notice.isEmpty());
    QTRY_COMPARE(x.clipboard(), secondLumiaLink);
    QVERIFY(x.key(notice, QStringLiteral("Return")));
    QVERIFY(x.waitUntilHidden(notice));

    QVERIFY(x.click(window, openLinkButton));
    QTRY_COMPARE_WITH_TIMEOUT(run.browsedLinks(), QStringList{secondLumiaLink}, 10000);

    // The banner opens the service's advertising redirect page.
    QVERIFY(x.click(window, bannerMiddle));
    QTRY_COMPARE_WITH_TIMEOUT(run.browsedLinks(), (QStringList{secondLumiaLink, bannerPage}), 10000);

    const QString shot = QStringLiteral(QUORVANE_ARTEFACT_DIR "/main-window.png");
    QVERIFY(QDir().mkpath(QStringLiteral(QUORVANE_ARTEFACT_DIR)));
    QVERIFY(x.screenshot(window, shot));
    const QImage image(shot);
    QCOMPARE(image.size(), QSize(605, 480));
    // The advertising image of the sample catalogue fills the banner.
    const QColor banner = image.pixelColor(bannerMiddle);
    QVERIFY2(banner.red() > 180 && banner.blue() < 110, qPrintable(banner.name()));

    closeAndExpectCleanExit(run, window);
}

QTEST_GUILESS_MAIN(TestWholeRun)
#include "tst_wholerun.moc"
