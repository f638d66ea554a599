/*
 * Data-driven checks of three catalogue helpers: taking a file name from the text after a URL's
 * last slash, reading a leading decimal integer from text, and building a name from a prefix, a
 * run of digits and a suffix. Each test slot has a _data slot whose rows QTest runs one at a time.
 * The columns are fetched by name with QFETCH, so the column names and types in each _data slot
 * must match what its test fetches.
 */
#include <QRegularExpression>
#include <QTest>

#include <climits>

#include "catalogue/naming.h"

class TestNaming : public QObject
{
    Q_OBJECT

private slots:
    void fileNameFromUrl_data();
    void fileNameFromUrl();
    void stringToInt_data();
    void stringToInt();
    void randomNameHasItsForm_data();
    void randomNameHasItsForm();
};

void TestNaming::fileNameFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");

    const QString host = QStringLiteral("http://example.com");
    QTest::newRow("plain") << host + "/files/models.xml" << "models.xml";
    // The cut is at the last slash in the whole string, query included, not at the last slash of
    // the path, so this row gives b.xml.
    QTest::newRow("slash in query") << host + "/get.php?f=a/b.xml" << "b.xml";
    QTest::newRow("query and fragment kept") << host + "/list.xml?v=2#top" << "list.xml?v=2#top";
    QTest::newRow("ends with slash") << host + "/dir/" << "";
    QTest::newRow("no slash") << "models.xml" << "models.xml";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("escapes not decoded") << host + "/my%20file.xml" << "my%20file.xml";
    QTest::newRow("backslash ordinary") << host + "/a\\..\\b.xml" << "a\\..\\b.xml";
    QTest::newRow("non-ascii") << host + QString::fromUtf8("/\xe5\xbe\xae.xml") << QString::fromUtf8("\xe5\xbe\xae.xml");
    // QChar(0) ends the string for the helper, so the later /b.xml is never reached and the name
    // comes from before it.
    QTest::newRow("stops at zero") << QStringLiteral("http://h/a.xml") + QChar(0) + "/b.xml" << "a.xml";

    // Buffer bounds: 999 bytes of URL and 254 bytes of name fit; one more
    // byte of either gives no name rather than a cut one.
    const QString prefix = host + "/";
    QTest::newRow("name of 254 bytes") << prefix + QString(254, 'n') << QString(254, 'n');
    QTest::newRow("name of 255 bytes") << prefix + QString(255, 'n') << "";
    QTest::newRow("name of 256 bytes") << prefix + QString(256, 'n') << "";
    QTest::newRow("long segment before the last") << prefix + QString(300, 'n') + "/ok.xml" << "ok.xml";
    // Sizes the directory run so the whole URL is 999 characters: the 18-character host, 1 for the
    // slash, 974 'd's, then 6 for "/a.xml", so 18 + 1 + 974 + 6 = 999.
    const QString longDir = host + "/" + QString(999 - host.size() - 1 - 6, 'd') + "/a.xml";
    QTest::newRow("url of 999 bytes") << longDir << "a.xml";
    // Index 20 lies inside the run of 'd's, so one insert makes the URL 1000 characters while the
    // last segment stays a.xml, and the empty result comes from the URL bound alone.
    QTest::newRow("url of 1000 bytes") << QString(longDir).insert(20, 'd') << "";
    QTest::newRow("url of 1001 bytes") << QString(longDir).insert(20, "dd") << "";
    // A multibyte character counts by its UTF-8 bytes: 127 * 2 = 254.
    QTest::newRow("name of 254 utf-8 bytes") << prefix + QString(127, QChar(0x00e9)) << QString(127, QChar(0x00e9));
    // 128 two-byte characters make 256 UTF-8 bytes, past the 254-byte bound, even though they are
    // only 128 characters.
    QTest::newRow("name of 256 utf-8 bytes") << prefix + QString(128, QChar(0x00e9)) << "";
}

void TestNaming::fileNameFromUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(::fileNameFromUrl(url), name);
}

void TestNaming::stringToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    // Empty text and text with no leading digit both give 0, so a result of 0 cannot tell "0" from
    // text that had no number.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks before") << "   42" << 42;
    QTest::newRow("tab and newline") << "\t\n7" << 7;
    QTest::newRow("negative") << "-7" << -7;
    QTest::newRow("plus") << "+5" << 5;
    QTest::newRow("trailing letters") << "12abc" << 12;
    QTest::newRow("letters") << "abc" << 0;
    // Only base 10 is read: "0x1F" stops after the leading 0, giving 0, and "3.9" below stops at
    // the point.
    QTest::newRow("hex is not read") << "0x1F" << 0;
    QTest::newRow("decimal point") << "3.9" << 3;
    QTest::newRow("word true") << "true" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("sign then blank") << "+ 5" << 0;
    QTest::newRow("int max") << "2147483647" << INT_MAX;
    QTest::newRow("int min") << "-2147483648" << INT_MIN;
    // Values outside int clamp to INT_MAX or INT_MIN instead of wrapping, both just past the int
    // range and far past what a long can hold.
    QTest::newRow("above int saturates") << "2147483648" << INT_MAX;
    QTest::newRow("below int saturates") << "-2147483649" << INT_MIN;
    QTest::newRow("far above long") << "99999999999999999999999" << INT_MAX;
    QTest::newRow("far below long") << "-99999999999999999999999" << INT_MIN;
    QTest::newRow("leading zeros") << "007" << 7;
}

void TestNaming::stringToInt()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(::stringToInt(text), value);
}

void TestNaming::randomNameHasItsForm_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("pattern");

    // The pattern is anchored at both ends, so the name must be exactly the prefix, that many
    // digits and the suffix, with nothing in between.
    QTest::newRow("five") << 5 << "^zelk[0-9]{5}\\.tmp$";
    QTest::newRow("none") << 0 << "^zelk\\.tmp$";
    // A digit count at or below zero gives the prefix and suffix joined directly.
    QTest::newRow("negative counts as none") << -3 << "^zelk\\.tmp$";
    QTest::newRow("many") << 40 << "^zelk[0-9]{40}\\.tmp$";
}

void TestNaming::randomNameHasItsForm()
{
    QFETCH(int, digits);
    QFETCH(QString, pattern);
    const QString name = makeRandomName(QStringLiteral("zelk"), QStringLiteral(".tmp"), digits);
    // The generated name is the failure message, so a mismatch shows what was actually produced.
    QVERIFY2(QRegularExpression(pattern).match(name).hasMatch(), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestNaming)
#include "tst_naming.moc"
