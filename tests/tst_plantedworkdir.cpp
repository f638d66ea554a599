// The real program started where another user of the machine has planted
// folders, files and links under the working directory's possible names, and
// links inside them: the program must use only a directory it created itself,
// and leave every planted thing and everything the links lead to unchanged.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include "filelisting.h"
#include "programrun.h"
#include "sampleservice.h"
#include "testserver.h"
#include "xsession.h"

namespace {
constexpr int kNames = 100000;

QString nameOf(int number)
{
    return QStringLiteral("zelk%1.tmp").arg(number, 5, 10, QLatin1Char('0'));
}

// What a path is, without following a link, and for a folder its listing.
QString stateOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("link to ") + info.symLinkTarget();
    if (info.isDir()) {
        return QStringLiteral("folder: ")
            + QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .join(QLatin1Char(','));
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QStringLiteral("file: ") + QString::fromUtf8(file.readAll())
                                          : QStringLiteral("missing");
}

// Every name in `folder`, dangling links included.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Every file below `folder` with its content.
QHash<QString, QByteArray> contentsBelow(const QString &folder)
{
    QHash<QString, QByteArray> contents;
    for (const QString &relative : filesBelow(folder)) {
        QFile file(folder + QLatin1Char('/') + relative);
        contents.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return contents;
}
} // namespace

class TestPlantedWorkDir : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void plantedNamesAreLeftUntouched_data();
    void plantedNamesAreLeftUntouched();

private:
    // Plants under every name whose number is not a multiple of `freeEvery`
    // (under every name when it is 0), in turn: a folder whose "config.ini"
    // and "Data" are links to the victims, a link to the victim folder, a
    // file, and a link to where nothing is yet.
    bool plant(const QString &tempRoot, int freeEvery);

    XSession x;
    TestServer *server = nullptr;
    QTemporaryDir victims;
    QHash<QString, QString> planted; // name, state
};

void TestPlantedWorkDir::initTestCase()
{
#ifndef Q_OS_UNIX
    QSKIP("plants symbolic links");
#endif
    QVERIFY2(x.start(), "Xvfb did not start");
}

void TestPlantedWorkDir::init()
{
    server = new TestServer;
    QVERIFY2(serveSampleAsService(*server), "the service's port is taken");
    QVERIFY(victims.isValid());
    QVERIFY(QDir(victims.path()).mkpath(QStringLiteral("folder/inner")));
    const QPair<const char *, QByteArray> files[] = {
        {"victim.txt", "the victim's own text\n"},
        {"folder/keep.txt", "keep me\n"},
        {"folder/inner/deep.txt", "and me\n"},
    };
    for (const auto &[name, content] : files) {
        QFile file(victims.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
}

void TestPlantedWorkDir::cleanup()
{
    delete server;
    server = nullptr;
    planted.clear();
}

bool TestPlantedWorkDir::plant(const QString &tempRoot, int freeEvery)
{
    const QString victimFile = victims.filePath(QStringLiteral("victim.txt"));
    const QString victimFolder = victims.filePath(QStringLiteral("folder"));
    const QString nowhere = victims.filePath(QStringLiteral("folder/not-yet"));
    QDir root(tempRoot);
    for (int number = 0; number < kNames; ++number) {
        if (freeEvery > 0 && number % freeEvery == 0)
            continue;
        const QString name = nameOf(number);
        const QString path = root.filePath(name);
        bool ok = false;
        switch (number % 4) {
        case 0:
            ok = root.mkdir(name) && QFile::link(victimFile, path + QStringLiteral("/config.ini"))
                && QFile::link(victimFolder, path + QStringLiteral("/Data"));
            break;
        case 1:
            ok = QFile::link(victimFolder, path);
            break;
        case 2: {
            QFile file(path);
            ok = file.open(QIODevice::WriteOnly) && file.write("planted") == 7;
            break;
        }
        default:
            ok = QFile::link(nowhere, path);
            break;
        }
        if (!ok)
            return false;
        planted.insert(name, stateOf(path));
    }
    return true;
}

void TestPlantedWorkDir::plantedNamesAreLeftUntouched_data()
{
    QTest::addColumn<int>("freeEvery");
    // Four names in five taken: the first draw is most likely taken, and a
    // hundred draws all taken would be a chance of 2 in 10 billion.
    QTest::newRow("four names in five taken") << 5;
    QTest::newRow("every name taken") << 0;
}

void TestPlantedWorkDir::plantedNamesAreLeftUntouched()
{
    QFETCH(int, freeEvery);
    const QHash<QString, QByteArray> victimsBefore = contentsBelow(victims.path());

    ProgramRun run(x);
    QVERIFY(QDir().mkpath(run.tempRoot()));
    QVERIFY(plant(run.tempRoot(), freeEvery));
    QVERIFY(run.start());

    if (freeEvery > 0) {
        // GIVEN a free name among the taken, THEN the program runs in a
        // directory it created, private to the user, and removes it at exit.
        const QString window = x.waitForWindowNamed(QStringLiteral("^Quorvane$"));
        QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; ") + run.errorOutput()));
        QCOMPARE(run.boxes().size(), 0);
        QStringList own = namesIn(run.tempRoot());
        for (auto it = planted.cbegin(); it != planted.cend(); ++it)
            own.removeOne(it.key());
        QCOMPARE(own.size(), 1);
        const QFileInfo workDir(QDir(run.tempRoot()).filePath(own.first()));
        QVERIFY(workDir.isDir() && !workDir.isSymLink());
        QCOMPARE(int(workDir.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)),
                 0);
        QVERIFY(QFileInfo(workDir.filePath() + QStringLiteral("/Data/lumia.xml")).isFile());
        QVERIFY(x.close(window));
        QVERIFY2(run.waitForExit(), "the program did not end when its window was closed");
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(workDir.filePath()));
    } else {
        // GIVEN no free name, THEN the start ends as for a catalogue that
        // cannot be stored.
        const QString notice = x.waitForWindowNamed(QStringLiteral("^Notice$"));
        QVERIFY2(!notice.isEmpty(), qPrintable(QStringLiteral("no notice came up; ") + run.errorOutput()));
        QTRY_COMPARE(run.boxes().size(), 1);
        QVERIFY(run.boxes().first().value(QStringLiteral("text")).toString().startsWith(
            QStringLiteral("Remote data corrupted")));
        QVERIFY(x.key(notice, QStringLiteral("Return")));
        QVERIFY2(run.waitForExit(), "the program did not end after its notice");
        QCOMPARE(run.exitCode(), 255);
    }

    QCOMPARE(namesIn(run.tempRoot()).size(), planted.size());
    for (auto it = planted.cbegin(); it != planted.cend(); ++it)
        QCOMPARE(stateOf(QDir(run.tempRoot()).filePath(it.key())), it.value());
    QCOMPARE(contentsBelow(victims.path()), victimsBefore);
    QVERIFY(!QFileInfo::exists(victims.filePath(QStringLiteral("folder/not-yet"))));
}

QTEST_GUILESS_MAIN(TestPlantedWorkDir)
#include "tst_plantedworkdir.moc"
