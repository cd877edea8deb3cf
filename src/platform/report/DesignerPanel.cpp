/*
 * Builds the designer's property panel: for the selected page, band or object of a report template
 * it lays out a form of editors, and each editor writes its value straight back into the template.
 * showItem must run first. It sets m_page and m_ref, and page(), band() and object() look these up
 * again on every edit, so no setter keeps a reference into the template between edits. Each editor
 * widget gets its property key as object name, so editor() can find it later; the text memo is
 * also kept in m_text for editText and insertExpression. change, changeBase, changeBand and the
 * inline setters apply an edit and then emit edited with the current reference.
 */
#include "platform/report/DesignerPanel.h"

#include "platform/report/ExpressionEditor.h"
#include "platform/report/Report.h"
#include "platform/script/Script.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MemoBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <array>
#include <cmath>

namespace report {

using designer::ItemRef;

namespace {

// Bound of the position spin boxes in both directions; for a line it is also the lower bound of
// width and height.
constexpr double largest = 10000; // mm, beyond any paper

// The index in each table is the combo box index of the matching choice, so the order must match
// the item lists of the "align" and "valign" choices.
const std::array<Qt::Alignment, 4> horizontal{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                              Qt::AlignJustify};
const std::array<Qt::Alignment, 3> vertical{Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};

// Returns the index of the first entry that shares a bit with the alignment, or 0 when none does.
// For AlignRight|AlignVCenter it gives 2 against the horizontal table and 1 against the vertical
// one.
template <std::size_t N>
int indexOf(const std::array<Qt::Alignment, N>& table, Qt::Alignment alignment)
{
    for (std::size_t i = 0; i < N; ++i)
        if (alignment & table[i])
            return int(i);
    return 0;
}

// Returns the frame member of whichever alternative the object holds, or nullptr for a kind
// without one; the requires check is decided at compile time for each alternative.
Frame* frameOf(ReportObject& object)
{
    return std::visit(
        [](auto& item) -> Frame* {
            if constexpr (requires { item.frame; })
                return &item.frame;
            else
                return nullptr;
        },
        object);
}

// Heading of the object's form; any alternative other than text, line and rectangle falls through
// to the picture title.
QString objectTitle(const ReportObject& object)
{
    if (std::holds_alternative<TextObject>(object))
        return QStringLiteral("Текст");
    if (std::holds_alternative<LineObject>(object))
        return QStringLiteral("Лінія");
    if (std::holds_alternative<RectangleObject>(object))
        return QStringLiteral("Прямокутник");
    return QStringLiteral("Зображення");
}

// An invalid colour, which is what an emptied optional colour is set to, shows as an empty field;
// any other colour shows in #rrggbb form.
QString colorText(const QColor& color)
{
    return color.isValid() ? color.name() : QString();
}

// Uses the user's locale, with no decimals for a whole value and one otherwise: 210 gives "210",
// and 12.5 gives "12,5" or "12.5" depending on the locale's decimal sign.
QString number(double value)
{
    return QLocale().toString(value, 'f', value == std::floor(value) ? 0 : 1);
}

} // namespace

DesignerPanel::DesignerPanel(Report& report, QWidget* parent)
    : QScrollArea(parent), m_report(report)
{
    setObjectName(QStringLiteral("properties"));
    // Lets the form widen and narrow with the panel instead of keeping its own size.
    setWidgetResizable(true);
    setMinimumWidth(260);
}

// Indexed afresh on each call, so it always follows the template as it is now; m_page must name an
// existing page.
ReportPage& DesignerPanel::page()
{
    return m_report.reportTemplate().pages[std::size_t(m_page)];
}

// Precondition: m_ref names an existing object of the page; only forms built for a single object
// wire setters that reach here.
ReportObject& DesignerPanel::object()
{
    return designer::objectAt(page(), m_ref);
}

// Uses only the band index of m_ref, so it also gives the band of a selected object.
Band& DesignerPanel::band()
{
    return page().bands[std::size_t(m_ref.band)];
}

// Every edit ends here, reporting the item the panel shows.
void DesignerPanel::changed()
{
    emit edited(m_ref);
}

// The edit is applied only if the selected object still holds alternative T; otherwise nothing
// changes and no signal is sent.
template <class T> void DesignerPanel::change(const std::function<void(T&)>& apply)
{
    if (auto* item = std::get_if<T>(&object())) {
        apply(*item);
        changed();
    }
}

// Unlike change, this applies to any alternative and always signals.
void DesignerPanel::changeBase(const std::function<void(ObjectBase&)>& apply)
{
    apply(base(object()));
    changed();
}

void DesignerPanel::changeBand(const std::function<void(Band&)>& apply)
{
    apply(band());
    changed();
}

// findChild searches all descendants, so editors inside a row widget are found too; returns null
// before the first showItem or when no editor has that key.
QWidget* DesignerPanel::editor(const QString& property) const
{
    return m_content ? m_content->findChild<QWidget*>(property) : nullptr;
}

// ---- building the editors ----

void DesignerPanel::showItem(int page, const QList<ItemRef>& selection)
{
    // The panel edits a single item; with none or several selected, m_ref stays invalid.
    m_page = page;
    m_ref = selection.size() == 1 ? selection.front() : ItemRef{};
    // takeWidget hands back the old form without deleting it.
    if (QWidget* old = takeWidget())
        old->deleteLater(); // the sender of the signal that got us here may be on it
    // Every editor is a child of m_content, so editor() finds it and it goes away with the form.
    m_content = new QWidget;
    m_form = new QFormLayout(m_content);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // m_text pointed into the old form; only the text object's editors set it again, and editText
    // and insertExpression take null to mean there is no text memo.
    m_text = nullptr;

    // The order of the tests matters: several selected items get only a count (three give
    // "Вибрано: 3"), a single object comes before its band, and an empty reference falls back to
    // the page.
    if (selection.size() > 1)
        addHeading(QStringLiteral("Вибрано: %1").arg(selection.size()));
    else if (m_ref.isObject())
        addObjectBase();
    else if (m_ref.isBand())
        addBand();
    else
        addPage();
    // Set only once the form is filled; the scroll area then owns m_content.
    setWidget(m_content);
}

void DesignerPanel::addHeading(const QString& text)
{
    // The text is escaped because the label renders the bold markup, so a name with < or & shows
    // as typed.
    auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()), m_content);
    label->setObjectName(QStringLiteral("heading"));
    m_form->addRow(label);
}

QLineEdit* DesignerPanel::addLine(const QString& key, const QString& label, const QString& value,
                                  const std::function<void(const QString&)>& set)
{
    auto* edit = new QLineEdit(value, m_content);
    edit->setObjectName(key);
    // textEdited fires only for the user's typing, not for the initial value or later setText
    // calls.
    connect(edit, &QLineEdit::textEdited, this, set);
    m_form->addRow(label, edit);
    return edit;
}

QDoubleSpinBox* DesignerPanel::addNumber(const QString& key, const QString& label, double value,
                                         double minimum, const std::function<void(double)>& set,
                                         double maximum)
{
    auto* box = new QDoubleSpinBox(m_content);
    box->setObjectName(key);
    box->setDecimals(2);
    // The range is set before the value, because a spin box clamps to its range and the default
    // range would cut a value such as 150 down; the signal is connected only after the value, so
    // filling the box writes nothing back.
    box->setRange(minimum, maximum);
    box->setValue(value);
    connect(box, &QDoubleSpinBox::valueChanged, this, set);
    m_form->addRow(label, box);
    return box;
}

QCheckBox* DesignerPanel::addCheck(const QString& key, const QString& label, bool value,
                                   const std::function<void(bool)>& set)
{
    // The check box carries its own text, so the form row gets an empty label; connecting after
    // setChecked keeps the initial state from being written back.
    auto* box = new QCheckBox(label, m_content);
    box->setObjectName(key);
    box->setChecked(value);
    connect(box, &QCheckBox::toggled, this, set);
    m_form->addRow(QString(), box);
    return box;
}

QComboBox* DesignerPanel::addChoice(const QString& key, const QString& label,
                                    const QStringList& items, int current,
                                    const std::function<void(int)>& set)
{
    auto* box = new QComboBox(m_content);
    box->setObjectName(key);
    box->addItems(items);
    // The index handed to the setter is the position in `items`; connecting after setting the
    // current index keeps the initial choice from being written back.
    box->setCurrentIndex(current);
    connect(box, &QComboBox::currentIndexChanged, this, set);
    m_form->addRow(label, box);
    return box;
}

QComboBox* DesignerPanel::addEditableChoice(const QString& key, const QString& label,
                                            const QStringList& items, const QString& current,
                                            const std::function<void(const QString&)>& set)
{
    auto* box = new QComboBox(m_content);
    box->setObjectName(key);
    box->setEditable(true);
    // Typed text is not added to the list; currentTextChanged reports each change of the text,
    // including every keystroke.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentText(current);
    connect(box, &QComboBox::currentTextChanged, this, set);
    m_form->addRow(label, box);
    return box;
}

// A line edit with a "…" button beside it; the button is named after the
// edit's property with `buttonSuffix`.
std::pair<QLineEdit*, QToolButton*> DesignerPanel::addEditWithButton(const QString& key,
                                                                     const QString& label,
                                                                     const QString& value,
                                                                     const QString& buttonSuffix)
{
    auto* row = new QWidget(m_content);
    auto* layout = new QHBoxLayout(row);
    // Zero margins keep the row aligned with the other fields of the form.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(value, row);
    edit->setObjectName(key);
    layout->addWidget(edit, 1);
    auto* button = new QToolButton(row);
    // For example, key "color" with suffix "Dialog" names the button "colorDialog".
    button->setObjectName(key + buttonSuffix);
    button->setText(QStringLiteral("…"));
    layout->addWidget(button);
    m_form->addRow(label, row);
    return {edit, button};
}

// A colour as the template files write it (#rrggbb or a name); an optional
// one may be left empty. The button beside it opens the colour dialog.
void DesignerPanel::addColor(const QString& key, const QString& label, const QColor& value,
                             bool optional, const std::function<void(const QColor&)>& set)
{
    const auto [edit, button] =
        addEditWithButton(key, label, colorText(value), QStringLiteral("Dialog"));

    // Typed text is applied only when it parses as a colour, so a half-typed "#12" leaves the
    // model as it was. Clearing the field sets an invalid colour only for an optional one; for a
    // required colour an empty field is ignored.
    connect(edit, &QLineEdit::textEdited, this, [optional, set](const QString& text) {
        const QString name = text.trimmed();
        if (name.isEmpty() && optional)
            set(QColor());
        else if (QColor::isValidColorName(name))
            set(QColor::fromString(name));
    });
    connect(button, &QToolButton::clicked, this, [this, edit, set] {
        // The dialog starts from the text in the field; an unparsable text gives it an invalid
        // colour.
        QColorDialog dialog(QColor::fromString(edit->text().trimmed()), this);
        if (Dialogs::current().execModal(dialog) != QDialog::Accepted)
            return;
        // setText does not emit textEdited, so the chosen colour is passed to the setter
        // explicitly.
        edit->setText(dialog.selectedColor().name());
        set(dialog.selectedColor());
    });
}

void DesignerPanel::addButton(const QString& key, const QString& text,
                              const std::function<void()>& click)
{
    // The button takes a whole row with no label.
    auto* button = new QPushButton(text, m_content);
    button->setObjectName(key);
    connect(button, &QPushButton::clicked, this, click);
    m_form->addRow(button);
}

void DesignerPanel::addExpressionLine(const QString& key, const QString& label,
                                      const QString& value,
                                      const std::function<void(const QString&)>& set)
{
    const auto [edit, button] = addEditWithButton(key, label, value, QStringLiteral("Editor"));

    // Typed text goes straight to the setter with no check; the button opens the editor in
    // expression mode on the current text.
    connect(edit, &QLineEdit::textEdited, this, set);
    connect(button, &QToolButton::clicked, this, [this, edit, set] {
        ExpressionEditor dialog(m_report, ExpressionEditor::Mode::Expression, edit->text(), this);
        if (Dialogs::current().execModal(dialog) != QDialog::Accepted)
            return;
        // As with the colour button, setText does not emit textEdited, so the setter is called
        // explicitly.
        edit->setText(dialog.text());
        set(dialog.text());
    });
}

void DesignerPanel::addPage()
{
    // These references serve only to fill the form; the setters call page() again because the
    // template may have changed by then.
    const ReportPage& current = page();
    const PageSettings& settings = current.settings;
    addHeading(QStringLiteral("Сторінка"));
    addLine(QStringLiteral("name"), QStringLiteral("Ім'я"), current.name,
            [this](const QString& name) {
                page().name = name;
                changed();
            });
    // Paper size, orientation and the left, top, right and bottom margins are shown read-only; the
    // panel only emits pageSetupRequested and never changes the settings itself, and the label is
    // not refreshed until the form is rebuilt.
    auto* paper = new QLabel(
        QStringLiteral("%1 × %2 мм, %3\nполя: %4, %5, %6, %7")
            .arg(number(settings.width), number(settings.height),
                 settings.landscape ? QStringLiteral("альбомна") : QStringLiteral("книжкова"),
                 number(settings.leftMargin), number(settings.topMargin),
                 number(settings.rightMargin), number(settings.bottomMargin)),
        m_content);
    paper->setObjectName(QStringLiteral("paper"));
    m_form->addRow(QStringLiteral("Папір"), paper);
    addButton(QStringLiteral("pageSetup"), QStringLiteral("Параметри сторінки…"),
              [this] { emit pageSetupRequested(); });
    addCheck(QStringLiteral("resetPageNumbers"), QStringLiteral("Нумерація сторінок спочатку"),
             current.resetPageNumbers, [this](bool on) {
                 page().resetPageNumbers = on;
                 changed();
             });
}

void DesignerPanel::addBand()
{
    const Band& current = band();
    addHeading(QStringLiteral("Бенд"));
    QStringList kinds;
    int kindIndex = 0;
    // Titles follow bandKinds order, and the band's kind gives the selected index; a kind missing
    // from the list leaves the choice at the first entry.
    for (BandKind kind : designer::bandKinds()) {
        if (kind == current.kind)
            kindIndex = int(kinds.size());
        kinds << designer::bandTitle(kind);
    }
    addChoice(QStringLiteral("kind"), QStringLiteral("Вид"), kinds, kindIndex, [this](int index) {
        // The combo index maps back through the same bandKinds order.
        changeBand([index](Band& band) { band.kind = designer::bandKinds()[std::size_t(index)]; });
    });
    addLine(QStringLiteral("name"), QStringLiteral("Ім'я"), current.name,
            [this](const QString& name) { changeBand([&](Band& band) { band.name = name; }); });
    addNumber(QStringLiteral("height"), QStringLiteral("Висота"), current.height, 0,
              [this](double height) { changeBand([&](Band& band) { band.height = height; }); });
    // The leading empty item lets the dataset be cleared; a dataset name not in the list can still
    // be typed.
    addEditableChoice(
        QStringLiteral("dataset"), QStringLiteral("Набір даних"),
        QStringList{QString()} + m_report.datasetNames(), current.dataset,
        [this](const QString& name) { changeBand([&](Band& band) { band.dataset = name; }); });
    addExpressionLine(QStringLiteral("condition"), QStringLiteral("Умова"), current.condition,
                      [this](const QString& condition) {
                          changeBand([&](Band& band) { band.condition = condition; });
                      });
    addCheck(QStringLiteral("stretch"), QStringLiteral("Розтягувати"), current.stretch,
             [this](bool on) { changeBand([&](Band& band) { band.stretch = on; }); });
    addCheck(QStringLiteral("startNewPage"), QStringLiteral("З нової сторінки"),
             current.startNewPage,
             [this](bool on) { changeBand([&](Band& band) { band.startNewPage = on; }); });
    // Only a page header gets this check box; the kind setter does not rebuild the form, so the
    // box follows the kind the band had when the form was built.
    if (current.kind == BandKind::PageHeader)
        addCheck(QStringLiteral("printOnFirstPage"), QStringLiteral("На першій сторінці"),
                 current.printOnFirstPage,
                 [this](bool on) { changeBand([&](Band& band) { band.printOnFirstPage = on; }); });
    // The names come from the template script; the empty item clears the handler.
    addEditableChoice(QStringLiteral("onBeforePrint"), QStringLiteral("Перед друком"),
                      QStringList{QString()} + procedures(), current.onBeforePrint,
                      [this](const QString& name) {
                          changeBand([&](Band& band) { band.onBeforePrint = name; });
                      });
}

void DesignerPanel::addObjectBase()
{
    const ReportObject& current = object();
    const ObjectBase& common = base(current);
    const bool line = std::holds_alternative<LineObject>(current);
    const double smallest = line ? -largest : 0; // a line may run up or left
    addHeading(objectTitle(current));
    addLine(
        QStringLiteral("name"), QStringLiteral("Ім'я"), common.name,
        [this](const QString& name) { changeBase([&](ObjectBase& item) { item.name = name; }); });
    // Position may go negative, down to -largest.
    addNumber(QStringLiteral("left"), QStringLiteral("Ліворуч"), common.rect.left(), -largest,
              [this](double v) { changeBase([&](ObjectBase& item) { item.rect.moveLeft(v); }); });
    addNumber(QStringLiteral("top"), QStringLiteral("Зверху"), common.rect.top(), -largest,
              [this](double v) { changeBase([&](ObjectBase& item) { item.rect.moveTop(v); }); });
    addNumber(QStringLiteral("width"), QStringLiteral("Ширина"), common.rect.width(), smallest,
              [this](double v) { changeBase([&](ObjectBase& item) { item.rect.setWidth(v); }); });
    addNumber(QStringLiteral("height"), QStringLiteral("Висота"), common.rect.height(), smallest,
              [this](double v) { changeBase([&](ObjectBase& item) { item.rect.setHeight(v); }); });

    // Dispatches to the addSpecific overload for the held alternative, so its rows come between
    // the size and the stretch mode.
    std::visit([this](const auto& item) { addSpecific(item); }, current);

    // The index is cast straight to StretchMode, so the three items must stay in the enum's order.
    addChoice(QStringLiteral("stretch"), QStringLiteral("Розтягування"),
              {QStringLiteral("Ні"), QStringLiteral("За текстом"), QStringLiteral("До низу бенда")},
              int(common.stretch), [this](int index) {
                  changeBase([&](ObjectBase& item) { item.stretch = StretchMode(index); });
              });
    addEditableChoice(QStringLiteral("onBeforePrint"), QStringLiteral("Перед друком"),
                      QStringList{QString()} + procedures(), common.onBeforePrint,
                      [this](const QString& name) {
                          changeBase([&](ObjectBase& item) { item.onBeforePrint = name; });
                      });
}

void DesignerPanel::addSpecific(const TextObject& text)
{
    // Kept so editText and insertExpression can reach the memo.
    m_text = new MemoBox(m_content);
    m_text->setPlainText(text.text);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setMinimumHeight(80);
    m_form->addRow(QStringLiteral("Текст"), m_text);
    // textChanged also fires on setPlainText and insertPlainText, so text from the text editor and
    // inserted expressions reach the model through this connection; it is connected after the
    // initial text, so filling the memo writes nothing back.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString content = m_text->toPlainText();
        change<TextObject>([&](TextObject& item) { item.text = content; });
    });
    addButton(QStringLiteral("textEditor"), QStringLiteral("Редактор тексту…"),
              [this] { editText(); });

    // Presets for the display format; the empty item means no format.
    addEditableChoice(QStringLiteral("format"), QStringLiteral("Формат"),
                      {QString(), QStringLiteral("0.00"), QStringLiteral("#,##0.00"),
                       QStringLiteral("0.###"), QStringLiteral("0.00;-0.00;\"\"")},
                      text.displayFormat, [this](const QString& format) {
                          change<TextObject>(
                              [&](TextObject& item) { item.displayFormat = format; });
                      });
    addCheck(
        QStringLiteral("wordWrap"), QStringLiteral("Перенесення слів"), text.wordWrap,
        [this](bool on) { change<TextObject>([&](TextObject& item) { item.wordWrap = on; }); });
    // A family that is not installed is put first, so the current value still appears in the list.
    QStringList families = QFontDatabase::families();
    if (!families.contains(text.font.family))
        families.prepend(text.font.family);
    addEditableChoice(QStringLiteral("fontFamily"), QStringLiteral("Шрифт"), families,
                      text.font.family, [this](const QString& family) {
                          change<TextObject>([&](TextObject& item) { item.font.family = family; });
                      });
    // The font size may range from 1 to 500.
    addNumber(
        QStringLiteral("fontSize"), QStringLiteral("Розмір шрифту"), text.font.size, 1,
        [this](double size) {
            change<TextObject>([&](TextObject& item) { item.font.size = size; });
        },
        500);
    addCheck(QStringLiteral("bold"), QStringLiteral("Жирний"), text.font.bold, [this](bool on) {
        change<TextObject>([&](TextObject& item) { item.font.bold = on; });
    });
    addCheck(QStringLiteral("italic"), QStringLiteral("Курсив"), text.font.italic, [this](bool on) {
        change<TextObject>([&](TextObject& item) { item.font.italic = on; });
    });
    addCheck(QStringLiteral("underline"), QStringLiteral("Підкреслений"), text.font.underline,
             [this](bool on) {
                 change<TextObject>([&](TextObject& item) { item.font.underline = on; });
             });
    addChoice(QStringLiteral("align"), QStringLiteral("Вирівнювання"),
              {QStringLiteral("Ліворуч"), QStringLiteral("По центру"), QStringLiteral("Праворуч"),
               QStringLiteral("За шириною")},
              indexOf(horizontal, text.alignment), [this](int index) {
                  // Keeps the vertical bits and replaces the horizontal ones:
                  // AlignLeft|AlignBottom with index 2 becomes AlignRight|AlignBottom.
                  change<TextObject>([&](TextObject& item) {
                      item.alignment = (item.alignment & Qt::AlignVertical_Mask) |
                                       horizontal[std::size_t(index)];
                  });
              });
    addChoice(QStringLiteral("valign"), QStringLiteral("По вертикалі"),
              {QStringLiteral("Зверху"), QStringLiteral("По центру"), QStringLiteral("Знизу")},
              indexOf(vertical, text.alignment), [this](int index) {
                  // Mirrors the horizontal setter: the horizontal bits stay and the vertical ones
                  // are replaced.
                  change<TextObject>([&](TextObject& item) {
                      item.alignment = (item.alignment & Qt::AlignHorizontal_Mask) |
                                       vertical[std::size_t(index)];
                  });
              });
    // The text colour is required, while the fill may be left empty, which stores an invalid
    // colour.
    addColor(QStringLiteral("color"), QStringLiteral("Колір тексту"), text.color, false,
             [this](const QColor& color) {
                 change<TextObject>([&](TextObject& item) { item.color = color; });
             });
    addColor(QStringLiteral("fill"), QStringLiteral("Заливка"), text.fill, true,
             [this](const QColor& color) {
                 change<TextObject>([&](TextObject& item) { item.fill = color; });
             });
    addFrame(text.frame);
}

void DesignerPanel::addSpecific(const LineObject& line)
{
    addNumber(QStringLiteral("lineWidth"), QStringLiteral("Товщина лінії"), line.width, 0,
              [this](double width) {
                  change<LineObject>([&](LineObject& item) { item.width = width; });
              });
    addChoice(QStringLiteral("lineStyle"), QStringLiteral("Стиль лінії"),
              {QStringLiteral("Суцільна"), QStringLiteral("Штрихова")},
              line.style == LineStyle::Dash ? 1 : 0, [this](int index) {
                  change<LineObject>([&](LineObject& item) {
                      item.style = index == 1 ? LineStyle::Dash : LineStyle::Solid;
                  });
              });
    addColor(QStringLiteral("color"), QStringLiteral("Колір"), line.color, false,
             [this](const QColor& color) {
                 change<LineObject>([&](LineObject& item) { item.color = color; });
             });
}

void DesignerPanel::addSpecific(const RectangleObject& rectangle)
{
    addColor(QStringLiteral("fill"), QStringLiteral("Заливка"), rectangle.fill, true,
             [this](const QColor& color) {
                 change<RectangleObject>([&](RectangleObject& item) { item.fill = color; });
             });
    addFrame(rectangle.frame);
}

void DesignerPanel::addSpecific(const PictureObject& picture)
{
    // The bytes are decoded only to show the pixel size; empty or undecodable data shows "немає".
    const QImage image = QImage::fromData(picture.data);
    auto* label = new QLabel(
        image.isNull() ? QStringLiteral("немає")
                       : QStringLiteral("%1 × %2 пікс.").arg(image.width()).arg(image.height()),
        m_content);
    // Named so that loadPicture can find the label and update it in place.
    label->setObjectName(QStringLiteral("picture"));
    m_form->addRow(QStringLiteral("Зображення"), label);
    addButton(QStringLiteral("loadPicture"), QStringLiteral("Завантажити зображення…"),
              [this] { loadPicture(); });
    addCheck(QStringLiteral("keepAspect"), QStringLiteral("Зберігати пропорції"),
             picture.keepAspect, [this](bool on) {
                 change<PictureObject>([&](PictureObject& item) { item.keepAspect = on; });
             });
    addFrame(picture.frame);
}

void DesignerPanel::addFrame(const Frame& frame)
{
    auto* row = new QWidget(m_content);
    auto* layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Pointers to members let one loop build and wire all four side check boxes.
    const std::array<std::pair<const char*, bool Frame::*>, 4> sides{{
        {"frameLeft", &Frame::left},
        {"frameTop", &Frame::top},
        {"frameRight", &Frame::right},
        {"frameBottom", &Frame::bottom},
    }};
    const std::array<QString, 4> titles{QStringLiteral("ліворуч"), QStringLiteral("зверху"),
                                        QStringLiteral("праворуч"), QStringLiteral("знизу")};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const auto side = sides[i].second;
        auto* box = new QCheckBox(titles[i], row);
        box->setObjectName(QString::fromLatin1(sides[i].first));
        box->setChecked(frame.*side);
        connect(box, &QCheckBox::toggled, this, [this, side](bool on) {
            // frameOf gives null for a kind without a frame; then nothing changes and no signal is
            // sent.
            if (Frame* target = frameOf(object())) {
                target->*side = on;
                changed();
            }
        });
        // Two by two: left and top in the first row, right and bottom in the second (i = 2 goes to
        // row 1, column 0).
        layout->addWidget(box, int(i) / 2, int(i) % 2);
    }
    m_form->addRow(QStringLiteral("Рамка"), row);
    addNumber(QStringLiteral("frameWidth"), QStringLiteral("Товщина рамки"), frame.width, 0,
              [this](double width) {
                  if (Frame* target = frameOf(object())) {
                      target->width = width;
                      changed();
                  }
              });
    addColor(QStringLiteral("frameColor"), QStringLiteral("Колір рамки"), frame.color, false,
             [this](const QColor& color) {
                 if (Frame* target = frameOf(object())) {
                     target->color = color;
                     changed();
                 }
             });
}

// Parses the template script each time a band or object form is built.
QStringList DesignerPanel::procedures() const
{
    try {
        return script::Script::parse(m_report.reportTemplate().script).procedures();
    } catch (const script::ScriptError&) {
        return {}; // a script with an error offers no names
    }
}

// ---- commands ----

void DesignerPanel::editText()
{
    // Without a text memo, the command loads a picture when a picture is selected and does nothing
    // otherwise.
    if (!m_text) {
        if (m_ref.isObject() && std::holds_alternative<PictureObject>(object()))
            loadPicture();
        return;
    }
    ExpressionEditor dialog(m_report, ExpressionEditor::Mode::Text, m_text->toPlainText(), this);
    // setPlainText fires the memo's textChanged, which writes the accepted text to the object.
    if (Dialogs::current().execModal(dialog) == QDialog::Accepted)
        m_text->setPlainText(dialog.text());
}

// Returns false when no text memo is shown, so the caller knows nothing was inserted.
bool DesignerPanel::insertExpression(const QString& expression, int cursorBack)
{
    if (!m_text)
        return false;
    // The expression is inserted in brackets at the cursor, and the memo's textChanged writes the
    // result to the object.
    m_text->insertPlainText(QLatin1Char('[') + expression + QLatin1Char(']'));
    QTextCursor cursor = m_text->textCursor();
    // Moves back past the closing bracket and cursorBack more characters; "Sum()" with cursorBack
    // 1 is inserted as "[Sum()]" and the cursor moves back 2, landing between the parentheses.
    // With 0 the cursor stays after "]".
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor,
                        cursorBack ? cursorBack + 1 : 0);
    m_text->setTextCursor(cursor);
    m_text->setFocus();
    return true;
}

void DesignerPanel::loadPicture()
{
    // Acts only while a single picture object is selected.
    if (!m_ref.isObject() || !std::holds_alternative<PictureObject>(object()))
        return;
    // The file dialog opens in the template file's folder, or with no folder for a template never
    // saved.
    const QString folder =
        m_report.fileName().isEmpty() ? QString() : QFileInfo(m_report.fileName()).absolutePath();
    const QString path =
        Dialogs::current().openFileName(QStringLiteral("Завантажити зображення"), folder,
                                        QStringLiteral("Зображення (*.png *.jpg *.jpeg)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // A file that cannot be opened gives no bytes, which fail to decode and are reported the same
    // way as a file that is not an image.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        Dialogs::current().error(QStringLiteral("Файл %1 не є зображенням").arg(path));
        return;
    }
    // The picture is kept in the template, so the file may move or go.
    change<PictureObject>([&](PictureObject& item) {
        item.data = bytes;
        item.file.clear();
    });
    // The form is not rebuilt after loading, so the size label is updated directly.
    if (auto* label = qobject_cast<QLabel*>(editor(QStringLiteral("picture"))))
        label->setText(QStringLiteral("%1 × %2 пікс.").arg(image.width()).arg(image.height()));
}

} // namespace report
