#pragma once

class QWidget;

// Opens a window over the whole free area of its screen, maximized where a
// window manager offers that: journal lists, pages and the designer's canvas
// need the room.
void fillAvailableScreen(QWidget& window);

// Makes a window about to be shown fit into the free area of its screen,
// frame included: it is made smaller (never below its minimum size) and
// moved back onto the screen, so that no button of a form ends up off it.
void keepInsideScreen(QWidget& window);
