// The least a start can be: the main window's form with its eighteen widgets
// on a plain dialog, fixed at the same size and shown. No splash, no network,
// no catalogue.

#include <QApplication>
#include <QDialog>

#include "ui_dialog.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    Ui_Dialog ui;
    ui.setupUi(&dialog);
    dialog.setWindowFlags((dialog.windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(605, 480);
    dialog.show();
    return app.exec();
}
