#include "modalbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
QMessageBox *visibleBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

SeenBox read(QMessageBox *box)
{
    SeenBox seen;
    seen.seen = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        seen.buttons.append(button->text());
        auto *push = qobject_cast<QPushButton *>(button);
        if (push && push->isDefault())
            seen.defaultButton = push->text();
    }
    return seen;
}

// Arms a poller for the duration of `action`; `onBox` decides per box
// whether to keep polling.
void watch(const std::function<void()> &action, const std::function<bool(QMessageBox *)> &onBox)
{
    QTimer poller;
    bool done = false;
    QObject::connect(&poller, &QTimer::timeout, [&] {
        if (done)
            return;
        if (QMessageBox *box = visibleBox())
            done = !onBox(box);
    });
    poller.start(10);
    action();
    poller.stop();
}
} // namespace

SeenBox closeNextBox(const std::function<void()> &action, int key, int timeoutMs)
{
    SeenBox seen;
    // The test fails the moment the time is up; polling goes on, so that a
    // box that comes later is still closed and the test ends instead of
    // waiting in that box's loop.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&seen, timeoutMs] {
        if (seen.seen)
            return;
        const QByteArray message = "no message box came up within " + QByteArray::number(timeoutMs) + " ms";
        QTest::qVerify(false, "a message box", message.constData(), __FILE__, __LINE__);
    });
    deadline.start(timeoutMs);
    watch(action, [&](QMessageBox *box) {
        seen = read(box);
        QTest::keyClick(box, Qt::Key(key));
        return false;
    });
    return seen;
}

QList<SeenBox> closeAllBoxes(const std::function<void()> &action)
{
    QList<SeenBox> boxes;
    watch(action, [&](QMessageBox *box) {
        boxes.append(read(box));
        QTest::keyClick(box, Qt::Key_Return);
        return true;
    });
    return boxes;
}
