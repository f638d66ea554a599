/*
 * Sets up and tears down the main window inside the test process, against a TestServer, and
 * provides helpers that read its widgets. The constructor has to run before build(): it resets the
 * catalogue and the globals the window reads (sync, banner, ad image, service root, temporary and
 * work folders). build() then creates the Dialog and closes every box raised while the Dialog is
 * being constructed.
 */
#include "windowrun.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/dialog.h"
#include "app/processstrings.h"
#include "app/serviceurls.h"
#include "catalogue_reset.h"
#include "testserver.h"

WindowRun::WindowRun(TestServer &server)
{
    resetCatalogue();
    // These globals are cleared for every run, so one test's sync, banner or ad settings do not
    // carry over to the next.
    xmlSyncEnabled = false;
    bannerLink.clear();
    adImageUrl.clear();
    adImageName.clear();
    serviceRoot = server.root();
    tempRoot = temp.path();
    // A fixed name that matches the zelk*.tmp pattern; workDir is derived from tempRoot and this
    // name.
    workName = QStringLiteral("zelk12345.tmp");
    workDir = composeWorkDir(tempRoot, workName);
}

WindowRun::~WindowRun()
{
    destroy();
}

Dialog *WindowRun::build()
{
    // The watcher is armed around the constructor itself, because the boxes come up while the
    // Dialog is being built; each is answered with Return and kept in order.
    boxes = closeAllBoxes([this] { dialog = new Dialog; });
    return dialog;
}

void WindowRun::destroy()
{
    // Deleting a null pointer does nothing, so calling destroy() before the destructor deletes the
    // window only once.
    delete dialog;
    dialog = nullptr;
}

QString WindowRun::dataFile(const QString &name) const
{
    // Joined by plain concatenation: no separator is added between workDir and "Data/".
    return workDir + QStringLiteral("Data/") + name;
}

QByteArray catalogueConfig(const QList<CatalogueEntry> &entries)
{
    // Entries (A, u1) and (B, u2) give "[menu]" with 1=A and 2=B, then "[1]" with URL1=u1 and
    // NEEDVERIFY=0, then "[2]" with URL1=u2 and NEEDVERIFY=0; numbering starts at 1.
    QByteArray menu = "[menu]\n";
    QByteArray groups;
    for (int i = 0; i < entries.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        menu += n + '=' + entries[i].first.toUtf8() + '\n';
        groups += '[' + n + "]\nURL1=" + entries[i].second.toUtf8() + "\nNEEDVERIFY=0\n";
    }
    return menu + groups;
}

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(QUORVANE_FIXTURES_DIR "/") + name);
    // A missing fixture only logs a warning and gives empty bytes, so the test fails later on the
    // content instead of here.
    if (!file.open(QIODevice::ReadOnly))
        qWarning("fixture %s is missing", qPrintable(name));
    return file.readAll();
}

QString widgetText(const QWidget *widget)
{
    if (auto *button = qobject_cast<const QPushButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    return QString();
}

QStringList rowsOf(const QListWidget *list)
{
    QStringList rows;
    for (int row = 0; row < list->count(); ++row)
        rows.append(list->item(row)->text());
    return rows;
}

QString copyLink(Dialog *dialog)
{
    auto *copy = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    const SeenBox box = closeNextBox([copy] { copy->click(); });
    // Compares the exact box text, so any other message falls through to the description returned
    // at the end.
    if (box.text == QLatin1String("URL was copied to your clipboard!"))
        return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (box.text == QLatin1String("Please choose a Model."))
        return QString();
    // Matches no link a test expects.
    return QStringLiteral("(no link: box \"%1\")").arg(box.text);
}
