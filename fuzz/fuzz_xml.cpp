// The family-file screen on any bytes, held against the document reader on
// the same bytes. What the screen reads is exactly what the reader makes of
// them, no deeper than the screen allows and with no more text than the
// input has bytes (an expanded entity makes it grow); what the reader turns
// down stays turned down; and a refusal has its cause in the bytes.

#include <QBuffer>
#include <QByteArray>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "app/xmlguard.h"
#include "fuzzcheck.h"

namespace {
// Deepest element nesting and all text the document holds, without
// recursion: the walk must not be what overflows the stack.
void measure(const QDomDocument &document, int *depth, qint64 *text)
{
    *depth = 0;
    *text = 0;
    int level = 0;
    QDomNode node = document.documentElement();
    while (!node.isNull()) {
        if (node.isElement()) {
            const QDomNamedNodeMap attributes = node.attributes();
            for (int i = 0; i < attributes.count(); ++i)
                *text += attributes.item(i).nodeValue().size();
            *depth = qMax(*depth, level + 1);
        } else {
            *text += node.nodeValue().size();
        }
        if (node.hasChildNodes()) {
            node = node.firstChild();
            ++level;
            continue;
        }
        while (!node.isNull() && node.nextSibling().isNull()) {
            node = node.parentNode();
            --level;
            if (level < 0)
                return;
        }
        if (!node.isNull())
            node = node.nextSibling();
    }
}

// An entity declaration (in any encoding whose ASCII characters are single
// bytes padded with zero bytes: UTF-8, UTF-16, UTF-32) or more start tags
// than the depth bound.
bool canBeRefused(const QByteArray &bytes)
{
    QByteArray unpadded = bytes;
    unpadded.replace('\0', QByteArray());
    return unpadded.contains("ENTITY") || bytes.count('<') > kMaxXmlDepth;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    QDomDocument guarded;
    const XmlVerdict verdict = readGuardedXml(&file, &guarded);
    if (verdict == XmlVerdict::Refused) {
        FUZZ_EXPECT(canBeRefused(bytes));
        return 0;
    }

    // Not refused: the reader met no entity declaration and no element too
    // deep before it ended, so the plain reader is safe on the same bytes.
    QBuffer again(&bytes);
    again.open(QIODevice::ReadOnly);
    QDomDocument plain;
    const bool plainRead = plain.setContent(&again, false);
    FUZZ_EXPECT(plainRead == (verdict == XmlVerdict::Read));
    if (!plainRead)
        return 0;
    FUZZ_EXPECT(guarded.toString() == plain.toString());
    int depth = 0;
    qint64 text = 0;
    measure(guarded, &depth, &text);
    FUZZ_EXPECT(depth <= kMaxXmlDepth);
    FUZZ_EXPECT(text <= qint64(size));
    return 0;
}
