#pragma once

#include <QString>
#include <QStringList>

// Every file below `root`, hidden ones included, as sorted paths relative to
// it: what a run left on disk, and where.
QStringList filesBelow(const QString &root);
