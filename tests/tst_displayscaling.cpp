#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QWindow>

#include <cmath>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "app/dialog.h"
#include "app/displayscaling.h"
#include "testserver.h"
#include "windowrun.h"

namespace {
// What the display is scaled by in this run: its DPI over the 96 of 100 %.
// The test platform without a display has 100 DPI; each Windows run names the
// DPI it gives the display.
double expectedScale()
{
    return qEnvironmentVariable("QUORVANE_DISPLAY_DPI", QStringLiteral("100")).toDouble() / 96;
}

// The room a caption has and the room it needs, in the window's own pixels,
// measured as the widget draws it.
struct CaptionFit
{
    QSize needed;
    QSize room;
};

CaptionFit captionFit(const QWidget *widget)
{
    if (auto *button = qobject_cast<const QPushButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return {button->fontMetrics().size(Qt::TextShowMnemonic, button->text()),
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size()};
    }
    auto *label = qobject_cast<const QLabel *>(widget);
    if (!Qt::mightBeRichText(label->text()))
        return {label->fontMetrics().size(Qt::TextShowMnemonic, label->text()), label->contentsRect().size()};
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setHtml(label->text());
    return {QSize(int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height()))),
            label->contentsRect().size()};
}
} // namespace

// The main window on a display scaled by the platform: it grows by the
// display's own factor, and every caption keeps fitting its widget.
class TestDisplayScaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowGrowsByTheDisplaysFactor();
    void everyCaptionFits_data();
    void everyCaptionFits();

private:
    TestServer server;
    WindowRun *run = nullptr;
};

void TestDisplayScaling::initTestCase()
{
    QVERIFY(server.listen());
    server.route("/zelk/config.php", QByteArray(" "));
    run = new WindowRun(server);
    QVERIFY(run->build());
    // As the program shows it.
    run->dialog->setFixedSize(605, 480);
    run->dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(run->dialog));
}

void TestDisplayScaling::cleanupTestCase()
{
    delete run;
}

void TestDisplayScaling::windowGrowsByTheDisplaysFactor()
{
    const double scale = expectedScale();
    QCOMPARE(run->dialog->windowHandle()->devicePixelRatio(), scale);
    QCOMPARE(run->dialog->size(), QSize(605, 480));
#ifdef Q_OS_WIN
    // In the display's own pixels: 150 % makes 908 by 720, not 1210 by 960.
    RECT client{};
    QVERIFY(GetClientRect(reinterpret_cast<HWND>(run->dialog->winId()), &client));
    QVERIFY2(std::abs(client.right - 605 * scale) <= 1, qPrintable(QString::number(client.right)));
    QVERIFY2(std::abs(client.bottom - 480 * scale) <= 1, qPrintable(QString::number(client.bottom)));
#endif
}

void TestDisplayScaling::everyCaptionFits_data()
{
    QTest::addColumn<QString>("name");
    const QList<QWidget *> widgets = run->dialog->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        if (!widgetText(widget).isEmpty())
            QTest::newRow(qPrintable(widget->objectName())) << widget->objectName();
    }
}

void TestDisplayScaling::everyCaptionFits()
{
    QFETCH(QString, name);
    const CaptionFit fit = captionFit(run->dialog->findChild<QWidget *>(name));
    const QString sizes = QStringLiteral("needs %1x%2, has %3x%4")
                              .arg(fit.needed.width()).arg(fit.needed.height())
                              .arg(fit.room.width()).arg(fit.room.height());
    QVERIFY2(fit.needed.width() <= fit.room.width(), qPrintable(sizes));
}

int main(int argc, char *argv[])
{
    enableDisplayScaling();
    QApplication app(argc, argv);
    TestDisplayScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_displayscaling.moc"
