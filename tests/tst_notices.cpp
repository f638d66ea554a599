/*
 * Checks each notice function by running it through closeNextBox, which reports the message box it
 * saw and closes it with a key. The report includes the box's title, text, icon, buttons and
 * default button. noticeNamed maps a row's name to its function, so showsItsBox and escapeClosesIt
 * share one table of rows. expectedReadErrorText states the read error's wording apart from the
 * program's own text. After each box the tests require that no top-level window is still visible.
 */
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "app/notices.h"
#include "modalbox.h"

namespace {
// A sample path for the table rows, which need a fixed expected text for showReadError.
constexpr char kSamplePath[] = "/tmp/zelk40917.tmp/Data/lumia.xml";

std::function<void()> noticeNamed(const QString &name)
{
    // Built on first use only. showReadError takes a path, so it is wrapped to fit the no-argument
    // signature, and an unknown name yields an empty std::function.
    static const QHash<QString, std::function<void()>> notices = {
        {QStringLiteral("showConnectError"), showConnectError},
        {QStringLiteral("showRemoteDataCorrupted"), showRemoteDataCorrupted},
        {QStringLiteral("showReadError"), [] { showReadError(kSamplePath); }},
        {QStringLiteral("showUrlLoadError"), showUrlLoadError},
        {QStringLiteral("showUrlCopied"), showUrlCopied},
        {QStringLiteral("showUrlResolveError"), showUrlResolveError},
        {QStringLiteral("showInvalidXml"), showInvalidXml},
        {QStringLiteral("showChooseModel"), showChooseModel},
    };
    return notices.value(name);
}

// The read error's text spelled out here, apart from the program's own
// readErrorText, which a comparison must not restate.
QString expectedReadErrorText(const QByteArray &fileName)
{
    // The name is joined as bytes before the whole text is decoded, so a non-ASCII name comes out
    // exactly as QString::fromUtf8 reads it.
    return QString::fromUtf8("An error occurred while reading \n" + fileName
                             + " - No such file or directory. \nApplication exit.");
}

bool anyWindowVisible()
{
    // Every top-level widget is checked, so a box that is hidden but not deleted passes, while one
    // still shown fails.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
            return true;
    }
    return false;
}
} // namespace

class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    void showsItsBox_data();
    void showsItsBox();
    void escapeClosesIt_data();
    void escapeClosesIt();
    void readErrorShowsTheWholeName_data();
    void readErrorShowsTheWholeName();
};

void TestNotices::showsItsBox_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");

    // The icons are held as int to match the column type, and the test casts box.icon the same way
    // before comparing.
    const int critical = QMessageBox::Critical;
    const int information = QMessageBox::Information;
    QTest::newRow("connect error")
        << "showConnectError" << critical
        << "An error occurred while connecting to the server, click OK to exit.";
    QTest::newRow("remote data corrupted")
        << "showRemoteDataCorrupted" << critical
        << "Remote data corrupted, make sure the firewall allows me to visit the remote server or the "
           "internet connection is OK.";
    QTest::newRow("read error") << "showReadError" << critical << expectedReadErrorText(kSamplePath);
    QTest::newRow("URL load error") << "showUrlLoadError" << critical << "Error while loading the URL.";
    QTest::newRow("URL copied") << "showUrlCopied" << information << "URL was copied to your clipboard!";
    QTest::newRow("URL resolve error")
        << "showUrlResolveError" << critical << "An error occurred while resolving the URL.";
    QTest::newRow("invalid XML")
        << "showInvalidXml" << critical << "Invalid XML - XML file might be corrupted.";
    QTest::newRow("choose a model") << "showChooseModel" << information << "Please choose a Model.";
}

void TestNotices::showsItsBox()
{
    QFETCH(QString, notice);
    QFETCH(int, icon);
    QFETCH(QString, text);

    const SeenBox box = closeNextBox(noticeNamed(notice));
    QVERIFY2(box.seen, "no box came up");
    QCOMPARE(box.title, QStringLiteral("Notice"));
    QCOMPARE(box.text, text);
    QCOMPARE(int(box.icon), icon);
    // Exactly one button labelled OK, which must also be the default.
    QCOMPARE(box.buttons, QStringList{"OK"});
    QCOMPARE(box.defaultButton, QStringLiteral("OK"));
    QVERIFY(!anyWindowVisible());
}

void TestNotices::escapeClosesIt_data()
{
    // Reuses the same rows, so every notice is also tried with Escape.
    showsItsBox_data();
}

void TestNotices::escapeClosesIt()
{
    QFETCH(QString, notice);

    // Should Escape leave the box open, this closes it later so that the
    // failure is reported instead of hanging the run.
    bool leftOpen = false;
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            leftOpen = true;
            box->done(0);
        }
    });
    fallback.start(3000);

    // Escape replaces the default key; if the box ignores it, the fallback closes the box and sets
    // leftOpen.
    const SeenBox box = closeNextBox(noticeNamed(notice), Qt::Key_Escape);
    QVERIFY2(box.seen, "no box came up");
    QVERIFY2(!leftOpen, "Escape did not close the box");
    QVERIFY(!anyWindowVisible());
}

void TestNotices::readErrorShowsTheWholeName_data()
{
    QTest::addColumn<QByteArray>("fileName");

    // The fixed words take 81 bytes of the usual 1024-byte text, which leaves
    // 942 for the name; longer names must still come out whole.
    const QByteArray folder = "/tmp/zelk40917.tmp/Data/";
    // The folder is 24 bytes, so 942 - 24 - 4 = 914 'n's followed by ".xml" give a name of exactly
    // 942 bytes.
    QTest::newRow("942 bytes") << folder + QByteArray(942 - folder.size() - 4, 'n') + ".xml";
    QTest::newRow("943 bytes") << folder + QByteArray(943 - folder.size() - 4, 'n') + ".xml";
    QTest::newRow("2000 bytes") << folder + QByteArray(2000 - folder.size() - 4, 'n') + ".xml";
    QTest::newRow("non-ASCII") << QByteArray("/tmp/\xe5\xbe\xae\xe8\xbd\xaf/Data/\xe6\x95\xb0\xe6\x8d\xae.xml");
    QTest::newRow("long non-ASCII") << QByteArray(1500, 'x') + "\xe6\x95\xb0\xe6\x8d\xae.xml";
    // printf-style sequences in the name must appear literally, not be expanded or consumed.
    QTest::newRow("format characters are shown as they are") << QByteArray("/tmp/%s%n%d%%.xml");
    // An empty name must still give three lines, the middle one starting straight at the dash.
    QTest::newRow("empty") << QByteArray();
}

void TestNotices::readErrorShowsTheWholeName()
{
    QFETCH(QByteArray, fileName);

    const SeenBox box = closeNextBox([&] { showReadError(fileName.constData()); });
    QVERIFY2(box.seen, "no box came up");
    QCOMPARE(box.text, expectedReadErrorText(fileName));
    const QStringList lines = box.text.split(QLatin1Char('\n'));
    // Exactly two line breaks, with the name alone plus its suffix on the middle line, so a
    // newline inside the wording or a cut name fails here.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1), QString::fromUtf8(fileName) + QStringLiteral(" - No such file or directory. "));
}

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
