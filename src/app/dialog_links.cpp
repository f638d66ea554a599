// The four link actions: open, copy, double click on a version, banner.

#include "dialog.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/notices.h"
#include "app/openurl.h"
#include "app/processstrings.h"

void Dialog::on_pushButton_clicked()
{
    if (currentLink.isEmpty())
        return;
    if (!openUrl(currentLink))
        showUrlLoadError();
}

void Dialog::on_pushButton_2_clicked()
{
    if (currentLink.isEmpty()) {
        showChooseModel();
        return;
    }
    QGuiApplication::clipboard()->setText(currentLink, QClipboard::Clipboard);
    showUrlCopied();
}

void Dialog::on_listWidget_2_itemDoubleClicked(QListWidgetItem *)
{
    // The first click of the double click has already made the row current,
    // so currentLink is that version's link; a failure shows nothing.
    openUrl(currentLink);
}

void Dialog::on_ad_label_linkActivated(QString)
{
    // The anchor's own target is a placeholder; the banner opens bannerLink.
    openUrl(bannerLink);
}
