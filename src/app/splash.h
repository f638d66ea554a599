#pragma once

#include <QSplashScreen>

class QMouseEvent;

// The start-up splash screen. Unlike a plain QSplashScreen it stays up when
// clicked: it closes only once the main window is shown.
class Splash : public QSplashScreen
{
    Q_OBJECT

public:
    Splash();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
