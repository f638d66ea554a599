/*
 * Checks the resources embedded in the static library: three named entries must be present,
 * non-empty and stored without compression, the splash must decode as a 440 by 270 PNG with alpha,
 * and the icon must hold exactly one 48 by 48, 32-bit image with alpha. The last test shows a
 * notice twice, first with the translation catalogue only loaded and then with it installed, and
 * expects only the framework's button text to change. The translator is removed right after the
 * second box, so no later test sees translated text.
 */
#include <QImage>
#include <QImageReader>
#include <QResource>
#include <QTest>
#include <QTranslator>

#include "app/notices.h"
#include "modalbox.h"

// The resource tree lives in the static library; tests reference it as main does.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void storedUncompressed_data();
    void storedUncompressed();
    void splashImageIsRgbaPngOfTheSplashSize();
    void iconHoldsOne48PixelImageAt32Bits();
    void noticeButtonIsTranslatedOnlyOnceTheTranslatorIsInstalled();
};

void TestResources::initTestCase()
{
    // initTestCase runs before every other slot, so each ":/new/prefix1/..." path below resolves
    // only because the tree is registered here first.
    initResources();
}

void TestResources::storedUncompressed_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("splash") << QStringLiteral(":/new/prefix1/Splash1.png");
    QTest::newRow("icon") << QStringLiteral(":/new/prefix1/icon_default.ico");
    QTest::newRow("translation") << QStringLiteral(":/new/prefix1/qt_zh_CN.qm");
}

void TestResources::storedUncompressed()
{
    QFETCH(QString, path);
    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path + QStringLiteral(" is not embedded")));
    QVERIFY(resource.size() > 0);
    // Each of the three rows must pass all three checks, so one recompressed entry fails only its
    // own row.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
}

void TestResources::splashImageIsRgbaPngOfTheSplashSize()
{
    QImageReader reader(QStringLiteral(":/new/prefix1/Splash1.png"));
    // The format is checked before read(), so a file that decodes but is not a PNG still fails
    // here.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(440, 270));
    QVERIFY(image.hasAlphaChannel());
}

void TestResources::iconHoldsOne48PixelImageAt32Bits()
{
    QImageReader reader(QStringLiteral(":/new/prefix1/icon_default.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    // A count of 1 rules out extra sizes in the icon; read() then returns that single image.
    QCOMPARE(reader.imageCount(), 1);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(48, 48));
    QCOMPARE(image.depth(), 32);
    QVERIFY(image.hasAlphaChannel());
}

void TestResources::noticeButtonIsTranslatedOnlyOnceTheTranslatorIsInstalled()
{
    // A catalogue that only points at others would load as false here.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/new/prefix1/qt_zh_CN.qm")));

    // The first box is shown with the catalogue loaded but not installed, so the button must still
    // read "OK".
    const SeenBox before = closeNextBox(showUrlCopied);
    QVERIFY(before.seen);
    QCOMPARE(before.buttons, QStringList{QStringLiteral("OK")});

    // The translator stays installed only around the second box and is removed before any check
    // can end the test early.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const SeenBox after = closeNextBox(showUrlCopied);
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(after.seen);
    // The default button must carry the translated text as well, not only the button list.
    QCOMPARE(after.buttons, QStringList{QStringLiteral("确定")});
    QCOMPARE(after.defaultButton, QStringLiteral("确定"));
    // Only the framework's texts change; ours stay in English.
    QCOMPARE(after.title, QStringLiteral("Notice"));
    QCOMPARE(after.text, QStringLiteral("URL was copied to your clipboard!"));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
