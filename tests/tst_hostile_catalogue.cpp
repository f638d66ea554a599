// Configurations that a broken or hostile service could send, read and
// downloaded the way the download phase does it: the reader and the walk must
// end, keep to the table's bounds and write nothing outside "Data".

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "catalogue/catalogue.h"
#include "catalogue/datafiles.h"
#include "catalogue/naming.h"
#include "catalogue/safefilename.h"
#include "catalogue/workdir.h"
#include "catalogue_reset.h"
#include "modalbox.h"
#include "net/networkunion.h"
#include "filelisting.h"
#include "testserver.h"

namespace {
// Stand for the test server's root URL, and for file: URLs of a readable
// file and of a FIFO outside the working directory, in the configurations
// below.
const QByteArray kServer = "@SERVER@";
const QByteArray kSecretFile = "@SECRET@";
const QByteArray kFifo = "@FIFO@";

// A literal with its zero bytes.
template<int N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QByteArray randomBytes(int size)
{
    QRandomGenerator generator(20240611);
    QByteArray bytes(size, '\0');
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / int(sizeof(quint32)));
    return bytes;
}

QByteArray manyEntries(int count)
{
    QByteArray menu = "[menu]\n";
    QByteArray groups;
    for (int n = 1; n <= count; ++n) {
        const QByteArray number = QByteArray::number(n);
        menu += number + "=Entry " + number + '\n';
        groups += '[' + number + "]\nURL1=" + kServer + "/data/" + number + ".xml\nNEEDVERIFY=0\n";
    }
    return menu + groups;
}

QByteArray oneEntry(const QByteArray &name, const QByteArray &url)
{
    return "[menu]\n1=" + name + "\n[1]\nURL1=" + url + "\nNEEDVERIFY=1\n";
}

int tableSize()
{
    int size = 0;
    while (size < kCatalogueSlots && catalogueName[size])
        ++size;
    return size;
}
} // namespace

class TestHostileCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hostileConfiguration_data();
    void hostileConfiguration();

private:
    TestServer *server = nullptr;
    QTemporaryDir *temp = nullptr;
};

void TestHostileCatalogue::init()
{
    resetCatalogue();
    server = new TestServer;
    QVERIFY(server->listen());
    TestServer::Response anyFile;
    anyFile.body = "<family/>";
    server->setFallback(anyFile);

    temp = new QTemporaryDir;
    QVERIFY(temp->isValid());
    tempRoot = temp->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tempRoot));
    workName = QStringLiteral("zelk00001.tmp");
    workDir = composeWorkDir(tempRoot, workName);
    QVERIFY(prepareWorkDirs());
}

void TestHostileCatalogue::cleanup()
{
    resetCatalogue();
    delete server;
    server = nullptr;
    delete temp;
    temp = nullptr;
}

void TestHostileCatalogue::hostileConfiguration_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("walkEnds");
    QTest::addColumn<int>("notices");
    QTest::addColumn<QStringList>("dataFiles");

    QTest::newRow("10 MB of random bytes") << randomBytes(10 << 20) << 0 << true << 0 << QStringList();

    const QByteArray nulBytes = raw("[menu]\n1=Lumia\0 Series\n2=X Series\n\0\n[1]\nURL1=") + kServer
                                + raw("/lumia.xml\0/../../../escape.xml\nNEEDVERIFY=1\0\n[2]\nURL1=") + kServer
                                + raw("/x\0y.xml\n");
    QTest::newRow("NUL bytes") << nulBytes << 2 << true << 0 << QStringList{"lumia.xml", "x"};

    QStringList first127;
    for (int n = 1; n < kCatalogueSlots; ++n)
        first127.append(QStringLiteral("%1.xml").arg(n));
    first127.sort();
    // The table holds 128 of them and the walk fetches 127.
    QTest::newRow("200 entries") << manyEntries(200) << kCatalogueSlots << true << 0 << first127;

    // QSettings' INI format decoded these as typed values and aborted with
    // bad_alloc (a list of 2^31 - 1 entries) or overflowed the stack (100,000
    // nested lists) while reading. Read as text, they are names and URLs that
    // match nothing.
    const QByteArray hugeList = "\"@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\"";
    QByteArray nestedLists = "@Variant(";
    for (int level = 0; level < 100000; ++level)
        nestedLists += "\\0\\0\\0\\t\\0\\0\\0\\x01";
    nestedLists += ')';
    QTest::newRow("@Variant as a name")
        << "[menu]\n1=" + hugeList + "\n2=PHOENIX\n[1]\nURL1=" + kServer + "/a.xml\n[2]\nURL1=" + kServer
               + "/b.xml\n"
        << 2 << true << 0 << QStringList{"a.xml", "b.xml"};
    QTest::newRow("@Variant assembled by quotes as a name")
        << "[menu]\n1=@Var\"iant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\"\n[1]\nURL1=" + kServer + "/a.xml\n"
        << 1 << true << 0 << QStringList{"a.xml"};
    // Marked for verification: ten empty answers end the walk.
    QTest::newRow("@Variant as a URL") << oneEntry("PHOENIX", hugeList) << 1 << false << 0 << QStringList();
    QTest::newRow("@Variant as a verification flag")
        << "[menu]\n1=PHOENIX\n[1]\nURL1=" + kServer + "/a.xml\nNEEDVERIFY=" + hugeList + '\n'
        << 1 << true << 0 << QStringList{"a.xml"};
    QTest::newRow("@Variant of 100,000 nested lists as a name")
        << "[menu]\n1=" + nestedLists + "\n[1]\nURL1=" + kServer + "/a.xml\n"
        << 1 << true << 0 << QStringList{"a.xml"};

    // Only the web is fetched: a local file is neither copied into "Data" nor
    // read, and a FIFO with no writer does not block the start.
    QTest::newRow("file URL of a private file")
        << "[menu]\n1=PHOENIX\n[1]\nURL1=" + kSecretFile + "\n" << 1 << true << 0 << QStringList();
    QTest::newRow("file URL of a private file, verified")
        << oneEntry("PHOENIX", kSecretFile) << 1 << false << 0 << QStringList();
#ifdef Q_OS_UNIX
    QTest::newRow("file URL of a FIFO") << oneEntry("PHOENIX", kFifo) << 1 << false << 0 << QStringList();
#endif

    const QByteArray longText(10000, 'L');
    QTest::newRow("name of 10,000 characters")
        << oneEntry(longText, kServer + "/long-name.xml") << 1 << true << 0 << QStringList{"long-name.xml"};
    // Neither URL gives a file name that fits: the entry is refused with the
    // resolve notice before anything is fetched.
    QTest::newRow("URL whose last segment has 10,000 characters")
        << oneEntry("Lumia Series", kServer + '/' + longText) << 1 << false << 1 << QStringList();
    QTest::newRow("URL of 10,000 characters before a short name")
        << oneEntry("Lumia Series", kServer + '/' + longText + "/short.xml") << 1 << false << 1 << QStringList();
    // Names that would leave "Data" are never fetched: the entry, marked for
    // verification, ends the walk as if it had stayed empty, without a notice.
    QTest::newRow("URL ending in a parent folder")
        << oneEntry("Lumia Series", kServer + "/..") << 1 << false << 0 << QStringList();
    QTest::newRow("URL ending in backslashes that climb")
        << oneEntry("Lumia Series", kServer + "/..\\\\..\\\\escape.xml") << 1 << false << 0 << QStringList();
}

void TestHostileCatalogue::hostileConfiguration()
{
    QFETCH(QByteArray, config);
    QFETCH(int, entries);
    QFETCH(bool, walkEnds);
    QFETCH(int, notices);
    QFETCH(QStringList, dataFiles);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString secret = elsewhere.filePath(QStringLiteral("id_rsa"));
    {
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("PRIVATE KEY") > 0);
    }
    config.replace(kServer, server->root().toUtf8());
    config.replace(kSecretFile, QUrl::fromLocalFile(secret).toEncoded());
#ifdef Q_OS_UNIX
    const QString fifo = elsewhere.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    config.replace(kFifo, QUrl::fromLocalFile(fifo).toEncoded());
#endif
    {
        QFile file(workDir + QStringLiteral("config.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(config), qint64(config.size()));
    }

    QVERIFY(readCatalogueConfig());
    QCOMPARE(tableSize(), entries);
    // Every name the walk may write resolves to a file right inside "Data".
    const QString dataFolder = QDir::cleanPath(workDir + QStringLiteral("Data"));
    for (int slot = 0; slot < entries; ++slot) {
        if (!isSafeDataFileName(fileNameFromUrl(*catalogueUrl[slot])))
            continue;
        const QFileInfo local(QDir::cleanPath(*catalogueLocalPath[slot]));
        QCOMPARE(local.path(), dataFolder);
    }

    NetworkUnion fetcher{QString()};
    bool ended = false;
    const QList<SeenBox> boxes = closeAllBoxes([&] { ended = syncDataFiles(&fetcher); });
    QCOMPARE(ended, walkEnds);
    QCOMPARE(boxes.size(), notices);
    for (const SeenBox &box : boxes)
        QCOMPARE(box.text, QStringLiteral("An error occurred while resolving the URL."));
    QCOMPARE(server->requests().size(), dataFiles.size());

    QStringList expected{QStringLiteral("tmp/zelk00001.tmp/config.ini")};
    for (const QString &name : qAsConst(dataFiles))
        expected.append(QStringLiteral("tmp/zelk00001.tmp/Data/") + name);
    expected.sort();
    QCOMPARE(filesBelow(temp->path()), expected);
}

QTEST_MAIN(TestHostileCatalogue)
#include "tst_hostile_catalogue.moc"
