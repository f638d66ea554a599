// The link check of openUrl on any text. The oracle reads the text itself,
// code unit by code unit and without QUrl: no text with a control character,
// a scheme other than http or https, or an empty host may reach the opener.

#include <QByteArray>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

#include "app/openurl.h"
#include "fuzzcheck.h"

namespace {
// Stands in for the browser, or any other handler: records what openUrl
// hands over.
class Browser : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

Browser *browser = nullptr;

// C0 and C1 controls and DEL, by their code points.
bool hasControlCode(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return true;
    }
    return false;
}

// "http://" or "https://" in any ASCII case, then an authority whose host -
// without user information and port - is not empty.
bool isPlainWebLink(const QString &text)
{
    if (hasControlCode(text))
        return false;
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    QByteArray scheme;
    for (const QChar c : text.leftRef(colon)) {
        if (c.unicode() >= 0x80)
            return false;
        scheme.append(char(c.unicode()));
    }
    scheme = scheme.toLower();
    if (scheme != "http" && scheme != "https")
        return false;
    if (text.midRef(colon + 1, 2) != QLatin1String("//"))
        return false;

    QString authority = text.mid(colon + 3);
    for (const char end : {'/', '?', '#'}) {
        const int at = authority.indexOf(QLatin1Char(end));
        if (at >= 0)
            authority.truncate(at);
    }
    QString host = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    if (host.startsWith(QLatin1Char('[')))
        host.truncate(host.indexOf(QLatin1Char(']')) + 1);
    else if (host.contains(QLatin1Char(':')))
        host.truncate(host.lastIndexOf(QLatin1Char(':')));
    return !host.isEmpty();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QGuiApplication app(*argc, *argv);
    browser = new Browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), browser, "open");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString link = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const bool allowed = isOpenableLink(link);
    FUZZ_EXPECT(!allowed || isPlainWebLink(link));

    // Whatever other scheme the opener would see, a handler of this input's
    // own records it, so that a link that slips past the check shows here
    // rather than in a platform call that does nothing here. (Each handler
    // set leaves a connection to its receiver until that receiver goes.)
    Browser otherHandler;
    const QString scheme = QUrl(link, QUrl::TolerantMode).scheme();
    const bool otherScheme = !scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https");
    if (otherScheme)
        QDesktopServices::setUrlHandler(scheme, &otherHandler, "open");
    browser->opened.clear();
    const bool opened = openUrl(link);
    if (otherScheme)
        QDesktopServices::unsetUrlHandler(scheme);

    FUZZ_EXPECT(opened == allowed);
    FUZZ_EXPECT(otherHandler.opened.isEmpty());
    FUZZ_EXPECT(browser->opened.size() == (allowed ? 1 : 0));
    if (allowed) {
        const QUrl &url = browser->opened.first();
        FUZZ_EXPECT(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
        FUZZ_EXPECT(!url.host().isEmpty());
        FUZZ_EXPECT(!hasControlCode(url.toString(QUrl::FullyEncoded)));
    }
    return 0;
}

#include "fuzz_openurl.moc"
