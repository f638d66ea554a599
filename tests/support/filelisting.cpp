/*
 * Walks the tree under root, makes each file path relative to root and sorts the result, so a
 * listing does not depend on directory order.
 */
#include "filelisting.h"

#include <QDir>
#include <QDirIterator>

QStringList filesBelow(const QString &root)
{
    QStringList files;
    const QDir base(root);
    // QDir::Files leaves directories out, so an empty folder does not show up in the listing.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(base.relativeFilePath(it.next()));
    files.sort();
    return files;
}
