// Loaded into a program through Qt's generic plugin mechanism
// (QT_QPA_GENERIC_PLUGINS=startupprobe): the moment the window titled
// "Quorvane" is first exposed, it writes "shown" to the standard output and
// ends the process, so that the time from process start to the main window
// can be read from outside.

#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QWindow>

#include <tuple>

#include <unistd.h>

namespace {
class ShownProbe : public QObject
{
public:
    ShownProbe() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            auto *window = static_cast<QWindow *>(watched);
            if (window->isExposed() && window->title() == QLatin1String("Quorvane")) {
                static const char line[] = "shown\n";
                std::ignore = ::write(STDOUT_FILENO, line, sizeof line - 1);
                ::_exit(0);
            }
        }
        return false;
    }
};
} // namespace

class StartupProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startupprobe.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        return key == QLatin1String("startupprobe") ? new ShownProbe : nullptr;
    }
};

#include "startupprobe.moc"
