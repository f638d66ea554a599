#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

// What a modal message box showed before the test closed it.
struct SeenBox
{
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;       // captions of every button
    QString defaultButton;     // caption of the default button
};

// Runs `action`, which is expected to raise one application-modal message
// box, and closes that box with `key` once it is up. Polls every 10 ms. When
// `action` is still running without a box after `timeoutMs`, the test fails
// there and then; a box that comes later is closed all the same.
SeenBox closeNextBox(const std::function<void()> &action, int key = Qt::Key_Return,
                     int timeoutMs = 5000);

// Closes, with Return, every box that comes up while `action` runs, and
// returns them in order.
QList<SeenBox> closeAllBoxes(const std::function<void()> &action);
