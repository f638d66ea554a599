#include <QBuffer>
#include <QTest>

#include "app/xmlguard.h"

namespace {
QByteArray nested(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}
} // namespace

class TestXmlGuard : public QObject
{
    Q_OBJECT

private slots:
    void judgesTheWholeDocument_data();
    void judgesTheWholeDocument();
    void leavesTheDeviceAtItsStart();
};

void TestXmlGuard::judgesTheWholeDocument_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("acceptable");

    QTest::newRow("family file")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<family>\n  <m value=\"RM-1\">\n    <v value=\"1.0\"><l value=\"http://x/\"/></v>\n"
                      "  </m>\n  <!-- note -->\n</family>\n")
        << true;
    QTest::newRow("doctype without entities")
        << QByteArray("<!DOCTYPE family [<!ELEMENT family ANY>]><family/>") << true;
    QTest::newRow("predefined entities and character references")
        << QByteArray("<f><m value=\"a&amp;b&#x41;&lt;\"/></f>") << true;
    // The family file is read without namespace processing: a prefix
    // nobody declared is just part of a name.
    QTest::newRow("undeclared element prefix")
        << QByteArray("<f><ns:m value=\"A\"><v value=\"1\"/></ns:m></f>") << true;
    QTest::newRow("undeclared attribute prefix") << QByteArray("<f><m a:b=\"1\" value=\"A\"/></f>") << true;
    QTest::newRow("nesting at the limit") << nested(kMaxXmlDepth) << true;
    QTest::newRow("siblings do not add up")
        << QByteArray("<r>") + nested(kMaxXmlDepth - 1).repeated(3) + QByteArray("</r>") << true;

    QTest::newRow("nesting one beyond the limit") << nested(kMaxXmlDepth + 1) << false;
    QTest::newRow("deep nesting, never closed") << QByteArray("<a>").repeated(5000) << false;
    QTest::newRow("entity expansion")
        << QByteArray("<!DOCTYPE f [<!ENTITY big \"") + QByteArray(1000, 'x') + QByteArray("\">]>\n<f>")
               + QByteArray("&big;").repeated(1000) + QByteArray("</f>")
        << false;
    QTest::newRow("declared but unused entity")
        << QByteArray("<!DOCTYPE f [<!ENTITY e \"x\">]><f/>") << false;
    QTest::newRow("parameter entity")
        << QByteArray("<!DOCTYPE f [<!ENTITY % p \"<!ELEMENT f ANY>\"> %p;]><f/>") << false;
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE f [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><f>&e;</f>") << false;

    // Whatever the pass cannot read through is not handed on.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("plain text") << QByteArray("just some text") << false;
    QTest::newRow("HTML page")
        << QByteArray("<html><body><p>Not found<br></body></html>") << false;
    QTest::newRow("unclosed element") << QByteArray("<f><m value=\"a\">") << false;
    QTest::newRow("undeclared entity") << QByteArray("<f>&nope;</f>") << false;
    QTest::newRow("two document elements") << QByteArray("<f/><g/>") << false;
}

void TestXmlGuard::judgesTheWholeDocument()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, acceptable);
    QBuffer buffer(&document);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(isAcceptableXml(&buffer), acceptable);
}

void TestXmlGuard::leavesTheDeviceAtItsStart()
{
    QByteArray document("<f><m value=\"a\"/></f>");
    QBuffer buffer(&document);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(5));
    QVERIFY(isAcceptableXml(&buffer));
    QCOMPARE(buffer.pos(), qint64(0));
    QCOMPARE(buffer.readAll(), document);
}

QTEST_MAIN(TestXmlGuard)
#include "tst_xmlguard.moc"
