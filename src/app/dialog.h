#pragma once

#include <QDialog>
#include <QString>

class QDomDocument;
class QFile;
class QListWidgetItem;
class Ui_Dialog;

// Set at the end of the download phase; until then a family click does nothing.
extern bool xmlSyncEnabled;

// The main window. Its constructor runs the whole download phase and ends the
// process with exit code -1 after a notice when the catalogue cannot be had.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    Dialog();
    ~Dialog() override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_listWidget_currentRowChanged(int currentRow);
    void on_listWidget_2_currentRowChanged(int currentRow);
    void on_listWidget_2_itemDoubleClicked(QListWidgetItem *item);
    void on_Push_phoenix_clicked();
    void on_push_care_suite_clicked();
    void on_push_dpm_clicked();
    void on_push_nsu_clicked();
    void on_push_xseries_clicked();
    void on_push_lumia_clicked();
    void on_pushButton_11_clicked();
    void on_pushButton_dct4_clicked();
    void syncXml(QString label);
    void on_ad_label_linkActivated(QString link);
    void on_pushButton_10_clicked();

private:
    Ui_Dialog *ui;
    QDomDocument *xmlDocument;
    QFile *xmlFile;
    int currentModelRow;
    QString currentLink;
};
