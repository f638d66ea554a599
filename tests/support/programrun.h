#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class XSession;

// One run of the real program on an XSession, as its direct child. The run
// gets a folder of its own: its TMP (where the working directory goes, in a
// folder named `tempName`), its HOME, a browser that only records the links
// it is handed, and the log of the message boxes shown (written by the box
// probe loaded into the program).
class ProgramRun
{
public:
    explicit ProgramRun(const XSession &session, const QString &tempName = QStringLiteral("tmp"));
    ~ProgramRun();
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // Starts `program` with `arguments` instead of the Linux build, with
    // `environment` on top of the run's own: the Windows build under Wine.
    void setCommand(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &environment);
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
    // The folder holding the recording browser, named xdg-open: first on a
    // PATH, it takes every link handed to the desktop.
    QString browserFolder() const;
    // Names of the working directories (zelk*.tmp) in TMP.
    QStringList workDirs() const;
    // The message boxes shown so far, oldest first: title, text, buttons.
    QList<QJsonObject> boxes() const;
    // The links the browser was handed, oldest first.
    QStringList browsedLinks() const;

private:
    const XSession &m_session;
    const QString m_tempName;
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_program = QStringLiteral(QUORVANE_PROGRAM);
    QStringList m_arguments;
    QProcessEnvironment m_commandEnvironment;
};
