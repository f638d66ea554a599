#pragma once

class QDomDocument;
class QIODevice;

// Deepest element nesting a family file may have.
constexpr int kMaxXmlDepth = 256;

enum class XmlVerdict {
    Read,       // the document holds what setContent(device, false) gives
    Unreadable, // the document reader itself turned the bytes down
    Refused,    // a declared entity or nesting beyond kMaxXmlDepth
};

// Reads `device` from where it stands into `document` exactly as
// QDomDocument::setContent(device, false) does, but stops at the first entity
// declaration (parameter entities included) or at the first element deeper
// than kMaxXmlDepth. The document reader expands an entity referenced many
// times without limit and recurses once per nesting level; nothing else is
// refused, and the check rides on the reader's own single pass.
XmlVerdict readGuardedXml(QIODevice *device, QDomDocument *document);
