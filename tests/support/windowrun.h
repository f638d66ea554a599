#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include "modalbox.h"

class Dialog;
class QListWidget;
class QWidget;
class TestServer;

// Builds the main window in the test's own process: a working directory in a
// fresh temporary folder, the configuration service at `server`, and the
// process-wide state as at program start.
class WindowRun
{
public:
    explicit WindowRun(TestServer &server);
    ~WindowRun();

    // Runs the download phase. Every box it raises is closed and kept.
    Dialog *build();
    // Destroys the window, as shut-down does.
    void destroy();

    QString dataFile(const QString &name) const;

    Dialog *dialog = nullptr;
    QList<SeenBox> boxes;
    QTemporaryDir temp;
};

using CatalogueEntry = QPair<QString, QString>; // name, URL

// The text of a config.ini that declares `entries` in order.
QByteArray catalogueConfig(const QList<CatalogueEntry> &entries);

// The content of a file in tests/fixtures.
QByteArray fixture(const QString &name);

// The text a push button or label shows; empty for any other widget.
QString widgetText(const QWidget *widget);

// Every row text of a list, top to bottom.
QStringList rowsOf(const QListWidget *list);

// Presses "&Copy Link" and closes the box it raises. The clipboard's text
// when the link was copied; a null string when the window asked for a model;
// a description of the box (or of its absence) otherwise.
QString copyLink(Dialog *dialog);
