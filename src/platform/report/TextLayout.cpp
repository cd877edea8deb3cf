/*
 * Measures and draws the text of text objects from one shared layout routine, so preparation and
 * drawing wrap the text the same way. font() turns a point size into a pixel size counted in
 * hundredths of a millimetre. lay() wraps the text to the object's width minus padding in those
 * units, and textHeight, fittingLength and drawText each run it on a fresh QTextLayout. drawText
 * then scales the painter down by 100, so the mm-based painter draws the layout exactly as it was
 * measured.
 */
#include "platform/report/TextLayout.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace report::layout {

namespace {

// Layout units are hundredths of a millimetre.
constexpr double unitsPerMm = 100;
constexpr double mmPerPoint = 25.4 / 72;

struct LaidOut
{
    double height = 0; // units
    double width = 0;  // of the widest line, units
};

// Lays the text out in layout units, lines starting at the top.
LaidOut lay(QTextLayout& textLayout, const TextObject& text)
{
    QString content = text.text;
    // Each break character is replaced one-for-one, so positions in the layout match positions in
    // text.text, which is what fittingLength returns.
    content.replace(QLatin1Char('\n'), QChar::LineSeparator);
    content.replace(QLatin1Char('\r'), QChar::LineSeparator);
    textLayout.setText(content);
    textLayout.setFont(font(text.font));
    QTextOption option;
    option.setWrapMode(text.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                     : QTextOption::NoWrap);
    option.setAlignment(text.alignment & Qt::AlignHorizontal_Mask);
    textLayout.setTextOption(option);

    // A 30 mm wide object gives (30 - 1) * 100 = 2900 units. An object no wider than its padding
    // gives 0 rather than a negative width.
    const double width = std::max(0.0, (text.rect.width() - 2 * textPadding) * unitsPerMm);
    LaidOut result;
    textLayout.beginLayout();
    for (QTextLine line = textLayout.createLine(); line.isValid(); line = textLayout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, result.height));
        result.height += line.height();
        result.width = std::max(result.width, line.naturalTextWidth());
    }
    textLayout.endLayout();
    return result;
}

} // namespace

QFont font(const FontStyle& style)
{
    QFont result(style.family);
    // Sizes outside what any document uses are brought back to it.
    const double points = std::clamp(style.size, 1.0, 500.0);
    // A 10 pt font becomes 10 * 25.4 / 72 * 100 = 352.8, rounded to a pixel size of 353.
    result.setPixelSize(int(std::lround(points * mmPerPoint * unitsPerMm)));
    result.setBold(style.bold);
    result.setItalic(style.italic);
    result.setUnderline(style.underline);
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setKerning(false);
    return result;
}

double textHeight(const TextObject& text)
{
    // An empty text needs no height at all, not even its padding.
    if (text.text.isEmpty())
        return 0;
    QTextLayout textLayout;
    return lay(textLayout, text).height / unitsPerMm + 2 * textPadding;
}

qsizetype fittingLength(const TextObject& text, double height)
{
    QTextLayout textLayout;
    lay(textLayout, text);
    // For a height of 10 mm the room is (10 - 1) * 100 = 900 units. The first line whose bottom
    // passes 900 gives the cut, which is 0 when that is the first line.
    const double room = (height - 2 * textPadding) * unitsPerMm;
    for (int i = 0; i < textLayout.lineCount(); ++i) {
        const QTextLine line = textLayout.lineAt(i);
        if (line.y() + line.height() > room)
            return line.textStart();
    }
    return text.text.size();
}

void drawText(QPainter& painter, const TextObject& text)
{
    if (text.text.isEmpty())
        return;
    QTextLayout textLayout;
    const LaidOut laidOut = lay(textLayout, text);
    const double height = laidOut.height / unitsPerMm;
    const QRectF box = text.rect.adjusted(textPadding, textPadding, -textPadding, -textPadding);
    double top = box.top();
    // AlignBottom is checked before AlignVCenter, and top alignment is the default. A text taller
    // than its box starts above the box when bottom or centre aligned.
    if (text.alignment & Qt::AlignBottom)
        top = box.bottom() - height;
    else if (text.alignment & Qt::AlignVCenter)
        top = box.top() + (box.height() - height) / 2;

    painter.save();
    // Only a text that runs out of its box needs a clip (each one costs the PDF a path).
    if (height > box.height() || laidOut.width / unitsPerMm > box.width())
        painter.setClipRect(text.rect, Qt::IntersectClip);
    painter.setPen(text.color);
    painter.translate(box.left(), top);
    // Scales back to layout units, so the layout draws at the same size it was measured at.
    painter.scale(1 / unitsPerMm, 1 / unitsPerMm);
    textLayout.draw(&painter, QPointF(0, 0));
    painter.restore();
}

} // namespace report::layout
