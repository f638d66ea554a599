#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

#include "loopbacktls.h"
#include "net/networkunion.h"
#include "programrun.h"
#include "sampleservice.h"
#include "testserver.h"
#include "xsession.h"

namespace {
// Places in the main window, from its form.
const QPoint lumiaButton(230, 51);
const QPoint openLinkButton(535, 101);

const QString firstLumiaLink = QStringLiteral(
    "https://firmware.example.com/lumia/RM-1045/3058.50000.1425.0001/RM1045_3058.50000.1425.0001_EURO.zip");

// Wine needs longer than the Linux build to show a window.
constexpr int kWindowWaitMs = 60000;

QString windowsPath(const QString &unixPath)
{
    // Wine's drive Z: is the Unix root.
    return QStringLiteral("Z:") + QDir::toNativeSeparators(unixPath);
}

// Wine gives programs TMP and TEMP from the registry, not from the Unix
// environment. Run on the session's display: the first Wine program of a
// run starts the Wine desktop, where later windows appear.
bool setWineTemp(const XSession &x, const QString &unixPath)
{
    for (const char *name : {"TMP", "TEMP"}) {
        if (!x.run(QStringLiteral(QUORVANE_WINE_RUN),
                   {QStringLiteral("reg"), QStringLiteral("add"), QStringLiteral("HKCU\\Environment"),
                    QStringLiteral("/v"), QString::fromLatin1(name), QStringLiteral("/d"),
                    windowsPath(unixPath), QStringLiteral("/f")}))
            return false;
    }
    return true;
}

// Makes Windows trust the certificate as a root, as an administrator's
// import into the machine's trusted roots does: the registry value holds it
// as one serialised certificate property (id 32, the encoded certificate),
// under the certificate's SHA-1 thumbprint.
bool trustInWine(const XSession &x, const QSslCertificate &certificate)
{
    const QByteArray der = certificate.toDer();
    QByteArray blob;
    for (const quint32 field : {quint32(32), quint32(1), quint32(der.size())}) {
        for (int shift = 0; shift < 32; shift += 8)
            blob.append(char((field >> shift) & 0xff));
    }
    blob += der;
    const QString thumbprint = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha1).toHex().toUpper());
    return x.run(QStringLiteral(QUORVANE_WINE_RUN),
                 {QStringLiteral("reg"), QStringLiteral("add"),
                  QStringLiteral("HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\") + thumbprint,
                  QStringLiteral("/v"), QStringLiteral("Blob"), QStringLiteral("/t"), QStringLiteral("REG_BINARY"),
                  QStringLiteral("/d"), QString::fromLatin1(blob.toHex()), QStringLiteral("/f")});
}
} // namespace

// The Windows program under Wine, on an X server, against the sample
// catalogue, driven as a user drives it.
class TestWineRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void workingDirectoryHoldsTheCatalogueInWindowsTextMode();
    void chineseCodePageTempFolderAndLink();
    void quotingLinkReachesTheBrowserAsOneAddress();

private:
    // Starts the program under Wine with `locale` as the Unix locale, and
    // waits for its main window.
    QString startUnderWine(ProgramRun &run, const QString &locale);
    // Closes the window as a window manager would and checks a clean end.
    void closeAndExpectCleanExit(ProgramRun &run, const QString &window);
    // Serves the sample's Lumia family with `link`, written as it stands in
    // the file's attribute, as its first version's link.
    void serveFirstLumiaLink(const QByteArray &link);

    XSession x;
    TestServer *server = nullptr;
    // A download server that speaks only https, with a certificate that the
    // Wine prefix trusts.
    TestServer *tlsServer = nullptr;
};

void TestWineRun::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("WINEPREFIX"), "WINEPREFIX names no prepared Wine prefix");
    QVERIFY2(x.start(), "Xvfb did not start");
    QVERIFY2(trustInWine(x, LoopbackTls::load().certificate), "the test certificate could not be trusted");
}

void TestWineRun::init()
{
    server = new TestServer;
    QVERIFY2(serveSampleAsService(*server), "the service's port is taken");
    const LoopbackTls tls = LoopbackTls::load();
    tlsServer = new TestServer;
    QVERIFY(tlsServer->listenTls(tls.certificate, tls.key));
}

void TestWineRun::cleanup()
{
    delete tlsServer;
    tlsServer = nullptr;
    delete server;
    server = nullptr;
}

QString TestWineRun::startUnderWine(ProgramRun &run, const QString &locale)
{
    if (!setWineTemp(x, run.tempRoot()))
        return QString();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("PATH"), run.browserFolder() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    // The box probe is a Linux plugin; the Windows program loads none.
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QString());
    run.setCommand(QStringLiteral(QUORVANE_WINE_RUN), {QStringLiteral(QUORVANE_WINDOWS_PROGRAM)}, environment);
    if (!run.start())
        return QString();
    return x.waitForWindowNamed(QStringLiteral("^Quorvane$"), kWindowWaitMs);
}

void TestWineRun::closeAndExpectCleanExit(ProgramRun &run, const QString &window)
{
    QCOMPARE(run.workDirs().size(), 1);
    QVERIFY(x.close(window));
    QVERIFY2(run.waitForExit(30000), "the program did not end when its window was closed");
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.workDirs(), QStringList());
}

void TestWineRun::serveFirstLumiaLink(const QByteArray &link)
{
    QFile lumia(QStringLiteral(QUORVANE_SAMPLE_DATA_DIR "/files/lumia.xml"));
    QVERIFY(lumia.open(QIODevice::ReadOnly));
    QByteArray family = lumia.readAll();
    QVERIFY(family.contains(firstLumiaLink.toUtf8()));
    family.replace(firstLumiaLink.toUtf8(), link);
    server->route("/zelk/data/lumia.xml", family);
}

void TestWineRun::workingDirectoryHoldsTheCatalogueInWindowsTextMode()
{
    NetworkUnion fetcher(server->url("/zelk/config.php"));
    fetcher.fetch();
    fetcher.readReply();
    QByteArray served = fetcher.m_data;
    QVERIFY(served.contains('\n'));
    // The Lumia family's file comes from a server that speaks only https.
    const QByteArray lumiaPath = "/zelk/data/lumia.xml";
    QVERIFY(served.contains(server->url(lumiaPath).toUtf8()));
    served.replace(server->url(lumiaPath).toUtf8(), tlsServer->url(lumiaPath).toUtf8());
    server->route("/zelk/config.php", served);
    server->route("/zelk/config.php?increase=false", served);
    QFile lumia(QStringLiteral(QUORVANE_SAMPLE_DATA_DIR "/files/lumia.xml"));
    QVERIFY(lumia.open(QIODevice::ReadOnly));
    tlsServer->route(lumiaPath, lumia.readAll());

    ProgramRun run(x);
    const QString window = startUnderWine(run, QStringLiteral("C.UTF-8"));
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; ") + run.errorOutput()));

    QCOMPARE(run.workDirs().size(), 1);
    const QString workDir = run.tempRoot() + QLatin1Char('/') + run.workDirs().first();
    QFile config(workDir + QStringLiteral("/config.ini"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    // Text mode on Windows ends every line with a carriage return.
    QCOMPARE(config.readAll(), QByteArray(served).replace("\n", "\r\n"));
    const QStringList sampleFiles = QDir(QStringLiteral(QUORVANE_SAMPLE_DATA_DIR "/files"))
                                        .entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    QCOMPARE(QDir(workDir + QStringLiteral("/Data")).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name),
             sampleFiles);
    QCOMPARE(tlsServer->targets(), QList<QByteArray>{lumiaPath});

    // The family button fills the model list and the version list: "Open
    // Link" hands the first model's first version to the browser.
    QVERIFY(x.click(window, lumiaButton));
    QVERIFY(x.click(window, openLinkButton));
    QTRY_COMPARE_WITH_TIMEOUT(run.browsedLinks(), QStringList{firstLumiaLink}, 20000);

    closeAndExpectCleanExit(run, window);
}

void TestWineRun::chineseCodePageTempFolderAndLink()
{
    // GIVEN the ANSI code page 936, a temp folder named in Chinese and a link
    // with characters outside ASCII, WHEN the program runs and opens the link,
    // THEN it works in that folder and the browser gets the same address, as
    // itself or percent-encoded.
    const QString link = QStringLiteral("https://firmware.example.com/lumia/caf\u00e9/\u5f20.zip");
    serveFirstLumiaLink(link.toUtf8());

    ProgramRun run(x, QStringLiteral("\u5f20\u4e09"));
    const QString window = startUnderWine(run, QStringLiteral("zh_CN.UTF-8"));
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; ") + run.errorOutput()));
    QCOMPARE(run.workDirs().size(), 1);

    QVERIFY(x.click(window, lumiaButton));
    QVERIFY(x.click(window, openLinkButton));
    QTRY_COMPARE_WITH_TIMEOUT(run.browsedLinks().size(), 1, 20000);
    QCOMPARE(QUrl(run.browsedLinks().first()).toString(QUrl::FullyEncoded),
             QStringLiteral("https://firmware.example.com/lumia/caf%C3%A9/%E5%BC%A0.zip"));

    closeAndExpectCleanExit(run, window);
}

void TestWineRun::quotingLinkReachesTheBrowserAsOneAddress()
{
    // GIVEN a link whose double quotes would end the argument in the
    // browser's command line and add options of its own, WHEN it is opened,
    // THEN the browser is called once, with the whole link as one encoded
    // address.
    serveFirstLumiaLink("https://firmware.example.com/lumia/&quot; --new-window &quot;file:///etc/passwd");

    ProgramRun run(x);
    const QString window = startUnderWine(run, QStringLiteral("C.UTF-8"));
    QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no main window; ") + run.errorOutput()));

    QVERIFY(x.click(window, lumiaButton));
    QVERIFY(x.click(window, openLinkButton));
    const QStringList expected{
        QStringLiteral("https://firmware.example.com/lumia/%22%20--new-window%20%22file:///etc/passwd")};
    QTRY_COMPARE_WITH_TIMEOUT(run.browsedLinks(), expected, 20000);

    closeAndExpectCleanExit(run, window);
    QCOMPARE(run.browsedLinks(), expected);
}

QTEST_GUILESS_MAIN(TestWineRun)
#include "tst_winerun.moc"
