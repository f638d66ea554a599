#include <QRegularExpression>
#include <QTest>

#include "xsession.h"

// The X session helper the end-to-end tests drive the program with: input it
// could not deliver must not pass for input the program ignored.
class TestXSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inputReportsWhetherItWasDelivered_data();
    void inputReportsWhetherItWasDelivered();
    void serverOutlivesItsLastClient();

private:
    XSession x;
    QString root;
};

void TestXSession::initTestCase()
{
    QVERIFY2(x.start(), "Xvfb did not start");
    QString info;
    QVERIFY(x.run(QStringLiteral("xwininfo"), {QStringLiteral("-root")}, &info));
    root = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(info).captured(1);
    QVERIFY2(!root.isEmpty(), qPrintable(info));
}

void TestXSession::inputReportsWhetherItWasDelivered_data()
{
    QTest::addColumn<bool>("rootWindow");
    QTest::newRow("root window") << true;
    // An id that no client of a fresh server has been given.
    QTest::newRow("no such window") << false;
}

void TestXSession::inputReportsWhetherItWasDelivered()
{
    QFETCH(bool, rootWindow);
    const QString window = rootWindow ? root : QStringLiteral("0x7ffffff");
    QCOMPARE(x.click(window, QPoint(5, 5)), rootWindow);
    QCOMPARE(x.key(window, QStringLiteral("shift")), rootWindow);
}

// An X server that resets whenever its last client leaves drops the
// connections still being set up at that moment: a program connecting just
// as an X tool ended lost its display. This server never resets, which shows
// on its root window: a mark one tool leaves there is still there for the
// next.
void TestXSession::serverOutlivesItsLastClient()
{
    const QString name = QStringLiteral("QUORVANE_MARK");
    QVERIFY(x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"), name, QStringLiteral("8s"),
                                            QStringLiteral("-set"), name, QStringLiteral("kept")}));
    QString mark;
    QVERIFY(x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), name}, &mark));
    QCOMPARE(mark, QStringLiteral("QUORVANE_MARK(STRING) = \"kept\""));
}

QTEST_GUILESS_MAIN(TestXSession)
#include "tst_xsession.moc"
