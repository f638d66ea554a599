#include "familybench.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/dialog.h"
#include "app/serviceurls.h"
#include "catalogue/workdir.h"
#include "child.h"
#include "site.h"
#include "stats.h"

namespace {
struct Family
{
    const char *button;
    int models;
    QString path;
};

Family familyOf(const BenchSite &site, bool large)
{
    return large ? Family{"push_xseries", 2000, site.largeFamilyPath()}
                 : Family{"push_lumia", 200, site.smallFamilyPath()};
}

// A notice would wait for a click that never comes: report it and stop.
void failOnAnyBox()
{
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "unexpected notice: %s\n", qPrintable(box->text()));
            std::exit(1);
        }
    });
    watch->start(50);
}

// The main window, built against the bench's service as main builds it.
Dialog *buildWindow(const BenchSite &site, const QTemporaryDir &temp)
{
    serviceRoot = site.familyServiceRoot();
    tempRoot = temp.path();
    workName = QStringLiteral("zelk00000.tmp");
    workDir = composeWorkDir(tempRoot, workName);
    failOnAnyBox();
    return new Dialog;
}

double clickFamily(Dialog *dialog, const Family &family)
{
    auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(family.button));
    auto *models = dialog->findChild<QListWidget *>(QStringLiteral("listWidget"));
    QElapsedTimer clock;
    clock.start();
    button->click();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (models->count() != family.models) {
        std::fprintf(stderr, "the click listed %d of %d models\n", models->count(), family.models);
        std::exit(1);
    }
    return ms;
}

QString valueOf(const QDomNode &node)
{
    return node.toElement().attribute(QStringLiteral("value"), QString());
}

// Reference (a): what the click cannot do without, a DOM parse and a walk
// over models, versions and link holders. Like the click, which replaces the
// document shown before, it pays for releasing a document as well.
double parseAndWalk(const Family &family)
{
    QElapsedTimer clock;
    clock.start();
    int models = 0;
    qint64 text = 0;
    {
        QFile file(family.path);
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file, false))
            std::exit(1);
        for (QDomNode model = document.documentElement().firstChild(); !model.isNull(); model = model.nextSibling()) {
            ++models;
            text += valueOf(model).size();
            for (QDomNode version = model.firstChild(); !version.isNull(); version = version.nextSibling()) {
                text += valueOf(version).size();
                for (QDomNode link = version.firstChild(); !link.isNull(); link = link.nextSibling())
                    text += valueOf(link).size();
            }
        }
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (models != family.models || text == 0)
        std::exit(1);
    return ms;
}

// One measurement in a fresh process: the heap of a process that has just
// released a large document serves allocations differently from one that
// grows, so variants sharing one process would time each other's leftovers.
ChildRun probe(const BenchSite &site, const QString &variant, bool large)
{
    const ChildRun run = runChild({QCoreApplication::applicationFilePath(), QStringLiteral("family-probe"), variant,
                                   large ? QStringLiteral("large") : QStringLiteral("small"), site.root(), site.url()});
    if (run.exitCode != 0)
        std::exit(1);
    return run;
}

struct Series
{
    QVector<double> ms;
    double peakMb = 0.0;

    void add(const ChildRun &run, double value)
    {
        ms.append(value);
        peakMb = qMax(peakMb, run.peakMb);
    }
};
} // namespace

BenchRow benchFamily(const BenchSite &site, bool large, int runs)
{
    const Family family = familyOf(site, large);
    Series ours;
    Series bare;
    Series tool;
    const std::function<void()> variants[] = {
        [&] {
            const ChildRun run = probe(site, QStringLiteral("ours"), large);
            ours.add(run, run.output.trimmed().toDouble());
        },
        [&] {
            const ChildRun run = probe(site, QStringLiteral("bare"), large);
            bare.add(run, run.output.trimmed().toDouble());
        },
        [&] {
            const ChildRun run = runChild({QStringLiteral("xmllint"), QStringLiteral("--noout"), family.path});
            tool.add(run, run.ms);
        },
    };
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 3; ++i)
            variants[(run + i) % 3]();
    }

    BenchRow row;
    row.name = large ? QStringLiteral("family click, 2000 x 50 (14 MB)") : QStringLiteral("family click, 200 x 20 (0.6 MB)");
    row.oursMs = median(ours.ms);
    row.bareMs = median(bare.ms);
    row.toolMs = median(tool.ms);
    row.ratioToBare = pairedRatio(ours.ms, bare.ms);
    row.ratioToTool = pairedRatio(ours.ms, tool.ms);
    row.target = 1.3;
    row.memory = QStringLiteral("%1 / %2 / %3 MB")
                     .arg(ours.peakMb, 0, 'f', 0)
                     .arg(bare.peakMb, 0, 'f', 0)
                     .arg(tool.peakMb, 0, 'f', 0);
    return row;
}

int familyProbe(const BenchSite &site, const QString &variant, bool large)
{
    const Family family = familyOf(site, large);
    QTemporaryDir temp;
    // The first round leaves a document behind, as the family shown before a
    // click does; the second is measured.
    double ms = 0.0;
    if (variant == QLatin1String("ours")) {
        Dialog *dialog = buildWindow(site, temp);
        clickFamily(dialog, family);
        ms = clickFamily(dialog, family);
        delete dialog;
    } else {
        parseAndWalk(family);
        ms = parseAndWalk(family);
    }
    std::printf("%.3f\n", ms);
    return 0;
}
