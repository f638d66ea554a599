/*
 * Checks that readGuardedXml screens a byte stream for QDomDocument. Each data row pairs a
 * document with the XmlVerdict expected for it. Rows the guard does not refuse are also given to a
 * plain QDomDocument. The two readers must then agree on whether the read succeeds and, if it
 * does, on the text of the resulting document. This lets the guard turn away deep nesting and
 * entity declarations while otherwise reading exactly as the document reader does on its own.
 */
#include <QBuffer>
#include <QDomDocument>
#include <QTest>

#include "app/xmlguard.h"

// Registering XmlVerdict as a metatype is what lets QTest hold it in a data column and QFETCH it
// back.
Q_DECLARE_METATYPE(XmlVerdict)

namespace {
QByteArray nested(int depth)
{
    // nested(3) gives "<a><a><a></a></a></a>": three levels open at once, with every element
    // closed again.
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

QByteArray entityBomb()
{
    // One entity of 1000 characters, referenced 1000 times, expands to a million characters from
    // about six kilobytes of input.
    return QByteArray("<!DOCTYPE f [<!ENTITY big \"") + QByteArray(1000, 'x') + QByteArray("\">]>\n<f>")
        + QByteArray("&big;").repeated(1000) + QByteArray("</f>");
}

// What the document reader makes of the bytes on its own.
QString plainReading(QByteArray document, bool *read)
{
    // The QBuffer needs a non-const QByteArray, which the by-value parameter supplies without
    // touching the caller's bytes.
    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    // Namespace processing is off (the false below), so prefixed names read as plain names and the
    // comparison covers the same rows the guard reads.
    QDomDocument plain;
    *read = plain.setContent(&buffer, false);
    return plain.toString();
}
} // namespace

class TestXmlGuard : public QObject
{
    Q_OBJECT

private slots:
    void readsAsTheDocumentReaderDoes_data();
    void readsAsTheDocumentReaderDoes();
};

void TestXmlGuard::readsAsTheDocumentReaderDoes_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<XmlVerdict>("verdict");

    const auto read = XmlVerdict::Read;
    const auto refused = XmlVerdict::Refused;
    const auto unreadable = XmlVerdict::Unreadable;

    QTest::newRow("family file")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<family>\n  <m value=\"RM-1\">\n    <v value=\"1.0\"><l value=\"http://x/\"/></v>\n"
                      "  </m>\n  <!-- note -->\n</family>\n")
        << read;
    QTest::newRow("doctype without entities")
        << QByteArray("<!DOCTYPE family [<!ELEMENT family ANY><!ATTLIST family a CDATA \"d\">"
                      "<!NOTATION n SYSTEM \"x\">]><family/>")
        << read;
    QTest::newRow("predefined entities and character references")
        << QByteArray("<f><m value=\"a&amp;b&#x41;&lt;\"/>a&gt;b</f>") << read;
    // Read without namespace processing: a prefix nobody declared is just
    // part of a name.
    QTest::newRow("undeclared prefixes") << QByteArray("<f><ns:m a:b=\"1\" value=\"A\"><v value=\"1\"/></ns:m></f>")
                                         << read;

    // What the document reader takes although a stricter reader would not.
    QTest::newRow("Latin-1 byte, no encoding declared")
        << QByteArray("<f><m value=\"caf\xe9\"/></f>") << read;
    QTest::newRow("version 1.1") << QByteArray("<?xml version=\"1.1\"?><f><m value=\"A\"/></f>") << read;
    QTest::newRow("unknown encoding name")
        << QByteArray("<?xml version=\"1.0\" encoding=\"no-such-code\"?><f><m value=\"A\"/></f>") << read;
    // An undeclared entity becomes a node in text, and nothing in a value;
    // the rows of the lists depend on it.
    QTest::newRow("undeclared entity in text") << QByteArray("<f>&nbsp;<m value=\"A\"/>a&nbsp;b</f>") << read;
    QTest::newRow("undeclared entity in values")
        << QByteArray("<f><m value=\"&nbsp;A\"><v value=\"&x;&y;\"/></m><m value=\"&z;\"/></f>") << read;
    QTest::newRow("undeclared entity in the document element's value")
        << QByteArray("<f a=\"&nbsp;\"><m value=\"A\"/></f>") << read;
    QTest::newRow("undeclared entities around markup")
        << QByteArray("<f><m value=\"A\">&a;<!--c-->&b;<![CDATA[x]]>&c;<?p d?>&d;</m>&e;</f>") << read;
    QTest::newRow("undeclared parameter entity") << QByteArray("<!DOCTYPE f [%p;]><f/>") << read;
    QTest::newRow("control characters") << QByteArray("<f><m value=\"a\x01z\"/>b\x02y</f>") << read;
    QTest::newRow("duplicate attribute") << QByteArray("<f><m value=\"A\" value=\"B\"/></f>") << read;
    QTest::newRow("nesting at the limit") << nested(kMaxXmlDepth) << read;
    // Three sibling chains, each kMaxXmlDepth - 1 deep under one root, reach kMaxXmlDepth at most.
    // Depth is levels open at once, not elements in total.
    QTest::newRow("siblings do not add up")
        << QByteArray("<r>") + nested(kMaxXmlDepth - 1).repeated(3) + QByteArray("</r>") << read;

    // nested(kMaxXmlDepth + 1) is exactly one level past the limit, so the boundary sits between
    // this row and the one at the limit.
    QTest::newRow("nesting one beyond the limit") << nested(kMaxXmlDepth + 1) << refused;
    // Far beyond what the reader's recursion survives on any stack.
    QTest::newRow("100,000 levels") << nested(100000) << refused;
    // Refused rather than Unreadable: depth is judged before the missing closing tags matter.
    QTest::newRow("deep nesting, never closed") << QByteArray("<a>").repeated(5000) << refused;
    QTest::newRow("entity expansion") << entityBomb() << refused;
    // Declaring an entity is enough to be refused, even with no reference to it.
    QTest::newRow("declared but unused entity") << QByteArray("<!DOCTYPE f [<!ENTITY e \"x\">]><f/>") << refused;
    QTest::newRow("parameter entity")
        << QByteArray("<!DOCTYPE f [<!ENTITY % p \"<!ELEMENT f ANY>\"> %p;]><f/>") << refused;
    QTest::newRow("external parameter entity")
        << QByteArray("<!DOCTYPE f [<!ENTITY % p SYSTEM \"file:///etc/passwd\">]><f/>") << refused;
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE f [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><f>&e;</f>") << refused;
    QTest::newRow("unparsed entity")
        << QByteArray("<!DOCTYPE f [<!NOTATION n SYSTEM \"x\"><!ENTITY e SYSTEM \"y\" NDATA n>]><f/>") << refused;
    // An early oddity does not stop the screen from vouching for the rest.
    QTest::newRow("entity expansion after a Latin-1 byte")
        << QByteArray("<?xml version=\"1.0\"?><!-- \xe9 -->") + entityBomb() << refused;
    // A duplicate attribute at the start does not end the screening before the deep nesting that
    // follows.
    QTest::newRow("100,000 levels after a duplicate attribute")
        << QByteArray("<f a=\"1\" a=\"2\">") + nested(100000) + QByteArray("</f>") << refused;

    // What the document reader turns down stays turned down.
    QTest::newRow("empty") << QByteArray() << unreadable;
    QTest::newRow("plain text") << QByteArray("just some text") << unreadable;
    QTest::newRow("HTML page") << QByteArray("<html><body><p>Not found<br></body></html>") << unreadable;
    QTest::newRow("unclosed element") << QByteArray("<f><m value=\"a\">") << unreadable;
    QTest::newRow("two document elements") << QByteArray("<f/><g/>") << unreadable;
}

void TestXmlGuard::readsAsTheDocumentReaderDoes()
{
    QFETCH(QByteArray, document);
    QFETCH(XmlVerdict, verdict);

    QBuffer buffer(&document);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QDomDocument guarded;
    // Refused rows are never handed to the plain reader, since inputs such as 100,000 levels or
    // the entity expansion are what the guard keeps from it.
    QCOMPARE(readGuardedXml(&buffer, &guarded), verdict);
    if (verdict == XmlVerdict::Refused)
        return;

    bool plainRead = false;
    const QString plain = plainReading(document, &plainRead);
    // Read requires the plain reader to succeed too, and Unreadable requires it to fail. The guard
    // thus neither rescues nor drops a document the reader alone would decide otherwise.
    QCOMPARE(plainRead, verdict == XmlVerdict::Read);
    // Comparing the serialized text checks the whole tree. For example, an undeclared entity in
    // text must become the same node in both documents.
    if (plainRead)
        QCOMPARE(guarded.toString(), plain);
}

QTEST_MAIN(TestXmlGuard)
#include "tst_xmlguard.moc"
