/*
 * Tests syncDataFiles, which goes through the catalogue table (catalogueName, catalogueUrl,
 * catalogueLocalPath, catalogueNeedVerify) in slot order, fetches each URL through a NetworkUnion
 * and writes the body under the Data folder of workDir. Each test starts from a reset catalogue, a
 * fresh TestServer and a temporary work directory made in init. It fills slots with addEntry or
 * addEntryUrl and runs walk(), which keeps the return value and the boxes raised during the run.
 * The assertions then check the requests the server saw, the files left below the temporary
 * directory and their exact bytes. cleanup resets the catalogue again so the global table and
 * workDir do not carry into the next test.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "catalogue/catalogue.h"
#include "catalogue/datafiles.h"
#include "catalogue/workdir.h"
#include "catalogue_reset.h"
#include "modalbox.h"
#include "net/networkunion.h"
#include "filelisting.h"
#include "testserver.h"

namespace {
// Text of the critical box raised when the walk stops at a URL whose last segment is empty.
const QString kResolveError = QStringLiteral("An error occurred while resolving the URL.");

// Outcome of one syncDataFiles run: its return value and the boxes closeAllBoxes reported while it
// ran.
struct Walk
{
    bool result = false;
    QList<SeenBox> boxes;
};

// A fixed marker stands in for an unopenable file, so a missing file never compares equal to an
// expected empty body.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyTableFetchesNothing();
    void onlyTheFirst127EntriesAreFetched();
    void urlEndingInSlashStopsTheWalk();
    void ordinaryEntryGetsOneAttempt_data();
    void ordinaryEntryGetsOneAttempt();
    void verifiedEntryGetsUpToTenAttempts_data();
    void verifiedEntryGetsUpToTenAttempts();
    void bodyIsWrittenByteForByte();
    void bodyCutAtTheWaitBoundIsKept();
    void entriesSharingAFileName_data();
    void entriesSharingAFileName();
    void existingFileIsReplaced();
    void missingDataFolderIsPassedOver();
    void refusedFileNameCountsAsEmpty_data();
    void refusedFileNameCountsAsEmpty();
    void oddFileNameIsLeftToThePlatform();

private:
    // Appends an entry to the table, in the first empty slot.
    void addEntry(const QByteArray &target, bool needVerify = false);
    // Like addEntry, but the whole URL is taken as given, so a test can build a last segment by
    // hand.
    void addEntryUrl(const QString &url, bool needVerify = false);
    Walk walk();
    QString dataPath(const QString &name) const;

    // Both are created in init and deleted in cleanup, so each test gets its own server and
    // directory.
    TestServer *server = nullptr;
    QTemporaryDir *temp = nullptr;
};

// resetCatalogue runs first: addEntry looks for the first empty slot, and slots left by an earlier
// failed test would shift every entry.
void TestDataFiles::init()
{
    resetCatalogue();
    server = new TestServer;
    QVERIFY(server->listen());
    temp = new QTemporaryDir;
    QVERIFY(temp->isValid());
    // workDir ends in '/', which dataPath relies on when it appends "Data/" directly.
    workDir = temp->path() + QStringLiteral("/work/");
    // The Data folder must exist before the walk, since the walk writes into it;
    // missingDataFolderIsPassedOver removes it on purpose.
    QVERIFY(QDir().mkpath(workDir + QStringLiteral("Data")));
}

void TestDataFiles::cleanup()
{
    resetCatalogue();
    delete server;
    server = nullptr;
    // Deleting the QTemporaryDir also removes every file the walk wrote.
    delete temp;
    temp = nullptr;
}

void TestDataFiles::addEntry(const QByteArray &target, bool needVerify)
{
    addEntryUrl(server->url(target), needVerify);
}

void TestDataFiles::addEntryUrl(const QString &url, bool needVerify)
{
    // The slot is the first one whose name is still null. With every slot taken, the QVERIFY fails
    // and returns from this helper only.
    int slot = 0;
    while (slot < kCatalogueSlots && catalogueName[slot])
        ++slot;
    QVERIFY(slot < kCatalogueSlots);
    catalogueName[slot] = new QString(QStringLiteral("Entry %1").arg(slot + 1));
    catalogueUrl[slot] = new QString(url);
    catalogueLocalPath[slot] = new QString(dataPath(url.section(QLatin1Char('/'), -1)));
    catalogueNeedVerify[slot] = needVerify;
}

Walk TestDataFiles::walk()
{
    Walk walk;
    NetworkUnion fetcher{QString()};
    // syncDataFiles runs inside closeAllBoxes so that a modal box cannot hold up the test; the
    // boxes come back with the result.
    walk.boxes = closeAllBoxes([&] { walk.result = syncDataFiles(&fetcher); });
    return walk;
}

QString TestDataFiles::dataPath(const QString &name) const
{
    return workDir + QStringLiteral("Data/") + name;
}

// An empty table counts as success and sends no request. The Data folder holds no files
// afterwards.
void TestDataFiles::emptyTableFetchesNothing()
{
    const Walk result = walk();
    QVERIFY(result.result);
    QVERIFY(result.boxes.isEmpty());
    QVERIFY(server->requests().isEmpty());
    QVERIFY(filesBelow(temp->path()).isEmpty());
}

// Every slot is filled, but only the first kCatalogueSlots - 1 targets are expected: the entry in
// the last slot is never requested or written.
void TestDataFiles::onlyTheFirst127EntriesAreFetched()
{
    QList<QByteArray> expected;
    for (int n = 1; n <= kCatalogueSlots; ++n) {
        const QByteArray target = "/zelk/data/" + QByteArray::number(n) + ".xml";
        server->route(target, "<body " + QByteArray::number(n) + "/>");
        addEntry(target);
        if (n < kCatalogueSlots)
            expected.append(target);
    }

    const Walk result = walk();
    QVERIFY(result.result);
    QVERIFY(result.boxes.isEmpty());
    QCOMPARE(server->targets(), expected);
    QCOMPARE(filesBelow(temp->path()).size(), kCatalogueSlots - 1);
    QCOMPARE(contentOf(dataPath(QStringLiteral("127.xml"))), QByteArray("<body 127/>"));
    QVERIFY(!QFile::exists(dataPath(QStringLiteral("128.xml"))));
}

// The walk stops at "/dir/". a.xml, fetched before, stays written; "/dir/" and c.xml are never
// requested, and the walk returns false.
void TestDataFiles::urlEndingInSlashStopsTheWalk()
{
    server->route("/a.xml", "<a/>");
    server->route("/dir/", "<index/>");
    server->route("/c.xml", "<c/>");
    addEntry("/a.xml");
    addEntry("/dir/");
    addEntry("/c.xml");

    const Walk result = walk();
    QVERIFY(!result.result);
    QCOMPARE(result.boxes.size(), 1);
    QCOMPARE(result.boxes.first().text, kResolveError);
    QCOMPARE(result.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(server->targets(), QList<QByteArray>{"/a.xml"});
    QCOMPARE(filesBelow(temp->path()), QStringList{"work/Data/a.xml"});
    QCOMPARE(contentOf(dataPath(QStringLiteral("a.xml"))), QByteArray("<a/>"));
}

// Both rows count as no answer: one with no bytes, and one whose first byte is zero even though
// more bytes follow.
void TestDataFiles::ordinaryEntryGetsOneAttempt_data()
{
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("body beginning with a zero byte") << QByteArray("\0<models/>", 10);
}

// An ordinary entry that gets no answer is requested once, leaves no file and raises no box, and
// the walk goes on to next.xml.
void TestDataFiles::ordinaryEntryGetsOneAttempt()
{
    QFETCH(QByteArray, body);
    server->route("/silent.xml", body);
    server->route("/next.xml", "<next/>");
    addEntry("/silent.xml");
    addEntry("/next.xml");

    const Walk result = walk();
    QVERIFY(result.result);
    QVERIFY(result.boxes.isEmpty());
    QCOMPARE(server->targets(), (QList<QByteArray>{"/silent.xml", "/next.xml"}));
    QCOMPARE(filesBelow(temp->path()), QStringList{"work/Data/next.xml"});
}

// emptyTimes is how many empty answers the server gives before it sends body. With 3, attempts 1
// to 3 are empty and the 4th succeeds, giving 4 requests. With 10, all ten attempts are empty, so
// the walk gives up before the answer.
void TestDataFiles::verifiedEntryGetsUpToTenAttempts_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("emptyTimes");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("answered");

    QTest::newRow("answers at once") << QByteArray("<ok/>") << 0 << 1 << true;
    QTest::newRow("answers on the fourth attempt") << QByteArray("<fourth/>") << 3 << 4 << true;
    QTest::newRow("answers on the tenth attempt") << QByteArray("<tenth/>") << 9 << 10 << true;
    QTest::newRow("would answer on the eleventh") << QByteArray("<late/>") << 10 << 10 << false;
    QTest::newRow("never answers") << QByteArray() << 0 << 10 << false;
    // A body that starts with a zero byte counts as empty on every attempt, so ten requests are
    // made and the walk fails.
    QTest::newRow("zero first byte every time") << QByteArray("\0<ok/>", 6) << 0 << 10 << false;
}

// A verified entry that never answers ends the walk without a box: later.xml is never requested,
// and only first.xml, fetched before it, is on disk.
void TestDataFiles::verifiedEntryGetsUpToTenAttempts()
{
    QFETCH(QByteArray, body);
    QFETCH(int, emptyTimes);
    QFETCH(int, requests);
    QFETCH(bool, answered);

    TestServer::Response response;
    response.body = body;
    response.emptyTimes = emptyTimes;
    server->route("/first.xml", "<first/>");
    server->route("/checked.xml", response);
    server->route("/later.xml", "<later/>");
    addEntry("/first.xml");
    addEntry("/checked.xml", true);
    addEntry("/later.xml");

    const Walk result = walk();
    QCOMPARE(result.result, answered);
    QVERIFY2(result.boxes.isEmpty(), "a retried entry never raises a notice");
    QCOMPARE(server->count("/first.xml"), 1);
    QCOMPARE(server->count("/checked.xml"), requests);
    QCOMPARE(server->count("/later.xml"), answered ? 1 : 0);
    if (answered) {
        QCOMPARE(filesBelow(temp->path()), (QStringList{"work/Data/checked.xml", "work/Data/first.xml", "work/Data/later.xml"}));
        QCOMPARE(contentOf(dataPath(QStringLiteral("checked.xml"))), body);
    } else {
        QCOMPARE(filesBelow(temp->path()), QStringList{"work/Data/first.xml"});
    }
}

// The body mixes embedded zero bytes with bytes outside printable text. Its first byte is '<', so
// it counts as an answer, and the exact compare checks that nothing is cut at a zero byte or
// translated on the way to disk.
void TestDataFiles::bodyIsWrittenByteForByte()
{
    const QByteArray body("<a>\0b\0\0c\xff\xfe\r\n\x1a</a>", 18);
    server->route("/bytes.bin", body);
    addEntry("/bytes.bin", true);

    const Walk result = walk();
    QVERIFY(result.result);
    QCOMPARE(server->count("/bytes.bin"), 1);
    QCOMPARE(contentOf(dataPath(QStringLiteral("bytes.bin"))), body);
}

void TestDataFiles::bodyCutAtTheWaitBoundIsKept()
{
    // 4 bytes at once, then 4 more every 600 ms: the wait ends after 1000 ms
    // with part of the body, which counts as an answer even for a verified
    // entry.
    TestServer::Response slow;
    slow.body = "<ab/><cd/><ef/><gh/>";
    slow.chunkBytes = 4;
    slow.chunkDelayMs = 600;
    server->route("/slow.xml", slow);
    server->route("/next.xml", "<next/>");
    addEntry("/slow.xml", true);
    addEntry("/next.xml");

    const Walk result = walk();
    QVERIFY(result.result);
    QCOMPARE(server->count("/slow.xml"), 1);
    const QByteArray written = contentOf(dataPath(QStringLiteral("slow.xml")));
    // Any non-empty proper prefix is accepted rather than an exact length, because timing decides
    // how many chunks arrive before the bound.
    QVERIFY2(!written.isEmpty() && written.size() < slow.body.size() && slow.body.startsWith(written),
             written.constData());
    QCOMPARE(server->count("/next.xml"), 1);
}

// The earlier body is longer than the later one, so a later write that did not truncate the file
// would leave stray bytes behind.
void TestDataFiles::entriesSharingAFileName_data()
{
    QTest::addColumn<QByteArray>("laterBody");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("both answer: the later wins") << QByteArray("<later/>") << QByteArray("<later/>");
    QTest::newRow("later stays empty: the earlier stays") << QByteArray() << QByteArray("<earlier, longer/>");
}

// Both entries are requested, but they share one file, data.xml. An empty later answer writes
// nothing, so the earlier content survives whole.
void TestDataFiles::entriesSharingAFileName()
{
    QFETCH(QByteArray, laterBody);
    QFETCH(QByteArray, expected);
    server->route("/one/data.xml", "<earlier, longer/>");
    server->route("/two/data.xml", laterBody);
    addEntry("/one/data.xml");
    addEntry("/two/data.xml");

    const Walk result = walk();
    QVERIFY(result.result);
    QCOMPARE(server->targets(), (QList<QByteArray>{"/one/data.xml", "/two/data.xml"}));
    QCOMPARE(filesBelow(temp->path()), QStringList{"work/Data/data.xml"});
    QCOMPARE(contentOf(dataPath(QStringLiteral("data.xml"))), expected);
}

// The leftover file is longer than the new body, so the exact compare shows the file is replaced
// and not just written over from the start.
void TestDataFiles::existingFileIsReplaced()
{
    {
        QFile old(dataPath(QStringLiteral("lumia.xml")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("<a much longer file left from before/>");
    }
    server->route("/lumia.xml", "<new/>");
    addEntry("/lumia.xml");

    QVERIFY(walk().result);
    QCOMPARE(server->count("/lumia.xml"), 1);
    QCOMPARE(contentOf(dataPath(QStringLiteral("lumia.xml"))), QByteArray("<new/>"));
}

// With the Data folder gone, each write fails with the QIODevice warning that ignoreMessage
// expects once per entry. The walk neither recreates the folder nor raises a box.
void TestDataFiles::missingDataFolderIsPassedOver()
{
    QVERIFY(QDir(workDir + QStringLiteral("Data")).removeRecursively());
    server->route("/a.xml", "<a/>");
    server->route("/b.xml", "<b/>");
    addEntry("/a.xml", true);
    addEntry("/b.xml");
    for (const char *name : {"a.xml", "b.xml"}) {
        // The framework names the file in the platform's separators.
        const QByteArray path = QDir::toNativeSeparators(dataPath(QString::fromLatin1(name))).toUtf8();
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QFile, \"" + path + "\"): device not open");
    }

    const Walk result = walk();
    QVERIFY(result.result);
    QVERIFY(result.boxes.isEmpty());
    // A file that cannot be written still counts as done: no retry.
    QCOMPARE(server->targets(), (QList<QByteArray>{"/a.xml", "/b.xml"}));
    QVERIFY(filesBelow(temp->path()).isEmpty());
    QVERIFY(!QFileInfo::exists(workDir + QStringLiteral("Data")));
}

// Each name gets two rows, one ordinary entry and one verified entry, so the same refusal is
// checked under both rules.
void TestDataFiles::refusedFileNameCountsAsEmpty_data()
{
    QTest::addColumn<QString>("lastSegment");
    QTest::addColumn<bool>("verified");

    const QList<QPair<const char *, QString>> names = {
        {"backslash climb", QStringLiteral("a\\..\\..\\x")},
        {"dot dot", QStringLiteral("..")},
        {"dot", QStringLiteral(".")},
        {"dots and spaces", QStringLiteral(". .")},
        {"device with extension", QStringLiteral("CON.xml")},
        {"device lower case", QStringLiteral("lpt1")},
    };
    for (const auto &name : names) {
        QTest::addRow("%s, ordinary", name.first) << name.second << false;
        QTest::addRow("%s, verified", name.first) << name.second << true;
    }
}

void TestDataFiles::refusedFileNameCountsAsEmpty()
{
    QFETCH(QString, lastSegment);
    QFETCH(bool, verified);
    server->route("/ok.xml", "<ok/>");
    server->route("/later.xml", "<later/>");
    // The fallback answers any target that has no route, so a request for the refused entry would
    // show up in targets() and leave a file.
    server->setFallback([] {
        TestServer::Response any;
        any.body = "<would be written/>";
        return any;
    }());
    addEntry("/ok.xml");
    addEntryUrl(server->root() + QStringLiteral("/d/") + lastSegment, verified);
    addEntry("/later.xml");

    const Walk result = walk();
    // Nothing is fetched for the refused entry and no notice shows; an
    // ordinary entry is passed over, a verified one ends the walk.
    QCOMPARE(result.result, !verified);
    QVERIFY(result.boxes.isEmpty());
    const QList<QByteArray> fetched = verified ? QList<QByteArray>{"/ok.xml"}
                                               : QList<QByteArray>{"/ok.xml", "/later.xml"};
    QCOMPARE(server->targets(), fetched);
    const QStringList written = verified ? QStringList{"work/Data/ok.xml"}
                                         : QStringList{"work/Data/later.xml", "work/Data/ok.xml"};
    QCOMPARE(filesBelow(temp->path()), written);
}

// The query and ':' end up in the local file name; on Unix the file is written under exactly that
// name.
void TestDataFiles::oddFileNameIsLeftToThePlatform()
{
    server->route("/asha.php?stamp=10:30", "<asha/>");
    server->route("/lumia.xml", "<lumia/>");
    addEntry("/asha.php?stamp=10:30");
    addEntry("/lumia.xml");

    const Walk result = walk();
    QVERIFY(result.result);
    QVERIFY(result.boxes.isEmpty());
    QCOMPARE(server->targets(), (QList<QByteArray>{"/asha.php?stamp=10:30", "/lumia.xml"}));
    QCOMPARE(contentOf(dataPath(QStringLiteral("lumia.xml"))), QByteArray("<lumia/>"));
#ifdef Q_OS_UNIX
    QCOMPARE(contentOf(dataPath(QStringLiteral("asha.php?stamp=10:30"))), QByteArray("<asha/>"));
#endif
    // Elsewhere the platform takes no '?' in a name and that one write fails.
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
