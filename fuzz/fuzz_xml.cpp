// The family-file screen on any bytes, then, for what it lets through, the
// DOM reader and the walk of the three levels that the lists make. What
// passes may not nest deeper than the screen allows nor grow by expansion.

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
QString valueOf(const QDomNode &node)
{
    return node.toElement().attribute(QStringLiteral("value"), QString());
}

// The lists' walk: models, the versions of each, the link holders of each.
qint64 walkThreeLevels(const QDomDocument &document)
{
    qint64 text = 0;
    for (QDomNode model = document.documentElement().firstChild(); !model.isNull(); model = model.nextSibling()) {
        text += valueOf(model).size();
        for (QDomNode version = model.firstChild(); !version.isNull(); version = version.nextSibling()) {
            text += valueOf(version).size();
            for (QDomNode link = version.firstChild(); !link.isNull(); link = link.nextSibling())
                text += valueOf(link).size();
        }
    }
    return text;
}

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const bool acceptable = isAcceptableXml(&file);
    FUZZ_EXPECT(file.pos() == 0);
    if (!acceptable)
        return 0;

    QDomDocument document;
    if (!document.setContent(&file, false))
        return 0;
    int depth = 0;
    qint64 text = 0;
    measure(document, &depth, &text);
    FUZZ_EXPECT(depth <= kMaxXmlDepth);
    FUZZ_EXPECT(text <= qint64(size));
    FUZZ_EXPECT(walkThreeLevels(document) <= text);
    return 0;
}
