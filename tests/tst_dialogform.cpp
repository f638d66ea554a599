/*
 * Checks the Dialog that a WindowRun builds once for the whole case, against a TestServer whose
 * configuration body is a single space. It looks at each direct child's class, geometry, text and
 * font, the order in which the children were created, the window's title and first size, some
 * frame and direction settings, and the slots that Dialog's meta-object declares. The window is
 * built in initTestCase and shared, so every test here only reads it.
 */
#include <QLabel>
#include <QListWidget>
#include <QMetaMethod>
#include <QPushButton>
#include <QTest>

#include "app/dialog.h"
#include "testserver.h"
#include "windowrun.h"

namespace {
// Every widget with a font of its own must carry this family, at the size its row gives.
const QString kFontFamily = QStringLiteral("微软雅黑");
} // namespace

class TestDialogForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void widgetsAreBuiltAsTheFormSays_data();
    void widgetsAreBuiltAsTheFormSays();
    void widgetsAreCreatedInTableOrder();
    void windowHasItsTitleAndFirstSize();
    void furtherSettings();
    void slotsAreDeclaredInOrder();

private:
    // run is deleted in cleanupTestCase, before server is destroyed along with the test object.
    TestServer server;
    WindowRun *run = nullptr;
};

void TestDialogForm::initTestCase()
{
    QVERIFY(server.listen());
    // The configuration body is one space, not empty, and names no families, so the build needs
    // nothing else from the server.
    server.route("/zelk/config.php", QByteArray(" "));
    run = new WindowRun(server);
    QVERIFY(run->build());
}

void TestDialogForm::cleanupTestCase()
{
    delete run;
}

void TestDialogForm::widgetsAreBuiltAsTheFormSays_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    // A value of 0 means the widget must not have WA_SetFont, so it inherits the dialog's font.
    QTest::addColumn<int>("pointSize"); // 0: no font of its own
    QTest::addColumn<QString>("text");

    // Each row's tag is the widget's object name, which the test reads back through currentDataTag
    // to find the widget.
    auto row = [](const char *name, const char *cls, QRect geometry, int pointSize, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(cls) << geometry << pointSize << text;
    };
    row("pushButton", "QPushButton", {490, 90, 91, 23}, 9, "&Open Link");
    row("pushButton_2", "QPushButton", {490, 120, 91, 23}, 9, "&Copy Link");
    row("label", "QLabel", {20, 70, 201, 21}, 12,
        "<html><head/><body><p align=\"center\">Model(Product type)</p></body></html>");
    row("label_2", "QLabel", {250, 70, 211, 21}, 12,
        "<html><head/><body><p align=\"center\">Version</p></body></html>");
    row("listWidget", "QListWidget", {20, 90, 201, 381}, 0, QString());
    row("listWidget_2", "QListWidget", {250, 90, 211, 381}, 0, QString());
    row("Push_phoenix", "QPushButton", {100, 10, 71, 23}, 9, "&Phoenix");
    row("push_care_suite", "QPushButton", {180, 10, 75, 23}, 9, "&Care Suite");
    row("push_dpm", "QPushButton", {260, 10, 141, 23}, 9, "&DataPackage Manager");
    row("push_nsu", "QPushButton", {410, 10, 121, 23}, 9, "&Software Updater");
    row("push_xseries", "QPushButton", {100, 40, 75, 23}, 9, "&X Series");
    row("push_lumia", "QPushButton", {180, 40, 101, 23}, 9, "&Lumia Series");
    row("pushButton_10", "QPushButton", {290, 40, 91, 23}, 9, "&Asha Series");
    row("pushButton_11", "QPushButton", {390, 40, 75, 23}, 9, "&BB5 Series");
    row("pushButton_dct4", "QPushButton", {470, 40, 121, 23}, 9, "DCT4/&WD2 Series");
    row("label_3", "QLabel", {20, 12, 81, 20}, 10, "Nokia Tools:");
    row("label_5", "QLabel", {20, 40, 91, 21}, 10, "Firmware:");
    row("ad_label", "QLabel", {460, 150, 151, 321}, 0,
        "<html><head/><body><p><br/></p></body></html>");
}

void TestDialogForm::widgetsAreBuiltAsTheFormSays()
{
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(int, pointSize);
    QFETCH(QString, text);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // FindDirectChildrenOnly limits the search to widgets parented straight to the dialog; a
    // widget nested deeper fails the QVERIFY.
    auto *widget = run->dialog->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widgetText(widget), text);
    if (pointSize == 0) {
        QVERIFY(!widget->testAttribute(Qt::WA_SetFont));
    } else {
        QVERIFY(widget->testAttribute(Qt::WA_SetFont));
        QCOMPARE(widget->font().family(), kFontFamily);
        QCOMPARE(widget->font().pointSize(), pointSize);
        // 50 is QFont::Normal on the Qt 5 weight scale, so the font must not be bold or light.
        QCOMPARE(widget->font().weight(), 50);
        QVERIFY(!widget->font().bold());
    }
}

void TestDialogForm::widgetsAreCreatedInTableOrder()
{
    const QStringList expected = {
        "pushButton", "pushButton_2", "label", "label_2", "listWidget", "listWidget_2",
        "Push_phoenix", "push_care_suite", "push_dpm", "push_nsu", "push_xseries", "push_lumia",
        "pushButton_10", "pushButton_11", "pushButton_dct4", "label_3", "label_5", "ad_label"};
    QStringList names;
    // QObject keeps children in the order they were added, so this list fixes the order in which
    // the dialog creates its widgets.
    const auto children = run->dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *child : children)
        names.append(child->objectName());
    QCOMPARE(names, expected);
}

void TestDialogForm::windowHasItsTitleAndFirstSize()
{
    QCOMPARE(run->dialog->objectName(), QStringLiteral("Dialog"));
    QCOMPARE(run->dialog->windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(run->dialog->size(), QSize(611, 483));
    // The build leaves the window hidden; a test that needs it on screen has to show it.
    QVERIFY(!run->dialog->isVisible());
}

void TestDialogForm::furtherSettings()
{
    auto *models = run->dialog->findChild<QListWidget *>(QStringLiteral("listWidget"));
    auto *versions = run->dialog->findChild<QListWidget *>(QStringLiteral("listWidget_2"));
    auto *banner = run->dialog->findChild<QLabel *>(QStringLiteral("ad_label"));
    QCOMPARE(models->frameShadow(), QFrame::Sunken);
    // WA_SetLayoutDirection proves that right-to-left was set on the banner itself and not
    // inherited from the dialog.
    QCOMPARE(banner->layoutDirection(), Qt::RightToLeft);
    QVERIFY(banner->testAttribute(Qt::WA_SetLayoutDirection));
    QCOMPARE(models->count(), 0);
    QCOMPARE(versions->count(), 0);
}

void TestDialogForm::slotsAreDeclaredInOrder()
{
    const QStringList expected = {
        "on_pushButton_clicked()",
        "on_pushButton_2_clicked()",
        "on_listWidget_currentRowChanged(int)",
        "on_listWidget_2_currentRowChanged(int)",
        "on_listWidget_2_itemDoubleClicked(QListWidgetItem*)",
        "on_Push_phoenix_clicked()",
        "on_push_care_suite_clicked()",
        "on_push_dpm_clicked()",
        "on_push_nsu_clicked()",
        "on_push_xseries_clicked()",
        "on_push_lumia_clicked()",
        "on_pushButton_11_clicked()",
        "on_pushButton_dct4_clicked()",
        "syncXml(QString)",
        "on_ad_label_linkActivated(QString)",
        "on_pushButton_10_clicked()",
    };
    const QMetaObject &meta = Dialog::staticMetaObject;
    QCOMPARE(QString::fromLatin1(meta.className()), QStringLiteral("Dialog"));
    QCOMPARE(meta.superClass(), &QDialog::staticMetaObject);
    QStringList slotList;
    // Starting at methodOffset skips QDialog's methods. Each of Dialog's own methods must be a
    // private slot returning void, so any signal or public slot fails here.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
        QCOMPARE(method.returnType(), int(QMetaType::Void));
        slotList.append(QString::fromLatin1(method.methodSignature()));
    }
    // Signatures are compared in declaration order, and syncXml(QString) sits between the button
    // slots.
    QCOMPARE(slotList, expected);
}

QTEST_MAIN(TestDialogForm)
#include "tst_dialogform.moc"
