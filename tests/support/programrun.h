#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class XSession;

// One run of the real program on an XSession, as its direct child. The run
// gets a folder of its own: its TMP (where the working directory goes), its
// HOME, a browser that only records the links it is handed, and the log of
// the message boxes shown (written by the box probe loaded into the program).
class ProgramRun
{
public:
    explicit ProgramRun(const XSession &session);
    ~ProgramRun();
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    bool start();
    // Spins the event loop until the program has ended; false on time-out.
    bool waitForExit(int timeoutMs = 15000);
    int exitCode() const;
    // Everything the program wrote to its standard error, for failure messages.
    QString errorOutput() const;

    // The program's splash screen while it is on screen (a visible 440x270
    // window of the program), else empty.
    QString visibleSplash() const;

    QString tempRoot() const;
    // Names of the working directories (zelk*.tmp) in TMP.
    QStringList workDirs() const;
    // The message boxes shown so far, oldest first: title, text, buttons.
    QList<QJsonObject> boxes() const;
    // The links the browser was handed, oldest first.
    QStringList browsedLinks() const;

private:
    const XSession &m_session;
    QTemporaryDir m_folder;
    QProcess m_process;
};
