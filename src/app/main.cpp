#include <QApplication>
#include <QPixmap>
#include <QTranslator>

#include <memory>
#include <tuple>

#include "app/dialog.h"
#include "app/displayscaling.h"
#include "app/splash.h"
#include "catalogue/workdir.h"

int main(int argc, char *argv[])
{
    // The resources live in the static library; without this reference the
    // linker drops them.
    Q_INIT_RESOURCE(resources);

    enableDisplayScaling();
    QApplication app(argc, argv);
    // Asked for by name; where no such style exists this changes nothing.
    QApplication::setStyle(QStringLiteral("plastique"));

    tempRoot = tempRootFromEnvironment();
    workName = drawWorkName();
    workDir = composeWorkDir(tempRoot, workName);

    // Declared before the window so that it is released after it and before
    // the application object.
    auto splash = std::make_unique<Splash>();
    splash->setPixmap(QPixmap(QStringLiteral(":/new/prefix1/Splash1.png")));
    splash->show();
    QCoreApplication::processEvents();

    // Runs the whole download phase under the splash screen; ends the process
    // itself when the catalogue cannot be had.
    Dialog w;

    // The framework's own texts (standard buttons and the like) in Chinese,
    // from here on. A translation that fails to load simply changes nothing.
    QTranslator translator;
    std::ignore = translator.load(QStringLiteral(":/new/prefix1/qt_zh_CN.qm"));
    QCoreApplication::installTranslator(&translator);

    w.setWindowFlags((w.windowFlags() & ~Qt::WindowMaximizeButtonHint)
                     | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    w.setFixedSize(605, 480);
    w.show();
    splash->finish(&w);

    return app.exec();
}
