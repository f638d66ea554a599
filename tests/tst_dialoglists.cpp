#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "app/dialog.h"
#include "testserver.h"
#include "urlrecorder.h"
#include "windowrun.h"

namespace {
const QString kInvalidXml = QStringLiteral("Invalid XML - XML file might be corrupted.");

// The nine families, each button with the catalogue name it looks up.
struct Family
{
    const char *button;
    const char *name;
    const char *file;
};
const Family kFamilies[] = {
    {"Push_phoenix", "PHOENIX", "phoenix.xml"},
    {"push_care_suite", "Care Suite", "caresuite.xml"},
    {"push_dpm", "DPM", "dpm.xml"},
    {"push_nsu", "Software Updater", "nsu.xml"},
    {"push_xseries", "X Series", "xseries.xml"},
    {"push_lumia", "Lumia Series", "lumia.xml"},
    {"pushButton_11", "BB5", "bb5.xml"},
    {"pushButton_dct4", "DCT4/WD2", "dct4.xml"},
    {"pushButton_10", "Asha Series", "asha.xml"},
};


const QByteArray kAsha =
    "<f><m value=\"Asha 501\"><v value=\"1.0\"><l value=\"http://example.com/asha.zip\"/></v></m></f>";

QPushButton *button(Dialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}
} // namespace

class TestDialogLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachButtonLoadsItsOwnFamily_data();
    void eachButtonLoadsItsOwnFamily();
    void everyChildNodeIsARow();
    void versionsFollowTheChosenModel_data();
    void versionsFollowTheChosenModel();
    void lastLinkHolderDecides_data();
    void lastLinkHolderDecides();
    void versionWithoutLinkHasNone();
    void familyWithoutModelsShowsNoVersions();
    void clickingTheSameFamilyAgainRereadsIt();
    void unreadableDocumentEmptiesBothLists_data();
    void unreadableDocumentEmptiesBothLists();
    void missingFileIsNamedAndTheWindowGoesOn();
    void unknownLabelGivesTheReadErrorWithoutAName();
    void refusedFileNameOpensNothing_data();
    void refusedFileNameOpensNothing();
    void nothingHappensBeforeTheDownloadPhaseEnds();

private:
    // Serves `files` (name → content) under /data/ for the nine families,
    // declares `later` after them and builds the window; null when the
    // download phase raised a box.
    Dialog *build(const QHash<QString, QByteArray> &files, const QList<CatalogueEntry> &later = {});
    void click(const char *buttonName, QList<SeenBox> *boxes = nullptr);
    QListWidget *models() const;
    QListWidget *versions() const;
    // Presses "&Open Link": the links it handed to the browser.
    QStringList openLink();
    // What both link actions give: the link copied and opened, or, with no
    // link, a request for a model and nothing opened.
    void checkLink(const QString &link);

    // Models with comments, stray text, odd attributes and odd versions.
    QByteArray lumia;
    TestServer *server = nullptr;
    WindowRun *run = nullptr;
};

void TestDialogLists::initTestCase()
{
    lumia = fixture(QStringLiteral("lumia.xml"));
    QVERIFY(!lumia.isEmpty());
}

void TestDialogLists::init()
{
    server = new TestServer;
    QVERIFY(server->listen());
    run = new WindowRun(*server);
}

void TestDialogLists::cleanup()
{
    delete run;
    run = nullptr;
    delete server;
    server = nullptr;
}

Dialog *TestDialogLists::build(const QHash<QString, QByteArray> &files, const QList<CatalogueEntry> &later)
{
    QList<CatalogueEntry> entries;
    for (const Family &family : kFamilies) {
        const QByteArray target = "/data/" + QByteArray(family.file);
        entries.append({QString::fromLatin1(family.name), server->url(target)});
        const QString file = QString::fromLatin1(family.file);
        if (files.contains(file))
            server->route(target, files.value(file));
    }
    for (const CatalogueEntry &entry : later) {
        const QUrl url(entry.second);
        server->route(url.path().toUtf8(), files.value(url.fileName()));
    }
    server->route("/zelk/config.php", catalogueConfig(entries + later));
    Dialog *dialog = run->build();
    if (!run->boxes.isEmpty()) {
        qWarning("unexpected box during the download phase: %s", qPrintable(run->boxes.first().text));
        return nullptr;
    }
    return dialog;
}

void TestDialogLists::click(const char *buttonName, QList<SeenBox> *boxes)
{
    QPushButton *family = button(run->dialog, buttonName);
    QVERIFY(family);
    const QList<SeenBox> seen = closeAllBoxes([family] { family->click(); });
    if (boxes)
        *boxes = seen;
    else
        QVERIFY2(seen.isEmpty(), qPrintable(seen.value(0).text));
}

QListWidget *TestDialogLists::models() const
{
    return run->dialog->findChild<QListWidget *>(QStringLiteral("listWidget"));
}

QListWidget *TestDialogLists::versions() const
{
    return run->dialog->findChild<QListWidget *>(QStringLiteral("listWidget_2"));
}

QStringList TestDialogLists::openLink()
{
    UrlRecorder browser;
    QPushButton *open = button(run->dialog, "pushButton");
    const QList<SeenBox> boxes = closeAllBoxes([open] { open->click(); });
    QStringList opened;
    for (const QUrl &url : qAsConst(browser.urls))
        opened.append(url.toString());
    for (const SeenBox &box : boxes)
        opened.append(QStringLiteral("(box \"%1\")").arg(box.text));
    return opened;
}

void TestDialogLists::checkLink(const QString &link)
{
    QCOMPARE(copyLink(run->dialog), link);
#ifndef Q_OS_WIN
    // Windows hands an opened link to its shell, which no recorder here sees;
    // the runs of the Windows program under Wine follow that road.
    QCOMPARE(openLink(), link.isNull() ? QStringList() : QStringList{link});
#endif
}

void TestDialogLists::eachButtonLoadsItsOwnFamily_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("file");
    // A name the catalogue declares a second time, after the nine families,
    // for a file of its own.
    QTest::addColumn<QString>("declaredAgain");
    for (const Family &family : kFamilies)
        QTest::newRow(family.button) << QString::fromLatin1(family.button) << QString::fromLatin1(family.file)
                                     << QString();
    QTest::newRow("first of two same-named entries")
        << QStringLiteral("push_lumia") << QStringLiteral("lumia.xml") << QStringLiteral("Lumia Series");
}

void TestDialogLists::eachButtonLoadsItsOwnFamily()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, file);
    QFETCH(QString, declaredAgain);
    // Each family's file names its own file, so a button that looks up the
    // wrong catalogue name, or the wrong one of two entries, shows the wrong
    // model.
    QStringList names;
    for (const Family &family : kFamilies)
        names.append(QString::fromLatin1(family.file));
    QList<CatalogueEntry> later;
    if (!declaredAgain.isEmpty()) {
        names.append(QStringLiteral("again.xml"));
        later.append({declaredAgain, server->url("/data/again.xml")});
    }
    QHash<QString, QByteArray> files;
    for (const QString &name : qAsConst(names)) {
        files.insert(name, "<f><m value=\"" + name.toUtf8() + "\"><v value=\"1\"><l value=\"http://example.com/"
                               + name.toUtf8() + "\"/></v></m></f>");
    }
    QVERIFY(build(files, later));
    click(buttonName.toLatin1().constData());
    QCOMPARE(rowsOf(models()), QStringList{file});
    QCOMPARE(rowsOf(versions()), QStringList{QStringLiteral("1")});
    QCOMPARE(copyLink(run->dialog), QStringLiteral("http://example.com/") + file);
}

void TestDialogLists::everyChildNodeIsARow()
{
    QVERIFY(build({{"lumia.xml", lumia}}));
    click("push_lumia");
    // Indentation makes no rows; the comment, the element without "value",
    // the one with "Value" and the stray text each make an empty row.
    const QStringList expected = {"RM-1045", "", "RM-1090", "", "", "", "short names"};
    QCOMPARE(rowsOf(models()), expected);
    QCOMPARE(models()->currentRow(), 0);
    QCOMPARE(rowsOf(versions()), (QStringList{"02540.00019", "02540.00020", "no link", "link then comment"}));
    QCOMPARE(versions()->currentRow(), 0);
    QCOMPARE(copyLink(run->dialog), QStringLiteral("http://example.com/rm1045/a.zip"));
}

void TestDialogLists::versionsFollowTheChosenModel_data()
{
    QTest::addColumn<int>("modelRow");
    QTest::addColumn<QStringList>("versionRows");
    QTest::addColumn<QString>("link");

    QTest::newRow("second model") << 2 << QStringList{"03010.00000"} << "http://example.com/rm1090/b.zip";
    QTest::newRow("element names a, b, c") << 6 << QStringList{"v"} << "http://example.com/abc.zip";
    // No versions: no link either, never the one of the first model's first
    // version chosen before.
    QTest::newRow("comment row") << 1 << QStringList{} << QString();
    QTest::newRow("model without value") << 3 << QStringList{} << QString();
    QTest::newRow("empty model") << 4 << QStringList{} << QString();
    QTest::newRow("stray text row") << 5 << QStringList{} << QString();
}

void TestDialogLists::versionsFollowTheChosenModel()
{
    QFETCH(int, modelRow);
    QFETCH(QStringList, versionRows);
    QFETCH(QString, link);
    QVERIFY(build({{"lumia.xml", lumia}}));
    click("push_lumia");
    QCOMPARE(copyLink(run->dialog), QStringLiteral("http://example.com/rm1045/a.zip"));
    models()->setCurrentRow(modelRow);
    QCOMPARE(rowsOf(versions()), versionRows);
    checkLink(link);
}

void TestDialogLists::lastLinkHolderDecides_data()
{
    QTest::addColumn<int>("versionRow");
    QTest::addColumn<QString>("link");
    QTest::newRow("two links: the second") << 1 << "http://example.com/rm1045/second.zip";
    QTest::newRow("no link element: none") << 2 << QString();
    QTest::newRow("link then comment: empty") << 3 << QString();
}

void TestDialogLists::lastLinkHolderDecides()
{
    QFETCH(int, versionRow);
    QFETCH(QString, link);
    QVERIFY(build({{"lumia.xml", lumia}}));
    click("push_lumia");
    versions()->setCurrentRow(versionRow);
    // An empty link reads as no link: "&Copy Link" asks for a model.
    checkLink(link);
}

// A version without a link has none, whichever family or version had one.
void TestDialogLists::versionWithoutLinkHasNone()
{
    QVERIFY(build({{"lumia.xml", lumia},
                   {"asha.xml", kAsha},
                   {"dpm.xml", "<f><m value=\"M\"><v value=\"bare\"/></m></f>"}}));
    click("pushButton_10");
    QCOMPARE(copyLink(run->dialog), QStringLiteral("http://example.com/asha.zip"));
    click("push_dpm");
    QCOMPARE(rowsOf(versions()), QStringList{"bare"});
    checkLink(QString());

    click("push_lumia");
    versions()->setCurrentRow(1);
    versions()->setCurrentRow(2);
    QCOMPARE(versions()->currentItem()->text(), QStringLiteral("no link"));
    checkLink(QString());
}

// A family without models shows no versions, least of all the rows of the
// family before, and gives no link.
void TestDialogLists::familyWithoutModelsShowsNoVersions()
{
    QVERIFY(build({{"lumia.xml", lumia}, {"asha.xml", "<family value=\"x\"/>"}}));
    click("push_lumia");
    click("pushButton_10");
    QCOMPARE(models()->count(), 0);
    QCOMPARE(versions()->count(), 0);
    checkLink(QString());
}

void TestDialogLists::clickingTheSameFamilyAgainRereadsIt()
{
    QVERIFY(build({{"lumia.xml", lumia}}));
    click("push_lumia");
    models()->setCurrentRow(2);
    QCOMPARE(copyLink(run->dialog), QStringLiteral("http://example.com/rm1090/b.zip"));

    QFile file(run->dataFile(QStringLiteral("lumia.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kAsha);
    file.close();

    click("push_lumia");
    QCOMPARE(rowsOf(models()), QStringList{"Asha 501"});
    QCOMPARE(models()->currentRow(), 0);
    QCOMPARE(versions()->currentRow(), 0);
    QCOMPARE(copyLink(run->dialog), QStringLiteral("http://example.com/asha.zip"));
}

void TestDialogLists::unreadableDocumentEmptiesBothLists_data()
{
    QTest::addColumn<QByteArray>("content");
    // Not served but written on disk: the download stores no empty answer.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("white space") << QByteArray(" \n");
    QTest::newRow("plain text") << QByteArray("RM-1045 02540.00019 http://example.com/a.zip");
    QTest::newRow("HTML page") << QByteArray("<html><body>502 Bad Gateway<br></body></html>");
    QTest::newRow("cut off") << lumia.left(lumia.size() / 2);
    // Hostile files: without the screening pass the first takes gigabytes and
    // the second overflows the stack.
    QTest::newRow("entity expansion")
        << QByteArray("<!DOCTYPE f [<!ENTITY x \"") + QByteArray(20000, 'x') + QByteArray("\">]><f><m value=\"")
               + QByteArray("&x;").repeated(50000) + QByteArray("\"/></f>");
    QTest::newRow("deep nesting")
        << QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
}

void TestDialogLists::unreadableDocumentEmptiesBothLists()
{
    QFETCH(QByteArray, content);
    QVERIFY(build({{"lumia.xml", lumia}, {"asha.xml", content}}));
    if (content.isEmpty()) {
        QFile empty(run->dataFile(QStringLiteral("asha.xml")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    click("push_lumia");
    versions()->setCurrentRow(1);

    QList<SeenBox> boxes;
    click("pushButton_10", &boxes);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Notice"));
    QCOMPARE(boxes.first().text, kInvalidXml);
    QCOMPARE(models()->count(), 0);
    QCOMPARE(versions()->count(), 0);
    // The link of the family before went with its lists.
    checkLink(QString());
}

void TestDialogLists::missingFileIsNamedAndTheWindowGoesOn()
{
    // The empty file is served but not stored (an empty answer), like the
    // BB5 file, which is not served at all.
    QVERIFY(build({{"lumia.xml", lumia}, {"asha.xml", QByteArray()}}));
    run->dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(run->dialog));
    click("push_lumia");
    versions()->setCurrentRow(1);

    const QPair<const char *, QString> missingFiles[] = {
        {"pushButton_10", QStringLiteral("asha.xml")},
        {"pushButton_11", QStringLiteral("bb5.xml")},
    };
    for (const auto &[missing, file] : missingFiles) {
        QList<SeenBox> boxes;
        click(missing, &boxes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("An error occurred while reading \n") + run->dataFile(file)
                     + QStringLiteral(" - No such file or directory. \nApplication exit."));
        // The lists stay as they were, and so does the link.
        QCOMPARE(models()->count(), 7);
        QCOMPARE(versions()->count(), 4);
        QCOMPARE(copyLink(run->dialog), QStringLiteral("http://example.com/rm1045/second.zip"));
        QVERIFY(run->dialog->isVisible());
    }

    // The old model rows now point into an empty document.
    models()->setCurrentRow(2);
    QCOMPARE(versions()->count(), 0);

    // The window goes on: another family still loads.
    click("push_lumia");
    QCOMPARE(models()->count(), 7);
}

void TestDialogLists::unknownLabelGivesTheReadErrorWithoutAName()
{
    QVERIFY(build({{"lumia.xml", lumia}}));
    click("push_lumia");
    const SeenBox box = closeNextBox([this] {
        QMetaObject::invokeMethod(run->dialog, "syncXml", Q_ARG(QString, QStringLiteral("Nokia 3310")));
    });
    QCOMPARE(box.text, QStringLiteral("An error occurred while reading \n - No such file or directory. \nApplication exit."));
    QCOMPARE(models()->count(), 7);
}

void TestDialogLists::refusedFileNameOpensNothing_data()
{
    QTest::addColumn<QString>("name");
    // On Windows the first would be the catalogue beside "Data".
    QTest::newRow("backslashes") << QStringLiteral("..\\config.ini");
    QTest::newRow("device name") << QStringLiteral("CON.xml");
    QTest::newRow("dots only") << QStringLiteral("..");
}

void TestDialogLists::refusedFileNameOpensNothing()
{
    QFETCH(QString, name);
    server->route("/data/lumia.xml", lumia);
    // The configuration's own escape doubles each backslash.
    const QString escaped = QString(name).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    QList<CatalogueEntry> entries;
    for (const Family &family : kFamilies) {
        const QString file = family.button == QByteArrayLiteral("pushButton_10") ? escaped
                                                                                 : QString::fromLatin1(family.file);
        entries.append({QString::fromLatin1(family.name), server->root() + QStringLiteral("/data/") + file});
    }
    server->route("/zelk/config.php", catalogueConfig(entries));
    QVERIFY(run->build());
    QVERIFY(run->boxes.isEmpty());
#ifdef Q_OS_UNIX
    // Where the platform allows such a name, a readable family file bears it.
    if (name != QLatin1String("..")) {
        QFile planted(run->dataFile(name));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write(kAsha);
    }
#endif
    click("push_lumia");
    versions()->setCurrentRow(1);

    QList<SeenBox> boxes;
    click("pushButton_10", &boxes);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("An error occurred while reading \n") + run->dataFile(name)
                                     + QStringLiteral(" - No such file or directory. \nApplication exit."));
    QCOMPARE(models()->count(), 7);
    QCOMPARE(copyLink(run->dialog), QStringLiteral("http://example.com/rm1045/second.zip"));
}

void TestDialogLists::nothingHappensBeforeTheDownloadPhaseEnds()
{
    QVERIFY(build({{"lumia.xml", lumia}}));
    xmlSyncEnabled = false;
    click("push_lumia"); // fails the test if a box comes up
    QCOMPARE(models()->count(), 0);
    QCOMPARE(versions()->count(), 0);
    xmlSyncEnabled = true;
    click("push_lumia");
    QCOMPARE(models()->count(), 7);
}

QTEST_MAIN(TestDialogLists)
#include "tst_dialoglists.moc"
