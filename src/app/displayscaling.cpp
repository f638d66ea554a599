#include "app/displayscaling.h"

#include <QGuiApplication>

void enableDisplayScaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // 150 % is 1.5, not rounded to 2: the window grows as the display's
    // texts do, and no more.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}
