// The document reader of this framework version takes a reader of our own
// only through its SAX classes, deprecated in 5.15 and so hidden by the
// project's deprecation cut-off: this one file lowers it.
#undef QT_DISABLE_DEPRECATED_BEFORE
#define QT_DISABLE_DEPRECATED_BEFORE 0x050E00

#include "xmlguard.h"

#include <QDomDocument>
#include <QIODevice>
#include <QVector>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

#include <limits>
#include <memory>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace {
// The reader's input, counting the characters it hands out and where the
// last '<' was: a start tag holds no other '<', so the last one seen when
// the tag is reported is where the tag began. It hands out the text exactly
// as QXmlInputSource::next() does, from the same decoded chunks, but keeps
// its own place in them so that each character costs one call, as without
// the count.
class CountingInput final : public QXmlInputSource
{
public:
    explicit CountingInput(QIODevice *device)
        : QXmlInputSource(device)
    {
    }

    using QXmlInputSource::setData;
    // Every chunk the base class reads and decodes arrives here.
    void setData(const QString &text) override
    {
        QXmlInputSource::setData(text);
        m_text = text;
        m_position = 0;
        m_nextReturnedEndOfData = false;
    }

    void reset() override
    {
        QXmlInputSource::reset();
        m_position = 0;
        m_nextReturnedEndOfData = false;
    }

    QChar next() override
    {
        if (m_position >= m_text.size()) {
            if (m_nextReturnedEndOfData) {
                m_nextReturnedEndOfData = false;
                fetchData();
                if (m_position >= m_text.size())
                    return QChar(EndOfDocument);
                return next();
            }
            m_nextReturnedEndOfData = true;
            return QChar(EndOfData);
        }
        // As in the base class: a character that reads as the end-of-data
        // mark ends the document.
        const QChar c = m_text.constData()[m_position++];
        ++m_handedOut;
        if (c.unicode() == EndOfData)
            return QChar(EndOfDocument);
        if (c == QLatin1Char('<'))
            m_lastTagOpen = m_handedOut;
        return c;
    }

    qint64 handedOut() const { return m_handedOut; }
    qint64 lastTagOpen() const { return m_lastTagOpen; }

private:
    QString m_text;
    int m_position = 0;
    // The first call reads the first chunk.
    bool m_nextReturnedEndOfData = true;
    qint64 m_handedOut = 0;
    qint64 m_lastTagOpen = 0;
};

// Stands between the reader and the document's own handler, passing every
// event on unchanged, except that it ends the parse at an entity declaration
// or at an element one level too deep.
//
// The document's handler, given a reader of ours, can no longer tell an
// undeclared entity met in an attribute value (which the plain parse drops)
// from one met in text (which becomes a node). So such an entity is held
// back until the next event shows where it stood.
class Guard final : public QXmlDefaultHandler
{
public:
    Guard(const CountingInput &input, QXmlDefaultHandler *target)
        : m_input(input)
        , m_target(target)
    {
    }

    bool refused() const { return m_refused; }

    QString errorString() const override
    {
        return m_refused ? QStringLiteral("entity declaration or nesting too deep") : m_target->errorString();
    }

    void setDocumentLocator(QXmlLocator *locator) override { m_target->setDocumentLocator(locator); }
    bool startDocument() override { return m_target->startDocument(); }
    bool endDocument() override { return passHeldEntities() && m_target->endDocument(); }
    bool startPrefixMapping(const QString &prefix, const QString &uri) override
    {
        return m_target->startPrefixMapping(prefix, uri);
    }
    bool endPrefixMapping(const QString &prefix) override { return m_target->endPrefixMapping(prefix); }

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override
    {
        if (!passHeldEntities(m_input.lastTagOpen()))
            return false;
        if (++m_depth > kMaxXmlDepth)
            return refuse();
        return m_target->startElement(namespaceURI, localName, qName, atts);
    }

    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override
    {
        if (!passHeldEntities())
            return false;
        --m_depth;
        return m_target->endElement(namespaceURI, localName, qName);
    }

    bool characters(const QString &ch) override { return passHeldEntities() && m_target->characters(ch); }
    bool ignorableWhitespace(const QString &ch) override
    {
        return passHeldEntities() && m_target->ignorableWhitespace(ch);
    }
    bool processingInstruction(const QString &target, const QString &data) override
    {
        return passHeldEntities() && m_target->processingInstruction(target, data);
    }

    bool skippedEntity(const QString &name) override
    {
        m_held.append({name, m_input.handedOut(), m_depth});
        return true;
    }

    bool startDTD(const QString &name, const QString &publicId, const QString &systemId) override
    {
        return m_target->startDTD(name, publicId, systemId);
    }
    bool endDTD() override { return m_target->endDTD(); }
    bool startEntity(const QString &name) override { return passHeldEntities() && m_target->startEntity(name); }
    bool endEntity(const QString &name) override { return passHeldEntities() && m_target->endEntity(name); }
    bool startCDATA() override { return passHeldEntities() && m_target->startCDATA(); }
    bool endCDATA() override { return passHeldEntities() && m_target->endCDATA(); }
    bool comment(const QString &ch) override { return passHeldEntities() && m_target->comment(ch); }

    bool attributeDecl(const QString &eName, const QString &aName, const QString &type, const QString &valueDefault,
                       const QString &value) override
    {
        return m_target->attributeDecl(eName, aName, type, valueDefault, value);
    }
    // Parameter entities arrive here too, their names led by '%'.
    bool internalEntityDecl(const QString &, const QString &) override { return refuse(); }
    bool externalEntityDecl(const QString &, const QString &, const QString &) override { return refuse(); }
    bool unparsedEntityDecl(const QString &, const QString &, const QString &, const QString &) override
    {
        return refuse();
    }
    bool notationDecl(const QString &name, const QString &publicId, const QString &systemId) override
    {
        return m_target->notationDecl(name, publicId, systemId);
    }

private:
    struct HeldEntity
    {
        QString name;
        qint64 position;
        int depth;
    };

    bool refuse()
    {
        m_refused = true;
        return false;
    }

    // Passes on the held entities that stood in text: inside the document
    // element and, when a start tag follows, before that tag began. The rest
    // stood in the type declaration or in an attribute value.
    bool passHeldEntities(qint64 textEnd = std::numeric_limits<qint64>::max())
    {
        bool passed = true;
        for (const HeldEntity &held : qAsConst(m_held)) {
            if (held.depth > 0 && held.position <= textEnd)
                passed = passed && m_target->skippedEntity(held.name);
        }
        m_held.clear();
        return passed;
    }

    const CountingInput &m_input;
    QXmlDefaultHandler *m_target;
    QVector<HeldEntity> m_held;
    int m_depth = 0;
    bool m_refused = false;
};

// Hands the document's handler to a Guard instead of to the parse itself.
class GuardedReader final : public QXmlSimpleReader
{
public:
    explicit GuardedReader(const CountingInput &input)
        : m_input(input)
    {
        // What QDomDocument::setContent(device, false) sets on its own reader:
        // no namespace processing, and text of blanks only is no node.
        setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
        setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
        setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), false);
    }

    bool refused() const { return m_guard && m_guard->refused(); }

    // The document sets one handler of its own for every role, content first.
    void setContentHandler(QXmlContentHandler *handler) override
    {
        m_guard.reset(new Guard(m_input, dynamic_cast<QXmlDefaultHandler *>(handler)));
        QXmlSimpleReader::setContentHandler(m_guard.get());
    }
    void setLexicalHandler(QXmlLexicalHandler *) override { QXmlSimpleReader::setLexicalHandler(m_guard.get()); }
    void setDeclHandler(QXmlDeclHandler *) override { QXmlSimpleReader::setDeclHandler(m_guard.get()); }
    void setDTDHandler(QXmlDTDHandler *) override { QXmlSimpleReader::setDTDHandler(m_guard.get()); }

private:
    const CountingInput &m_input;
    std::unique_ptr<Guard> m_guard;
};
} // namespace

XmlVerdict readGuardedXml(QIODevice *device, QDomDocument *document)
{
    CountingInput input(device);
    GuardedReader reader(input);
    const bool read = document->setContent(&input, &reader);
    if (reader.refused())
        return XmlVerdict::Refused;
    return read ? XmlVerdict::Read : XmlVerdict::Unreadable;
}

QT_WARNING_POP
