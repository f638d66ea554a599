/*
 * Tests the working-directory helpers: how a folder path is built from a temporary root and a
 * drawn name, how the root is read from TMP with the platform variable as a fallback, and how
 * prepareWorkDirs creates the folder and its Data subfolder. The prepare tests share state through
 * the globals tempRoot, workName and workDir. Each test sets all three, with workDir composed from
 * the other two, before calling prepareWorkDirs, which may replace workName and workDir and
 * rewrite tempRoot. main also serves as a child program that only prints one drawn name, so one
 * test can start several of them at once.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "catalogue/workdir.h"

namespace {
// The test binary prints one working-directory name and exits when started
// with this variable set; used to run several "programs" at once.
constexpr char kPrintNameVariable[] = "QUORVANE_PRINT_WORK_NAME";

// Where the platform's own temporary folder comes from once TMP is gone.
#ifdef Q_OS_WIN
constexpr char kPlatformTempVariable[] = "TEMP";
#else
constexpr char kPlatformTempVariable[] = "TMPDIR";
#endif

// Keeps an unset variable (nullopt) apart from one set to empty text, so that restoring can bring
// either state back exactly.
std::optional<QString> environmentValue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

// Sets, or without a value removes, a variable as the platform holds it:
// wide text on Windows, UTF-8 bytes elsewhere.
void setEnvironment(const char *name, const std::optional<QString> &value)
{
#ifdef Q_OS_WIN
    const std::wstring wideName = QString::fromLatin1(name).toStdWString();
    const std::wstring wideValue = value ? value->toStdWString() : std::wstring();
    // _wputenv_s with an empty value removes the variable, so nullopt ends as unset; the wide
    // calls keep values such as the Chinese and Greek row from passing through the ANSI code page.
    _wputenv_s(wideName.c_str(), wideValue.c_str());
#else
    // Here an empty value stays set but empty, so the "TMP empty" row really differs from "TMP
    // unset".
    if (value)
        qputenv(name, value->toUtf8());
    else
        qunsetenv(name);
#endif
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestWorkDir : public QObject
{
    Q_OBJECT

private slots:
    void composeWorkDir_data();
    void composeWorkDir();
    void tempRootFromEnvironment_data();
    void tempRootFromEnvironment();
    void prepareCreatesBothFolders();
    void prepareNeverTakesOverAName_data();
    void prepareNeverTakesOverAName();
    void prepareMakesItPrivate();
    void prepareTurnsBackslashesInTempRoot();
    void prepareNeverCreatesTheTemporaryFolder();
    void processesStartedTogetherGetDifferentNames();
};

void TestWorkDir::composeWorkDir_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("expected");

    QTest::newRow("windows temp") << "C:\\Windows\\Temp" << "C:/Windows/Temp/zelk40917.tmp/";
    // Each backslash becomes a slash, then "/", the name and "/" are appended, so "C:\Temp\" gives
    // "C:/Temp/" followed by "/zelk40917.tmp/", with two slashes.
    QTest::newRow("trailing backslash keeps the double slash") << "C:\\Temp\\" << "C:/Temp//zelk40917.tmp/";
    QTest::newRow("unix temp") << "/tmp" << "/tmp/zelk40917.tmp/";
    QTest::newRow("empty root") << "" << "/zelk40917.tmp/";
}

void TestWorkDir::composeWorkDir()
{
    QFETCH(QString, root);
    QFETCH(QString, expected);
    QCOMPARE(::composeWorkDir(root, QStringLiteral("zelk40917.tmp")), expected);
}

void TestWorkDir::tempRootFromEnvironment_data()
{
    QTest::addColumn<bool>("tmpSet");
    QTest::addColumn<QString>("tmp");
    QTest::addColumn<QString>("expected");

    QTest::newRow("TMP set") << true << "C:\\Users\\me\\AppData\\Local\\Temp"
                             << "C:\\Users\\me\\AppData\\Local\\Temp";
    QTest::newRow("TMP utf-8") << true << QString::fromUtf8("/tmp/\xe5\xbe\xae") << QString::fromUtf8("/tmp/\xe5\xbe\xae");
    // Outside the ANSI code page of a Western Windows, and of Latin-1.
    QTest::newRow("TMP in Chinese and Greek") << true << QStringLiteral("C:\\Users\\\u5f20\u4e09\\\u03a4\u03bc\u03c0")
                                              << QStringLiteral("C:\\Users\\\u5f20\u4e09\\\u03a4\u03bc\u03c0");
    // An empty TMP counts as unset: both fall back to the platform variable; "platform" is a
    // marker that is replaced by the fresh folder's path when compared.
    QTest::newRow("TMP empty") << true << QString() << "platform";
    QTest::newRow("TMP unset") << false << QString() << "platform";
}

void TestWorkDir::tempRootFromEnvironment()
{
    QFETCH(bool, tmpSet);
    QFETCH(QString, tmp);
    QFETCH(QString, expected);

    QTemporaryDir platformTemp;
    QVERIFY(platformTemp.isValid());
    const char *const names[] = {"TMP", kPlatformTempVariable};
    QList<std::optional<QString>> saved;
    for (const char *name : names)
        saved.append(environmentValue(name));

    // Points the fallback at a fresh folder, so its result is known and cannot be mistaken for a
    // real temporary folder.
    setEnvironment(kPlatformTempVariable, platformTemp.path());
    setEnvironment("TMP", tmpSet ? std::optional<QString>(tmp) : std::nullopt);
    const QString root = ::tempRootFromEnvironment();

    // Restores both variables before comparing, because a failing QCOMPARE returns at once and
    // would otherwise leave the process environment changed for later tests.
    for (int i = 0; i < saved.size(); ++i)
        setEnvironment(names[i], saved[i]);

    QCOMPARE(root, expected == QLatin1String("platform") ? platformTemp.path() : expected);
}

void TestWorkDir::prepareCreatesBothFolders()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    tempRoot = temp.path();
    workName = QStringLiteral("zelk12345.tmp");
    workDir = ::composeWorkDir(tempRoot, workName);

    QVERIFY(prepareWorkDirs());
    // Nothing bore the name, so prepareWorkDirs kept it.
    QCOMPARE(workDir, temp.path() + QStringLiteral("/zelk12345.tmp/"));
    QVERIFY(QFileInfo(workDir).isDir());
    QVERIFY(QFileInfo(workDir + QStringLiteral("Data")).isDir());
}

void TestWorkDir::prepareNeverTakesOverAName()
{
    // Whatever already bears the drawn name - a folder left by an earlier
    // run, a file, a link, even a dangling one - is left as it is and
    // another name is drawn.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    tempRoot = temp.path();
    const QString taken = QStringLiteral("zelk00001.tmp");
    const QString path = temp.filePath(taken);
    QFETCH(QString, kind);
    if (kind == QLatin1String("folder")) {
        // Leftovers of an earlier run, a Data folder and a config.ini, whose content must survive.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/Data")));
        writeFile(path + QStringLiteral("/config.ini"), "old");
    } else if (kind == QLatin1String("file")) {
        writeFile(path, "old");
    } else {
#ifdef Q_OS_UNIX
        // "link" points at the temporary folder itself; "dangling link" points at "gone", which
        // never exists.
        QVERIFY(QFile::link(temp.filePath(kind == QLatin1String("link") ? QStringLiteral(".") : QStringLiteral("gone")),
                            path));
#else
        QSKIP("needs symbolic links");
#endif
    }
    // The snapshot includes the taken entry; QDir::System is needed for a dangling link to be
    // listed at all.
    const QStringList before = QDir(tempRoot).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    workName = taken;
    workDir = ::composeWorkDir(tempRoot, workName);

    QVERIFY(prepareWorkDirs());
    QVERIFY(workName != taken);
    // 13 characters is four for "zelk", five between and four for ".tmp".
    QVERIFY2(workName.startsWith(QStringLiteral("zelk")) && workName.endsWith(QStringLiteral(".tmp"))
                 && workName.size() == 13,
             qPrintable(workName));
    QCOMPARE(workDir, ::composeWorkDir(tempRoot, workName));
    QVERIFY(QFileInfo(workDir + QStringLiteral("Data")).isDir());
    QVERIFY(ownsWorkDir());
    QStringList expected = before;
    expected.append(workName);
    expected.sort();
    // Exactly one entry was added, the new name, and none was removed or replaced.
    QCOMPARE(QDir(tempRoot).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), expected);
    // IgnoreCase sorting puts config.ini before Data; the old folder's content is unchanged.
    if (kind == QLatin1String("folder"))
        QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase),
                 (QStringList{"config.ini", "Data"}));
}

void TestWorkDir::prepareNeverTakesOverAName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder of an earlier run") << "folder";
    QTest::newRow("file") << "file";
    QTest::newRow("link to a folder") << "link";
    QTest::newRow("dangling link") << "dangling link";
}

void TestWorkDir::prepareMakesItPrivate()
{
#ifndef Q_OS_UNIX
    QSKIP("no POSIX modes: the user's own temporary folder keeps others out");
#endif
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    tempRoot = temp.path();
    workName = QStringLiteral("zelk24680.tmp");
    workDir = ::composeWorkDir(tempRoot, workName);

    QVERIFY(prepareWorkDirs());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // No group or other bit may be set on the working folder; the owner bits are not checked.
    QCOMPARE(int(QFileInfo(workDir).permissions() & others), 0);
}

void TestWorkDir::prepareTurnsBackslashesInTempRoot()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Every slash of the real path becomes a backslash.
    const QString withBackslashes = QString(temp.path()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    tempRoot = withBackslashes;
    workName = QStringLiteral("zelk54321.tmp");
    workDir = ::composeWorkDir(tempRoot, workName);
    // composeWorkDir already turns the backslashes back, so workDir matches the plain path before
    // prepare runs.
    QCOMPARE(workDir, temp.path() + QStringLiteral("/zelk54321.tmp/"));

    QVERIFY(prepareWorkDirs());
    // prepareWorkDirs also rewrites the tempRoot global itself to use forward slashes.
    QCOMPARE(tempRoot, temp.path());
    QVERIFY(QFileInfo(workDir + QStringLiteral("Data")).isDir());
}

void TestWorkDir::prepareNeverCreatesTheTemporaryFolder()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // A root inside a real folder, but one that does not exist.
    tempRoot = temp.filePath(QStringLiteral("missing"));
    workName = QStringLiteral("zelk11111.tmp");
    workDir = ::composeWorkDir(tempRoot, workName);

    // The call fails instead of creating the root, and the parent stays empty, so nothing is left
    // half-made.
    QVERIFY(!prepareWorkDirs());
    QVERIFY(!ownsWorkDir());
    QVERIFY(!QFileInfo::exists(tempRoot));
    QVERIFY(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestWorkDir::processesStartedTogetherGetDifferentNames()
{
    // Eight programs started within the same second must not share a
    // working directory (a clash of 8 draws from 100000 names is ~0.03%).
    QList<QProcess *> processes;
    // The children get this process's whole environment plus the print switch.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kPrintNameVariable), QStringLiteral("1"));
    // All eight are started before any is awaited, so they run at the same time.
    for (int i = 0; i < 8; ++i) {
        auto *process = new QProcess(this);
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(), {});
        processes.append(process);
    }
    QSet<QByteArray> names;
    for (QProcess *process : qAsConst(processes)) {
        QVERIFY(process->waitForFinished(30000));
        // trimmed drops the newline that main prints.
        const QByteArray name = process->readAllStandardOutput().trimmed();
        QVERIFY2(name.startsWith("zelk") && name.endsWith(".tmp") && name.size() == 13, name.constData());
        names.insert(name);
        delete process;
    }
    // Eight distinct names in the set means no two children drew the same one.
    QCOMPARE(names.size(), 8);
}

int main(int argc, char *argv[])
{
    // qExec and applicationFilePath both need the application object to exist.
    QCoreApplication app(argc, argv);
    // This is checked before qExec: a child that ran the tests instead would start eight children
    // of its own, and so on without end.
    if (qEnvironmentVariableIsSet(kPrintNameVariable)) {
        std::printf("%s\n", qPrintable(drawWorkName()));
        return 0;
    }
    TestWorkDir test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workdir.moc"
