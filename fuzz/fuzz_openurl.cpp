// The link check of openUrl on any text: only absolute http and https URLs
// with a host and without control characters may reach the system's handler.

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
// Stands in for the browser: records what openUrl hands over.
class Browser : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

Browser *browser = nullptr;

bool isWebUrl(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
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
    const bool openable = isOpenableLink(link);
    if (openable) {
        FUZZ_EXPECT(link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                    || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
        for (const QChar c : link)
            FUZZ_EXPECT(c.category() != QChar::Other_Control);
        FUZZ_EXPECT(isWebUrl(QUrl(link, QUrl::TolerantMode)));
    }

    browser->opened.clear();
    FUZZ_EXPECT(openUrl(link) == openable);
    FUZZ_EXPECT(browser->opened.size() == (openable ? 1 : 0));
    if (openable)
        FUZZ_EXPECT(isWebUrl(browser->opened.first()));
    return 0;
}

#include "fuzz_openurl.moc"
