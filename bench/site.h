#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The files that nginx serves to the benchmarks, written below its document
// root, and their URLs.
class BenchSite
{
public:
    // `root`: nginx's document root; `url`: the URL it is served under.
    BenchSite(QString root, QString url);

    QString root() const { return m_root; }
    QString url() const { return m_url; }

    // Writes everything the benchmarks fetch.
    bool write() const;

    // The configuration text of a catalogue of `entries` entries of about
    // 2 KB: the nine families and the two advertising entries first.
    QByteArray catalogueConfig(int entries) const;
    QStringList catalogueUrls(int entries) const;

    // Service roots whose "/zelk/config.php" declares the 13-entry catalogue;
    // under the family root, "Lumia Series" and "X Series" are the two large
    // family files.
    QString startupServiceRoot() const;
    QString familyServiceRoot() const;
    // The two large family files on disk, 200 x 20 and 2,000 x 50.
    QString smallFamilyPath() const;
    QString largeFamilyPath() const;

private:
    QString m_root;
    QString m_url;
};

// A family file of `models` models with `versions` versions each.
QByteArray familyXml(int models, int versions);
