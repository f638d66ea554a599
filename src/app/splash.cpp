/*
 * Splash screen whose empty press handler keeps clicks from closing it.
 */
#include "splash.h"

Splash::Splash() = default;

void Splash::mousePressEvent(QMouseEvent *)
{
}
