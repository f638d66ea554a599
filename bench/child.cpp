/*
 * Runs a program through fork and execvp with its standard output on a pipe, and collects
 * everything it writes. wait4 then reaps it for the exit code and peak resident memory. Timing
 * stops at the first appearance of readyLine in the output, or at the reap when readyLine is
 * empty.
 */
#include "child.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

ChildRun runChild(const QStringList &argv, const QStringList &environment, const QByteArray &readyLine)
{
    // The byte arrays are kept in a vector so the raw pointers handed to execvp stay valid until
    // exec.
    std::vector<QByteArray> args;
    for (const QString &arg : argv)
        args.push_back(arg.toLocal8Bit());
    std::vector<char *> rawArgs;
    for (QByteArray &arg : args)
        rawArgs.push_back(arg.data());
    rawArgs.push_back(nullptr);
    std::vector<QByteArray> env;
    for (const QString &assignment : environment)
        env.push_back(assignment.toLocal8Bit());

    int pipeEnds[2];
    ChildRun run;
    // If the pipe cannot be made, a default ChildRun comes back, with exitCode -1 and ms 0.
    if (::pipe(pipeEnds) != 0)
        return run;

    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        for (QByteArray &assignment : env)
            ::putenv(assignment.data());
        ::execvp(rawArgs[0], rawArgs.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);

    char buffer[4096];
    bool ready = false;
    // read returns 0 only after every write end is closed, so the parent closes its own copy
    // first. Even with a ready line, the loop keeps draining until the child closes its output.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, int(got));
        // The search runs over all output gathered so far, so a ready line split across two reads
        // is still found.
        if (!ready && !readyLine.isEmpty() && run.output.contains(readyLine)) {
            ready = true;
            run.ms = double(clock.nsecsElapsed()) / 1e6;
        }
    }
    ::close(pipeEnds[0]);

    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (readyLine.isEmpty())
        run.ms = double(clock.nsecsElapsed()) / 1e6;
    // A child ended by a signal gets exit code -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // For example, 51200 KB gives 50 MB.
    run.peakMb = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return run;
}
