#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

// The template model of a report: pages of bands carrying objects. Every
// length is in millimetres; font sizes are in points. In a template an
// object's rectangle is relative to its band; in prepared pages it is
// relative to the paper's top-left corner.
namespace report {

// How an object's height follows its content when the band is printed.
enum class StretchMode
{
    None,      // keeps its designed height
    Actual,    // a text grows to fit its wrapped lines
    MaxHeight, // reaches down to the bottom of the stretched band
};

struct Frame
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    friend bool operator==(const Frame&, const Frame&) = default;
};

struct FontStyle
{
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

// What every object has.
struct ObjectBase
{
    QString name;
    QRectF rect;
    StretchMode stretch = StretchMode::None;
    QString onBeforePrint; // a script procedure run before the object prints
};

// Text with [expression] parts; the display format applies to numeric parts.
struct TextObject : ObjectBase
{
    QString text;
    QString displayFormat; // a number pattern such as "#,##0.00"
    bool wordWrap = true;
    FontStyle font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QColor color = Qt::black;
    QColor fill; // invalid: transparent
    Frame frame;
};

enum class LineStyle
{
    Solid,
    Dash, // dashes of a fixed length in millimetres, whatever the width
};

// A straight line from the rectangle's top-left to its bottom-right corner.
struct LineObject : ObjectBase
{
    double width = 0.2; // mm
    QColor color = Qt::black;
    LineStyle style = LineStyle::Solid;
};

struct RectangleObject : ObjectBase
{
    Frame frame = allSides();
    QColor fill;

    static Frame allSides()
    {
        Frame frame;
        frame.setAll(true);
        return frame;
    }
};

// An image kept in the template (PNG or JPEG bytes) or read from a file
// next to the template.
struct PictureObject : ObjectBase
{
    QByteArray data;
    QString file; // relative to the template's folder; kept on save
    bool keepAspect = true;
    Frame frame;
};

using ReportObject = std::variant<TextObject, LineObject, RectangleObject, PictureObject>;

ObjectBase& base(ReportObject& object);
const ObjectBase& base(const ReportObject& object);

enum class BandKind
{
    ReportTitle,
    PageHeader,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Footer,
    Summary,
    PageFooter,
};

QString bandKindName(BandKind kind);
// False when the name is none of the kinds.
bool bandKindFromName(const QString& name, BandKind& kind);

struct Band
{
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10;
    QString dataset;   // data bands: the report dataset iterated, by name
    QString condition; // group headers: a new group starts when its value changes
    bool stretch = false;
    bool startNewPage = false;
    bool printOnFirstPage = true; // page headers: also on the first page of their Page
    QString onBeforePrint;
    std::vector<ReportObject> objects;
};

struct PageSettings
{
    double width = 210; // of the paper held upright
    double height = 297;
    bool landscape = false;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;

    // The paper as printed: width and height swapped in landscape.
    QSizeF paperSize() const;
    // The printable area inside the margins, in paper coordinates.
    QRectF printableArea() const;
    friend bool operator==(const PageSettings&, const PageSettings&) = default;
};

struct ReportPage
{
    QString name;
    PageSettings settings;
    // Page# and TotalPages# count from this page on (one document of a set)
    // instead of across the whole report.
    bool resetPageNumbers = false;
    std::vector<Band> bands;
};

// The template's own variables: each value is an expression text.
struct ReportVariable
{
    QString name;
    QString expression;
};

struct ReportTemplate
{
    std::vector<ReportPage> pages;
    std::vector<ReportVariable> variables;
    QString script;

    // -1 when there is no variable of that name (names ignore case).
    int variableIndex(const QString& name) const;
    bool isEmpty() const { return pages.empty() && variables.empty() && script.isEmpty(); }
};

} // namespace report
