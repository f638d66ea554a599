#pragma once

#include <QVector>

// The middle value (the mean of the two middle values for an even count).
double median(QVector<double> values);
// The median of the ratios numerator[i] / denominator[i], run by run: each
// pair was measured side by side, so a noisy moment affects both.
double pairedRatio(const QVector<double> &numerator, const QVector<double> &denominator);
