/*
 * Prints the benchmark table as fixed-width columns. Each line is flushed at once, so rows appear
 * while later benchmarks still run, even when output is piped.
 */
#include "table.h"

#include <cstdio>

namespace {
void printLine(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString ms(double value)
{
    // Two decimals below 10 ms and one from 10 up: 3.14159 prints as "3.14" and 123.46 as "123.5".
    return QString::number(value, 'f', value < 10 ? 2 : 1);
}
} // namespace

void printTableHeader(const QString &references)
{
    printLine(references);
    // A negative width left-aligns the name in 34 columns; the positive widths right-align the
    // numbers.
    printLine(QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8")
                  .arg(QStringLiteral("benchmark"), -34)
                  .arg(QStringLiteral("ours ms"), 9)
                  .arg(QStringLiteral("(a) ms"), 9)
                  .arg(QStringLiteral("(b) ms"), 9)
                  .arg(QStringLiteral("ours/(a)"), 9)
                  .arg(QStringLiteral("target"), 7)
                  .arg(QStringLiteral("ours/(b)"), 9)
                  .arg(QStringLiteral("peak memory")));
}

void printTableRow(const BenchRow &row)
{
    // A ratio of 1.25 against a target of 1.2 is not met and prints as "!>1.2"; 1.1 prints as
    // "<=1.2".
    const bool met = row.ratioToBare <= row.target;
    printLine(QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8")
                  .arg(row.name, -34)
                  .arg(ms(row.oursMs), 9)
                  .arg(ms(row.bareMs), 9)
                  .arg(row.toolMs > 0 ? ms(row.toolMs) : QStringLiteral("-"), 9)
                  .arg(QString::number(row.ratioToBare, 'f', 2) + QLatin1Char('x'), 9)
                  .arg((met ? QStringLiteral("<=") : QStringLiteral("!>")) + QString::number(row.target, 'f', 1), 7)
                  .arg(row.toolMs > 0 ? QString::number(row.ratioToTool, 'f', 2) + QLatin1Char('x') : QStringLiteral("-"), 9)
                  .arg(row.memory));
}
