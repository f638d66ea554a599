#pragma once

#include <QString>

// One line of the benchmark table: our operation against two references,
// each a median of interleaved runs, and the ratios taken run by run.
struct BenchRow
{
    QString name;
    double oursMs = 0.0;
    double bareMs = 0.0;   // reference (a)
    double toolMs = 0.0;   // reference (b); 0 where there is none
    double ratioToBare = 0.0;
    double ratioToTool = 0.0;
    double target = 0.0;   // the most ours / (a) may be
    QString memory;        // peak memory, where it is measured
};

void printTableHeader(const QString &references);
void printTableRow(const BenchRow &row);
