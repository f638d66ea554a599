/*
 * Times start-up of the real program against a bare dialog program, each a fresh process started
 * through runChild. The startupprobe plugin is injected into each through the environment, and the
 * clock stops when the child prints "shown". Each variant runs once as a warm-up whose times are
 * dropped, then both run in rounds of alternating order. Program and plugin paths come from
 * build-time macros.
 */
#include "startupbench.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "child.h"
#include "stats.h"

namespace {
ChildRun start(const QString &program, const QString &pluginDir, const QString &tmp)
{
    // QT_PLUGIN_PATH lets Qt find the probe and QT_QPA_GENERIC_PLUGINS makes it load it. TMP
    // points each start at the benchmark's temporary folder.
    const ChildRun run = runChild({program},
                                  {QStringLiteral("QT_PLUGIN_PATH=") + pluginDir,
                                   QStringLiteral("QT_QPA_GENERIC_PLUGINS=startupprobe"),
                                   QStringLiteral("TMP=") + tmp},
                                  "shown\n");
    // The probe exits with 0 right after writing, so any other code or a missing line means the
    // window never appeared.
    if (run.exitCode != 0 || !run.output.contains("shown")) {
        std::fprintf(stderr, "%s did not show its window\n", qPrintable(program));
        std::exit(1);
    }
    return run;
}
} // namespace

BenchRow benchStartup(int runs)
{
    // The probe ends each program at once, so its working directory stays
    // behind: give every start a folder that goes with this benchmark.
    QTemporaryDir tmp;
    const QString pluginDir = QStringLiteral(QUORVANE_PROBE_PLUGIN_DIR);
    const QString ours = QStringLiteral(QUORVANE_PROGRAM);
    const QString bare = QStringLiteral(QUORVANE_BARE_PROGRAM);

    QVector<double> oursMs;
    QVector<double> bareMs;
    // Only the times are cleared after the warm-up, so these peaks are the highest over every
    // start, the warm-up included.
    double oursPeak = 0.0;
    double barePeak = 0.0;
    const std::function<void()> variants[] = {
        [&] {
            const ChildRun run = start(ours, pluginDir, tmp.path());
            oursMs.append(run.ms);
            oursPeak = qMax(oursPeak, run.peakMb);
        },
        [&] {
            const ChildRun run = start(bare, pluginDir, tmp.path());
            bareMs.append(run.ms);
            barePeak = qMax(barePeak, run.peakMb);
        },
    };
    for (const auto &variant : variants)
        variant();
    oursMs.clear();
    bareMs.clear();
    // Run 0 goes ours then bare; run 1 goes bare then ours.
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 2; ++i)
            variants[(run + i) % 2]();
    }

    BenchRow row;
    row.name = QStringLiteral("start-up to main window, 13 entries");
    row.oursMs = median(oursMs);
    row.bareMs = median(bareMs);
    // toolMs stays 0, so the table prints "-" for reference (b) and its ratio.
    row.ratioToBare = pairedRatio(oursMs, bareMs);
    row.target = 1.3;
    row.memory = QStringLiteral("%1 / %2 MB").arg(oursPeak, 0, 'f', 0).arg(barePeak, 0, 'f', 0);
    return row;
}
