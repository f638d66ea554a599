// The main window's construction, which is the whole download phase of a
// start, and its shut-down.

#include "dialog.h"
#include "ui_dialog.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <QUrl>

#include <cstdlib>

#include "app/notices.h"
#include "app/processstrings.h"
#include "app/serviceurls.h"
#include "catalogue/catalogue.h"
#include "catalogue/datafiles.h"
#include "catalogue/naming.h"
#include "catalogue/safefilename.h"
#include "catalogue/workdir.h"
#include "net/networkunion.h"

namespace {
constexpr int kConfigAttempts = 10;
constexpr int kRemoveAttempts = 10;
constexpr unsigned long kRemovePauseMs = 100;

const QString kAdImageEntry = QStringLiteral("Adservice_img");

// A family the configuration may leave out: its flag, its line in the notice
// and its button, in the order the notice lists them.
struct FamilyRow
{
    const bool *declared;
    const char *line;
    QPushButton *Ui_Dialog::*button;
};

const FamilyRow kFamilies[] = {
    {&hasAshaSeries, "ASHA Series\n", &Ui_Dialog::pushButton_10},
    {&hasBB5, "BB5 Series\n", &Ui_Dialog::pushButton_11},
    {&hasCareSuite, "Nokia CareSuite\n", &Ui_Dialog::push_care_suite},
    {&hasDct4Wd2, "DCT4/WD2 Series\n", &Ui_Dialog::pushButton_dct4},
    {&hasDpm, "DataPackage Manager\n", &Ui_Dialog::push_dpm},
    {&hasLumiaSeries, "Lumia Series\n", &Ui_Dialog::push_lumia},
    {&hasPhoenix, "Phoenix\n", &Ui_Dialog::Push_phoenix},
    {&hasSoftwareUpdater, "Nokia Software Updater\n", &Ui_Dialog::push_nsu},
    {&hasXSeries, "XSeries\n", &Ui_Dialog::push_xseries},
};

[[noreturn]] void endStart(void (*notice)())
{
    notice();
    std::exit(-1);
}

// Up to ten attempts, each retry with a fresh fetch object, until a body
// comes; the process ends when none does. Leaves the fetch object that got
// the body in `fetcher`.
void fetchConfiguration(NetworkUnion *&fetcher)
{
    for (int attempt = 0; attempt < kConfigAttempts; ++attempt) {
        if (attempt > 0) {
            delete fetcher;
            fetcher = new NetworkUnion(configRetryUrl());
        }
        if (fetcher->fetch() == -1)
            endStart(showConnectError);
        fetcher->readReply();
        if (!fetcher->m_data.isEmpty())
            return;
    }
    endStart(showConnectError);
}

QString bannerHtml(const QString &imageName)
{
    // The label reads the source as a URL: as a fully encoded file URL it
    // names exactly the file written to "Data", whatever "%", "?" or "#" the
    // service's name holds. Escaped, it stays inside the attribute.
    const QString source = QUrl::fromLocalFile(workDir + QStringLiteral("Data/") + imageName)
                               .toString(QUrl::FullyEncoded)
                               .toHtmlEscaped();
    return QStringLiteral("<a href=about:blank><p align=center><img src=\"") + source
        + QStringLiteral("\"></p></a>");
}

// Fetches every advertising image a second time and shows the last one.
void setUpBanner(QLabel *banner)
{
    if (!hasAdservice || !hasAdserviceImg)
        return;
    bannerLink = bannerRedirectUrl();
    for (int slot = 0; slot < kCatalogueSlots && catalogueName[slot]; ++slot) {
        if (*catalogueName[slot] != kAdImageEntry)
            continue;
        const QString url = *catalogueUrl[slot];
        const QString name = fileNameFromUrl(url);
        // Never write or show a file the name would place outside "Data".
        if (!isSafeDataFileName(name))
            continue;
        adImageUrl = url;
        adImageName = name;
        QFile image(workDir + QStringLiteral("Data/") + adImageName);
        NetworkUnion imageFetch(adImageUrl);
        if (imageFetch.fetch() == -1)
            return;
        imageFetch.readReply();
        imageFetch.writeTo(&image);
        banner->setText(bannerHtml(adImageName));
    }
}

void disableUndeclaredFamilies(Ui_Dialog *ui)
{
    QString missing;
    for (const FamilyRow &row : kFamilies) {
        if (*row.declared)
            continue;
        missing += QString::fromUtf8(row.line);
        (ui->*row.button)->setEnabled(false);
    }
    if (missing.isEmpty())
        return;
    QMessageBox::critical(nullptr, QStringLiteral("Quorvane"),
                          QStringLiteral("The following item was not declared : \n\n") + missing,
                          QMessageBox::Ok);
}
} // namespace

Dialog::Dialog()
    : QDialog(nullptr)
    , ui(new Ui_Dialog)
    , xmlDocument(nullptr)
    , xmlFile(nullptr)
    , currentModelRow(0)
{
    auto *fetcher = new NetworkUnion(configUrl());
    ui->setupUi(this);

    fetchConfiguration(fetcher);
    // Never a directory this run did not create itself: where none can be,
    // the start ends as for a catalogue that cannot be stored.
    if (!prepareWorkDirs())
        endStart(showRemoteDataCorrupted);
    QFile configFile(workDir + QStringLiteral("config.ini"));
    // Text mode: the one file stored with the platform's line ends. A file
    // that cannot be written shows when the catalogue is read.
    fetcher->writeTo(&configFile, QIODevice::WriteOnly | QIODevice::Text);
    if (!readCatalogueConfig())
        endStart(showRemoteDataCorrupted);
    syncDataFiles(fetcher);
    setUpBanner(ui->ad_label);
    disableUndeclaredFamilies(ui);

    xmlSyncEnabled = true;
    delete fetcher;
}

Dialog::~Dialog()
{
    delete xmlFile;
    // Only what this run created is removed; the removal deletes links
    // inside it without following them.
    if (ownsWorkDir()) {
        QDir dir(workDir);
        // A file another program holds open can keep the removal failing;
        // the bound lets the process end all the same.
        for (int attempt = 1; !dir.removeRecursively() && attempt < kRemoveAttempts; ++attempt)
            QThread::msleep(kRemovePauseMs);
    }
    freeCatalogueTexts();
    delete ui;
    delete xmlDocument;
}
