/*
 * Runs a table of names through isSafeDataFileName and compares each answer with the expected
 * flag. Accepted names include ones with queries, inner dots, a leading dot, non-ASCII text,
 * control characters, colons, and reserved device words that sit inside a longer word or after the
 * first dot. Rejected names are empty, dots or spaces only, or hold a slash or backslash. A
 * reserved device name is also rejected as the first part of a name, in any case, even with
 * trailing spaces or dots or a colon after it. The test needs no application object.
 */
#include <QTest>

#include "catalogue/safefilename.h"

class TestSafeFileName : public QObject
{
    Q_OBJECT

private slots:
    void isSafeDataFileName_data();
    void isSafeDataFileName();
};

void TestSafeFileName::isSafeDataFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");

    QTest::newRow("family file") << "lumia.xml" << true;
    QTest::newRow("image") << "ad_banner.png" << true;
    QTest::newRow("no extension") << "data" << true;
    // The '?' and everything after it count as part of the name, so these rows expect a query to
    // pass unchanged.
    QTest::newRow("query kept in the name") << "list.xml?v=2" << true;
    QTest::newRow("dots inside") << "a..b.xml" << true;
    QTest::newRow("leading dot") << ".hidden" << true;
    QTest::newRow("non-ASCII") << QString::fromUtf8("\xe6\x95\xb0\xe6\x8d\xae.xml") << true;
    // The device word must be the whole first part: "console" and "nul_list" only begin with one,
    // and "COM10" has two digits, so all three are accepted.
    QTest::newRow("device name inside a longer word") << "console.xml" << true;
    QTest::newRow("COM10 is no device") << "COM10.xml" << true;
    QTest::newRow("LPT without digit") << "lpt.xml" << true;
    // Only the part before the first dot is compared, so "con" as an extension is allowed.
    QTest::newRow("device name after the first dot") << "data.con" << true;
    QTest::newRow("device name with suffix") << "nul_list.xml" << true;
    // Left to the platform: on Windows such a write simply fails, or stays
    // inside "Data" as a stream of a file there.
    QTest::newRow("colon in a query") << "asha.php?stamp=10:30" << true;
    QTest::newRow("colon after a drive letter") << "c:x" << true;
    QTest::newRow("colon after a drive letter, extension") << "c:x.xml" << true;
    QTest::newRow("alternate stream") << "lumia.xml:evil" << true;
    QTest::newRow("stream of a short name") << "a.xml:s" << true;
    // Control characters are not rejected, so a tab, a line feed, 0x01, 0x1F and 0x7F all pass.
    QTest::newRow("tab") << "a\tb.xml" << true;
    QTest::newRow("line feed") << "a\nb.xml" << true;
    QTest::newRow("control 0x01") << QStringLiteral("a") + QChar(0x01) + QStringLiteral(".xml") << true;
    QTest::newRow("control 0x1F") << QStringLiteral("a") + QChar(0x1F) << true;
    QTest::newRow("delete 0x7F") << QStringLiteral("a") + QChar(0x7F) + QStringLiteral(".xml") << true;

    // From here on each name must be rejected: empty, made only of dots or spaces, or holding a
    // separator in either direction.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("three dots") << "..." << false;
    // Two dots followed by a space are still rejected, so a trailing space does not turn ".." into
    // an allowed name.
    QTest::newRow("dot dot space") << ".. " << false;
    QTest::newRow("spaces only") << "   " << false;
    QTest::newRow("backslash climb") << "a\\..\\..\\x" << false;
    QTest::newRow("leading backslash") << "\\x.xml" << false;
    QTest::newRow("slash") << "a/b.xml" << false;

    // Device names match in any case and with any extension, including one of several parts such
    // as "aux.tar.gz".
    QTest::newRow("CON") << "CON" << false;
    QTest::newRow("CON.xml") << "CON.xml" << false;
    QTest::newRow("con.xml lower case") << "con.xml" << false;
    QTest::newRow("Prn mixed case") << "Prn" << false;
    QTest::newRow("aux.tar.gz") << "aux.tar.gz" << false;
    QTest::newRow("NUL") << "NUL" << false;
    QTest::newRow("COM1") << "COM1" << false;
    QTest::newRow("com9.txt") << "com9.txt" << false;
    QTest::newRow("lpt1") << "lpt1" << false;
    QTest::newRow("LPT9.xml") << "LPT9.xml" << false;
    // COM0 is rejected as well, so the rule covers the digit 0 too, not only 1 to 9.
    QTest::newRow("COM0") << "COM0" << false;
    // A superscript digit after COM or LPT counts like a plain digit.
    QTest::newRow("superscript COM") << QStringLiteral("COM") + QChar(0xB9) + QStringLiteral(".xml") << false;
    QTest::newRow("superscript lpt") << QStringLiteral("lpt") + QChar(0xB3) << false;
    QTest::newRow("CONOUT$") << "conout$" << false;
    // Spaces and dots between the device name and the extension are ignored, so "CON .xml" and
    // "aux. . .xml" count as device names.
    QTest::newRow("trailing space before extension") << "CON .xml" << false;
    QTest::newRow("trailing dot") << "nul." << false;
    QTest::newRow("trailing dots and spaces") << "aux. . .xml" << false;
    // A colon also ends the device part, so a device name before a stream or drive-style colon is
    // rejected even though colons elsewhere pass.
    QTest::newRow("CON before a colon") << "CON:x.xml" << false;
    QTest::newRow("NUL and a colon") << "NUL:" << false;
    QTest::newRow("COM1 before a colon") << "COM1:a" << false;
    QTest::newRow("AUX before a stream name") << "AUX:stream" << false;
    QTest::newRow("superscript LPT and a colon") << QStringLiteral("LPT") + QChar(0xB9) + QStringLiteral(":") << false;
    QTest::newRow("CONOUT$ and a colon") << "CONOUT$:" << false;
    QTest::newRow("device name, space, colon") << "con :x" << false;
}

void TestSafeFileName::isSafeDataFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(::isSafeDataFileName(name), safe);
}

QTEST_APPLESS_MAIN(TestSafeFileName)
#include "tst_safefilename.moc"
