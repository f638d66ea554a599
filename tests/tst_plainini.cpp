// The configuration reader against QSettings' own INI format: the same keys
// and values wherever QSettings reads plain text, and plain text where
// QSettings would decode a typed "@" value.

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "catalogue/plainini.h"

namespace {
// A literal with its zero bytes.
template<int N>
QByteArray raw(const char (&text)[N])
{
    // N counts the terminating zero, so N - 1 keeps every byte of the literal, embedded zeros
    // included, where a plain const char* would stop at the first zero.
    return QByteArray(text, N - 1);
}

// Every byte as one character, zero bytes included.
template<int N>
QString latin1(const char (&text)[N])
{
    // Latin-1 maps each byte to one character, so zero bytes and high bytes survive into the
    // expected text unchanged.
    return QString::fromLatin1(text, N - 1);
}

// Catalogue entries, one section each, until the text holds `size` bytes.
QByteArray plainConfiguration(int size)
{
    QByteArray text;
    // Whole entries are appended until the size is reached, so the result may pass the requested
    // size by up to one entry.
    for (int n = 1; text.size() < size; ++n) {
        const QByteArray number = QByteArray::number(n);
        text += '[' + number + "]\nURL1=http://h/f" + number + ".xml\nNEEDVERIFY=0\n";
    }
    return text;
}

// The fastest of a few reads of `text`, in nanoseconds: the least disturbed
// by whatever else the machine is doing.
qint64 bestReadTime(const QByteArray &text)
{
    // -1 means no run yet, so the first run always sets best.
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QSettings::SettingsMap map = readPlainIni(text);
        const qint64 elapsed = timer.nsecsElapsed();
        if (best < 0 || elapsed < best)
            best = elapsed;
    }
    return best;
}

// Every key and value QSettings hands out for the file, in one text per key.
QStringList readBack(QSettings &settings)
{
    QStringList lines;
    // allKeys gives keys inside a section with the section name and a slash in front, and
    // top-level keys bare.
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        const QVariant value = settings.value(key);
        // Lists and single values print differently, so a value read as a comma list can be told
        // from one read as text; list entries are joined with '|'.
        const QString shown = value.userType() == QMetaType::QStringList
                                  ? QStringLiteral("list[") + value.toStringList().join(QLatin1Char('|')) + QLatin1Char(']')
                                  : QStringLiteral("text[") + value.toString() + QLatin1Char(']');
        lines.append(key + QLatin1Char('=') + shown);
    }
    // Sorting makes the comparison independent of the order QSettings returns keys;
    // readsAsQSettings sorts the expected list the same way.
    lines.sort();
    return lines;
}
} // namespace

class TestPlainIni : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsAsQSettings_data();
    void readsAsQSettings();
    void atValuesStayText_data();
    void atValuesStayText();
    void cannotBeWritten();
    void headersWithoutBracketReadInLinearTime();

private:
    QString writeFile(const QByteArray &text);

    // Replaced for every test by init() and deleted in cleanup(), which removes the directory and
    // its files.
    QTemporaryDir *temp = nullptr;
    // Never reset between tests, so each written file gets a new name, even across tests.
    int files = 0;
};

void TestPlainIni::init()
{
    temp = new QTemporaryDir;
    QVERIFY(temp->isValid());
}

void TestPlainIni::cleanup()
{
    delete temp;
    temp = nullptr;
}

// A file of its own for every read: QSettings caches each path it has read.
QString TestPlainIni::writeFile(const QByteArray &text)
{
    const QString path = temp->filePath(QStringLiteral("%1.ini").arg(++files));
    QFile file(path);
    // A failed open or short write returns an empty path rather than a partly written file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

void TestPlainIni::readsAsQSettings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("sections and the top level")
        << QByteArray("top=1\n[menu]\n1=Lumia Series\n[2]\nURL1=http://h/a.xml\n")
        << QStringList{"2/URL1=text[http://h/a.xml]", "menu/1=text[Lumia Series]", "top=text[1]"};
    // Keys under [General] and under [general] both land at the top level, while [%General] names
    // a real section called General.
    QTest::newRow("General and %General")
        << QByteArray("[General]\na=1\n[%General]\nb=2\n[general]\nc=3\n")
        << QStringList{"General/b=text[2]", "a=text[1]", "c=text[3]"};
    QTest::newRow("comments")
        << QByteArray("; whole line\n[menu] ; after the header\n1=Lumia ; after a value\n2=\"a;b\"\n")
        << QStringList{"menu/1=text[Lumia]", "menu/2=text[a;b]"};
    QTest::newRow("quotes keep spaces, commas and equals signs")
        << QByteArray("[m]\n1=\"  Lumia, Series  \"\n2=a\"b c\"d\n3=\"x=y\"\n")
        << QStringList{"m/1=text[  Lumia, Series  ]", "m/2=text[ab cd]", "m/3=text[x=y]"};
    // An unquoted comma makes the value a list; a trailing comma adds an empty entry, and blanks
    // around unquoted entries are dropped.
    QTest::newRow("comma lists")
        << QByteArray("[m]\n1=Lumia, Series\n2=a,\n3=\"a\" , b ,\"c\"\n")
        << QStringList{"m/1=list[Lumia|Series]", "m/2=list[a|]", "m/3=list[a|b|c]"};
    // An unknown escape such as \q yields nothing, while \? and \' give their character; a bare \x
    // with no digit after it also yields nothing.
    QTest::newRow("escapes")
        << QByteArray("[m]\n1=a\\tb\\nc\\\\d\\\"e\n2=\\x41\\x4a\\x4Bz\n3=\\101\\60x\n4=\\q\\?\\'\n5=\\x\n")
        << QStringList{"m/1=text[a\tb\nc\\d\"e]", "m/2=text[AJKz]", "m/3=text[A0x]", "m/4=text[?']",
                       "m/5=text[]"};
    // Hex and octal escapes take any number of digits and keep the low 16 bits: \x10041 gives
    // 0x0041 and \0000000101 gives octal 101, both A.
    QTest::newRow("numeric escapes of any length wrap at 16 bits")
        << QByteArray("[m]\n1=\\x10041\n2=\\0000000101\n")
        << QStringList{"m/1=text[A]", "m/2=text[A]"};
    // Unquoted trailing blanks are trimmed, but quoted ones stay, as does a tab from an escape,
    // and spaces before a backslash that continues the line.
    QTest::newRow("trailing spaces: trimmed, kept in quotes and after an escape")
        << QByteArray("[m]\n1=  a b  \t\n2=\"a \"  \n3=a\\t  \n4=a  \\\n")
        << QStringList{"m/1=text[a b]", "m/2=text[a ]", "m/3=text[a\t]", "m/4=text[a  ]"};
    QTest::newRow("line continued by a backslash or inside quotes")
        << QByteArray("[m]\n1=a\\\nb\n2=\"c\nd\"\n3=e\\\r\nf\n")
        << QStringList{"m/1=text[ab]", "m/2=text[c\nd]", "m/3=text[ef]"};
    QTest::newRow("escaped line break and the other break character after it")
        << QByteArray("[m]\n1=\"a\\\n\rb\"\n2=\"a\\\r\nb\"\n3=a\\\n\rb\n4=a\\\r\nb\n")
        << QStringList{"m/1=text[ab]", "m/2=text[ab]", "m/3=text[ab]", "m/4=text[ab]"};
    QTest::newRow("the key ends at the first '='")
        << QByteArray("[m]\n1=a=b\nURL1=http://h/list.php?v=2\n")
        << QStringList{"m/1=text[a=b]", "m/URL1=text[http://h/list.php?v=2]"};
    QTest::newRow("tabs around '='")
        << QByteArray("[m]\n1=\tLumia\nkey\t=1\n")
        << QStringList{"m/1=text[Lumia]", "m/key=text[1]"};
    // After a quoted piece, the blank straight after it goes but later spaces stay, even trailing
    // ones and those before a comma: "a" b followed by two spaces gives ab plus two spaces.
    QTest::newRow("spaces after a quoted piece stay")
        << QByteArray("[m]\n1=\"a\" b ,c\n2=\"a\" b  \n")
        << QStringList{"m/1=list[ab |c]", "m/2=text[ab  ]"};
    // Keys decode %XX and %Uxxxx escapes while malformed ones such as %4 and %zz stay literal. A
    // backslash in a key or section name acts as a slash, nesting the path, and %2F in a section
    // name does the same.
    QTest::newRow("percent-encoded keys, backslashes in keys and section names")
        << QByteArray("[a%2Fb]\n%41%U00e9=1\nx\\y=2\n%4=3\n%zz=4\n[c\\d]\n1=5\n")
        << QStringList{"a/b/A\u00e9=text[1]", "a/b/%4=text[3]", "a/b/%zz=text[4]", "a/b/x/y=text[2]",
                       "c/d/1=text[5]"};
    QTest::newRow("later key wins, repeated sections join")
        << QByteArray("[m]\n1=a\n[n]\n1=b\n[m]\n1=c\n2=d\n")
        << QStringList{"m/1=text[c]", "m/2=text[d]", "n/1=text[b]"};
    // QSettings' INI format ignores letter case on Windows only: there the
    // later line wins, under the first spelling, and sections are read in the
    // order of their lower-case names.
    QTest::newRow("letter case of keys")
        << QByteArray("[1]\nurl1=http://h/old.xml\nURL1=http://h/new.xml\n")
#ifdef Q_OS_WIN
        << QStringList{"1/url1=text[http://h/new.xml]"};
#else
        << QStringList{"1/URL1=text[http://h/new.xml]", "1/url1=text[http://h/old.xml]"};
#endif
    QTest::newRow("letter case of sections")
        << QByteArray("[Menu]\n1=a\n[x]\n1=b\n[MENU]\n1=c\n2=d\n")
#ifdef Q_OS_WIN
        << QStringList{"Menu/1=text[c]", "Menu/2=text[d]", "x/1=text[b]"};
#else
        << QStringList{"MENU/1=text[c]", "MENU/2=text[d]", "Menu/1=text[a]", "x/1=text[b]"};
#endif
    QTest::newRow("letter case across sections")
        << QByteArray("[b]\nA/k=1\n[B/a]\nk=2\n")
#ifdef Q_OS_WIN
        << QStringList{"b/A/k=text[2]"};
#else
        << QStringList{"B/a/k=text[2]", "b/A/k=text[1]"};
#endif
    // A lone CR, a CRLF and a LF all end lines, and a line without '=' is skipped.
    QTest::newRow("CR, CRLF and lines without '='")
        << QByteArray("[m]\r\n1=a\r\nno equals sign\r2=b\r\r\n")
        << QStringList{"m/1=text[a]", "m/2=text[b]"};
    // A header missing ']' runs to the end of its line, and text after a closing ']' is ignored.
    QTest::newRow("header without ']' and text after it")
        << QByteArray("[m\n1=a\n[n] junk\n1=b\n")
        << QStringList{"m/1=text[a]", "n/1=text[b]"};
    // A header without its own ']' still ends at its line, not at a ']' on a later line; "[o ] ]"
    // names o, trimmed, up to its first ']'.
    QTest::newRow("header without ']' before lines with ']'")
        << QByteArray("[m\n1=a]\n[n\n[o ] ]\n2=b]\n")
        << QStringList{"m/1=text[a]]", "o/2=text[b]]"};
    // Without a byte-order mark each byte is read as Latin-1, so a two-byte UTF-8 sequence shows
    // as two characters.
    QTest::newRow("Latin-1 without a byte-order mark")
        << QByteArray("[m]\n1=Caf\xc3\xa9 \xe9\n")
        << QStringList{QStringLiteral("m/1=text[Caf\u00c3\u00a9 \u00e9]")};
    // After a UTF-8 byte-order mark, valid sequences decode and a stray high byte becomes U+FFFD.
    QTest::newRow("UTF-8 after a byte-order mark")
        << QByteArray("\xef\xbb\xbf[m]\n1=Caf\xc3\xa9 \xe9\n")
        << QStringList{QStringLiteral("m/1=text[Caf\u00e9 \ufffd]")};
    QTest::newRow("zero bytes")
        << raw("[m]\n1=a\0b\n2=\\0c\n")
        << QStringList{latin1("m/1=text[a\0b]"), latin1("m/2=text[\0c]")};
    // Each '@' form is read by the same text rules QSettings applies to it. @@ gives one '@',
    // @String and @ByteArray give their content, cut at a zero byte, and @Invalid and the
    // geometric forms give empty text.
    QTest::newRow("\"@\" forms read by text rules")
        << QByteArray("[m]\n1=@@x\n2=@String(x)\n3=@ByteArray(x)\n4=@Invalid()\n5=@Rect(1 2 3 4)\n"
                      "6=@Size(1 2)\n7=@Point(-1 2)\n8=@@\n9=\"@String(a, b)\"\n10=@ByteArray(caf\xc3\xa9 \xe9)\n"
                      "11=@ByteArray(a\\0b)\n12=@Size(1)2)\n")
        << QStringList{"m/1=text[@x]", "m/2=text[x]", "m/3=text[x]", "m/4=text[]", "m/5=text[]", "m/6=text[]",
                       "m/7=text[]", "m/8=text[@]", "m/9=text[a, b]", QStringLiteral("m/10=text[caf\u00e9 \ufffd]"),
                       "m/11=text[a]", "m/12=text[]"};
    // Forms QSettings does not recognise stay literal text: a wrong argument count, a leading
    // space inside, a missing parenthesis, a missing argument list, trailing text after the
    // closing parenthesis, or an unknown type name.
    QTest::newRow("\"@\" forms QSettings leaves as they are")
        << QByteArray("[m]\n1=@Rect(1 2)\n2=@Point( 1 2)\n3=@String(x\n4=@Invalid\n5=@Size(1 2)\\t\n6=@x()\n")
        << QStringList{"m/1=text[@Rect(1 2)]", "m/2=text[@Point( 1 2)]", "m/3=text[@String(x]",
                       "m/4=text[@Invalid]", "m/5=text[@Size(1 2)\t]", "m/6=text[@x()]"};
    QTest::newRow("empty text") << QByteArray() << QStringList();
    // Garbage is still read as QSettings reads it. The first line has no '=', "[[[" names the
    // section "[[", and the unclosed quote after an empty one swallows the rest of the text.
    QTest::newRow("not an INI text")
        << QByteArray("\x01\x02]]] garbage\n[[[\nx=\"\"\" ; y\nz\n")
        << QStringList{"[[/x=text[ ; y\nz\n]"};
}

void TestPlainIni::readsAsQSettings()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    // Sorted to match the sorted output of readBack.
    expected.sort();

    // The two readers get separate files with the same text, since QSettings caches by path, and
    // both must produce the expected list.
    QSettings ours(writeFile(text), plainIniFormat());
    QCOMPARE(readBack(ours), expected);
    QSettings framework(writeFile(text), QSettings::IniFormat);
    QCOMPARE(readBack(framework), expected);
}

void TestPlainIni::atValuesStayText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    // The first ones made QSettings' INI format abort (bad_alloc); the
    // binary forms stay text. The others read as QSettings' value reads as
    // text, also inside a list.
    QTest::newRow("@Variant of a list of 2^31 - 1 entries")
        << QByteArray("\"@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\"")
        << latin1("@Variant(\0\0\0\t\x7f\xff\xff\xff)");
    // Quotes in mid-value join the pieces into the same @Variant text, which must still stay text.
    QTest::newRow("@Variant assembled by quotes")
        << QByteArray("@Var\"iant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\"")
        << latin1("@Variant(\0\0\0\t\x7f\xff\xff\xff)");
    // An escape that produces the leading character gives the same text, which must still not be
    // decoded as a variant.
    QTest::newRow("@Variant assembled by escapes")
        << QByteArray("\\x40Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)")
        << latin1("@Variant(\0\0\0\t\x7f\xff\xff\xff)");
    QTest::newRow("@DateTime") << QByteArray("@DateTime(x)") << QStringLiteral("@DateTime(x)");
    QTest::newRow("@Variant escaped by @@") << QByteArray("@@Variant(x)") << QStringLiteral("@Variant(x)");
    QTest::newRow("@ByteArray") << QByteArray("@ByteArray(PHOENIX)") << QStringLiteral("PHOENIX");
    QTest::newRow("@String") << QByteArray("@String(BB5)") << QStringLiteral("BB5");
    QTest::newRow("@Invalid") << QByteArray("@Invalid()") << QString();
    QTest::newRow("@Rect") << QByteArray("@Rect(1 2 3 4)") << QString();
    QTest::newRow("@@ gives one") << QByteArray("@@PHOENIX") << QStringLiteral("@PHOENIX");
}

void TestPlainIni::atValuesStayText()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);

    // Key 2 repeats the value on both sides of a comma, so the same value is also checked as a
    // list entry.
    QSettings settings(writeFile("[menu]\n1=" + value + "\n2=" + value + ", " + value + '\n'), plainIniFormat());
    const QVariant single = settings.value(QStringLiteral("menu/1"));
    // The type must be plain QString, not anything decoded from the value.
    QCOMPARE(single.userType(), int(QMetaType::QString));
    QCOMPARE(single.toString(), expected);
    const QVariant list = settings.value(QStringLiteral("menu/2"));
    QCOMPARE(list.userType(), int(QMetaType::QStringList));
    QCOMPARE(list.toStringList(), QStringList({expected, expected}));
}

// Nothing is ever written back to the configuration file.
void TestPlainIni::cannotBeWritten()
{
    const QByteArray text("[menu]\n1=PHOENIX\n");
    const QString path = writeFile(text);
    {
        QSettings settings(path, plainIniFormat());
        // setValue changes only the in-memory copy; sync() then tries to write it through
        // plainIniFormat, which must end in AccessError.
        settings.setValue(QStringLiteral("menu/2"), QStringLiteral("BB5"));
        settings.sync();
        QCOMPARE(settings.status(), QSettings::AccessError);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes are unchanged after the attempted write.
    QCOMPARE(file.readAll(), text);
}

// A header line without ']' costs no more than any other line: its name is
// looked for within the line, not in the rest of the text. Compared with a
// plain configuration of the same size, not against a clock.
void TestPlainIni::headersWithoutBracketReadInLinearTime()
{
    // Large enough that searching the rest of the text for each header's ']' would take far longer
    // than the tenfold allowance below.
    constexpr int kSize = 400 * 1024;
    const QByteArray plain = plainConfiguration(kSize);
    // Each "[a\n" is 3 bytes, so 409600 / 3 = 136533 copies give 409599 bytes, about the size of
    // the plain text.
    const QByteArray headers = QByteArray("[a\n").repeated(kSize / 3);
    const qint64 plainTime = bestReadTime(plain);
    const qint64 headersTime = bestReadTime(headers);
    qInfo("400 KB read: plain configuration %.2f ms, headers without ']' %.2f ms (%.1f times)",
          plainTime / 1e6, headersTime / 1e6, double(headersTime) / double(plainTime));
    // The tenfold margin absorbs timing noise while still catching reading time that grows faster
    // than the text does.
    QVERIFY2(headersTime <= 10 * plainTime, "headers without ']' read far slower than plain lines");
}

QTEST_GUILESS_MAIN(TestPlainIni)
#include "tst_plainini.moc"
