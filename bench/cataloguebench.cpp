/*
 * Times the catalogue download three ways over the same URLs and returns one BenchRow with medians
 * and paired ratios. The three ways are the program's own readCatalogueConfig and syncDataFiles
 * through a NetworkUnion, a GET loop with a new QNetworkAccessManager per request, and one curl
 * child process. benchCatalogue builds the configuration text and URL list once from the
 * BenchSite, runs one warm-up round, then rounds in rotating order. Each run writes into a
 * QTemporaryDir of its own and checks its file count with requireFiles. runOurs must set the
 * shared globals tempRoot, workName and workDir before the catalogue code reads them.
 */
#include "cataloguebench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "catalogue/catalogue.h"
#include "catalogue/datafiles.h"
#include "catalogue/naming.h"
#include "catalogue/workdir.h"
#include "child.h"
#include "net/networkunion.h"
#include "site.h"
#include "stats.h"

namespace {
// The walk fetches at most 127 entries.
int expectedFiles(int entries)
{
    // Entries beyond the cap are neither fetched nor counted, so a larger request still expects
    // the capped number of files.
    return qMin(entries, kCatalogueSlots - 1);
}

void requireFiles(const QString &folder, int count, const char *what)
{
    // Only plain files count. A shortfall ends the whole benchmark with exit code 1 instead of
    // printing a bad row.
    const int found = QDir(folder).entryList(QDir::Files).size();
    if (found != count) {
        std::fprintf(stderr, "%s: %d of %d files downloaded; is nginx serving?\n", what, found, count);
        std::exit(1);
    }
}

double msSince(const QElapsedTimer &clock)
{
    // Nanoseconds to milliseconds: 2,500,000 ns gives 2.5 ms.
    return double(clock.nsecsElapsed()) / 1e6;
}

double runOurs(const QByteArray &config, int entries)
{
    QTemporaryDir temp;
    tempRoot = temp.path();
    workName = QStringLiteral("zelk00000.tmp");
    // The catalogue code takes its paths from these globals, so they must be set and the folders
    // prepared before config.ini is written into workDir.
    workDir = composeWorkDir(tempRoot, workName);
    prepareWorkDirs();
    // The configuration is written before the clock starts, so only reading and downloading are
    // timed.
    QFile file(workDir + QStringLiteral("config.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        std::exit(1);
    file.close();

    QElapsedTimer clock;
    clock.start();
    readCatalogueConfig();
    auto *fetcher = new NetworkUnion(QString());
    syncDataFiles(fetcher);
    // The fetcher is deleted inside the timed span, so its teardown counts toward the result.
    delete fetcher;
    const double ms = msSince(clock);

    // The count is checked after the clock stops, so listing the folder is not timed.
    requireFiles(workDir + QStringLiteral("Data"), expectedFiles(entries), "ours");
    // Releases what readCatalogueConfig built before the next run reads the configuration again.
    freeCatalogueTexts();
    return ms;
}

double runBare(const QStringList &urls)
{
    QTemporaryDir temp;
    QElapsedTimer clock;
    clock.start();
    for (const QString &url : urls) {
        auto *manager = new QNetworkAccessManager;
        QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
        request.setRawHeader("User-Agent", "Zelk/2.0");
        QNetworkReply *reply = manager->get(request);
        QEventLoop loop;
        // The local loop blocks until the manager reports the reply finished. There is one request
        // per manager, so the first finished signal is the right one.
        QObject::connect(manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Files are named by fileNameFromUrl, as ours names them. A failed open leaves a file
        // missing, which requireFiles then reports.
        QFile file(temp.filePath(fileNameFromUrl(url)));
        if (file.open(QIODevice::WriteOnly))
            file.write(reply->readAll());
        // Deleting the manager also deletes the reply, which is its child object.
        delete manager;
    }
    const double ms = msSince(clock);
    requireFiles(temp.path(), urls.size(), "bare loop");
    return ms;
}

double runCurl(const QStringList &urls)
{
    QTemporaryDir temp;
    // One curl process fetches every URL. runChild is given no ready line, so its time runs until
    // curl exits.
    QStringList argv{QStringLiteral("curl"), QStringLiteral("--silent"), QStringLiteral("--header"),
                     QStringLiteral("Connection: close")};
    for (const QString &url : urls)
        argv << QStringLiteral("--output") << temp.filePath(fileNameFromUrl(url)) << url;
    const ChildRun run = runChild(argv);
    requireFiles(temp.path(), urls.size(), "curl");
    return run.ms;
}
} // namespace

BenchRow benchCatalogue(const BenchSite &site, int entries, int runs)
{
    const QByteArray config = site.catalogueConfig(entries);
    // The references get the same trimmed list that ours fetches, so all three download the same
    // files.
    const QStringList urls = site.catalogueUrls(entries).mid(0, expectedFiles(entries));

    QVector<double> ours;
    QVector<double> bare;
    QVector<double> curl;
    const std::function<void()> variants[] = {
        [&] { ours.append(runOurs(config, entries)); },
        [&] { bare.append(runBare(urls)); },
        [&] { curl.append(runCurl(urls)); },
    };
    // One round to warm up (plugin loading, page cache), then rounds in a
    // rotating order so that no variant always runs first.
    for (const auto &variant : variants)
        variant();
    // The warm-up results are discarded; only the rotated rounds count.
    ours.clear();
    bare.clear();
    curl.clear();
    // With three variants, run 0 goes ours, bare, curl; run 1 goes bare, curl, ours; run 2 goes
    // curl, ours, bare.
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 3; ++i)
            variants[(run + i) % 3]();
    }

    BenchRow row;
    row.name = QStringLiteral("catalogue download, %1 entries").arg(entries);
    row.oursMs = median(ours);
    row.bareMs = median(bare);
    row.toolMs = median(curl);
    // Pairs run i of ours with run i of each reference, which were measured in the same round.
    row.ratioToBare = pairedRatio(ours, bare);
    row.ratioToTool = pairedRatio(ours, curl);
    // printTableRow compares ratioToBare against this to mark the target as met or missed.
    row.target = 1.2;
    row.memory = QStringLiteral("-");
    return row;
}
