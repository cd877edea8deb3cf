#pragma once

#include "platform/report/ReportTemplate.h"

#include <QFont>

class QPainter;

// Lays out the text of a text object the same way for measuring during
// preparation and for drawing on any device: fonts are sized in hundredths
// of a millimetre, so wrapping does not depend on the device's resolution.
namespace report::layout {

// Space between a text object's border and its text, in mm.
inline constexpr double textPadding = 0.5;

QFont font(const FontStyle& style);
// The height in mm that the text needs when wrapped inside its width.
double textHeight(const TextObject& text);
// Where to cut the text so that the lines before the cut fit in `height` mm
// (padding included): 0 when no line fits, the text's length when all do.
// The text is taken with its line breaks as "\n".
qsizetype fittingLength(const TextObject& text, double height);
// Draws the text inside its rectangle; the painter works in mm.
void drawText(QPainter& painter, const TextObject& text);

} // namespace report::layout
