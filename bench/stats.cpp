/*
 * Computes the median and paired ratio that each benchmark row reports.
 */
#include "stats.h"

#include <algorithm>

// values is taken by copy, so sorting leaves the caller's order alone. An empty list gives 0.
double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    // For {3,1,2} the result is 2; for {4,1,3,2} it is (2+3)/2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double pairedRatio(const QVector<double> &numerator, const QVector<double> &denominator)
{
    QVector<double> ratios;
    // Only pairs up to the shorter list count. Zero denominators are skipped, and if none are left
    // the result is 0.
    for (int i = 0; i < numerator.size() && i < denominator.size(); ++i) {
        if (denominator[i] > 0.0)
            ratios.append(numerator[i] / denominator[i]);
    }
    return median(ratios);
}
