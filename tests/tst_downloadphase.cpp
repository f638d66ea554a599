/*
 * Tests the program's start-up download phase and its shutdown against a local TestServer. init
 * gives each test a fresh server and WindowRun. Each test routes the configuration target and any
 * catalogue files, then builds the window with run->build(). It then checks what the server saw,
 * what landed in the working directory, which family buttons are enabled, which message boxes were
 * raised and what the banner label shows. kFamilies ties each catalogue name to its line in the
 * missing-family notice and to its button. On Unix, FifoWatch guards a FIFO planted above "Data",
 * so a banner that opened it can neither block the test nor go unnoticed. The shutdown tests call
 * run->destroy() and check which files and directories survive.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/dialog.h"
#include "app/processstrings.h"
#include "catalogue/workdir.h"
#include "testserver.h"
#include "windowrun.h"

namespace {
// The first configuration request goes to kConfig; every retry goes to kConfigRetry. Both start
// with kConfig, so a startsWith match picks up both.
const QByteArray kConfig = "/zelk/config.php";
const QByteArray kConfigRetry = "/zelk/config.php?increase=false";
// Whenever an Adservice entry exists, bannerLink is expected to be the server's URL for this path,
// not the URL given in the entry.
const QByteArray kBannerRedirect = "/zelk/redirect_to_ad.php";
// In the critical box, kHeader comes first, followed by the notice line of every family that was
// not declared.
const QString kHeader = QStringLiteral("The following item was not declared : \n\n");

// The nine families in the order the notice lists them.
struct Family
{
    const char *name;   // catalogue name
    const char *line;   // the notice's line
    const char *button; // object name
};
// The order matters: blankConfigurationDisablesEveryFamily builds the expected notice by joining
// the lines in this order. The button names are used exactly as the form spells them.
const Family kFamilies[] = {
    {"Asha Series", "ASHA Series\n", "pushButton_10"},
    {"BB5", "BB5 Series\n", "pushButton_11"},
    {"Care Suite", "Nokia CareSuite\n", "push_care_suite"},
    {"DCT4/WD2", "DCT4/WD2 Series\n", "pushButton_dct4"},
    {"DPM", "DataPackage Manager\n", "push_dpm"},
    {"Lumia Series", "Lumia Series\n", "push_lumia"},
    {"PHOENIX", "Phoenix\n", "Push_phoenix"},
    {"Software Updater", "Nokia Software Updater\n", "push_nsu"},
    {"X Series", "XSeries\n", "push_xseries"},
};

// This is the banner label's text while no image is shown. Three tests compare it verbatim.
const QString kEmptyBanner = QStringLiteral("<html><head/><body><p><br/></p></body></html>");

// A small PNG of one colour.
QByteArray png(Qt::GlobalColor colour)
{
    // The image is filled with one exact colour so that pixelsOf can count exact matches. PNG is
    // lossless, so the colour survives the round trip.
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// How many of the widget's drawn pixels have `colour`.
int pixelsOf(QWidget *widget, Qt::GlobalColor colour)
{
    // The widget is grabbed as it draws itself. Converting to RGB32 gives pixel() the same opaque
    // 0xffRRGGBB form that QColor::rgb() returns.
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = QColor(colour).rgb();
    int count = 0;
    // Every pixel is compared for exact equality, so blended edge pixels are not counted.
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            count += shot.pixel(x, y) == wanted ? 1 : 0;
    }
    return count;
}

#ifdef Q_OS_UNIX
// Watches a FIFO from a thread of its own until it is destroyed: whoever
// opens it for reading is let go at once (an open for writing succeeds only
// then) and noted, so that a reader can neither hang the test nor go unseen.
class FifoWatch
{
public:
    // Members are initialised in declaration order, so m_path and both atomics exist before the
    // thread starts. Starting the thread in the constructor means the FIFO is watched before the
    // window is built.
    explicit FifoWatch(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_thread(QThread::create([this] { watch(); }))
    {
        m_thread->start();
    }

    // Once m_stop is set, the loop notices it within about one sleep of 1 ms. The thread is waited
    // on before it is deleted.
    ~FifoWatch()
    {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
    }

    // The test thread reads this atomic flag after the banner has been drawn.
    bool readerCame() const { return m_readerCame; }

private:
    void watch()
    {
        while (!m_stop) {
            // A non-blocking open for writing fails while no reader has the FIFO open, and
            // succeeds once one does. That open releases the blocked reader, and closing the write
            // end at once gives the reader end of file.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_readerCame = true;
                ::close(fd);
            }
            // Polling every 1 ms keeps the time a reader waits short.
            QThread::msleep(1);
        }
    }

    const QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_readerCame{false};
    QThread *const m_thread;
};
#endif
} // namespace

// init and cleanup rebuild the server and the window around every test, so routes, request logs
// and boxes never carry over from one test to the next.
class TestDownloadPhase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstBodyEndsTheConfigurationFetch();
    void emptyAnswersAreRetriedWithFreshRequests();
    void configIniHoldsTheServiceBytes();
    void blankConfigurationDisablesEveryFamily();
    void oneMissingFamily_data();
    void oneMissingFamily();
    void everyFamilyDeclaredRaisesNoBox();
    void bannerNeedsBothAdvertisingNames_data();
    void bannerNeedsBothAdvertisingNames();
    void bannerShowsTheLastImage_data();
    void bannerShowsTheLastImage();
    void bannerEscapesTheImageName();
    void bannerShowsTheServedImage_data();
    void bannerShowsTheServedImage();
    void bannerSkipsAnUnsafeImageName();
    void shutDownRemovesTheWorkingDirectory();
    void shutDownGivesUpOnAnUndeletableDirectory();
    void shutDownNeverRemovesTheCurrentDirectory();
    void shutDownNeverRemovesThroughALink();

private:
    // Builds entries for the nine catalogue names, each pointing at /data/family.xml, and leaves
    // out the one equal to except. The default empty string matches no name, so all nine are kept.
    QList<CatalogueEntry> families(const QString &except = QString()) const;
    // The lookup is by object name. The tests dereference the result directly.
    QPushButton *button(const char *name) const;

    TestServer *server = nullptr;
    WindowRun *run = nullptr;
};

// A new server per test means request counts start at zero.
void TestDownloadPhase::init()
{
    server = new TestServer;
    QVERIFY(server->listen());
    run = new WindowRun(*server);
}

// run is deleted before server because WindowRun was built from a reference to *server.
void TestDownloadPhase::cleanup()
{
    delete run;
    run = nullptr;
    delete server;
    server = nullptr;
}

QList<CatalogueEntry> TestDownloadPhase::families(const QString &except) const
{
    QList<CatalogueEntry> entries;
    for (const Family &family : kFamilies) {
        const QString name = QString::fromUtf8(family.name);
        // The comparison is exact and case-sensitive.
        if (name != except)
            entries.append({name, server->url("/data/family.xml")});
    }
    return entries;
}

QPushButton *TestDownloadPhase::button(const char *name) const
{
    return run->dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

void TestDownloadPhase::firstBodyEndsTheConfigurationFetch()
{
    server->route(kConfig, catalogueConfig(families()));
    QVERIFY(run->build());
    // Exactly one request and no retry: the first non-empty body ends the fetch.
    QCOMPARE(server->count(kConfig), 1);
    QCOMPARE(server->count(kConfigRetry), 0);
    QVERIFY(xmlSyncEnabled);
}

void TestDownloadPhase::emptyAnswersAreRetriedWithFreshRequests()
{
    // The server keeps every connection open, so a retry made on the
    // previous attempt's connection would show on the wire.
    TestServer::Response first;
    // The server keeps every connection open, so a request sent over an old connection would carry
    // that connection's id again.
    first.keepAlive = true;
    // The copy keeps keepAlive. Judging by the expected targets below, the retry target answers
    // empty twice before sending the body. With the empty first answer, that makes four
    // configuration requests: one to kConfig and three to kConfigRetry.
    TestServer::Response retry = first;
    retry.body = catalogueConfig(families());
    retry.emptyTimes = 2;
    server->route(kConfig, first);
    server->route(kConfigRetry, retry);
    QVERIFY(run->build());

    QList<QByteArray> configRequests;
    QSet<int> connections;
    for (const TestServer::Request &request : server->requests()) {
        // Only configuration requests are kept here; family-file and other requests are skipped.
        if (!request.target.startsWith(kConfig))
            continue;
        configRequests.append(request.target);
        connections.insert(request.connection);
    }
    QCOMPARE(configRequests, (QList<QByteArray>{kConfig, kConfigRetry, kConfigRetry, kConfigRetry}));
    // The number of distinct connection ids must equal the number of requests, so each of the four
    // requests used a connection of its own.
    QCOMPARE(connections.size(), configRequests.size());
    // Each request carries the one User-Agent of a fresh fetch object.
    for (const TestServer::Request &request : server->requests())
        QCOMPARE(request.headerValues("User-Agent"), QList<QByteArray>{"Zelk/2.0"});
    // No box is raised, since all nine families arrive in the end.
    QVERIFY(run->boxes.isEmpty());
}

void TestDownloadPhase::configIniHoldsTheServiceBytes()
{
    // The body carries UTF-8 bytes, a tab and an extra section, all of which must reach config.ini
    // byte for byte.
    const QByteArray body = catalogueConfig(families()) + "; comment with UTF-8: \xe5\x9b\xba\xe4\xbb\xb6\n"
                            + "[extra]\nkey=value\twith tab\n";
    server->route(kConfig, body);
    QVERIFY(run->build());
    QFile config(workDir + QStringLiteral("config.ini"));
    QVERIFY(config.open(QIODevice::ReadOnly));
#ifdef Q_OS_WIN
    // On Windows, every \n is expected as \r\n; for example, "key=value\twith tab\n" ends in
    // "\r\n".
    QCOMPARE(config.readAll(), QByteArray(body).replace("\n", "\r\n"));
#else
    QCOMPARE(config.readAll(), body);
#endif
}

void TestDownloadPhase::blankConfigurationDisablesEveryFamily()
{
    // A single space is not empty, yet it declares no family.
    server->route(kConfig, QByteArray(" "));
    QVERIFY(run->build());
    QFile config(workDir + QStringLiteral("config.ini"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), QByteArray(" "));

    QString lines;
    for (const Family &family : kFamilies) {
        lines += QString::fromUtf8(family.line);
        QVERIFY2(!button(family.button)->isEnabled(), family.button);
    }
    // Exactly one critical box is expected, titled Quorvane, with one button. It lists all nine
    // lines after kHeader.
    QCOMPARE(run->boxes.size(), 1);
    const SeenBox &box = run->boxes.first();
    QCOMPARE(box.title, QStringLiteral("Quorvane"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, kHeader + lines);
    QCOMPARE(box.buttons.size(), 1);
    // Without an Adservice entry, no banner link is set, while XML syncing stays enabled.
    QVERIFY(bannerLink.isEmpty());
    QVERIFY(xmlSyncEnabled);
}

void TestDownloadPhase::oneMissingFamily_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("buttonName");
    for (const Family &family : kFamilies) {
        QTest::newRow(family.name) << QString::fromUtf8(family.name) << QString::fromUtf8(family.line)
                                   << QString::fromLatin1(family.button);
    }
}

void TestDownloadPhase::oneMissingFamily()
{
    QFETCH(QString, name);
    QFETCH(QString, line);
    QFETCH(QString, buttonName);
    // Leaving out one family, for example "DPM", makes the expected box text kHeader +
    // "DataPackage Manager\n".
    server->route(kConfig, catalogueConfig(families(name)));
    QVERIFY(run->build());

    QCOMPARE(run->boxes.size(), 1);
    QCOMPARE(run->boxes.first().text, kHeader + line);
    // Only the missing family's button is disabled; the other eight stay enabled.
    for (const Family &family : kFamilies)
        QCOMPARE(button(family.button)->isEnabled(), buttonName != QLatin1String(family.button));
}

void TestDownloadPhase::everyFamilyDeclaredRaisesNoBox()
{
    server->route(kConfig, catalogueConfig(families()));
    QVERIFY(run->build());
    QVERIFY(run->boxes.isEmpty());
    for (const Family &family : kFamilies)
        QVERIFY2(button(family.button)->isEnabled(), family.button);
}

void TestDownloadPhase::bannerNeedsBothAdvertisingNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("neither") << QStringList{};
    QTest::newRow("only Adservice") << QStringList{"Adservice"};
    QTest::newRow("only Adservice_img") << QStringList{"Adservice_img"};
    // The lowercase adservice_img does not count, so even with both names present no banner is
    // built.
    QTest::newRow("both, but no Adservice_img entry in the table")
        << QStringList{"Adservice", "adservice_img"};
}

void TestDownloadPhase::bannerNeedsBothAdvertisingNames()
{
    QFETCH(QStringList, names);
    QList<CatalogueEntry> entries = families();
    // Every extra entry points at the same /ad/banner.png, whose body is not a real image.
    for (const QString &name : names)
        entries.append({name, server->url("/ad/banner.png")});
    server->route("/ad/banner.png", QByteArray("PNG"));
    server->route(kConfig, catalogueConfig(entries));
    QVERIFY(run->build());

    auto *banner = run->dialog->findChild<QLabel *>(QStringLiteral("ad_label"));
    // In every row, the banner keeps its empty markup, and neither a link nor an image name is
    // set.
    QCOMPARE(banner->text(), kEmptyBanner);
    QVERIFY(bannerLink.isEmpty());
    QVERIFY(adImageName.isEmpty());
    // Each entry's file once, with the data files; no second banner fetch.
    QCOMPARE(server->count("/ad/banner.png"), names.size());
}

void TestDownloadPhase::bannerShowsTheLastImage_data()
{
    QTest::addColumn<int>("images");
    QTest::newRow("one image") << 1;
    QTest::newRow("two images") << 2;
}

void TestDownloadPhase::bannerShowsTheLastImage()
{
    QFETCH(int, images);
    QList<CatalogueEntry> entries = families();
    // The Adservice entry points at redirect.txt, yet bannerLink is expected to be the server's
    // redirect path.
    entries.append({"Adservice", server->url("/ad/redirect.txt")});
    // Each image gets its own body so that its written file can be matched to it.
    for (int i = 1; i <= images; ++i) {
        const QByteArray target = "/ad/banner" + QByteArray::number(i) + ".png";
        server->route(target, "PNG image " + QByteArray::number(i));
        entries.append({"Adservice_img", server->url(target)});
    }
    server->route(kConfig, catalogueConfig(entries));
    QVERIFY(run->build());

    QCOMPARE(bannerLink, server->url(kBannerRedirect));
    // The last Adservice_img entry wins: with two images, the banner shows banner2.png.
    const QString last = QStringLiteral("banner%1.png").arg(images);
    QCOMPARE(adImageName, last);
    QCOMPARE(adImageUrl, server->url("/ad/" + last.toLatin1()));
    auto *banner = run->dialog->findChild<QLabel *>(QStringLiteral("ad_label"));
    // The link goes to about:blank. The image source is workDir as a fully encoded file URL,
    // followed by "Data/" and the name.
    QCOMPARE(banner->text(), QStringLiteral("<a href=about:blank><p align=center><img src=\"")
                                 + QUrl::fromLocalFile(workDir).toString(QUrl::FullyEncoded)
                                 + QStringLiteral("Data/") + last + QStringLiteral("\"></p></a>"));
    // Every image, not only the last, is stored in Data with its own body.
    for (int i = 1; i <= images; ++i) {
        const QByteArray target = "/ad/banner" + QByteArray::number(i) + ".png";
        // Once with the data files, once more for the banner.
        QCOMPARE(server->count(target), 2);
        QFile image(run->dataFile(QStringLiteral("banner%1.png").arg(i)));
        QVERIFY(image.open(QIODevice::ReadOnly));
        QCOMPARE(image.readAll(), "PNG image " + QByteArray::number(i));
    }
}

void TestDownloadPhase::bannerEscapesTheImageName()
{
    // A name that would close the attribute and add markup of its own.
    const QByteArray target = "/ad/x'><b>&big<img src=y.png";
    QList<CatalogueEntry> entries = families();
    entries.append({"Adservice", server->url("/ad/r")});
    // The entry's URL is wrapped in double quotes, yet adImageName is expected to be the bare
    // name.
    entries.append({"Adservice_img", QString::fromUtf8("\"" + server->url(target).toUtf8() + "\"")});
    server->route(kConfig, catalogueConfig(entries));
    QVERIFY(run->build());

    auto *banner = run->dialog->findChild<QLabel *>(QStringLiteral("ad_label"));
    const QString name = QStringLiteral("x'><b>&big<img src=y.png");
    QCOMPARE(adImageName, name);
    // Inside the double-quoted src, ">", "<" and the space are percent-encoded and "&" becomes
    // "&amp;", while "'" stays. So "x'><b>&big<img src=y.png" becomes
    // "x'%3E%3Cb%3E&amp;big%3Cimg%20src=y.png".
    QCOMPARE(banner->text(), QStringLiteral("<a href=about:blank><p align=center><img src=\"")
                                 + QUrl::fromLocalFile(workDir).toString(QUrl::FullyEncoded)
                                 + QStringLiteral("Data/x'%3E%3Cb%3E&amp;big%3Cimg%20src=y.png")
                                 + QStringLiteral("\"></p></a>"));
}

void TestDownloadPhase::bannerShowsTheServedImage_data()
{
    // target is the path the image is served from; name is the adImageName expected from it.
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("name");
    // What waits where the name, read as a URL, would lead: above "Data",
    // another image or a FIFO that blocks whoever opens it; inside "Data",
    // another image, fetched for a catalogue entry of its own.
    QTest::addColumn<QString>("decoyAbove");
    QTest::addColumn<QString>("decoyInData");

    // Read as a URL, "..%2f..%2fdecoy.png" would climb from Data up to tempRoot's decoy.png.
    QTest::newRow("encoded slashes to an image above Data")
        << QByteArray("/ad/..%2f..%2fdecoy.png") << QStringLiteral("..%2f..%2fdecoy.png") << QStringLiteral("image")
        << QString();
    QTest::newRow("encoded slashes to a FIFO above Data")
        << QByteArray("/ad/..%2f..%2fdecoy.png") << QStringLiteral("..%2f..%2fdecoy.png") << QStringLiteral("fifo")
        << QString();
    // Read as a URL, this name would mean the file ad.php, so a blue ad.php is placed in Data.
    QTest::newRow("query and fragment")
        << QByteArray("/ad/ad.php?id=7#top") << QStringLiteral("ad.php?id=7#top") << QString() << QStringLiteral("ad.php");
    QTest::newRow("fragment")
        << QByteArray("/ad/ad.png#top") << QStringLiteral("ad.png#top") << QString() << QStringLiteral("ad.png");
    // Decoded, %41 is "A", which would lead to bAnner.png instead.
    QTest::newRow("percent-encoded letter")
        << QByteArray("/ad/b%41nner.png") << QStringLiteral("b%41nner.png") << QString() << QStringLiteral("bAnner.png");
}

// The banner reads exactly the file written to "Data", whatever the name
// would mean as a URL.
void TestDownloadPhase::bannerShowsTheServedImage()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, name);
    QFETCH(QString, decoyAbove);
    QFETCH(QString, decoyInData);
#ifdef Q_OS_WIN
    if (name.contains(QLatin1Char('?')))
        QSKIP("Windows takes no '?' in a file name: the image is never written");
#endif

    // Data/../../ is the test's temporary folder.
    const QString abovePath = tempRoot + QStringLiteral("/decoy.png");
    if (decoyAbove == QLatin1String("image")) {
        QFile image(abovePath);
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(png(Qt::blue));
    }
#ifdef Q_OS_UNIX
    std::unique_ptr<FifoWatch> fifo;
    if (decoyAbove == QLatin1String("fifo")) {
        // The FIFO is created with mode 0600, and the watcher starts right away so that any reader
        // is released.
        QCOMPARE(::mkfifo(QFile::encodeName(abovePath).constData(), 0600), 0);
        fifo = std::make_unique<FifoWatch>(abovePath);
    }
#else
    if (decoyAbove == QLatin1String("fifo"))
        QSKIP("no FIFOs here");
#endif

    TestServer::Response image;
    image.body = png(Qt::red);
    // Whatever form the request's path takes on the wire.
    server->setFallback(image);
    QList<CatalogueEntry> entries = families();
    if (!decoyInData.isEmpty()) {
        // The decoy is fetched as its own "Other" entry, so it lands in Data under decoyInData.
        const QByteArray decoyTarget = "/other/" + decoyInData.toUtf8();
        server->route(decoyTarget, png(Qt::blue));
        entries.append({"Other", server->url(decoyTarget)});
    }
    entries.append({"Adservice", server->url("/ad/r")});
    entries.append({"Adservice_img", server->url(target)});
    server->route(kConfig, catalogueConfig(entries));
    QVERIFY(run->build());
    // The name is kept literally: for example, "b%41nner.png", not "bAnner.png".
    QCOMPARE(adImageName, name);
    QFile written(run->dataFile(name));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file at the literal name holds the served red PNG.
    QCOMPARE(written.readAll(), image.body);
    if (!decoyInData.isEmpty())
        QVERIFY(QFile::exists(run->dataFile(decoyInData)));

    auto *banner = run->dialog->findChild<QLabel *>(QStringLiteral("ad_label"));
    // At least one red pixel and no blue one: the banner drew the served image, not a decoy.
    QVERIFY(pixelsOf(banner, Qt::red) > 0);
    QCOMPARE(pixelsOf(banner, Qt::blue), 0);
#ifdef Q_OS_UNIX
    // fifo stays null on rows without a FIFO.
    QVERIFY2(!fifo || !fifo->readerCame(), "the banner opened the FIFO above Data");
#endif
}

void TestDownloadPhase::bannerSkipsAnUnsafeImageName()
{
    QList<CatalogueEntry> entries = families();
    entries.append({"Adservice", server->url("/ad/r")});
    // An image named CON is served and listed as the Adservice_img entry.
    entries.append({"Adservice_img", server->url("/ad/CON")});
    server->route("/ad/CON", QByteArray("PNG"));
    server->route(kConfig, catalogueConfig(entries));
    QVERIFY(run->build());

    auto *banner = run->dialog->findChild<QLabel *>(QStringLiteral("ad_label"));
    QCOMPARE(banner->text(), kEmptyBanner);
    QVERIFY(adImageName.isEmpty());
    // The image is skipped, but the banner link is still set from the Adservice entry.
    QCOMPARE(bannerLink, server->url(kBannerRedirect));
    QVERIFY(!QFile::exists(run->dataFile(QStringLiteral("CON"))));
}

void TestDownloadPhase::shutDownRemovesTheWorkingDirectory()
{
    // This minimal family file lets clicking push_lumia load it without raising a box.
    server->route("/data/family.xml", QByteArray("<f><m value=\"M\"/></f>"));
    server->route(kConfig, catalogueConfig(families()));
    QVERIFY(run->build());
    // A family file is open when the window goes.
    const QList<SeenBox> boxes = closeAllBoxes([this] { button("push_lumia")->click(); });
    QVERIFY(boxes.isEmpty());
    QVERIFY(QFile::exists(run->dataFile(QStringLiteral("family.xml"))));

    // destroy removes the working directory but leaves tempRoot in place.
    run->destroy();
    QVERIFY(!QDir(workDir).exists());
    QVERIFY(QDir(tempRoot).exists());
}

void TestDownloadPhase::shutDownGivesUpOnAnUndeletableDirectory()
{
    server->route(kConfig, catalogueConfig(families()));
    QVERIFY(run->build());
    // held.bin sits inside Data, so Data and the working directory cannot be fully removed while
    // it stays.
    const QString locked = run->dataFile(QStringLiteral("held.bin"));
    QFile file(locked);
    QVERIFY(file.open(QIODevice::WriteOnly));
#ifdef Q_OS_WIN
    // Windows refuses to delete a file that is held open, as another program
    // would hold it: it stays open to the end.
#else
    file.close();

    // Stands for a file another program holds open: nothing may delete it.
    // Root ignores permissions, so it gets an immutable file instead.
    const QString data = run->dataFile(QString());
    const bool asRoot = ::geteuid() == 0;
    // The guard undoes the lock on every exit, including QSKIP and a failed check, so cleanup can
    // delete the files.
    const auto unlock = qScopeGuard([&] {
        if (asRoot)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), locked});
        else
            QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (asRoot) {
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
            QSKIP("no immutable files here");
    } else {
        // Without write permission, nothing can be unlinked from Data.
        QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
    }
#endif

    run->destroy(); // returns although the directory cannot go
    QVERIFY(QFile::exists(locked));
    // config.ini, outside Data, is still removed: destroy deletes what it can.
    QVERIFY(!QFile::exists(workDir + QStringLiteral("config.ini")));
}

void TestDownloadPhase::shutDownNeverRemovesTheCurrentDirectory()
{
    server->route(kConfig, catalogueConfig(families()));
    QVERIFY(run->build());

    // A separate directory holding keep.txt becomes the current directory.
    QTemporaryDir current;
    QVERIFY(QFile(current.filePath(QStringLiteral("keep.txt"))).open(QIODevice::WriteOnly));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    // The previous current directory is restored on every exit.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

    // An empty path would name the current directory.
    workDir.clear();
    // With workDir empty, destroy must leave the current directory's contents alone.
    run->destroy();
    QVERIFY(QFile::exists(current.filePath(QStringLiteral("keep.txt"))));
}

void TestDownloadPhase::shutDownNeverRemovesThroughALink()
{
#ifndef Q_OS_UNIX
    QSKIP("plants a symbolic link");
#endif
    server->route(kConfig, catalogueConfig(families()));
    QVERIFY(run->build());
    // Right after the build, the program still owns its working directory.
    QVERIFY(ownsWorkDir());

    // While the program runs, another takes the working directory's place
    // with a link to a folder of its own.
    QTemporaryDir victim;
    QVERIFY(victim.isValid());
    QVERIFY(QDir(victim.path()).mkdir(QStringLiteral("Data")));
    QFile kept(victim.filePath(QStringLiteral("Data/kept.xml")));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    // workDir ends in a separator, as workDir + "config.ini" shows. cleanPath drops it so the link
    // is made at, and checked as, the directory's own path.
    const QString workPath = QDir::cleanPath(workDir);
    QVERIFY(QDir(workPath).removeRecursively());
    QVERIFY(QFile::link(victim.path(), workPath));

    // Once the link replaces the directory, ownership is no longer recognised.
    QVERIFY(!ownsWorkDir());
    run->destroy();
    QVERIFY(QFile::exists(victim.filePath(QStringLiteral("Data/kept.xml"))));
    // The victim's file and the link itself both survive destroy.
    QVERIFY(QFileInfo(workPath).isSymLink());
}

QTEST_MAIN(TestDownloadPhase)
#include "tst_downloadphase.moc"
