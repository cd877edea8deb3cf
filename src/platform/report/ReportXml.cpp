/*
 * Converts report templates and prepared pages to and from XML held in byte arrays. Writer walks
 * the model with QXmlStreamWriter and leaves out attributes equal to the fallbacks that Reader
 * supplies, so values equal to the defaults come back unchanged. Reader wraps QXmlStreamReader and
 * turns every parse problem into a ReportError carrying the line number. TemplateReader drives it
 * element by element, so each read helper must leave the stream at the end of its element before
 * the next nextElement call. The name tables are shared by both directions, so a value's spelling
 * on disk is defined in one place.
 */
#include "platform/report/ReportXml.h"

#include "platform/report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <utility>

namespace report::xml {

namespace {

// Root element names. The version is written on each root; root() refuses any other value, but
// reads a root without a version as this one.
const QString templateRoot = QStringLiteral("Report");
const QString preparedRoot = QStringLiteral("PreparedReport");
const QString formatVersion = QStringLiteral("1");

// Each table pairs a model value with its spelling in the file. nameOf writes the first entry for
// a value the table lacks, and Reader::choice matches spellings without regard to case.
constexpr std::array<std::pair<StretchMode, const char*>, 3> stretchNames{{
    {StretchMode::None, "none"},
    {StretchMode::Actual, "actual"},
    {StretchMode::MaxHeight, "max"},
}};

constexpr std::array<std::pair<LineStyle, const char*>, 2> lineStyleNames{{
    {LineStyle::Solid, "solid"},
    {LineStyle::Dash, "dash"},
}};

// The writer masks out the horizontal part before the lookup. A result not in this table, such as
// no horizontal flag at all, is written as left.
constexpr std::array<std::pair<Qt::AlignmentFlag, const char*>, 4> horizontalNames{{
    {Qt::AlignLeft, "left"},
    {Qt::AlignHCenter, "center"},
    {Qt::AlignRight, "right"},
    {Qt::AlignJustify, "justify"},
}};

// The reader ORs the horizontal and vertical choices back into one alignment.
constexpr std::array<std::pair<Qt::AlignmentFlag, const char*>, 3> verticalNames{{
    {Qt::AlignTop, "top"},
    {Qt::AlignVCenter, "center"},
    {Qt::AlignBottom, "bottom"},
}};

// Millimetres with at most three decimals and no trailing zeros.
QString number(double value)
{
    // Rounds to three decimals first. The 'f' format always leaves a decimal point, so the loop
    // stops there and never eats zeros of the whole part: 10 gives "10.000", then "10.", then
    // "10", while 12.25 gives "12.25".
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value rounds to "-0.000", which trims to "-0"; it is written as "0" instead.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Linear search of a name table. A value the table does not hold falls back to its first name
// rather than an empty string, so choice() can still read the attribute back.
template <typename Table, typename Value> QString nameOf(const Table& table, Value value)
{
    for (const auto& [item, name] : table)
        if (item == value)
            return QString::fromLatin1(name);
    return QString::fromLatin1(table.front().second);
}

// Lists the set sides in a fixed order, for example "left,bottom". No sides gives an empty string,
// which optional() drops.
QString frameSides(const Frame& frame)
{
    QStringList sides;
    if (frame.left)
        sides << QStringLiteral("left");
    if (frame.top)
        sides << QStringLiteral("top");
    if (frame.right)
        sides << QStringLiteral("right");
    if (frame.bottom)
        sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(','));
}

// ---- writing ----

class Writer
{
public:
    // Writes into the caller's byte array, which must outlive the writer; auto-formatting puts
    // each element on its own indented line.
    explicit Writer(QByteArray& bytes) : m_xml(&bytes) { m_xml.setAutoFormatting(true); }

    // Call once before any content and match it with finish(), which closes the root element and
    // the document.
    void start(const QString& root)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(root);
        m_xml.writeAttribute(QStringLiteral("version"), formatVersion);
    }
    void finish()
    {
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

    // An empty list writes no element, and the reader then leaves the variables empty.
    void variables(const std::vector<ReportVariable>& variables)
    {
        if (variables.empty())
            return;
        m_xml.writeStartElement(QStringLiteral("Variables"));
        for (const ReportVariable& variable : variables) {
            m_xml.writeStartElement(QStringLiteral("Variable"));
            m_xml.writeAttribute(QStringLiteral("name"), variable.name);
            m_xml.writeAttribute(QStringLiteral("expression"), variable.expression);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // The script goes in as character data, escaped by the writer; an empty script writes no
    // element.
    void script(const QString& text)
    {
        if (text.isEmpty())
            return;
        m_xml.writeStartElement(QStringLiteral("Script"));
        m_xml.writeCharacters(text);
        m_xml.writeEndElement();
    }

    // Orientation and the size of the paper held upright are always written. resetPageNumbers is
    // written only when set, which matches the reader's false fallback.
    void page(const ReportPage& page)
    {
        const PageSettings& settings = page.settings;
        m_xml.writeStartElement(QStringLiteral("Page"));
        optional(QStringLiteral("name"), page.name);
        m_xml.writeAttribute(QStringLiteral("width"), number(settings.width));
        m_xml.writeAttribute(QStringLiteral("height"), number(settings.height));
        m_xml.writeAttribute(QStringLiteral("orientation"), settings.landscape
                                                                ? QStringLiteral("landscape")
                                                                : QStringLiteral("portrait"));
        m_xml.writeAttribute(QStringLiteral("leftMargin"), number(settings.leftMargin));
        m_xml.writeAttribute(QStringLiteral("topMargin"), number(settings.topMargin));
        m_xml.writeAttribute(QStringLiteral("rightMargin"), number(settings.rightMargin));
        m_xml.writeAttribute(QStringLiteral("bottomMargin"), number(settings.bottomMargin));
        if (page.resetPageNumbers)
            m_xml.writeAttribute(QStringLiteral("resetPageNumbers"), boolean(true));
        for (const Band& band : page.bands)
            this->band(band);
        m_xml.writeEndElement();
    }

    // Prepared pages keep only the paper size and their objects, whose rectangles are already in
    // paper coordinates. Pictures are embedded so the file needs nothing beside it.
    void preparedPage(const PreparedPage& page)
    {
        m_xml.writeStartElement(QStringLiteral("Page"));
        m_xml.writeAttribute(QStringLiteral("width"), number(page.paperSize.width()));
        m_xml.writeAttribute(QStringLiteral("height"), number(page.paperSize.height()));
        objects(page.objects, true);
        m_xml.writeEndElement();
    }

private:
    // Skips empty values. The reader's text() gives an empty string for a missing attribute, so
    // both cases read back alike.
    void optional(const QString& name, const QString& value)
    {
        if (!value.isEmpty())
            m_xml.writeAttribute(name, value);
    }

    // Attributes equal to the reader's fallbacks are left out: stretch and startNewPage appear
    // only when true, and printOnFirstPage only when false. Band pictures that name a file are not
    // embedded.
    void band(const Band& band)
    {
        m_xml.writeStartElement(QStringLiteral("Band"));
        m_xml.writeAttribute(QStringLiteral("kind"), bandKindName(band.kind));
        optional(QStringLiteral("name"), band.name);
        m_xml.writeAttribute(QStringLiteral("height"), number(band.height));
        optional(QStringLiteral("dataset"), band.dataset);
        optional(QStringLiteral("condition"), band.condition);
        if (band.stretch)
            m_xml.writeAttribute(QStringLiteral("stretch"), boolean(true));
        if (band.startNewPage)
            m_xml.writeAttribute(QStringLiteral("startNewPage"), boolean(true));
        if (!band.printOnFirstPage)
            m_xml.writeAttribute(QStringLiteral("printOnFirstPage"), boolean(false));
        optional(QStringLiteral("onBeforePrint"), band.onBeforePrint);
        objects(band.objects, false);
        m_xml.writeEndElement();
    }

    // A template so it takes the object lists of bands and of prepared pages alike; std::visit
    // picks the object() overload for the variant's type.
    template <typename Objects> void objects(const Objects& objects, bool embedPictures)
    {
        for (const ReportObject& object : objects) {
            std::visit([&](const auto& item) { this->object(item, embedPictures); }, object);
        }
    }

    // The rectangle goes out as left, top, width and height, which the reader passes back to the
    // QRectF constructor in the same order.
    void common(const ObjectBase& object)
    {
        optional(QStringLiteral("name"), object.name);
        m_xml.writeAttribute(QStringLiteral("left"), number(object.rect.left()));
        m_xml.writeAttribute(QStringLiteral("top"), number(object.rect.top()));
        m_xml.writeAttribute(QStringLiteral("width"), number(object.rect.width()));
        m_xml.writeAttribute(QStringLiteral("height"), number(object.rect.height()));
        if (object.stretch != StretchMode::None)
            m_xml.writeAttribute(QStringLiteral("stretch"), nameOf(stretchNames, object.stretch));
        optional(QStringLiteral("onBeforePrint"), object.onBeforePrint);
    }

    // Writes a colour only when it is valid and differs from the fallback the reader uses for it.
    // For fills the fallback is the invalid colour, so any valid fill is written.
    void color(const QString& name, const QColor& color, const QColor& usual)
    {
        if (color.isValid() && color != usual)
            m_xml.writeAttribute(name, color.name());
    }

    // The width is compared with a default-constructed Frame, so changing that default also
    // changes which widths are written.
    void frame(const Frame& frame)
    {
        optional(QStringLiteral("frame"), frameSides(frame));
        if (frame.width != Frame().width)
            m_xml.writeAttribute(QStringLiteral("frameWidth"), number(frame.width));
        color(QStringLiteral("frameColor"), frame.color, Qt::black);
    }

    // Font family, size and both alignments are always written; the flags only when they differ
    // from the reader's fallbacks. The text becomes the element's character data, written last
    // because attributes must come before it.
    void object(const TextObject& text, bool)
    {
        m_xml.writeStartElement(QStringLiteral("Text"));
        common(text);
        optional(QStringLiteral("format"), text.displayFormat);
        if (!text.wordWrap)
            m_xml.writeAttribute(QStringLiteral("wordWrap"), boolean(false));
        m_xml.writeAttribute(QStringLiteral("font"), text.font.family);
        m_xml.writeAttribute(QStringLiteral("size"), number(text.font.size));
        if (text.font.bold)
            m_xml.writeAttribute(QStringLiteral("bold"), boolean(true));
        if (text.font.italic)
            m_xml.writeAttribute(QStringLiteral("italic"), boolean(true));
        if (text.font.underline)
            m_xml.writeAttribute(QStringLiteral("underline"), boolean(true));
        m_xml.writeAttribute(
            QStringLiteral("align"),
            nameOf(horizontalNames,
                   Qt::AlignmentFlag(int(text.alignment & Qt::AlignHorizontal_Mask))));
        m_xml.writeAttribute(
            QStringLiteral("valign"),
            nameOf(verticalNames, Qt::AlignmentFlag(int(text.alignment & Qt::AlignVertical_Mask))));
        color(QStringLiteral("color"), text.color, Qt::black);
        color(QStringLiteral("fill"), text.fill, QColor());
        frame(text.frame);
        m_xml.writeCharacters(text.text);
        m_xml.writeEndElement();
    }

    void object(const LineObject& line, bool)
    {
        m_xml.writeStartElement(QStringLiteral("Line"));
        common(line);
        // The line width is written even when it equals the default.
        m_xml.writeAttribute(QStringLiteral("lineWidth"), number(line.width));
        color(QStringLiteral("color"), line.color, Qt::black);
        if (line.style != LineStyle::Solid)
            m_xml.writeAttribute(QStringLiteral("style"), nameOf(lineStyleNames, line.style));
        m_xml.writeEndElement();
    }

    void object(const RectangleObject& rectangle, bool)
    {
        m_xml.writeStartElement(QStringLiteral("Rectangle"));
        common(rectangle);
        // Written even when empty. A rectangle's default is all four sides, so leaving the
        // attribute out would read back a full frame; an empty value makes the reader clear every
        // side.
        m_xml.writeAttribute(QStringLiteral("frame"), frameSides(rectangle.frame));
        if (rectangle.frame.width != Frame().width)
            m_xml.writeAttribute(QStringLiteral("frameWidth"), number(rectangle.frame.width));
        color(QStringLiteral("frameColor"), rectangle.frame.color, Qt::black);
        color(QStringLiteral("fill"), rectangle.fill, QColor());
        m_xml.writeEndElement();
    }

    // In a template, a picture with a file stores only the file name and is reloaded from the
    // template's folder on read. Prepared pages, and pictures without a file, carry the bytes as
    // base64 text.
    void object(const PictureObject& picture, bool embed)
    {
        m_xml.writeStartElement(QStringLiteral("Picture"));
        common(picture);
        if (!embed)
            optional(QStringLiteral("file"), picture.file);
        if (!picture.keepAspect)
            m_xml.writeAttribute(QStringLiteral("keepAspect"), boolean(false));
        frame(picture.frame);
        if (embed || picture.file.isEmpty())
            m_xml.writeCharacters(QString::fromLatin1(picture.data.toBase64()));
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

// ---- reading ----

class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_xml(bytes) {}

    // The document's first element must carry the expected root name. A missing version attribute
    // falls back to the current one and is accepted; any other value is refused.
    void root(const QString& name)
    {
        if (!nextElement())
            fail(QStringLiteral("Файл порожній або не є файлом звіту"));
        if (m_xml.name() != name)
            fail(QStringLiteral("Очікується елемент %1").arg(name));
        const QString version = text(QStringLiteral("version"), formatVersion);
        if (version != formatVersion)
            fail(QStringLiteral("Невідома версія формату: %1").arg(version));
    }

    // Moves to the next child element of the current one; false at its end.
    bool nextElement()
    {
        // readNextStartElement returns false both at the end of the current element and on a parse
        // error. Only the error raises, so callers loop until false to read all the children.
        if (!m_xml.readNextStartElement()) {
            if (m_xml.hasError())
                fail(m_xml.errorString());
            return false;
        }
        return true;
    }

    QString name() const { return m_xml.name().toString(); }

    // Every read error ends here, with the reader's current line in the message. [[noreturn]] lets
    // helpers such as flag() and choice() end without a return after calling it.
    [[noreturn]] void fail(const QString& problem) const
    {
        throw ReportError(QStringLiteral("Помилка у файлі звіту, рядок %1: %2")
                              .arg(m_xml.lineNumber())
                              .arg(problem));
    }

    [[noreturn]] void unexpected() const
    {
        fail(QStringLiteral("Невідомий елемент %1").arg(name()));
    }

    // An attribute that is present but empty gives an empty string, not the fallback. number,
    // flag, color and choice treat that empty string as missing.
    QString text(const QString& attribute, const QString& fallback = {}) const
    {
        const auto attributes = m_xml.attributes();
        return attributes.hasAttribute(attribute) ? attributes.value(attribute).toString()
                                                  : fallback;
    }

    double number(const QString& attribute, double fallback) const
    {
        const QString value = text(attribute);
        if (value.isEmpty())
            return fallback;
        bool ok = false;
        const double result = value.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Не число в атрибуті %1: %2").arg(attribute, value));
        return result;
    }

    // The value is trimmed and lower-cased first, so " TRUE " reads as true; only true, false, 1
    // and 0 are accepted.
    bool flag(const QString& attribute, bool fallback) const
    {
        const QString value = text(attribute).trimmed().toLower();
        if (value.isEmpty())
            return fallback;
        if (value == QLatin1String("true") || value == QLatin1String("1"))
            return true;
        if (value == QLatin1String("false") || value == QLatin1String("0"))
            return false;
        fail(QStringLiteral("Очікується true або false в атрибуті %1: %2").arg(attribute, value));
    }

    // QColor::fromString takes forms such as "#rrggbb" and colour names. A value it rejects raises
    // ReportError rather than quietly using the fallback.
    QColor color(const QString& attribute, const QColor& fallback) const
    {
        const QString value = text(attribute);
        if (value.isEmpty())
            return fallback;
        const QColor result = QColor::fromString(value);
        if (!result.isValid())
            fail(QStringLiteral("Невідомий колір в атрибуті %1: %2").arg(attribute, value));
        return result;
    }

    // Returns the table entry whose spelling matches, ignoring case and surrounding spaces: "Max"
    // gives StretchMode::MaxHeight. An unknown spelling raises ReportError.
    template <typename Table, typename Value>
    Value choice(const QString& attribute, const Table& table, Value fallback) const
    {
        const QString value = text(attribute).trimmed();
        if (value.isEmpty())
            return fallback;
        for (const auto& [item, name] : table)
            if (value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return item;
        fail(QStringLiteral("Неприпустиме значення атрибута %1: %2").arg(attribute, value));
    }

    // The caller's default sides survive only when the attribute is absent; once it is present it
    // replaces them. So frame="top" on a rectangle leaves just the top, and frame="" leaves none.
    // Sides add up, and "all" sets all four. Width and colour are read whether or not the sides
    // are given.
    Frame frame(const QString& attribute, Frame frame) const
    {
        const QString sides = text(attribute);
        if (m_xml.attributes().hasAttribute(attribute))
            frame.setAll(false);
        for (const QString& side : sides.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = side.trimmed().toLower();
            if (name == QLatin1String("all"))
                frame.setAll(true);
            else if (name == QLatin1String("left"))
                frame.left = true;
            else if (name == QLatin1String("top"))
                frame.top = true;
            else if (name == QLatin1String("right"))
                frame.right = true;
            else if (name == QLatin1String("bottom"))
                frame.bottom = true;
            else
                fail(QStringLiteral("Невідома сторона рамки: %1").arg(side));
        }
        frame.width = number(QStringLiteral("frameWidth"), frame.width);
        frame.color = color(QStringLiteral("frameColor"), frame.color);
        return frame;
    }

    QString elementText()
    {
        // Reads the character content and leaves the stream on the element's end tag, so the
        // caller's next nextElement moves to a sibling. A child element inside the text is an
        // error.
        const QString result = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return result;
    }

    // Moves past the rest of the element and ignores any children, so the next nextElement reads a
    // sibling instead of descending.
    void skipElement() { m_xml.skipCurrentElement(); }

private:
    QXmlStreamReader m_xml;
};

// Builds the model from a Reader; the folder is where picture files named by a template are looked
// up.
class TemplateReader
{
public:
    TemplateReader(const QByteArray& bytes, const QString& folder) : m_in(bytes), m_folder(folder)
    {}

    // Top-level children may come in any order. Each Variables element appends, a later Script
    // replaces an earlier one, and pages are kept in file order; an unknown child raises
    // ReportError.
    ReportTemplate read()
    {
        ReportTemplate result;
        m_in.root(templateRoot);
        while (m_in.nextElement()) {
            const QString name = m_in.name();
            if (name == QLatin1String("Variables"))
                variables(result.variables);
            else if (name == QLatin1String("Script"))
                result.script = m_in.elementText();
            else if (name == QLatin1String("Page"))
                result.pages.push_back(page());
            else
                m_in.unexpected();
        }
        return result;
    }

    // Prepared files hold only Page elements. A page without width or height gets the upright A4
    // size of 210 by 297, and objects are read with the same parsers as in templates.
    PreparedReport readPrepared()
    {
        PreparedReport result;
        m_in.root(preparedRoot);
        while (m_in.nextElement()) {
            if (m_in.name() != QLatin1String("Page"))
                m_in.unexpected();
            PreparedPage page;
            page.paperSize = QSizeF(m_in.number(QStringLiteral("width"), 210),
                                    m_in.number(QStringLiteral("height"), 297));
            while (m_in.nextElement())
                page.objects.push_back(object());
            result.pages.push_back(std::move(page));
        }
        return result;
    }

private:
    // Each Variable gives its name and expression attributes, and skipElement moves past its end
    // so the loop reads the next sibling.
    void variables(std::vector<ReportVariable>& variables)
    {
        while (m_in.nextElement()) {
            if (m_in.name() != QLatin1String("Variable"))
                m_in.unexpected();
            variables.push_back(
                {m_in.text(QStringLiteral("name")), m_in.text(QStringLiteral("expression"))});
            m_in.skipElement();
        }
    }

    // Orientation is lower-cased and checked, and a missing one means portrait. All four margins
    // are read before the check, which uses the printable area: an upright page 210 wide with left
    // 110 and right 100 leaves width 0 and raises ReportError.
    ReportPage page()
    {
        ReportPage page;
        PageSettings& settings = page.settings;
        page.name = m_in.text(QStringLiteral("name"));
        settings.width = m_in.number(QStringLiteral("width"), settings.width);
        settings.height = m_in.number(QStringLiteral("height"), settings.height);
        const QString orientation = m_in.text(QStringLiteral("orientation")).toLower();
        if (!orientation.isEmpty() && orientation != QLatin1String("portrait") &&
            orientation != QLatin1String("landscape"))
            m_in.fail(QStringLiteral("Невідома орієнтація: %1").arg(orientation));
        settings.landscape = orientation == QLatin1String("landscape");
        settings.leftMargin = m_in.number(QStringLiteral("leftMargin"), settings.leftMargin);
        settings.topMargin = m_in.number(QStringLiteral("topMargin"), settings.topMargin);
        settings.rightMargin = m_in.number(QStringLiteral("rightMargin"), settings.rightMargin);
        settings.bottomMargin = m_in.number(QStringLiteral("bottomMargin"), settings.bottomMargin);
        const QRectF area = settings.printableArea();
        if (settings.leftMargin < 0 || settings.topMargin < 0 || settings.rightMargin < 0 ||
            settings.bottomMargin < 0 || area.width() <= 0 || area.height() <= 0)
            m_in.fail(QStringLiteral("Поля не залишають місця на аркуші"));
        page.resetPageNumbers = m_in.flag(QStringLiteral("resetPageNumbers"), false);
        while (m_in.nextElement()) {
            if (m_in.name() != QLatin1String("Band"))
                m_in.unexpected();
            page.bands.push_back(band());
        }
        return page;
    }

    // The kind is required: a missing attribute gives an empty string, which matches no kind and
    // raises ReportError. The other attributes fall back to the Band defaults that the writer
    // leaves out.
    Band band()
    {
        Band band;
        const QString kind = m_in.text(QStringLiteral("kind"));
        if (!bandKindFromName(kind, band.kind))
            m_in.fail(QStringLiteral("Невідомий вид бенда: %1").arg(kind));
        band.name = m_in.text(QStringLiteral("name"));
        band.height = m_in.number(QStringLiteral("height"), band.height);
        band.dataset = m_in.text(QStringLiteral("dataset"));
        band.condition = m_in.text(QStringLiteral("condition"));
        band.stretch = m_in.flag(QStringLiteral("stretch"), false);
        band.startNewPage = m_in.flag(QStringLiteral("startNewPage"), false);
        band.printOnFirstPage = m_in.flag(QStringLiteral("printOnFirstPage"), true);
        band.onBeforePrint = m_in.text(QStringLiteral("onBeforePrint"));
        while (m_in.nextElement())
            band.objects.push_back(object());
        return band;
    }

    // A missing coordinate reads as 0, so an object written without a size reads back with an
    // empty rectangle.
    void common(ObjectBase& object)
    {
        object.name = m_in.text(QStringLiteral("name"));
        object.rect = QRectF(
            m_in.number(QStringLiteral("left"), 0), m_in.number(QStringLiteral("top"), 0),
            m_in.number(QStringLiteral("width"), 0), m_in.number(QStringLiteral("height"), 0));
        object.stretch = m_in.choice(QStringLiteral("stretch"), stretchNames, StretchMode::None);
        object.onBeforePrint = m_in.text(QStringLiteral("onBeforePrint"));
    }

    // Dispatches on the element name. An unknown name raises through the [[noreturn]]
    // unexpected(), so nothing needs returning after it.
    ReportObject object()
    {
        const QString name = m_in.name();
        if (name == QLatin1String("Text"))
            return text();
        if (name == QLatin1String("Line"))
            return line();
        if (name == QLatin1String("Rectangle"))
            return rectangle();
        if (name == QLatin1String("Picture"))
            return picture();
        m_in.unexpected();
    }

    // The element's content has to be read last, because elementText consumes the rest of the
    // element.
    TextObject text()
    {
        TextObject text;
        common(text);
        text.displayFormat = m_in.text(QStringLiteral("format"));
        text.wordWrap = m_in.flag(QStringLiteral("wordWrap"), true);
        text.font.family = m_in.text(QStringLiteral("font"), text.font.family);
        text.font.size = m_in.number(QStringLiteral("size"), text.font.size);
        text.font.bold = m_in.flag(QStringLiteral("bold"), false);
        text.font.italic = m_in.flag(QStringLiteral("italic"), false);
        text.font.underline = m_in.flag(QStringLiteral("underline"), false);
        // ORs the two separate choices into one alignment; missing attributes give left and top.
        text.alignment = m_in.choice(QStringLiteral("align"), horizontalNames, Qt::AlignLeft) |
                         m_in.choice(QStringLiteral("valign"), verticalNames, Qt::AlignTop);
        text.color = m_in.color(QStringLiteral("color"), text.color);
        text.fill = m_in.color(QStringLiteral("fill"), QColor());
        text.frame = m_in.frame(QStringLiteral("frame"), text.frame);
        text.text = m_in.elementText();
        return text;
    }

    LineObject line()
    {
        LineObject line;
        common(line);
        line.width = m_in.number(QStringLiteral("lineWidth"), line.width);
        line.color = m_in.color(QStringLiteral("color"), line.color);
        line.style = m_in.choice(QStringLiteral("style"), lineStyleNames, LineStyle::Solid);
        // Lines and rectangles have no content, so skipElement finishes the element.
        m_in.skipElement();
        return line;
    }

    RectangleObject rectangle()
    {
        RectangleObject rectangle;
        common(rectangle);
        rectangle.frame = m_in.frame(QStringLiteral("frame"), rectangle.frame);
        rectangle.fill = m_in.color(QStringLiteral("fill"), QColor());
        m_in.skipElement();
        return rectangle;
    }

    PictureObject picture()
    {
        PictureObject picture;
        common(picture);
        picture.file = m_in.text(QStringLiteral("file"));
        picture.keepAspect = m_in.flag(QStringLiteral("keepAspect"), true);
        picture.frame = m_in.frame(QStringLiteral("frame"), picture.frame);
        // Embedded bytes take precedence; only when there are none and a file is named are the
        // bytes loaded from the template's folder.
        picture.data = QByteArray::fromBase64(m_in.elementText().toLatin1());
        if (picture.data.isEmpty() && !picture.file.isEmpty())
            picture.data = pictureFile(picture.file);
        return picture;
    }

    // A missing picture file leaves the picture empty, as a missing
    // template leaves the report empty.
    QByteArray pictureFile(const QString& name) const
    {
        // QDir::filePath keeps an absolute name as it is and joins a relative one to the folder. A
        // file that cannot be opened gives empty data.
        QFile file(QDir(m_folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    Reader m_in;
    QString m_folder;
};

} // namespace

// Writes variables, then the script, then the pages; read() accepts these children in any order.
QByteArray writeTemplate(const ReportTemplate& report)
{
    QByteArray bytes;
    Writer out(bytes);
    out.start(templateRoot);
    out.variables(report.variables);
    out.script(report.script);
    for (const ReportPage& page : report.pages)
        out.page(page);
    out.finish();
    return bytes;
}

ReportTemplate readTemplate(const QByteArray& bytes, const QString& folder)
{
    // The folder resolves picture file names. A malformed document raises ReportError, and no
    // template is returned.
    return TemplateReader(bytes, folder).read();
}

QByteArray writePrepared(const PreparedReport& report)
{
    QByteArray bytes;
    Writer out(bytes);
    out.start(preparedRoot);
    for (const PreparedPage& page : report.pages)
        out.preparedPage(page);
    out.finish();
    return bytes;
}

PreparedReport readPrepared(const QByteArray& bytes)
{
    // No folder is given, so a prepared picture with no bytes but a file name is looked up
    // relative to the current directory.
    return TemplateReader(bytes, {}).readPrepared();
}

} // namespace report::xml
