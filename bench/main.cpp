// Prints the benchmark table: our operations against bare references, as
// medians of interleaved runs with ratios taken run by run. scripts/bench.sh
// starts nginx and runs this; it is not a test and asserts nothing.
//   quorvane_bench <document-root> <root-url> <runs>

#include <QApplication>

#include <cstdio>

#include "cataloguebench.h"
#include "site.h"
#include "table.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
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
        "Medians of %1 interleaved runs; ratios are medians of run-by-run ratios.\n"
        "catalogue: (a) GET loop, a new QNetworkAccessManager per request; (b) curl, Connection: close")
                         .arg(runs));
    printTableRow(benchCatalogue(site, 13, runs));
    printTableRow(benchCatalogue(site, 127, runs));
    return 0;
}
