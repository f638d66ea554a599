#include "datafiles.h"

#include <QFile>

#include "app/notices.h"
#include "catalogue.h"
#include "naming.h"
#include "net/networkunion.h"
#include "safefilename.h"
#include "workdir.h"

namespace {
// The walk covers one slot less than the table holds.
constexpr int kDownloadSlots = kCatalogueSlots - 1;
constexpr int kVerifiedAttempts = 10;

// Fetches the entry's URL up to `attempts` times and writes the first answer
// whose text is not empty to `path`. True when one was written.
bool fetchInto(NetworkUnion *fetcher, const QString &url, const QString &path, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        fetcher->m_url = url;
        fetcher->fetch();
        if (fetcher->replyHasText()) {
            QFile file(path);
            fetcher->writeTo(&file);
            return true;
        }
    }
    return false;
}
} // namespace

bool syncDataFiles(NetworkUnion *fetcher)
{
    for (int slot = 0; slot < kDownloadSlots; ++slot) {
        if (!catalogueName[slot] || !catalogueUrl[slot])
            return true;

        const QString name = fileNameFromUrl(*catalogueUrl[slot]);
        if (name.isEmpty()) {
            showUrlResolveError();
            return false;
        }

        // The name comes from the configuration service. One that could leave
        // "Data" or open a device on Windows is never fetched nor written: the
        // entry counts as one whose every attempt came back empty.
        const bool verified = catalogueNeedVerify[slot];
        const bool written = isSafeDataFileName(name)
            && fetchInto(fetcher, *catalogueUrl[slot], workDir + QStringLiteral("Data/") + name,
                         verified ? kVerifiedAttempts : 1);
        if (!written && verified)
            return false;
    }
    return true;
}
