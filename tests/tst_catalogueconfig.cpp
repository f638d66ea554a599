/*
 * Tests readCatalogueConfig, which reads config.ini from workDir into the catalogue's parallel
 * slot arrays (name, URL, local path, verification flag) and, as the expected results show, sets a
 * global flag for each exactly known family name. Each case starts from resetCatalogue and a fresh
 * temporary folder as workDir. It writes an INI, calls readCatalogueConfig, then reads the slots
 * back through readTable and the flags through setFlags, and compares both with the data row.
 * Further cases check that a failed read keeps the earlier table, that local paths are fixed when
 * read, and that freeCatalogueTexts empties every slot and allows a refill.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "catalogue/catalogue.h"
#include "catalogue/workdir.h"
#include "catalogue_reset.h"

namespace {
// Holds a pointer to the catalogue's global flag, so setFlags sees the flag's value at the moment
// it is called, not when the table was built.
struct KnownFlag
{
    const char *name;
    const bool *flag;
};

// Names must match exactly; the rows on letter case, spaces and duplicates expect no flag for
// "phoenix", "Lumia series" or " PHOENIX".
const KnownFlag kKnownFlags[] = {
    {"Asha Series", &hasAshaSeries},   {"BB5", &hasBB5},
    {"Care Suite", &hasCareSuite},     {"DCT4/WD2", &hasDct4Wd2},
    {"DPM", &hasDpm},                  {"Lumia Series", &hasLumiaSeries},
    {"PHOENIX", &hasPhoenix},          {"Software Updater", &hasSoftwareUpdater},
    {"X Series", &hasXSeries},         {"Adservice", &hasAdservice},
    {"Adservice_img", &hasAdserviceImg},
};

// Lists the names in table order; callers sort both sides before comparing, so that order never
// matters.
QStringList setFlags()
{
    QStringList names;
    for (const KnownFlag &known : kKnownFlags) {
        if (*known.flag)
            names.append(QString::fromUtf8(known.name));
    }
    return names;
}

// One entry in the configuration's own layout: its name in [menu], its URL
// and verification value in its numbered group.
QByteArray entry(int n, const QByteArray &name, const QByteArray &url, const QByteArray &needVerify = "0")
{
    // The number is both the key in [menu] and the group name. For example, entry(2, "BB5", url)
    // gives "[menu]\n2=BB5\n[2]\nURL1=url\nNEEDVERIFY=0\nFILESIZE=1024\n". Concatenated entries
    // repeat the [menu] header, and the expected rows treat all of their keys as one section.
    const QByteArray number = QByteArray::number(n);
    return "[menu]\n" + number + '=' + name + "\n[" + number + "]\nURL1=" + url + "\nNEEDVERIFY=" + needVerify
           + "\nFILESIZE=1024\n";
}

// Used where all 8 or 11 expected slots share one value.
template<typename T>
QList<T> repeated(int count, const T &value)
{
    QList<T> list;
    for (int i = 0; i < count; ++i)
        list.append(value);
    return list;
}

// A failing QVERIFY or QCOMPARE here returns only from this helper; the test is already marked
// failed, but the caller goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// Parallel lists: index i of each list holds slot i of the catalogue.
struct Table
{
    QStringList names;
    QStringList urls;
    QStringList localPaths;
    QList<bool> needVerify;
};

// Reads the table the way its users do, from slot 0 to the first empty slot,
// and checks that every slot is filled in all four arrays or in none.
Table readTable()
{
    Table table;
    bool ended = false;
    // The flag `ended` latches at the first empty name, and every later slot must then be empty in
    // all four arrays.
    for (int slot = 0; slot < kCatalogueSlots; ++slot) {
        const bool filled = catalogueName[slot];
        if (!filled)
            ended = true;
        const QByteArray where = "slot " + QByteArray::number(slot);
        if (ended) {
            // QTest::qVerify is called directly because QVERIFY would return without a Table from
            // a function that must return one; this records the failure and carries on.
            QTest::qVerify(!catalogueName[slot] && !catalogueUrl[slot] && !catalogueLocalPath[slot]
                               && !catalogueNeedVerify[slot],
                           "empty slot", where.constData(), __FILE__, __LINE__);
            continue;
        }
        QTest::qVerify(catalogueUrl[slot] && catalogueLocalPath[slot], "filled slot", where.constData(),
                       __FILE__, __LINE__);
        // Skips the slot after a failed check, so that a null pointer is never dereferenced and
        // the run reports the failure instead of crashing.
        if (!catalogueUrl[slot] || !catalogueLocalPath[slot])
            continue;
        table.names.append(*catalogueName[slot]);
        table.urls.append(*catalogueUrl[slot]);
        table.localPaths.append(*catalogueLocalPath[slot]);
        table.needVerify.append(catalogueNeedVerify[slot]);
    }
    return table;
}
} // namespace

class TestCatalogueConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsTable_data();
    void readsTable();
    void missingFileChangesNothing();
    void localPathUsesWorkDirOfTheRead();
    void freeEmptiesEverySlot();

private:
    // Owned by the test: created in init, deleted in cleanup.
    QTemporaryDir *dir = nullptr;
};

void TestCatalogueConfig::init()
{
    // Clears whatever an earlier case or test left in the slots and flags.
    resetCatalogue();
    // Each case gets its own folder: QSettings caches an INI file per path.
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    // The trailing slash matters because paths are joined by plain concatenation, as in workDir +
    // "config.ini".
    workDir = dir->path() + QLatin1Char('/');
}

void TestCatalogueConfig::cleanup()
{
    resetCatalogue();
    delete dir;
    dir = nullptr;
}

void TestCatalogueConfig::readsTable_data()
{
    // fileExists decides whether config.ini is written at all. result is readCatalogueConfig's
    // return value. fileNames are the expected names under workDir + "Data/", with an empty name
    // meaning a local path of just that folder.
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QList<bool>>("needVerify");
    QTest::addColumn<QStringList>("fileNames");
    QTest::addColumn<QStringList>("flags");

    const QByteArray host = "http://127.0.0.1/zelk/data/";
    const QString hostText = QString::fromUtf8(host);

    // Only a missing file makes the read return false; an empty or unreadable file gives true with
    // an empty table.
    QTest::newRow("no file") << false << QByteArray() << false << QStringList() << QStringList()
                             << QList<bool>() << QStringList() << QStringList();
    QTest::newRow("empty file") << true << QByteArray() << true << QStringList() << QStringList()
                                << QList<bool>() << QStringList() << QStringList();
    QTest::newRow("not an INI text") << true << QByteArray("\x01\x02]]] garbage [[[\n=\n") << true
                                     << QStringList() << QStringList() << QList<bool>() << QStringList()
                                     << QStringList();
    // The table starts at entry 1, so a file without it fills nothing.
    QTest::newRow("no entry 1") << true << entry(2, "BB5", host + "bb5.xml") << true << QStringList()
                                << QStringList() << QList<bool>() << QStringList() << QStringList();

    QTest::newRow("one entry with its local path")
        << true << entry(1, "Lumia Series", host + "lumia.xml", "1") << true << QStringList{"Lumia Series"}
        << QStringList{hostText + "lumia.xml"} << QList<bool>{true} << QStringList{"lumia.xml"}
        << QStringList{"Lumia Series"};

    // Reading stops at the first missing number: entries 1 and 2 are kept and 4 is dropped.
    QTest::newRow("gap in the numbering")
        << true << entry(1, "A", host + "a.xml") + entry(2, "B", host + "b.xml") + entry(4, "D", host + "d.xml")
        << true << QStringList{"A", "B"} << QStringList{hostText + "a.xml", hostText + "b.xml"}
        << QList<bool>{false, false} << QStringList{"a.xml", "b.xml"} << QStringList();

    // The empty second name ends the table, so PHOENIX in entry 3 is never reached and its flag
    // stays unset.
    QTest::newRow("empty name ends the table")
        << true << entry(1, "A", host + "a.xml") + entry(2, "", host + "b.xml") + entry(3, "PHOENIX", host + "c.xml")
        << true << QStringList{"A"} << QStringList{hostText + "a.xml"} << QList<bool>{false}
        << QStringList{"a.xml"} << QStringList();

    // The key "01" is not the key "1", so entry 1 counts as missing.
    QTest::newRow("leading zero is another key")
        << true << QByteArray("[menu]\n01=PHOENIX\n[1]\nURL1=" + host + "p.xml\n") << true << QStringList()
        << QStringList() << QList<bool>() << QStringList() << QStringList();

    QByteArray verification;
    // Expected: "1", "2", "-1" and "3abc" give true; "0", "true" and "" give false. A nonzero
    // leading integer is what counts.
    const QList<QByteArray> verifyValues = {"1", "2", "-1", "0", "true", "", "3abc"};
    for (int i = 0; i < verifyValues.size(); ++i)
        verification += entry(i + 1, "E" + QByteArray::number(i + 1), host + "e.xml", verifyValues[i]);
    // Entry 8 has no NEEDVERIFY line at all, and a missing value is expected to read as false.
    verification += "[menu]\n8=E8\n[8]\nURL1=" + host + "e.xml\n";
    QTest::newRow("verification values 1 2 -1 0 true empty 3abc missing")
        << true << verification << true << QStringList{"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"}
        << QStringList(repeated(8, hostText + "e.xml")) << QList<bool>{true, true, true, false, false, false, true, false}
        << QStringList(repeated(8, QStringLiteral("e.xml"))) << QStringList();

    // Names are kept as written, with the double quotes of entry 3 removed; none of them equals a
    // known name exactly, so no flag is set.
    QTest::newRow("letter case and spaces of family names count")
        << true
        << entry(1, "phoenix", host + "p.xml") + entry(2, "Lumia series", host + "l.xml")
               + entry(3, "\" PHOENIX\"", host + "q.xml") + entry(4, "ADSERVICE", host + "ad.html")
        << true << QStringList{"phoenix", "Lumia series", " PHOENIX", "ADSERVICE"}
        << QStringList{hostText + "p.xml", hostText + "l.xml", hostText + "q.xml", hostText + "ad.html"}
        << QList<bool>{false, false, false, false} << QStringList{"p.xml", "l.xml", "q.xml", "ad.html"}
        << QStringList();

    // Each duplicate takes a slot of its own, with its own URL and verification value, while the
    // flag is simply set once.
    QTest::newRow("duplicate names take two slots")
        << true << entry(1, "PHOENIX", host + "p1.xml", "1") + entry(2, "PHOENIX", host + "p2.xml") << true
        << QStringList{"PHOENIX", "PHOENIX"} << QStringList{hostText + "p1.xml", hostText + "p2.xml"}
        << QList<bool>{true, false} << QStringList{"p1.xml", "p2.xml"} << QStringList{"PHOENIX"};

    // An unquoted comma makes the name read as something other than one text, which ends the table
    // after BB5, so X Series is lost too.
    QTest::newRow("comma outside double quotes ends the table")
        << true
        << entry(1, "BB5", host + "bb5.xml") + entry(2, "Asha, Series", host + "a.xml")
               + entry(3, "X Series", host + "x.xml")
        << true << QStringList{"BB5"} << QStringList{hostText + "bb5.xml"} << QList<bool>{false}
        << QStringList{"bb5.xml"} << QStringList{"BB5"};

    QTest::newRow("comma inside double quotes is kept")
        << true << entry(1, "BB5", host + "bb5.xml") + entry(2, "\"Asha, Series\"", host + "a.xml") << true
        << QStringList{"BB5", "Asha, Series"} << QStringList{hostText + "bb5.xml", hostText + "a.xml"}
        << QList<bool>{false, false} << QStringList{"bb5.xml", "a.xml"} << QStringList{"BB5"};

    // Both the [menu] keys and the groups are out of order in the file; the table follows only the
    // numbers 1, 2, 3.
    QTest::newRow("only the numbers order the entries")
        << true
        << QByteArray("[2]\nURL1=" + host + "two.xml\n[menu]\n3=DPM\n2=BB5\n1=PHOENIX\n[3]\nURL1=" + host
                      + "three.xml\nNEEDVERIFY=1\n[1]\nURL1=" + host + "one.xml\n")
        << true << QStringList{"PHOENIX", "BB5", "DPM"}
        << QStringList{hostText + "one.xml", hostText + "two.xml", hostText + "three.xml"}
        << QList<bool>{false, false, true} << QStringList{"one.xml", "two.xml", "three.xml"}
        << QStringList{"BB5", "DPM", "PHOENIX"};

    // On Windows, where keys ignore letter case, the later line wins.
    QTest::newRow("URL key given twice in different letter case")
        << true << QByteArray("[menu]\n1=PHOENIX\n[1]\nurl1=" + host + "old.xml\nURL1=" + host + "new.xml\n")
        << true << QStringList{"PHOENIX"} << QStringList{hostText + "new.xml"} << QList<bool>{false}
        << QStringList{"new.xml"} << QStringList{"PHOENIX"};

    // A missing URL still fills the slot with an empty URL. The local file name is the part of the
    // URL after its last slash, so both "care/" and the missing URL give workDir + "Data/".
    QTest::newRow("missing URL and URL ending in slash")
        << true << QByteArray("[menu]\n1=DPM\n") + entry(2, "Care Suite", host + "care/") << true
        << QStringList{"DPM", "Care Suite"} << QStringList{QString(), hostText + "care/"}
        << QList<bool>{false, false} << QStringList{QString(), QString()} << QStringList{"Care Suite", "DPM"};

    QTest::newRow("every known name")
        << true
        << entry(1, "Asha Series", host + "1.xml") + entry(2, "BB5", host + "2.xml")
               + entry(3, "Care Suite", host + "3.xml") + entry(4, "DCT4/WD2", host + "4.xml")
               + entry(5, "DPM", host + "5.xml") + entry(6, "Lumia Series", host + "6.xml")
               + entry(7, "PHOENIX", host + "7.xml") + entry(8, "Software Updater", host + "8.xml")
               + entry(9, "X Series", host + "9.xml") + entry(10, "Adservice", host + "10.html")
               + entry(11, "Adservice_img", host + "11.png")
        << true
        << QStringList{"Asha Series", "BB5",      "Care Suite",       "DCT4/WD2",
                       "DPM",         "Lumia Series", "PHOENIX",      "Software Updater",
                       "X Series",    "Adservice", "Adservice_img"}
        << QStringList{hostText + "1.xml", hostText + "2.xml", hostText + "3.xml",  hostText + "4.xml",
                       hostText + "5.xml", hostText + "6.xml", hostText + "7.xml",  hostText + "8.xml",
                       hostText + "9.xml", hostText + "10.html", hostText + "11.png"}
        << repeated(11, false)
        << QStringList{"1.xml", "2.xml", "3.xml", "4.xml", "5.xml", "6.xml",
                       "7.xml", "8.xml", "9.xml", "10.html", "11.png"}
        << QStringList{"Asha Series", "BB5",      "Care Suite", "DCT4/WD2",  "DPM",          "Lumia Series",
                       "PHOENIX",     "Software Updater", "X Series", "Adservice", "Adservice_img"};

    // Adservice_img's flag needs its own exact name; the prefix is not enough.
    QTest::newRow("Adservice without Adservice_img")
        << true << entry(1, "Adservice", host + "ad.html") << true << QStringList{"Adservice"}
        << QStringList{hostText + "ad.html"} << QList<bool>{false} << QStringList{"ad.html"}
        << QStringList{"Adservice"};

    // Entries beyond the 128 slots are dropped; the last entry kept is 128.
    QByteArray many;
    QStringList manyNames, manyUrls, manyFiles;
    // Writes 130 numbered entries, where odd numbers set NEEDVERIFY to 1, but expects only the
    // first kCatalogueSlots of them.
    for (int n = 1; n <= 130; ++n) {
        const QByteArray number = QByteArray::number(n);
        many += entry(n, "Entry " + number, host + number + ".xml", n % 2 ? "1" : "0");
        if (n <= kCatalogueSlots) {
            manyNames.append(QStringLiteral("Entry %1").arg(n));
            manyUrls.append(hostText + QStringLiteral("%1.xml").arg(n));
            manyFiles.append(QStringLiteral("%1.xml").arg(n));
        }
    }
    // PHOENIX comes after the last slot, so its flag must stay unset.
    many += entry(131, "PHOENIX", host + "p.xml");
    QList<bool> manyVerify;
    for (int n = 1; n <= kCatalogueSlots; ++n)
        manyVerify.append(n % 2 == 1);
    QTest::newRow("more than 128 entries") << true << many << true << manyNames << manyUrls << manyVerify
                                           << manyFiles << QStringList();
}

void TestCatalogueConfig::readsTable()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, ini);
    QFETCH(bool, result);
    QFETCH(QStringList, names);
    QFETCH(QStringList, urls);
    QFETCH(QList<bool>, needVerify);
    QFETCH(QStringList, fileNames);
    QFETCH(QStringList, flags);

    // When no file is written, workDir is a fresh, empty folder.
    if (fileExists)
        writeFile(workDir + QStringLiteral("config.ini"), ini);

    QCOMPARE(readCatalogueConfig(), result);
    const Table table = readTable();
    QCOMPARE(table.names, names);
    QCOMPARE(table.urls, urls);
    QCOMPARE(table.needVerify, needVerify);
    QStringList localPaths;
    // The expected paths use workDir as it is now, the same folder the read used.
    for (const QString &fileName : qAsConst(fileNames))
        localPaths.append(workDir + QStringLiteral("Data/") + fileName);
    QCOMPARE(table.localPaths, localPaths);
    // Sorted on both sides because setFlags follows kKnownFlags order, not file order.
    flags.sort();
    QStringList set = setFlags();
    set.sort();
    QCOMPARE(set, flags);
}

void TestCatalogueConfig::missingFileChangesNothing()
{
    writeFile(workDir + QStringLiteral("config.ini"), entry(1, "PHOENIX", "http://127.0.0.1/p.xml", "1"));
    QVERIFY(readCatalogueConfig());

    // This folder is never created, so config.ini is missing and the read must fail.
    workDir = dir->filePath(QStringLiteral("elsewhere/"));
    QVERIFY(!readCatalogueConfig());
    const Table table = readTable();
    // The first read's table is left whole, and its local path still points into the first folder.
    QCOMPARE(table.names, QStringList{"PHOENIX"});
    QCOMPARE(table.localPaths, QStringList{dir->filePath(QStringLiteral("Data/p.xml"))});
    QCOMPARE(table.needVerify, QList<bool>{true});
    QCOMPARE(setFlags(), QStringList{"PHOENIX"});
}

void TestCatalogueConfig::localPathUsesWorkDirOfTheRead()
{
    writeFile(workDir + QStringLiteral("config.ini"), entry(1, "BB5", "http://127.0.0.1/a/b/bb5.xml"));
    const QString readWith = workDir;
    QVERIFY(readCatalogueConfig());
    // The path was fixed during the read; changing workDir afterwards must not change it. Only
    // bb5.xml is kept from the nested URL.
    workDir = QStringLiteral("/changed/later/");
    QCOMPARE(*catalogueLocalPath[0], readWith + QStringLiteral("Data/bb5.xml"));
}

void TestCatalogueConfig::freeEmptiesEverySlot()
{
    QByteArray full;
    // Fills every slot, so the free below must clear the last slot as well as the first.
    for (int n = 1; n <= kCatalogueSlots; ++n)
        full += entry(n, "E" + QByteArray::number(n), "http://127.0.0.1/e.xml", "1");
    writeFile(workDir + QStringLiteral("config.ini"), full);
    QVERIFY(readCatalogueConfig());
    QCOMPARE(readTable().names.size(), kCatalogueSlots);

    freeCatalogueTexts();
    QVERIFY(readTable().names.isEmpty());

    // The emptied table can be filled again; freeing it twice is harmless.
    freeCatalogueTexts();
    // A new folder, because QSettings caches an INI file per path and could otherwise serve the
    // earlier content.
    QTemporaryDir second;
    QVERIFY(second.isValid());
    workDir = second.path() + QLatin1Char('/');
    writeFile(workDir + QStringLiteral("config.ini"), entry(1, "DPM", "http://127.0.0.1/dpm.xml"));
    QVERIFY(readCatalogueConfig());
    QCOMPARE(readTable().names, QStringList{"DPM"});
}

QTEST_GUILESS_MAIN(TestCatalogueConfig)
#include "tst_catalogueconfig.moc"
