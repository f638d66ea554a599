/*
 * Runs the program against a service that either sends an empty body to every configuration
 * request or does not listen at all, and follows its failure path to the end. initTestCase starts
 * the X session that every row shares. Each row then may start a TestServer, launches the program
 * through ProgramRun and waits for the window named Notice. It checks the recorded box and the
 * requests, presses Return and checks how the program ended.
 */
#include <QTest>
#include <QUrl>

#include <memory>

#include "programrun.h"
#include "testserver.h"
#include "xsession.h"

// The real program, started where the configuration cannot be had: it tells
// the user, then ends with -1 and leaves nothing behind.
class TestFatalExits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectNoticeThenExitWithoutTrace_data();
    void connectNoticeThenExitWithoutTrace();

private:
    XSession x;
};

void TestFatalExits::initTestCase()
{
    QVERIFY2(x.start(), "Xvfb did not start");
}

void TestFatalExits::connectNoticeThenExitWithoutTrace_data()
{
    QTest::addColumn<bool>("serviceUp");
    QTest::newRow("ten empty answers") << true;
    QTest::newRow("no service at all") << false;
}

void TestFatalExits::connectNoticeThenExitWithoutTrace()
{
    QFETCH(bool, serviceUp);
    std::unique_ptr<TestServer> server;
    if (serviceUp) {
        server = std::make_unique<TestServer>();
        // QUrl::port(80) gives 80 when the service URL names no port.
        QVERIFY(server->listen(static_cast<quint16>(QUrl(QStringLiteral(QUORVANE_SERVICE_URL)).port(80))));
        server->route("/zelk/config.php", QByteArray());
        server->route("/zelk/config.php?increase=false", QByteArray());
    }

    ProgramRun run(x);
    QVERIFY(run.start());
    const QString notice = x.waitForWindowNamed(QStringLiteral("^Notice$"));
    QVERIFY2(!notice.isEmpty(), qPrintable(QStringLiteral("no notice came up; ") + run.errorOutput()));

    QVERIFY2(!run.visibleSplash().isEmpty(), "the splash screen went before the notice");
    QTRY_COMPARE(run.boxes().size(), 1);
    const QJsonObject box = run.boxes().first();
    QCOMPARE(box.value(QStringLiteral("title")).toString(), QStringLiteral("Notice"));
    QCOMPARE(box.value(QStringLiteral("text")).toString(),
             QStringLiteral("An error occurred while connecting to the server, click OK to exit."));
    // Raised before the translation is installed.
    QCOMPARE(box.value(QStringLiteral("buttons")).toVariant().toStringList(), QStringList{QStringLiteral("OK")});
    if (server) {
        // One first request and nine retries with increase=false make up the ten empty answers of
        // the row.
        QByteArrayList expected{"/zelk/config.php"};
        for (int retry = 0; retry < 9; ++retry)
            expected.append("/zelk/config.php?increase=false");
        QCOMPARE(server->targets(), expected);
    }

    QVERIFY(x.key(notice, QStringLiteral("Return")));
    QVERIFY2(run.waitForExit(), "the program did not end after its notice");
    // The program ends with -1, which an exit status reports as 255, since only its low eight bits
    // are kept.
    QCOMPARE(run.exitCode(), 255);
    QCOMPARE(run.workDirs(), QStringList());
}

QTEST_GUILESS_MAIN(TestFatalExits)
#include "tst_fatalexits.moc"
