/*
 * Checks the Splash window on its own: it is a frameless splash-screen window with no image until
 * one is set, a left or right click on a shown one leaves it visible, and finish() given an
 * already exposed window hides it at once.
 */
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "app/splash.h"

class TestSplash : public QObject
{
    Q_OBJECT

private slots:
    void isAFramelessSplashWindowWithoutImage();
    void clickLeavesItOnScreen_data();
    void clickLeavesItOnScreen();
    void finishClosesItOnceTheWindowIsUp();
};

void TestSplash::isAFramelessSplashWindowWithoutImage()
{
    const Splash splash;
    QCOMPARE(splash.windowType(), Qt::SplashScreen);
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.pixmap().isNull());
}

void TestSplash::clickLeavesItOnScreen_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
}

void TestSplash::clickLeavesItOnScreen()
{
    QFETCH(int, button);
    Splash splash;
    QPixmap image(440, 270);
    image.fill(Qt::darkBlue);
    splash.setPixmap(image);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));

    // Clicks the centre of the 440 by 270 image, which is 220 by 135.
    QTest::mouseClick(&splash, Qt::MouseButton(button), Qt::NoModifier, QPoint(220, 135));
    // Gives a close that the click might queue time to happen before visibility is judged.
    QTest::qWait(50);
    QVERIFY2(splash.isVisible(), "a click closed the splash screen");
}

void TestSplash::finishClosesItOnceTheWindowIsUp()
{
    Splash splash;
    splash.show();
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    splash.finish(&window);
    QVERIFY(!splash.isVisible());
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
