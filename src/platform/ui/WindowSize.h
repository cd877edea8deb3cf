#pragma once

class QWidget;

// Opens a window over the whole free area of its screen, maximized where a
// window manager offers that: journal lists, pages and the designer's canvas
// need the room.
void fillAvailableScreen(QWidget& window);
