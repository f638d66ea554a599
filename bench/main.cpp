// Prints the benchmark table: our operations against bare references, as
// medians of interleaved runs with ratios taken run by run. scripts/bench.sh
// starts nginx and runs this; it is not a test and asserts nothing.
//   quorvane_bench <document-root> <root-url> <runs>
// and, in a child process of its own, one measurement of a family click:
//   quorvane_bench family-probe ours|bare small|large <document-root> <root-url>

#include <QApplication>

#include <cstdio>

#include "cataloguebench.h"
#include "familybench.h"
#include "startupbench.h"
#include "site.h"
#include "table.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("family-probe"))
        return familyProbe(BenchSite(args[4], args[5]), args[2], args[3] == QLatin1String("large"));
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: quorvane_bench <document-root> <root-url> <runs>\n");
        return 2;
    }
    const BenchSite site(args[1], args[2]);
    const int runs = args[3].toInt();
    if (!site.write() || runs < 1) {
        std::fprintf(stderr, "cannot write the served files below %s\n", qPrintable(args[1]));
        return 1;
    }

    printTableHeader(QStringLiteral(
        "Medians of %1 interleaved runs; each ratio is the median of the run-by-run ratios.\n"
        "catalogue download: (a) a GET loop with a new QNetworkAccessManager per request, (b) curl with Connection: close\n"
        "family click: (a) QDomDocument parse and walk of three levels, (b) xmllint --noout;\n"
        "  each run in a process of its own; peak memory: peak RSS of ours / (a) / (b)\n"
        "start-up: (a) a program showing a plain dialog of the same form; peak memory: ours / (a)\n")
                         .arg(runs));
    printTableRow(benchCatalogue(site, 13, runs));
    printTableRow(benchCatalogue(site, 127, runs));
    printTableRow(benchFamily(site, false, runs));
    printTableRow(benchFamily(site, true, runs));
    printTableRow(benchStartup(runs));
    return 0;
}
