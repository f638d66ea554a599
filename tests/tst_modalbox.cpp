#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "modalbox.h"

// The message-box helper the other tests rely on: a box that comes later than
// the helper waits must fail the test, and must not leave it hanging.
class TestModalBox : public QObject
{
    Q_OBJECT

private slots:
    void lateBoxFailsAtOnceAndIsStillClosed();
};

void TestModalBox::lateBoxFailsAtOnceAndIsStillClosed()
{
    // Should the helper leave the box open, this closes it after a while, so
    // that the test reports instead of hanging.
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, [&rescued] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            rescued = true;
            box->done(QMessageBox::Cancel);
        }
    });
    rescue.start(5000);

    // The helper's own failure, at its time-out of 100 ms, is the expected one.
    QEXPECT_FAIL("", "the box comes after the helper's time-out", Continue);
    const SeenBox box = closeNextBox([] {
        QTest::qWait(300);
        QMessageBox::information(nullptr, QStringLiteral("Late"), QStringLiteral("a late box"));
    }, Qt::Key_Return, 100);
    QVERIFY2(box.seen, "the helper did not see the late box");
    QVERIFY2(!rescued, "the helper left the late box open");
    QCOMPARE(box.text, QStringLiteral("a late box"));
}

QTEST_MAIN(TestModalBox)
#include "tst_modalbox.moc"
