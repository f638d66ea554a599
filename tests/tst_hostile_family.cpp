// Family files that a broken or hostile server could deliver, loaded by a
// family button of the real window: each ends in lists or in the
// invalid-XML notice, without a crash, a blown stack or runaway memory.

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/dialog.h"
#include "testserver.h"
#include "windowrun.h"

namespace {
// Text of the notice for a refused family file; each refused row expects exactly one box with it.
const QString kInvalidXml = QStringLiteral("Invalid XML - XML file might be corrupted.");

// A well-formed file with one model holding one version and one link.
const QByteArray kAsha =
    "<f><m value=\"Asha 501\"><v value=\"1.0\"><l value=\"http://example.com/asha.zip\"/></v></m></f>";

// Builds count models named 0 to count-1, each with the version v and one link, so 100000 gives a
// last row of 99999.
QByteArray manyModels(int count)
{
    QByteArray xml = "<f>";
    for (int i = 0; i < count; ++i)
        xml += "<m value=\"" + QByteArray::number(i) + "\"><v value=\"v\"><l value=\"u\"/></v></m>";
    return xml + "</f>";
}

QByteArray nested(int levels)
{
    // Only empty elements nested levels deep, with no text; the 300-level row expects the reader
    // to refuse it.
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

// Each level references the one below ten times: 10^9 copies of "lol".
QByteArray billionLaughs()
{
    QByteArray doctype = "<!DOCTYPE f [<!ENTITY lol0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        doctype += "<!ENTITY lol" + QByteArray::number(level) + " \"";
        doctype += ("&lol" + QByteArray::number(level - 1) + ";").repeated(10);
        doctype += "\">";
    }
    // The single m references lol9, so expanding it would take 10^9 times 3 bytes, about 3 GB, of
    // text.
    return doctype + "]><f><m value=\"&lol9;\"/></f>";
}
} // namespace

class TestHostileFamily : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hostileFamilyFile_data();
    void hostileFamilyFile();

private:
    QListWidget *list(const char *name) const;
    QList<SeenBox> click(const char *buttonName);

    TestServer *server = nullptr;
    WindowRun *run = nullptr;
};

void TestHostileFamily::init()
{
    server = new TestServer;
    QVERIFY(server->listen());
    run = new WindowRun(*server);
}

void TestHostileFamily::cleanup()
{
    // The run is deleted before the server it was built on, the reverse of the order in init.
    delete run;
    run = nullptr;
    delete server;
    server = nullptr;
}

QListWidget *TestHostileFamily::list(const char *name) const
{
    return run->dialog->findChild<QListWidget *>(QString::fromLatin1(name));
}

// Returns every box closed while the click ran; if no button has that name, the list is empty.
QList<SeenBox> TestHostileFamily::click(const char *buttonName)
{
    auto *button = run->dialog->findChild<QPushButton *>(QString::fromLatin1(buttonName));
    if (!button)
        return {};
    return closeAllBoxes([button] { button->click(); });
}

void TestHostileFamily::hostileFamilyFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("models");
    QTest::addColumn<QString>("lastModel");

    QTest::newRow("100,000 models") << manyModels(100000) << false << 100000 << "99999";
    // The document reader takes bytes that are no UTF-8 as replacement
    // characters, and so does the window.
    QTest::newRow("invalid UTF-8")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><f><m value=\"bad\xff\xfe name\">"
                      "<v value=\"v\"><l value=\"http://example.com/\x80.zip\"/></v></m></f>")
        << false << 1 << QStringLiteral("bad") + QString(2, QChar::ReplacementCharacter) + QStringLiteral(" name");
    // Deep nesting, entity expansion and an external entity must all end in the invalid-XML notice
    // and leave no model rows.
    QTest::newRow("300 nesting levels") << nested(300) << true << 0 << QString();
    QTest::newRow("entity bomb") << billionLaughs() << true << 0 << QString();
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE f [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><f><m value=\"&x;\"/></f>")
        << true << 0 << QString();
}

void TestHostileFamily::hostileFamilyFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, refused);
    QFETCH(int, models);
    QFETCH(QString, lastModel);
    server->route("/data/asha.xml", kAsha);
    server->route("/data/lumia.xml", content);
    QList<CatalogueEntry> entries;
    // These seven families all point at /data/other.xml, which has no route here, so only the Asha
    // and Lumia entries have content.
    const char *const families[] = {"PHOENIX", "Care Suite", "DPM", "Software Updater", "X Series", "BB5", "DCT4/WD2"};
    for (const char *family : families)
        entries.append({QString::fromLatin1(family), server->url("/data/other.xml")});
    entries.append({QStringLiteral("Asha Series"), server->url("/data/asha.xml")});
    entries.append({QStringLiteral("Lumia Series"), server->url("/data/lumia.xml")});
    server->route("/zelk/config.php", catalogueConfig(entries));
    QVERIFY(run->build());
    QVERIFY(run->boxes.isEmpty());
    QFile stored(run->dataFile(QStringLiteral("lumia.xml")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // The stored copy is as long as what was served, so a refusal comes from reading the file, not
    // from a cut download.
    QCOMPARE(stored.size(), qint64(content.size()));

    // A family shown before: a refused file must not leave its rows behind.
    QVERIFY(click("pushButton_10").isEmpty());
    // The earlier family's single row; a refused Lumia file must empty this list.
    QCOMPARE(list("listWidget")->count(), 1);

    const QList<SeenBox> boxes = click("push_lumia");
    if (refused) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, kInvalidXml);
        // The version list stays empty as well.
        QCOMPARE(list("listWidget_2")->count(), 0);
    } else {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
        // Every accepted row has the one version v.
        QCOMPARE(rowsOf(list("listWidget_2")), QStringList{"v"});
    }
    QCOMPARE(list("listWidget")->count(), models);
    // Only the last row is checked: 99999 for the large file, and the name with two replacement
    // characters for the invalid UTF-8 one.
    if (models > 0)
        QCOMPARE(list("listWidget")->item(models - 1)->text(), lastModel);
}

QTEST_MAIN(TestHostileFamily)
#include "tst_hostile_family.moc"
