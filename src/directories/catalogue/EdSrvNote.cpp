/*
 * Builds and drives the list and the editor of section notes, each note holding up to four
 * parameter conditions shown on tabs. noteLayout creates the widgets under fixed object names, and
 * the TNewSrvNote constructor finds them again by those names, so both sides must change together.
 * When any of the six radio groups shows a code, applyRules rereads the row and lets
 * noteEditorView decide captions and visibility. The join and coefficient toggles are unbound:
 * FormShow loads them from the row and beforePost writes them back.
 */
#include "directories/catalogue/EdSrvNote.h"

#include "directories/catalogue/CatalogueForms.h"
#include "directories/catalogue/ParameterLists.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace CatalogueForms;

namespace {

// Column of the first condition's parameter kind; it is required at save, swapped by sbMoveClick,
// and with a suffix it names the kind of conditions 2 to 4.
const QString kKind = QStringLiteral("ID_TypeParameter");

// The column of condition k (0..3) of a note: "ValueFrom", "ValueFrom2", ...
QString conditionField(const QString& stem, int k)
{
    // Only the first condition's columns lack a suffix; k = 2 with "ValueTo" gives "ValueTo3".
    return k == 0 ? stem : stem + QString::number(k + 1);
}

QString joinField(int k)
{
    // Called as joinField(k + 1) for k 0..2, so the joins leading into conditions 2, 3 and 4 live
    // in Operator2, Operator3 and Operator4.
    return QStringLiteral("Operator%1").arg(k + 1);
}

QString numbered(const QString& stem, int k)
{
    // Unlike conditionField this always appends k + 1, so widget names run 1 to 4: k = 0 gives
    // "LabelFrom1"; the constructor looks widgets up with this same helper.
    return stem + QString::number(k + 1);
}

QPushButton* toggle(const QString& name, const QString& caption, QButtonGroup* group)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setCheckable(true);
    // Not auto-default, so Enter in the editor does not press it; a QButtonGroup is exclusive by
    // default, so checking one toggle unchecks its partner.
    button->setAutoDefault(false);
    group->addButton(button);
    return button;
}

// One label and box in a grid row of a band.
QWidget* labelled(QGridLayout* grid, int row, int column, const QString& name, const QString& text,
                  QWidget* box)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setBuddy(box);
    grid->addWidget(label, row, column);
    grid->addWidget(box, row, column + 1);
    return label;
}

const QStringList kLetters = {QStringLiteral("n"), QStringLiteral("m"), QStringLiteral("p"),
                              QStringLiteral("o")};

// Builds tab k (0..3); its column names come from conditionField, so tab k edits condition k, and
// each object name here is looked up again by the constructor.
QWidget* conditionPage(DirectoryEditForm& form, int k)
{
    auto* page = new QWidget;
    page->setObjectName(numbered(QStringLiteral("TabSheet"), k));
    auto* pageLayout = new QVBoxLayout(page);
    auto* content = new QWidget;
    content->setObjectName(numbered(QStringLiteral("PanelParameter"), k));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);

    const EditField kind = parameterKindField(
        conditionField(kKind, k), QStringLiteral("Вид параметру (%1)").arg(kLetters[k]));
    labelled(grid, 0, 0, numbered(QStringLiteral("LabelKind"), k), kind.label,
             form.createEditor(kind));
    grid->addWidget(form.createButton(kind), 0, 2);
    grid->addWidget(
        form.createEditor(Fields::radio(conditionField(QStringLiteral("ID_TypeValue"), k),
                                        QStringLiteral("Умова"), noteOperatorChoices(), 3)),
        1, 0, 1, 4);
    labelled(grid, 2, 0, numbered(QStringLiteral("LabelFrom"), k), QStringLiteral("Значення (від)"),
             form.createEditor(Fields::line(conditionField(QStringLiteral("ValueFrom"), k), {})));
    labelled(grid, 3, 0, numbered(QStringLiteral("LabelTo"), k), QStringLiteral("Значення (до)"),
             form.createEditor(Fields::line(conditionField(QStringLiteral("ValueTo"), k), {})));
    labelled(grid, 4, 0, numbered(QStringLiteral("LabelDefault"), k),
             QStringLiteral("За умовчанням"),
             form.createEditor(Fields::line(conditionField(QStringLiteral("Default"), k), {})));
    labelled(grid, 5, 0, numbered(QStringLiteral("LabelDivisor"), k), QStringLiteral("Делитель"),
             form.createEditor(
                 Fields::combo(conditionField(QStringLiteral("Divisor"), k), {},
                               {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                                QStringLiteral("1000"), QStringLiteral("10000"),
                                QStringLiteral("100000"), QStringLiteral("1000000")})));
    grid->setColumnStretch(1, 1);

    // Only the first tab carries the swap button; tabs 2 to 4 get instead the And/Or pair joining
    // them to the conditions before.
    if (k == 0) {
        auto* move = new QPushButton(QStringLiteral("<>"));
        move->setObjectName(QStringLiteral("sbMove"));
        move->setToolTip(QStringLiteral("Поміняти місцями параметри"));
        move->setAutoDefault(false);
        grid->addWidget(move, 0, 3);
    } else {
        // Indexed by k - 1, so tab 3 reads "Параметр (1, 2) та 3"; the constructor stores the
        // buttons at the same k - 1.
        static const QStringList joins = {QStringLiteral("Параметр 1 %1 2"),
                                          QStringLiteral("Параметр (1, 2) %1 3"),
                                          QStringLiteral("Параметр (1,2,3) %1 4")};
        // Parented to the page so it is deleted with it; one group per tab keeps each And/Or pair
        // exclusive on its own.
        auto* group = new QButtonGroup(page);
        auto* row = new QHBoxLayout;
        row->addWidget(toggle(numbered(QStringLiteral("JoinAnd"), k),
                              joins[k - 1].arg(QStringLiteral("та")), group));
        row->addWidget(toggle(numbered(QStringLiteral("JoinOr"), k),
                              joins[k - 1].arg(QStringLiteral("або")), group));
        row->addStretch();
        pageLayout->addLayout(row);
    }
    pageLayout->addWidget(content);
    pageLayout->addStretch();
    return page;
}

// Builds the whole editor body: number, table and two radio groups on top, the four condition tabs
// in the middle, then reference, comments, formula, coefficient and stamp rows below.
QWidget* noteLayout(DirectoryEditForm& form)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QGridLayout;
    labelled(top, 0, 0, QStringLiteral("LabelNumber"), QStringLiteral("Номер"),
             form.createEditor(Fields::line(QStringLiteral("Number"), {})));
    labelled(top, 1, 0, QStringLiteral("LabelNameTable"), QStringLiteral("Таблиця"),
             form.createEditor(Fields::line(QStringLiteral("NameTable"), {})));
    top->addWidget(
        form.createEditor(Fields::radio(QStringLiteral("ID_TypeCalc"),
                                        QStringLiteral("Застосування"), noteTypeCalcChoices(), 2)),
        0, 2, 3, 1);
    top->addWidget(form.createEditor(Fields::radio(QStringLiteral("CountParameters"),
                                                   QStringLiteral("Кількість параметрів"),
                                                   noteCountChoices(), 2)),
                   0, 3, 3, 1);
    top->setColumnStretch(2, 1);
    layout->addLayout(top);

    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("PageControl1"));
    for (int k = 0; k < 4; ++k)
        pages->addTab(conditionPage(form, k), QStringLiteral("Параметр %1").arg(k + 1));
    layout->addWidget(pages);

    auto* bottom = new QGridLayout;
    labelled(bottom, 0, 0, QStringLiteral("LabelReference"), QStringLiteral("Примітка"),
             form.createEditor(Fields::combo(QStringLiteral("ID_Number"), {}, {})));
    labelled(bottom, 1, 0, QStringLiteral("LabelName"), QStringLiteral("Коментарі"),
             form.createEditor(Fields::memo(QStringLiteral("Name"), {})));
    labelled(bottom, 2, 0, QStringLiteral("LabelFormula"), QStringLiteral("Формула"),
             form.createEditor(Fields::line(QStringLiteral("Formula"), {})));
    labelled(bottom, 3, 0, QStringLiteral("LabelKof"), QStringLiteral("Коефіцієнт"),
             form.createEditor(Fields::line(QStringLiteral("Kof"), {})));
    auto* kofGroup = new QButtonGroup(body);
    auto* kofRow = new QHBoxLayout;
    kofRow->addWidget(toggle(QStringLiteral("KofConstant"), QStringLiteral("Постійний"), kofGroup));
    kofRow->addWidget(toggle(QStringLiteral("KofVariable"), QStringLiteral("Змінний"), kofGroup));
    kofRow->addStretch();
    bottom->addLayout(kofRow, 4, 1);
    // Stamp rows start at row 5, below the coefficient toggles, one row for each entry
    // Fields::stamps returns.
    int row = 5;
    for (const EditField& stamp : Fields::stamps())
        labelled(bottom, row++, 0, QStringLiteral("Label") + stamp.field, stamp.label,
                 form.createEditor(stamp));
    bottom->setColumnStretch(1, 1);
    layout->addLayout(bottom);
    return body;
}

// Finds a widget by object name anywhere under parent; a missing name stops debug builds at the
// assert, while release builds get null.
template <class W> W* child(QObject* parent, const QString& name)
{
    W* found = parent->findChild<W*>(name);
    Q_ASSERT(found);
    return found;
}

} // namespace

// Codes 0 to 8 of ID_TypeCalc; noteEditorView shows the formula for 0..3, 7 and 8 and the
// reference for 4.
const QList<RadioChoice>& noteTypeCalcChoices()
{
    static const QList<RadioChoice> choices = {
        {QStringLiteral("показник А и В"), 0},  {QStringLiteral("показник А"), 1},
        {QStringLiteral("показник В"), 2},      {QStringLiteral("сума"), 3},
        {QStringLiteral("примітка"), 4},        {QStringLiteral("польові"), 5},
        {QStringLiteral("камеральні"), 6},      {QStringLiteral("люд.-дні пол-ві"), 7},
        {QStringLiteral("люд.-дні кам-ні"), 8},
    };
    return choices;
}

// Codes 0 to 8 of ID_TypeValue..ID_TypeValue4; the range codes 4 to 7 are the only ones with an
// upper bound.
const QList<RadioChoice>& noteOperatorChoices()
{
    static const QList<RadioChoice> choices = {
        {QStringLiteral("дорівнює (=)"), 0},
        {QStringLiteral("не дорівнює (<>)"), 1},
        {QStringLiteral("більше (>)"), 2},
        {QStringLiteral("меньше (<)"), 3},
        {QStringLiteral("від - до (>= и <)"), 4},
        {QStringLiteral("від - до (>= и <=)"), 5},
        {QStringLiteral("від - до (> и <=)"), 6},
        {QStringLiteral("від - до (> и <)"), 7},
        {QStringLiteral("більше або дорів. (>=)"), 8},
    };
    return choices;
}

// The code is one less than the count: code 1 means two conditions, the only count sbMoveClick
// accepts.
const QList<RadioChoice>& noteCountChoices()
{
    static const QList<RadioChoice> choices = {
        {QStringLiteral("1 параметр"), 0},
        {QStringLiteral("2 параметри"), 1},
        {QStringLiteral("3 параметри"), 2},
        {QStringLiteral("4 параметри"), 3},
    };
    return choices;
}

// Turns raw row values into what to show, keeping the rules apart from the widgets; a slot left
// unset means the widget stays as it is.
NoteEditorView noteEditorView(const QVariant& typeCalc, const QVariant& count,
                              const std::array<QVariant, 4>& operators)
{
    static const QStringList captions = {QStringLiteral("Значення (дорівнює)"),
                                         QStringLiteral("Значення (не дорівнює)"),
                                         QStringLiteral("Значення (більше)"),
                                         QStringLiteral("Значення (меньше)"),
                                         QStringLiteral("Значення (від)"),
                                         QStringLiteral("Значення (від)"),
                                         QStringLiteral("Значення (від)"),
                                         QStringLiteral("Значення (від)"),
                                         QStringLiteral("Значення (більше або дорівнює)")};
    NoteEditorView view;
    for (int k = 0; k < 4; ++k) {
        const QVariant& op = operators[k];
        // A null or unknown operator sets neither upperBound nor lowerCaption for that condition,
        // so applyRules keeps its current caption and visibility.
        if (op.isNull() || op.toInt() < 0 || op.toInt() > 8)
            continue;
        // Only the range codes 4..7 use the "to" bound; code 8 compares with a single value.
        view.upperBound[k] = op.toInt() >= 4 && op.toInt() <= 7;
        view.lowerCaption[k] = captions[op.toInt()];
    }
    // Count code c shows conditions 0..c: code 2 ("3 параметри") gives true, true, true, false;
    // null gives only the first, which is always shown.
    const int conditions = count.isNull() ? 0 : count.toInt();
    for (int k = 0; k < 4; ++k)
        view.condition[k] = k == 0 || conditions >= k;
    const int kind = typeCalc.isNull() ? -1 : typeCalc.toInt();
    view.reference = kind == 4;
    view.formula = (kind >= 0 && kind <= 3) || kind == 7 || kind == 8;
    return view;
}

// The note list with number, parameter, bounds, coefficient and formula columns, TNewSrvNote as
// its editor and a duplicate command after delete in the menu.
ListDescription srvNoteList()
{
    ListDescription d =
        list(QStringLiteral("TListSrvNote"), QStringLiteral("Список приміток розділу"),
             dm4<&TDM4::TbSrvNote>(),
             {numberColumn({}),
              {QStringLiteral("NameParameter"), QStringLiteral("Параметр"), {}, 0, {}},
              {QStringLiteral("ValueFrom"), QStringLiteral("Значення (від)"), {}, 0, {}},
              {QStringLiteral("ValueTo"), QStringLiteral("Значення (до)"), {}, 0, {}},
              {QStringLiteral("Kof"), QStringLiteral("Коефіцієнт"), {}, 0, {}},
              {QStringLiteral("Formula"), QStringLiteral("Формула"), {}, 0, {}}},
             QStringLiteral("Бажаєте видалити примітку - "), QStringLiteral("TNewSrvNote"));
    d.memo = {QStringLiteral("Name"), true, true};
    ListCommand duplicate;
    duplicate.name = QStringLiteral("nDuplicate");
    duplicate.caption = QStringLiteral("Дублировать");
    duplicate.place = CommandPlace::MenuAfterDelete;
    // A copy of the current note under the same number, for the user to renumber.
    duplicate.run = [](DirectoryListForm& form) {
        Dataset& notes = form.dataset();
        if (!notes.Active() || notes.IsEmpty())
            return;
        // Values are read before Append, which moves the dataset to the new row.
        QVariantList values;
        for (int i = 0; i < notes.FieldCount(); ++i)
            values.append(notes.Fields(i).Value());
        notes.Append();
        // Fields 0 and 1 keep what Append gives them and calculated fields are not written; every
        // other field takes the copied value before Post stores the copy.
        for (int i = 2; i < notes.FieldCount(); ++i)
            if (!notes.Fields(i).Calculated())
                notes.Fields(i).setValue(values[i]);
        notes.Post();
    };
    d.commands = {duplicate};
    return d;
}

// Save needs Number and ID_TypeParameter; fields is empty because noteLayout creates every editor
// itself through the form.
EditDescription srvNoteEdit()
{
    EditDescription d =
        edit(QStringLiteral("TNewSrvNote"), QStringLiteral("Створення нової примітки для розділу"),
             QStringLiteral("Зміна примітки для розділу"), dm4<&TDM4::TbSrvNote>(), {},
             {QStringLiteral("Number"), kKind},
             QStringLiteral("Перед збереженням необхідно заповнити поля \"Номер\" та \"Вид "
                            "параметру\" !"));
    d.focusField = QStringLiteral("Number");
    d.layout = &noteLayout;
    // The joins, the kind of coefficient and the name of the first kind are
    // not bound: they go into the row at the save.
    d.beforePost = [](DirectoryEditForm& form) {
        // The cast holds only because this description is used by TNewSrvNote alone, whose
        // constructor passes it to the base.
        auto& note = static_cast<TNewSrvNote&>(form);
        Dataset& row = note.dataset();
        note.ensureEditing();
        for (int k = 0; k < 3; ++k)
            row.FieldByName(joinField(k + 1)).setAsInteger(note.JoinOr[k]->isChecked() ? 1 : 0);
        row.FieldByName(QStringLiteral("ID_TypeKof"))
            .setAsInteger(note.KofVariable->isChecked() ? 1 : 0);
        // NameParameter keeps the kind's shown text for the list; if the kind editor is not a
        // lookup combo the name is cleared.
        const auto* kind = qobject_cast<DbLookupComboBox*>(note.editorOf(kKind));
        row.FieldByName(QStringLiteral("NameParameter"))
            .setAsString(kind ? kind->currentText() : QString());
    };
    return d;
}

// The lookups below rely on the base constructor having built noteLayout's widgets; the join
// buttons exist only for tabs 2 to 4 and are stored at k - 1.
TNewSrvNote::TNewSrvNote() : DirectoryEditForm(srvNoteEdit())
{
    TypeCalc = qobject_cast<DbRadioGroup*>(editorOf(QStringLiteral("ID_TypeCalc")));
    Count = qobject_cast<DbRadioGroup*>(editorOf(QStringLiteral("CountParameters")));
    PageControl1 = child<QTabWidget>(this, QStringLiteral("PageControl1"));
    for (int k = 0; k < 4; ++k) {
        Operators[k] = qobject_cast<DbRadioGroup*>(
            editorOf(conditionField(QStringLiteral("ID_TypeValue"), k)));
        LowerLabels[k] = child<QLabel>(this, numbered(QStringLiteral("LabelFrom"), k));
        UpperLabels[k] = child<QLabel>(this, numbered(QStringLiteral("LabelTo"), k));
        UpperBoxes[k] = editorOf(conditionField(QStringLiteral("ValueTo"), k));
        ConditionPanels[k] = child<QWidget>(this, numbered(QStringLiteral("PanelParameter"), k));
        if (k > 0) {
            JoinAnd[k - 1] = child<QPushButton>(this, numbered(QStringLiteral("JoinAnd"), k));
            JoinOr[k - 1] = child<QPushButton>(this, numbered(QStringLiteral("JoinOr"), k));
        }
    }
    KofConstant = child<QPushButton>(this, QStringLiteral("KofConstant"));
    KofVariable = child<QPushButton>(this, QStringLiteral("KofVariable"));
    sbMove = child<QPushButton>(this, QStringLiteral("sbMove"));
    ReferenceLabel = child<QLabel>(this, QStringLiteral("LabelReference"));
    ReferenceBox = editorOf(QStringLiteral("ID_Number"));
    FormulaLabel = child<QLabel>(this, QStringLiteral("LabelFormula"));
    FormulaBox = editorOf(QStringLiteral("Formula"));

    // Any code shown in these six groups reruns applyRules, which reads the row rather than the
    // widgets.
    for (DbRadioGroup* group :
         {TypeCalc, Count, Operators[0], Operators[1], Operators[2], Operators[3]})
        connect(group, &DbRadioGroup::codeShown, this, &TNewSrvNote::applyRules);
    connect(sbMove, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { sbMoveClick(); }); });
    setMinimumWidth(720);
}

// The boxes outlive this part of the form while it is taken down: they no
// longer reach its rules.
TNewSrvNote::~TNewSrvNote()
{
    for (DbRadioGroup* group :
         {TypeCalc, Count, Operators[0], Operators[1], Operators[2], Operators[3]})
        disconnect(group, nullptr, this, nullptr);
}

// Reads the operators, count and calculation kind from the row, asks noteEditorView and applies
// its answer; while the row is closed nothing changes.
void TNewSrvNote::applyRules()
{
    const Dataset& row = dataset();
    if (!row.Active())
        return;
    std::array<QVariant, 4> operators;
    for (int k = 0; k < 4; ++k)
        operators[k] = row.FieldByName(conditionField(QStringLiteral("ID_TypeValue"), k)).Value();
    const NoteEditorView view =
        noteEditorView(row.FieldByName(QStringLiteral("ID_TypeCalc")).Value(),
                       row.FieldByName(QStringLiteral("CountParameters")).Value(), operators);
    for (int k = 0; k < 4; ++k) {
        if (view.upperBound[k]) {
            UpperLabels[k]->setVisible(*view.upperBound[k]);
            UpperBoxes[k]->setVisible(*view.upperBound[k]);
        }
        if (view.lowerCaption[k])
            LowerLabels[k]->setText(*view.lowerCaption[k]);
        // The first condition panel is never hidden, whatever the count.
        if (k > 0)
            ConditionPanels[k]->setVisible(view.condition[k]);
    }
    ReferenceLabel->setVisible(view.reference);
    ReferenceBox->setVisible(view.reference);
    FormulaLabel->setVisible(view.formula);
    FormulaBox->setVisible(view.formula);
}

void TNewSrvNote::FormShow()
{
    DirectoryEditForm::FormShow();
    PageControl1->setCurrentIndex(0);
    const Dataset& row = dataset();
    for (int k = 0; k < 3; ++k) {
        // A join of 1 checks Or and anything else checks And, so after showing one button of each
        // pair is always checked.
        const bool either = row.FieldByName(joinField(k + 1)).AsInteger() == 1;
        (either ? JoinOr[k] : JoinAnd[k])->setChecked(true);
    }
    (row.FieldByName(QStringLiteral("ID_TypeKof")).AsInteger() == 1 ? KofVariable : KofConstant)
        ->setChecked(true);
    applyRules();
}

// Swaps the first and second conditions' kind, bounds, default and operator in the row, and only
// when CountParameters holds code 1, two conditions.
void TNewSrvNote::sbMoveClick()
{
    Dataset& row = dataset();
    if (row.FieldByName(QStringLiteral("CountParameters")).AsInteger() != 1 ||
        row.FieldByName(QStringLiteral("CountParameters")).IsNull())
        return;
    ensureEditing();
    for (const QString& stem : {kKind, QStringLiteral("ValueFrom"), QStringLiteral("ValueTo"),
                                QStringLiteral("Default"), QStringLiteral("ID_TypeValue")}) {
        Field& first = row.FieldByName(stem);
        Field& second = row.FieldByName(stem + u'2');
        // The first value is kept aside because setting first overwrites it; "ValueFrom" trades
        // with "ValueFrom2".
        const QVariant kept = first.Value();
        first.setValue(second.Value());
        second.setValue(kept);
    }
    // The operators moved, so captions and upper-bound boxes must follow the swapped values.
    applyRules();
}

// These names must match the class names in srvNoteList and srvNoteEdit and the list's editor
// name, so the forms can be opened by name.
void registerSrvNotes()
{
    FormRegistry::registerName<TListSrvNote>(QStringLiteral("TListSrvNote"));
    FormRegistry::registerName<TNewSrvNote>(QStringLiteral("TNewSrvNote"));
}
