#pragma once

#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// An Xvfb server of the test's own (its display number chosen by Xvfb, so
// tests never share one) and the X tools that look at and drive windows on it.
// There is no window manager: windows have no frames, fixed sizes are only
// hints, and input reaches a window once it has the focus.
//
// Every wait spins the test's event loop, so an in-process test server keeps
// answering the program under test meanwhile.
class XSession
{
public:
    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool start();
    QString display() const;

    // Runs an X tool on this display and keeps its standard output, trimmed.
    // False when it fails.
    bool run(const QString &program, const QStringList &arguments, QString *standardOutput = nullptr) const;

    // Ids of the visible windows whose name matches the regular expression,
    // or that belong to the class, as xdotool finds them.
    QStringList visibleWindowsNamed(const QString &pattern) const;
    QStringList visibleWindowsOfClass(const QString &windowClass) const;
    // Waits up to `timeoutMs` for a visible window named `pattern`; its id or
    // an empty string.
    QString waitForWindowNamed(const QString &pattern, int timeoutMs = 15000) const;
    bool waitUntilHidden(const QString &window, int timeoutMs = 15000) const;
    bool isVisible(const QString &window) const;

    QSize size(const QString &window) const;
    // The program's minimum and maximum size hints (WM_NORMAL_HINTS).
    QSize minimumSizeHint(const QString &window) const;
    QSize maximumSizeHint(const QString &window) const;

    // Input that xdotool could not deliver (a window gone, a display lost)
    // gives false, so that it never passes for input the program ignored.
    [[nodiscard]] bool click(const QString &window, const QPoint &at) const;
    // Focuses the window, then types the keys (xdotool's names, e.g. "Return").
    [[nodiscard]] bool key(const QString &window, const QString &keys) const;
    // Asks the window to close, as a window manager's close button does.
    bool close(const QString &window) const;

    // The clipboard's text; empty when nobody holds it.
    QString clipboard() const;
    bool screenshot(const QString &window, const QString &path) const;

private:
    // Standard output of a tool run, empty when it fails.
    QString output(const QString &program, const QStringList &arguments) const;
    QSize sizeHint(const QString &window, const QString &which) const;

    QProcess m_xvfb;
    QString m_display;
};

// Spins the event loop until `done` holds or `timeoutMs` passes.
bool spinUntil(const std::function<bool()> &done, int timeoutMs);
