/*
 * Prepares and launches the program under test as a child process on an X session, then reads back
 * what it left on disk. start() creates the run's private folder (a TMP subfolder and a bin folder
 * holding a recording xdg-open script), builds the child's environment and sends both output
 * streams to files in that folder. The reading methods (errorOutput, workDirs, boxes,
 * browsedLinks) parse those files afterwards, so they give empty results before start() or while a
 * file does not exist yet. setCommand only takes effect if it is called before start(), and the
 * destructor kills a child that is still running.
 */
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "xsession.h"

namespace {
// Splits the whole file on newlines. A file that cannot be opened gives an empty list, and a
// trailing newline leaves an empty last element, which callers skip.
QList<QByteArray> lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\n');
}
} // namespace

ProgramRun::ProgramRun(const XSession &session, const QString &tempName)
    : m_session(session)
    , m_tempName(tempName)
{
}

void ProgramRun::setCommand(const QString &program, const QStringList &arguments,
                            const QProcessEnvironment &environment)
{
    m_program = program;
    m_arguments = arguments;
    m_commandEnvironment = environment;
}

ProgramRun::~ProgramRun()
{
    // Kills the child and waits for it, so the program does not outlive the run and the QProcess
    // is not destroyed while its process is still running.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ProgramRun::start()
{
    // Fails when the temporary folder could not be created or when the TMP or bin subfolder cannot
    // be made. mkpath also succeeds on folders that already exist.
    if (!m_folder.isValid() || !QDir(m_folder.path()).mkpath(m_tempName) || !QDir().mkpath(browserFolder()))
        return false;

    // xdg-open, which the program's link actions end in, hands links to
    // $BROWSER where no desktop is running. Named xdg-open itself, the
    // recorder takes them directly where its folder comes first on PATH.
    const QString browser = browserFolder() + QStringLiteral("/xdg-open");
    QFile script(browser);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The script appends its first argument as one line to browsed.txt in bin's parent folder,
    // which browsedLinks() reads back.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/../browsed.txt\"\n");
    script.close();
    // Execute permission for the owner is enough, because the child runs as the same user.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Starts from the test's own environment, then removes the platform override and the desktop
    // identifiers, so the child opens on the session's display and its links fall through to
    // $BROWSER.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("DESKTOP_SESSION"));
    environment.insert(QStringLiteral("DISPLAY"), m_session.display());
    environment.insert(QStringLiteral("TMP"), tempRoot());
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("BROWSER"), browser);
    // Loads the box probe as a generic platform plugin from the probe directory. The probe writes
    // the log named by QUORVANE_BOX_LOG, and boxes() reads it one line at a time.
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(QUORVANE_PROBE_PLUGIN_DIR));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("boxprobe"));
    environment.insert(QStringLiteral("QUORVANE_BOX_LOG"), m_folder.filePath(QStringLiteral("boxes.jsonl")));
    // Inserted last, so the variables given to setCommand override any set above, DISPLAY and HOME
    // included.
    environment.insert(m_commandEnvironment);
    m_process.setProcessEnvironment(environment);
    // Into files, so that a talkative program never blocks on a full pipe.
    m_process.setStandardOutputFile(m_folder.filePath(QStringLiteral("stdout.txt")));
    m_process.setStandardErrorFile(m_folder.filePath(QStringLiteral("stderr.txt")));
    m_process.start(m_program, m_arguments);
    // Waits only until the process has started, not for its window; false when it has not launched
    // within 10 s.
    return m_process.waitForStarted(10000);
}

bool ProgramRun::waitForExit(int timeoutMs)
{
    // Polls through spinUntil instead of blocking in waitForFinished, so this thread's event loop
    // keeps running (a TestServer, for example) while the program runs.
    return spinUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

int ProgramRun::exitCode() const
{
    // -1000 stands for a crash or a kill, so callers can tell an abnormal end from an exit code
    // without checking exitStatus.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1000;
}

QString ProgramRun::errorOutput() const
{
    QFile file(m_folder.filePath(QStringLiteral("stderr.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString ProgramRun::visibleSplash() const
{
    // Takes the visible windows of the program's window class and returns the first one whose
    // geometry is exactly 440x270; every other window of that class is passed over by size alone.
    const QStringList windows = m_session.visibleWindowsOfClass(QStringLiteral("VelmorTools"));
    for (const QString &window : windows) {
        if (m_session.size(window) == QSize(440, 270))
            return window;
    }
    return QString();
}

QString ProgramRun::tempRoot() const
{
    return m_folder.filePath(m_tempName);
}

QString ProgramRun::browserFolder() const
{
    return m_folder.filePath(QStringLiteral("bin"));
}

QStringList ProgramRun::workDirs() const
{
    // Matches files as well as directories, so a stray file named zelk*.tmp also counts.
    return QDir(tempRoot()).entryList({QStringLiteral("zelk*.tmp")}, QDir::Dirs | QDir::Files);
}

QList<QJsonObject> ProgramRun::boxes() const
{
    QList<QJsonObject> result;
    // Each non-empty line is parsed on its own; a line that is not a JSON object gives an empty
    // QJsonObject instead of being dropped.
    for (const QByteArray &line : lines(m_folder.filePath(QStringLiteral("boxes.jsonl")))) {
        if (!line.isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    }
    return result;
}

QStringList ProgramRun::browsedLinks() const
{
    QStringList result;
    for (const QByteArray &line : lines(m_folder.filePath(QStringLiteral("browsed.txt")))) {
        if (!line.isEmpty())
            result.append(QString::fromUtf8(line));
    }
    return result;
}
