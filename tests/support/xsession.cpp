/*
 * Drives a private X server for end-to-end tests. start() launches Xvfb and reads the display
 * number it announces; the other methods run command-line X tools (xdotool, xwininfo, xprop,
 * xclip, import and the closewindow helper) on that display through run(). spinUntil, also used by
 * ProgramRun, waits by pumping this thread's event loop, so servers and timers in the test process
 * keep working during every wait. Window ids are passed around as the decimal strings that xdotool
 * prints, and a tool that times out gives empty output.
 */
#include "xsession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    // The deadline is checked only between polls, so done() runs at least once even when timeoutMs
    // is 0, and a slow done() can overrun the limit. processEvents handles pending events for at
    // most 20 ms and does not wait for new ones.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

XSession::XSession() = default;

XSession::~XSession()
{
    // Asks Xvfb to end with a terminate signal and kills it if it has not ended within 5 s; the
    // last wait reaps the process.
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
        m_xvfb.waitForFinished(5000);
    }
}

bool XSession::start()
{
    // Xvfb picks a free display number and writes it to the descriptor named
    // by -displayfd: here its standard output. Its screen has 96 DPI, 100 %
    // display scaling, so that the program's window has its own size.
    m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    // -nolisten tcp keeps the server off TCP, so clients reach it only through its local socket.
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                         QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1024x768x24"), QStringLiteral("-dpi"),
                                         QStringLiteral("96"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp")});
    // Stops waiting once a line can be read or Xvfb has exited; the second canReadLine() check
    // tells the two apart, so an early exit returns false.
    const bool announced = spinUntil([this] {
        return m_xvfb.canReadLine() || m_xvfb.state() == QProcess::NotRunning;
    }, 15000);
    if (!announced || !m_xvfb.canReadLine())
        return false;
    // Xvfb writes the bare number, for example "99\n", which becomes ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readLine().trimmed());
    return true;
}

QString XSession::display() const
{
    return m_display;
}

bool XSession::run(const QString &program, const QStringList &arguments, QString *standardOutput) const
{
    QProcess tool;
    // Each tool gets the test's environment with DISPLAY pointing at this server.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    const bool finished = spinUntil([&tool] {
        return tool.state() == QProcess::NotRunning;
    }, 10000);
    // After 10 s the tool is killed and reaped, and standardOutput is left untouched.
    if (!finished) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    // Read only after the tool has exited, since QProcess keeps the output buffered until then.
    // The output is captured even when the exit code is not 0, but success requires a normal exit
    // with code 0.
    if (standardOutput)
        *standardOutput = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Ignores whether the tool succeeded; the caller sees only the trimmed output, which is empty when
// the tool timed out or printed nothing.
QString XSession::output(const QString &program, const QStringList &arguments) const
{
    QString text;
    run(program, arguments, &text);
    return text;
}

QStringList XSession::visibleWindowsNamed(const QString &pattern) const
{
    // xdotool prints one id per line; SkipEmptyParts turns empty output into an empty list.
    return output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), pattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList XSession::visibleWindowsOfClass(const QString &windowClass) const
{
    return output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--class"), windowClass})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString XSession::waitForWindowNamed(const QString &pattern, int timeoutMs) const
{
    QString found;
    spinUntil([&] {
        // Runs a fresh search on every poll and keeps only the first match; returns an empty
        // string when no window appeared within timeoutMs.
        found = visibleWindowsNamed(pattern).value(0);
        return !found.isEmpty();
    }, timeoutMs);
    return found;
}

bool XSession::isVisible(const QString &window) const
{
    const QString state = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    // A failed lookup, such as for a window that no longer exists, prints no such text and so
    // counts as not visible.
    return state.contains(QStringLiteral("Map State: IsViewable"));
}

bool XSession::waitUntilHidden(const QString &window, int timeoutMs) const
{
    return spinUntil([&] { return !isVisible(window); }, timeoutMs);
}

QSize XSession::size(const QString &window) const
{
    // The --shell output has lines such as WIDTH=440 and HEIGHT=270; MultilineOption lets ^ and $
    // match at every line. A value that is missing parses as 0.
    const QString shell = output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                          QStringLiteral("--shell"), window});
    const QRegularExpression width(QStringLiteral("^WIDTH=(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpression height(QStringLiteral("^HEIGHT=(\\d+)$"), QRegularExpression::MultilineOption);
    return QSize(width.match(shell).captured(1).toInt(), height.match(shell).captured(1).toInt());
}

QSize XSession::sizeHint(const QString &window, const QString &which) const
{
    const QString hints = output(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                        QStringLiteral("WM_NORMAL_HINTS")});
    // xprop prints lines such as "program specified minimum size: 300 by 200", with which being
    // "minimum" or "maximum". When there is no such line, the result is an invalid QSize.
    const QRegularExpression line(QStringLiteral("program specified %1 size: (\\d+) by (\\d+)").arg(which));
    const QRegularExpressionMatch match = line.match(hints);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

QSize XSession::minimumSizeHint(const QString &window) const
{
    return sizeHint(window, QStringLiteral("minimum"));
}

QSize XSession::maximumSizeHint(const QString &window) const
{
    return sizeHint(window, QStringLiteral("maximum"));
}

bool XSession::click(const QString &window, const QPoint &at) const
{
    // The coordinates are relative to the window; button 1 is the left mouse button.
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                    QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("click"), QStringLiteral("1")});
}

bool XSession::key(const QString &window, const QString &keys) const
{
    // Focuses the window and, with --sync, waits for the focus to take before typing;
    // --clearmodifiers releases any held modifiers while the keys are sent. keys uses xdotool key
    // names, such as ctrl+c.
    return run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
        && run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

bool XSession::close(const QString &window) const
{
    // Runs the closewindow helper, which sends WM_DELETE_WINDOW; false when the display or the
    // window is not there (exit 1).
    return run(QStringLiteral(QUORVANE_CLOSEWINDOW), {window});
}

QString XSession::clipboard() const
{
    // Reads the CLIPBOARD selection, not PRIMARY; output() trims the text, so trailing newlines
    // are lost.
    return output(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                         QStringLiteral("-o")});
}

bool XSession::screenshot(const QString &window, const QString &path) const
{
    // import captures the window into path, in the format the path's extension names.
    return run(QStringLiteral("import"), {QStringLiteral("-window"), window, path});
}
