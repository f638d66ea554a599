// Configurations that a broken or hostile service could send, read and
// downloaded the way the download phase does it: the reader and the walk must
// end, keep to the table's bounds and write nothing outside "Data".

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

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
// Stands for the test server's root URL in the configurations below.
const QByteArray kServer = "@SERVER@";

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
    config.replace(kServer, server->root().toUtf8());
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
