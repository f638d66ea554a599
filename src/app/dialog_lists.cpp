// The family buttons, the model list and the version list.

#include "dialog.h"
#include "ui_dialog.h"

#include <QDomDocument>
#include <QFile>

#include "app/notices.h"
#include "app/xmlguard.h"
#include "catalogue/catalogue.h"
#include "catalogue/naming.h"
#include "catalogue/safefilename.h"

bool xmlSyncEnabled = false;

namespace {
// The first catalogue entry named `label`; -1 when no entry bears that name.
int slotOf(const QString &label)
{
    for (int slot = 0; slot < kCatalogueSlots && catalogueName[slot]; ++slot) {
        if (*catalogueName[slot] == label)
            return slot;
    }
    return -1;
}

QString valueOf(const QDomNode &node)
{
    return node.toElement().attribute(QStringLiteral("value"), QString());
}

// Every child node counts, whatever its kind: rows and childNodes() indices
// must stay in step.
void fillFromChildren(QListWidget *list, const QDomNode &parent)
{
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling())
        list->addItem(valueOf(node));
}
} // namespace

void Dialog::syncXml(QString label)
{
    if (!xmlSyncEnabled)
        return;

    delete xmlDocument;
    delete xmlFile;
    xmlDocument = new QDomDocument;
    xmlFile = new QFile;

    // A label no entry bears fails to open like a missing file. A file name
    // the download refused is not opened at all, in "Data" or outside it.
    const int slot = slotOf(label);
    const QString path = slot < 0 ? QString() : *catalogueLocalPath[slot];
    const bool openable = slot >= 0 && isSafeDataFileName(fileNameFromUrl(*catalogueUrl[slot]));
    xmlFile->setFileName(path);
    if (!openable || !xmlFile->open(QIODevice::ReadOnly)) {
        // The window stays open: only this family is unreadable, and every
        // other family and the link already chosen still work.
        showReadError(path.toStdString().c_str());
        return;
    }

    if (readGuardedXml(xmlFile, xmlDocument) != XmlVerdict::Read) {
        xmlFile->close();
        showInvalidXml();
        ui->listWidget->clear();
        ui->listWidget_2->clear();
        return;
    }

    ui->listWidget->clear();
    fillFromChildren(ui->listWidget, xmlDocument->documentElement());
    ui->listWidget->setCurrentRow(0);
}

void Dialog::on_listWidget_currentRowChanged(int currentRow)
{
    // No model shown (a family without models, or one that did not read):
    // no versions either, and emptying them drops the link.
    if (currentRow < 0) {
        ui->listWidget_2->clear();
        return;
    }
    currentModelRow = currentRow;
    const QDomNode model = xmlDocument->documentElement().childNodes().at(currentRow);
    ui->listWidget_2->clear();
    fillFromChildren(ui->listWidget_2, model);
    ui->listWidget_2->setCurrentRow(0);
}

void Dialog::on_listWidget_2_currentRowChanged(int currentRow)
{
    // The link is the selected version's own: none without a selected
    // version or when that version holds none, never one chosen before.
    currentLink.clear();
    if (currentRow < 0)
        return;
    const QDomNode version = xmlDocument->documentElement()
                                 .childNodes().at(currentModelRow)
                                 .childNodes().at(currentRow);
    // The last link holder decides.
    for (QDomNode node = version.firstChild(); !node.isNull(); node = node.nextSibling())
        currentLink = valueOf(node);
}

void Dialog::on_Push_phoenix_clicked()
{
    syncXml(QStringLiteral("PHOENIX"));
}

void Dialog::on_push_care_suite_clicked()
{
    syncXml(QStringLiteral("Care Suite"));
}

void Dialog::on_push_dpm_clicked()
{
    syncXml(QStringLiteral("DPM"));
}

void Dialog::on_push_nsu_clicked()
{
    syncXml(QStringLiteral("Software Updater"));
}

void Dialog::on_push_xseries_clicked()
{
    syncXml(QStringLiteral("X Series"));
}

void Dialog::on_push_lumia_clicked()
{
    syncXml(QStringLiteral("Lumia Series"));
}

void Dialog::on_pushButton_11_clicked()
{
    syncXml(QStringLiteral("BB5"));
}

void Dialog::on_pushButton_dct4_clicked()
{
    syncXml(QStringLiteral("DCT4/WD2"));
}

void Dialog::on_pushButton_10_clicked()
{
    syncXml(QStringLiteral("Asha Series"));
}
