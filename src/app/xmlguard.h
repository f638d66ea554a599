#pragma once

class QIODevice;

// Deepest element nesting a family file may have.
constexpr int kMaxXmlDepth = 256;

// A streaming pass over an XML document before the DOM reader sees it. The
// DOM reader expands an entity referenced many times without limit and
// recurses once per nesting level, so a document whose type declares any
// entity, or whose elements nest deeper than kMaxXmlDepth, is refused. So is
// a document the pass cannot read to its end: what it has not seen it cannot
// vouch for. Reads `device` from its start and leaves it at its start.
bool isAcceptableXml(QIODevice *device);
