// A probe that end-to-end tests load into the real program through Qt's
// generic plugin mechanism (QT_QPA_GENERIC_PLUGINS=boxprobe). It writes one
// JSON line per message box shown - title, text and button captions - to the
// file named by QUORVANE_BOX_LOG, so that a test outside the process can read
// what the user was told. It changes nothing in the program.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

namespace {
class BoxLogger : public QObject
{
public:
    explicit BoxLogger(const QString &path)
        : m_path(path)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                log(box);
        }
        return false;
    }

private:
    void log(QMessageBox *box)
    {
        QJsonArray buttons;
        const QList<QAbstractButton *> all = box->buttons();
        for (const QAbstractButton *button : all)
            buttons.append(button->text());
        const QJsonObject line{
            {QStringLiteral("title"), box->windowTitle()},
            {QStringLiteral("text"), box->text()},
            {QStringLiteral("buttons"), buttons},
        };
        QFile file(m_path);
        if (file.open(QIODevice::Append))
            file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }

    QString m_path;
};
} // namespace

class BoxProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "boxprobe.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        const QString path = qEnvironmentVariable("QUORVANE_BOX_LOG");
        if (key != QLatin1String("boxprobe") || path.isEmpty())
            return nullptr;
        return new BoxLogger(path);
    }
};

#include "boxprobe.moc"
