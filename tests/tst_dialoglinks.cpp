/*
 * Tests the dialog's link actions: "&Open Link" (pushButton), "&Copy Link" (pushButton_2), a
 * double click on the version list and the banner label. init serves the links.xml fixture as the
 * Lumia Series family, points both ad entries at a small PNG, builds and shows the window, puts a
 * known text on the clipboard and sets up a UrlRecorder whose urls list the tests read as the
 * links handed out for opening. chooseVersion loads the family through push_lumia and then selects
 * a version row, so each row number refers to a version in links.xml. press clicks a button and
 * returns the boxes it raised.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/dialog.h"
#include "app/processstrings.h"
#include "testserver.h"
#include "urlrecorder.h"
#include "windowrun.h"

namespace {
// Box text for a link that is refused or that fails to open.
const QString kLoadError = QStringLiteral("Error while loading the URL.");
// Clipboard text set before each test, so that a copy which did not happen shows as this text
// still being there.
const QString kSentinel = QStringLiteral("clipboard before the test");

} // namespace

class TestDialogLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingChosenYet();
    void openAndCopyTheChosenLink_data();
    void openAndCopyTheChosenLink();
    void refusedLinksAreNeverOpened_data();
    void refusedLinksAreNeverOpened();
    void failedOpenIsReportedOnlyByTheButton();
    void doubleClickOpensTheCurrentLink();
    void bannerOpensTheRedirectPageWhateverTheAnchor();

private:
    void chooseVersion(int row);
    QList<SeenBox> press(const char *buttonName);

    TestServer *server = nullptr;
    WindowRun *run = nullptr;
    UrlRecorder *browser = nullptr;
};

void TestDialogLinks::init()
{
    server = new TestServer;
    QVERIFY(server->listen());
    // One model whose versions carry the links under test.
    server->route("/data/lumia.xml", fixture(QStringLiteral("links.xml")));
    server->route("/data/ad.png", QByteArray("PNG"));
    server->route("/zelk/config.php",
                  catalogueConfig({{"Lumia Series", server->url("/data/lumia.xml")},
                                   {"Adservice", server->url("/data/ad.png")},
                                   {"Adservice_img", server->url("/data/ad.png")}}));
    // The dialog is shown and exposed before the clipboard is set, and the recorder is made last,
    // so no URL from the build lands in it.
    run = new WindowRun(*server);
    QVERIFY(run->build());
    run->dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(run->dialog));
    QGuiApplication::clipboard()->setText(kSentinel);
    browser = new UrlRecorder;
}

void TestDialogLinks::cleanup()
{
    // The recorder may already be null, after failedOpenIsReportedOnlyByTheButton deletes it;
    // deleting null does nothing.
    delete browser;
    browser = nullptr;
    delete run;
    run = nullptr;
    delete server;
    server = nullptr;
}

// The version list has no rows until the family is loaded, so the button press must come first and
// must raise no box.
void TestDialogLinks::chooseVersion(int row)
{
    QList<SeenBox> boxes = press("push_lumia");
    QVERIFY(boxes.isEmpty());
    run->dialog->findChild<QListWidget *>(QStringLiteral("listWidget_2"))->setCurrentRow(row);
}

QList<SeenBox> TestDialogLinks::press(const char *buttonName)
{
    auto *button = run->dialog->findChild<QPushButton *>(QString::fromLatin1(buttonName));
    return closeAllBoxes([button] { button->click(); });
}

// With no version chosen, opening does nothing and says nothing, while copying raises a notice and
// leaves the sentinel on the clipboard.
void TestDialogLinks::nothingChosenYet()
{
    QVERIFY(press("pushButton").isEmpty());
    QVERIFY(browser->urls.isEmpty());

    const QList<SeenBox> boxes = press("pushButton_2");
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Notice"));
    QCOMPARE(boxes.first().text, QStringLiteral("Please choose a Model."));
    QCOMPARE(boxes.first().icon, QMessageBox::Information);
    QCOMPARE(QGuiApplication::clipboard()->text(), kSentinel);
}

void TestDialogLinks::openAndCopyTheChosenLink_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("link");
    QTest::newRow("plain") << 0 << "http://example.com/fw/a.zip";
    QTest::newRow("beyond ASCII") << 1 << QStringLiteral("https://example.com/固件/ß.zip");
}

// The same link must reach both the recorder and the clipboard; the second row checks that
// toString keeps characters beyond ASCII as they are.
void TestDialogLinks::openAndCopyTheChosenLink()
{
    SKIP_WHERE_THE_SHELL_OPENS_LINKS();
    QFETCH(int, row);
    QFETCH(QString, link);
    chooseVersion(row);

    QVERIFY(press("pushButton").isEmpty());
    QCOMPARE(browser->urls.size(), 1);
    QCOMPARE(browser->urls.first().toString(), link);

    const QList<SeenBox> boxes = press("pushButton_2");
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("URL was copied to your clipboard!"));
    QCOMPARE(boxes.first().icon, QMessageBox::Information);
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), link);
}

// Rows 2 to 5 of the fixture hold these links.
void TestDialogLinks::refusedLinksAreNeverOpened_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("link");
    QTest::newRow("file URL") << 2 << "file:///etc/passwd";
    QTest::newRow("drive path") << 3 << "C:\\Windows\\System32\\calc.exe";
    QTest::newRow("UNC name") << 4 << "\\\\server\\share\\setup.exe";
    QTest::newRow("javascript") << 5 << "javascript:alert(1)";
}

// A refused link raises a critical box and reaches no recorder, yet copying still puts its text on
// the clipboard unchanged.
void TestDialogLinks::refusedLinksAreNeverOpened()
{
    QFETCH(int, row);
    QFETCH(QString, link);
    chooseVersion(row);

    const QList<SeenBox> boxes = press("pushButton");
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, kLoadError);
    QCOMPARE(boxes.first().icon, QMessageBox::Critical);
    QVERIFY(browser->urls.isEmpty());

    // Copying hands nothing to the shell: the text is copied as it stands.
    press("pushButton_2");
    QCOMPARE(QGuiApplication::clipboard()->text(), link);
}

void TestDialogLinks::failedOpenIsReportedOnlyByTheButton()
{
    SKIP_WHERE_THE_SHELL_OPENS_LINKS();
    chooseVersion(0);
    // Without a recorder, opening fails on the offscreen platform with the warning below, which is
    // expected once for each attempt.
    delete browser; // offscreen has no browser of its own
    browser = nullptr;
    const QRegularExpression unsupported(QStringLiteral("does not support QPlatformServices::openUrl"));

    QTest::ignoreMessage(QtWarningMsg, unsupported);
    // The button reports the failure in a box; the double click below fails just the same and
    // stays silent.
    const QList<SeenBox> boxes = press("pushButton");
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Notice"));
    QCOMPARE(boxes.first().text, kLoadError);

    auto *versions = run->dialog->findChild<QListWidget *>(QStringLiteral("listWidget_2"));
    QTest::ignoreMessage(QtWarningMsg, unsupported);
    const QList<SeenBox> none = closeAllBoxes([versions] {
        emit versions->itemDoubleClicked(versions->currentItem());
    });
    QVERIFY(none.isEmpty());
}

void TestDialogLinks::doubleClickOpensTheCurrentLink()
{
    SKIP_WHERE_THE_SHELL_OPENS_LINKS();
    chooseVersion(0);
    auto *versions = run->dialog->findChild<QListWidget *>(QStringLiteral("listWidget_2"));
    // What the platform delivers for a double click: a click, then a
    // double-click event in place of the second press.
    const auto doubleClick = [versions](int row) {
        const QPoint at = versions->visualItemRect(versions->item(row)).center();
        QTest::mouseClick(versions->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(versions->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick(1);
    QCOMPARE(versions->currentRow(), 1);
    QCOMPARE(browser->urls.size(), 1);
    QCOMPARE(browser->urls.first().toString(), QStringLiteral("https://example.com/固件/ß.zip"));

    // A refused or empty link opens nothing and says nothing.
    for (int row : {2, 6}) {
        const QList<SeenBox> boxes = closeAllBoxes([&] { doubleClick(row); });
        QVERIFY(boxes.isEmpty());
        QCOMPARE(versions->currentRow(), row);
    }
    QCOMPARE(browser->urls.size(), 1);
}

void TestDialogLinks::bannerOpensTheRedirectPageWhateverTheAnchor()
{
    const QString redirectPage = server->url("/zelk/redirect_to_ad.php");
    // Checked before the skip, so the global bannerLink is compared against the server's redirect
    // page on every platform.
    QCOMPARE(bannerLink, redirectPage);
    SKIP_WHERE_THE_SHELL_OPENS_LINKS();
    auto *banner = run->dialog->findChild<QLabel *>(QStringLiteral("ad_label"));
    emit banner->linkActivated(QStringLiteral("about:blank"));
    emit banner->linkActivated(QStringLiteral("file:///etc/passwd"));
    const QUrl redirect(redirectPage);
    // Whatever anchor the label emits, each activation opens the redirect page, so the two emits
    // give the same URL twice.
    QCOMPARE(browser->urls, (QList<QUrl>{redirect, redirect}));
}

QTEST_MAIN(TestDialogLinks)
#include "tst_dialoglinks.moc"
