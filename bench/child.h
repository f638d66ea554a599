#pragma once

#include <QByteArray>
#include <QStringList>

// One run of another program, as seen from outside.
struct ChildRun
{
    double ms = 0.0;      // from the start to the ready line, or to the exit
    double peakMb = 0.0;  // the child's peak resident memory
    int exitCode = -1;
    QByteArray output;    // everything it wrote to its standard output
};

// Runs `argv` with `environment` added to ours and waits for it. With a
// `readyLine`, the time ends when the child writes that line; the child is
// expected to exit by itself afterwards.
ChildRun runChild(const QStringList &argv, const QStringList &environment = {},
                  const QByteArray &readyLine = {});
