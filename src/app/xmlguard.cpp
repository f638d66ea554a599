#include "xmlguard.h"

#include <QIODevice>
#include <QXmlStreamReader>

namespace {
bool declaresEntities(const QXmlStreamReader &reader)
{
    // The text of the whole declaration, so that parameter entities, which
    // the reader does not list, are caught as well.
    return reader.text().contains(QLatin1String("<!ENTITY"));
}

bool scan(QIODevice *device)
{
    QXmlStreamReader reader(device);
    // The family file is parsed without namespace processing; an undeclared
    // prefix must not turn a readable file away.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (declaresEntities(reader))
                return false;
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxXmlDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}
} // namespace

bool isAcceptableXml(QIODevice *device)
{
    if (!device->reset())
        return false;
    const bool acceptable = scan(device);
    return device->reset() && acceptable;
}
