#include "platform/ui/WindowSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void fillAvailableScreen(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
