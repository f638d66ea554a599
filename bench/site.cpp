/*
 * Writes the files the benchmarks fetch below the document root, and builds the matching URLs and
 * INI configuration texts. Entries are numbered from 1: the first eleven have fixed names and
 * later ones are named "Tool n". The Adservice_img entry is a PNG; every other entry is family XML
 * padded to 2048 bytes. catalogueConfig and catalogueUrls both derive from entryName and
 * entryFile, so names and URLs agree index by index. write() lays out /cat/, the two
 * zelk/config.php files and the two large family files.
 */
#include "site.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {
constexpr int kMaxEntries = 127;
const char *const kNamedEntries[] = {"PHOENIX", "Care Suite", "DPM", "Software Updater", "X Series",
                                     "Lumia Series", "Asha Series", "BB5", "DCT4/WD2", "Adservice",
                                     "Adservice_img"};
constexpr int kNamedCount = int(sizeof kNamedEntries / sizeof *kNamedEntries);

QString entryName(int n)
{
    // n is 1-based: n = 1 gives "PHOENIX", n = 11 gives "Adservice_img", and n = 12 gives "Tool
    // 12".
    return n <= kNamedCount ? QString::fromUtf8(kNamedEntries[n - 1]) : QStringLiteral("Tool %1").arg(n);
}

QString entryFile(int n)
{
    // Only entry 11 matches, giving "ad11.png"; entry 3, for example, gives "f3.xml".
    return entryName(n) == QLatin1String("Adservice_img") ? QStringLiteral("ad%1.png").arg(n)
                                                          : QStringLiteral("f%1.xml").arg(n);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // The result of mkpath is not checked; if the folder is missing, the open below fails instead.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// About 2 KB, as the real advertising banner.
QByteArray bannerPng()
{
    // With a quality of 0, Qt's PNG writer picks its smallest output, and the regular gradient
    // compresses well.
    QImage image(151, 321, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, 96));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return png;
}

QByteArray config(const QStringList &names, const QStringList &urls)
{
    // For names {PHOENIX, DPM}, the text is "[menu]", then 1="PHOENIX" and 2="DPM", followed by
    // groups [1] and [2]. Each group has URL1, NEEDVERIFY=1 and FILESIZE=2048. urls must have at
    // least as many items as names.
    QByteArray menu = "[menu]\n";
    QByteArray groups;
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray number = QByteArray::number(i + 1);
        menu += number + "=\"" + names[i].toUtf8() + "\"\n";
        groups += '[' + number + "]\nURL1=" + urls[i].toUtf8() + "\nNEEDVERIFY=1\nFILESIZE=2048\n";
    }
    return menu + groups;
}
} // namespace

QByteArray familyXml(int models, int versions)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<family value=\"Bench\">\n";
    for (int m = 0; m < models; ++m) {
        // For m = 0 the type is RM-1000 and the model value is "Nokia 0 RM-1000"; version v = 3
        // reads "01.3.0001.23".
        const QByteArray type = "RM-" + QByteArray::number(1000 + m);
        xml += " <model value=\"Nokia " + QByteArray::number(m) + " " + type + "\">\n";
        for (int v = 0; v < versions; ++v) {
            const QByteArray version = "01." + QByteArray::number(v) + ".0001.23";
            // Each version holds exactly one link, which gives the three levels under the family
            // that the walk visits.
            xml += "  <version value=\"" + version + "\"><link value=\"https://download.example.com/" + type
                   + "/059X4T1/" + version + ".zip\"/></version>\n";
        }
        xml += " </model>\n";
    }
    return xml + "</family>\n";
}

BenchSite::BenchSite(QString root, QString url)
    : m_root(std::move(root))
    , m_url(std::move(url))
{
}

QStringList BenchSite::catalogueUrls(int entries) const
{
    QStringList urls;
    // These URLs use the same file names that write() stores under /cat/.
    for (int n = 1; n <= entries; ++n)
        urls.append(m_url + QStringLiteral("/cat/") + entryFile(n));
    return urls;
}

QByteArray BenchSite::catalogueConfig(int entries) const
{
    QStringList names;
    for (int n = 1; n <= entries; ++n)
        names.append(entryName(n));
    return config(names, catalogueUrls(entries));
}

QString BenchSite::startupServiceRoot() const
{
    return m_url + QStringLiteral("/startup");
}

QString BenchSite::familyServiceRoot() const
{
    return m_url + QStringLiteral("/family");
}

QString BenchSite::smallFamilyPath() const
{
    return m_root + QStringLiteral("/family/lumia-200x20.xml");
}

QString BenchSite::largeFamilyPath() const
{
    return m_root + QStringLiteral("/family/x-2000x50.xml");
}

bool BenchSite::write() const
{
    bool ok = true;
    const QByteArray png = bannerPng();
    // All kMaxEntries files are written, however many entries a benchmark later asks for.
    for (int n = 1; n <= kMaxEntries; ++n) {
        QByteArray body = png;
        if (!entryFile(n).endsWith(QLatin1String(".png"))) {
            body = familyXml(2, 4);
            // "</family>\n" is 10 bytes, so the spaces go just before the closing tag and the XML
            // stays well formed. The body comes to exactly 2048 bytes, matching FILESIZE=2048.
            body.insert(body.size() - 10, QByteArray(2048 - body.size(), ' '));
        }
        // Because of the short circuit, no further files are written after the first failure.
        ok = ok && writeFile(m_root + QStringLiteral("/cat/") + entryFile(n), body);
    }

    ok = ok && writeFile(m_root + QStringLiteral("/startup/zelk/config.php"), catalogueConfig(13));

    QStringList names;
    QStringList urls = catalogueUrls(13);
    // The 13 entries are the eleven named ones plus Tool 12 and Tool 13.
    for (int n = 1; n <= 13; ++n) {
        names.append(entryName(n));
        // Entries 6 (Lumia Series) and 5 (X Series) are pointed at the family files instead of
        // their /cat/ files.
        if (entryName(n) == QLatin1String("Lumia Series"))
            urls[n - 1] = m_url + QStringLiteral("/family/lumia-200x20.xml");
        if (entryName(n) == QLatin1String("X Series"))
            urls[n - 1] = m_url + QStringLiteral("/family/x-2000x50.xml");
    }
    ok = ok && writeFile(m_root + QStringLiteral("/family/zelk/config.php"), config(names, urls));
    ok = ok && writeFile(smallFamilyPath(), familyXml(200, 20));
    ok = ok && writeFile(largeFamilyPath(), familyXml(2000, 50));
    return ok;
}
