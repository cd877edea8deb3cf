/*
 * Sizes top-level windows against the free area of a screen. fillAvailableScreen resizes a window
 * to the primary screen's free area and maximizes it. keepInsideScreen shrinks and moves a normal
 * window so that it fits, frame included.
 */
#include "platform/ui/WindowSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The frame a window manager puts around a window; before the window is first
// mapped the frame is not known yet and a title bar with thin borders is assumed.
QMargins frameOf(const QWidget& window)
{
    // The frame is the difference between the outer and inner rectangles; the two are equal until
    // the window is mapped.
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    if (outer != inner)
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    return QMargins(4, 30, 4, 4);
}

} // namespace

void fillAvailableScreen(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void keepInsideScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // Maximized and full-screen windows are left as they are.
    if (!screen || window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect free = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room = free.size().shrunkBy(frame);
    // The window shrinks to the room but never below its minimum size, so a large minimum can
    // still overflow.
    const QSize fitted = window.size().boundedTo(room).expandedTo(window.minimumSize());
    if (fitted != window.size())
        window.resize(fitted);
    const QSize outer = fitted.grownBy(frame);
    const QPoint at = window.frameGeometry().topLeft();
    // The max keeps the bound valid when the window is wider than the area; it then sits at the
    // left edge. For example, with free 0..1919, outer width 800 and x 1500, x becomes 1120.
    const int x =
        std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width()));
    const int y =
        std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != at)
        window.move(x, y);
}
