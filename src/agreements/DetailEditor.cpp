/*
 * Provides the common parts of the agreement detail dialogs. CheckedDate is a checkbox-gated date
 * that maps an unchecked box to a null field. DetailEditor is a form that stacks caption and
 * widget rows on a grid above a button bar and edits one row of the dataset its Setup supplies.
 * beforeFormShow puts that row into insert or edit mode according to Hint. SpeedButton1Click
 * writes typed text to the fields and calls save, while SpeedButton2Click or any other close
 * cancels a pending edit, and Hint records how the form ended. DetailParts adds pick buttons,
 * staff and people lookups through registered list forms, and combo box fillers.
 */
#include "agreements/DetailEditor.h"

#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

// --- CheckedDate -------------------------------------------------------------------------------

CheckedDate::CheckedDate(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), check(new QCheckBox(caption, this)), picker(new DateBox(this))
{
    // The children take the widget's name with "cb" and "p" prefixes, so a date named X yields cbX
    // and pX for lookups by object name.
    setObjectName(name);
    check->setObjectName(QStringLiteral("cb") + name);
    picker->setObjectName(QStringLiteral("p") + name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(check);
    layout->addWidget(picker, 1);
    // The picker is usable only while the box is checked. showField also sets both explicitly,
    // because toggled fires only on an actual change.
    connect(check, &QCheckBox::toggled, picker, &QWidget::setEnabled);
}

void CheckedDate::showField(const Field& field)
{
    // A null field, or a date in year 1900 or earlier, counts as no date. The box is cleared and
    // the picker shows today.
    const QDateTime value = field.IsNull() ? QDateTime() : field.AsDateTime();
    const bool dated = value.isValid() && value.date().year() > 1900;
    picker->setDate(dated ? value.date() : QDate::currentDate());
    check->setChecked(dated);
    picker->setEnabled(dated);
}

void CheckedDate::writeField(Field& field) const
{
    // Only the date is stored, at midnight. An unchecked box writes a null value instead.
    if (check->isChecked())
        field.setAsDateTime(QDateTime(picker->date(), QTime()));
    else
        field.setValue(QVariant());
}

// --- DetailEditor -----------------------------------------------------------------------------

DetailEditor::DetailEditor(Setup setup, QWidget* parent)
    : TForm(parent), m_setup(std::move(setup)), m_body(new QGridLayout), m_bar(new QHBoxLayout)
{
    // The grid sits on top, then a stretch, then the button bar, which keeps the buttons at the
    // bottom.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_body);
    layout->addStretch(1);
    layout->addLayout(m_bar);
    m_bar->addStretch(1);
    SpeedButton1 = new QPushButton(QStringLiteral("Зберегти"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Відмінити"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // With auto-default off, pressing Enter in a field does not press Save or Cancel.
    SpeedButton1->setAutoDefault(false);
    SpeedButton2->setAutoDefault(false);
    m_bar->addWidget(SpeedButton1);
    m_bar->addWidget(SpeedButton2);
    connect(SpeedButton1, &QPushButton::clicked, this, &DetailEditor::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &DetailEditor::SpeedButton2Click);
}

// The Setup's rows function is dereferenced without a check, so it must return a dataset.
Dataset& DetailEditor::rows() const
{
    return *m_setup.rows();
}

Dataset* DetailEditor::editedDataset() const
{
    // The edited dataset is reported only while DM1 exists, and is null otherwise.
    return DM1() ? m_setup.rows() : nullptr;
}

bool DetailEditor::editing() const
{
    const DatasetState state = rows().State();
    return state == DatasetState::Insert || state == DatasetState::Edit;
}

// Edit is called only outside insert and edit modes, so a pending appended row is left as it is.
void DetailEditor::ensureEditing()
{
    if (!editing())
        rows().Edit();
}

// Returns false and leaves the row untouched if the list was not confirmed. Otherwise the row goes
// into edit mode and the picked ID_People is stored in the named field.
bool DetailEditor::pickStaffFor(int firm, const char* field)
{
    const QString name = QString::fromLatin1(field);
    const std::optional<QVariant> picked =
        DetailParts::pickStaff(firm, rows().FieldByName(name).Value());
    if (!picked)
        return false;
    ensureEditing();
    rows().FieldByName(name).setValue(*picked);
    return true;
}

void DetailEditor::beforeFormShow()
{
    const bool created = Hint == QLatin1String("New");
    if (created)
        setWindowTitle(m_setup.newCaption);
    else if (Hint == QLatin1String("Edit"))
        setWindowTitle(m_setup.editCaption);
    // This applies only when opensRow is set. "New" appends a row unless one is already being
    // inserted, and "Edit" starts editing the current row.
    if (m_setup.opensRow) {
        if (created && rows().State() != DatasetState::Insert)
            rows().Append();
        else if (!created && Hint == QLatin1String("Edit"))
            ensureEditing();
    }
}

void DetailEditor::beforeFormClose()
{
    // A close that came through neither button drops any unsaved edit and sets Hint to Cancel.
    // Callers then see the same result as a Cancel click.
    if (Hint != QLatin1String("Ok") && Hint != QLatin1String("Cancel")) {
        if (editing())
            rows().Cancel();
        Hint = QStringLiteral("Cancel");
    }
}

void DetailEditor::commitPendingEdits()
{
    // Texts typed into date boxes and data edits are written to their fields first. Focus then
    // moves to Save and back, so the focused widget goes through a focus-out.
    DateBox::readTypedTexts(this);
    for (DbEdit* edit : findChildren<DbEdit*>())
        edit->updateRecord();
    QWidget* focused = focusWidget();
    SpeedButton1->setFocus();
    if (focused)
        focused->setFocus();
}

void DetailEditor::SpeedButton1Click()
{
    Application::guarded([this] {
        commitPendingEdits();
        // When save returns false, the dialog stays open with the edits in place and Hint
        // unchanged.
        if (!save())
            return;
        Hint = QStringLiteral("Ok");
        done(mrOk);
    });
}

void DetailEditor::SpeedButton2Click()
{
    // Hint is set before the cancel, and done runs outside guarded.
    Hint = QStringLiteral("Cancel");
    Application::guarded([this] {
        if (editing())
            rows().Cancel();
    });
    done(mrCancel);
}

int DetailEditor::nextRow() const
{
    // This is the next free grid row; the row count grows as widgets are placed at it.
    return m_body->rowCount();
}

void DetailEditor::addRow(const QString& caption, QWidget* widget, QWidget* after)
{
    const int at = nextRow();
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(widget);
        m_body->addWidget(label, at, 0);
    }
    // Without a trailing widget the field spans columns 1 and 2. With one, the field takes column
    // 1 and the trailing widget takes column 2.
    m_body->addWidget(widget, at, 1, 1, after ? 1 : 2);
    if (after)
        m_body->addWidget(after, at, 2);
}

DbEdit* DetailEditor::addEdit(const QString& caption, const char* name, const QString& field,
                              DataSource* source)
{
    auto* edit = new DbEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataSource(source);
    edit->setDataField(field);
    addRow(caption, edit);
    return edit;
}

CheckedDate* DetailEditor::addDate(const QString& caption, const char* name)
{
    // The CheckedDate gets no caption of its own, because the caption goes to the grid label.
    auto* date = new CheckedDate(QString::fromLatin1(name), QString(), this);
    addRow(caption, date);
    return date;
}

void DetailEditor::addStamps(DataSource* source)
{
    // The Created and Edited stamps are shown read-only and kept out of the focus chain. Each
    // field name doubles as its edit's object name.
    for (const auto& [field, caption] :
         {std::pair{"Created", "Дата створення"}, std::pair{"Edited", "Дата зміни"}}) {
        DbEdit* stamp =
            addEdit(QString::fromUtf8(caption), field, QString::fromLatin1(field), source);
        stamp->setReadOnly(true);
        stamp->setFocusPolicy(Qt::NoFocus);
    }
}

QPushButton* DetailEditor::addBarButton(const char* name, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    // Inserting at index 0 puts the button before the stretch, so extra buttons sit at the left,
    // with each later one further left.
    m_bar->insertWidget(0, button);
    return button;
}

// --- shared parts ------------------------------------------------------------------------------

namespace DetailParts {

QPushButton* pickButton(QWidget* parent, const char* name, const QString& hint, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void fillStaffList(QComboBox* list, int firm, int person)
{
    const QString remembered = list->currentText();
    // The first item is empty, and index 0 means no staff member. The person's family is chosen
    // when person > 0 and a family is found; otherwise the text shown before the refill is chosen.
    // A miss, or a match on the empty item, leaves nothing selected (-1).
    QStringList items{QString()};
    items += DM1()->StaffFamilies(firm);
    list->clear();
    list->addItems(items);
    const QString family = AgreementDetails::personFamily(DM1()->connection(), person);
    const int at = list->findText(person > 0 && !family.isEmpty() ? family.trimmed() : remembered);
    list->setCurrentIndex(at > 0 ? at : -1);
}

QVariant staffKey(const QComboBox* list, int firm)
{
    // Only a real selection past the empty item is looked up. Anything else gives a null QVariant.
    const QString family = list->currentIndex() > 0 ? list->currentText().trimmed() : QString();
    if (family.isEmpty())
        return QVariant();
    return DM1()->StaffMemberByFamily(firm, family);
}

std::optional<QVariant> pickStaff(int firm, const QVariant& person)
{
    TDM1& dm1 = *DM1();
    // Both lists are positioned on the current values before the form opens. After Ok, the pick is
    // read from TbWorking's current row.
    dm1.QbFirm->Locate(QStringLiteral("ID_Firm"), firm);
    dm1.TbWorking->Locate(QStringLiteral("ID_People"), person);
    const TForm* list =
        FormRegistry::showByName(QStringLiteral("TListWorking"), QStringLiteral("Select"));
    if (!list || list->Hint != QLatin1String("Ok"))
        return std::nullopt;
    return dm1.TbWorking->FieldByName(QStringLiteral("ID_People")).Value();
}

std::optional<QVariant> pickPerson(const QVariant& person)
{
    Dataset& people = *DM1()->QbPeople;
    people.Locate(QStringLiteral("ID_People"), person);
    const TForm* list =
        FormRegistry::showByName(QStringLiteral("TListPeople"), QStringLiteral("Select"));
    if (!list || list->Hint != QLatin1String("Ok"))
        return std::nullopt;
    return people.FieldByName(QStringLiteral("ID_People")).Value();
}

QStringList listFromSql(const QString& sql, const QVariantList& binds)
{
    // Column 0 of each row is trimmed, and empty or repeated texts are skipped, keeping first-seen
    // order.
    QStringList items;
    QSqlQuery rows = DM1()->connection().query(sql, binds);
    while (rows.next()) {
        const QString text = rows.value(0).toString().trimmed();
        if (!text.isEmpty() && !items.contains(text))
            items.append(text);
    }
    return items;
}

void setItemsShowing(QComboBox* box, const QStringList& items, const QString& text)
{
    box->clear();
    box->addItems(items);
    // Setting index -1 and then the edit text shows the text without selecting an item, even when
    // the text is not in the list.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void setItemsKeepingText(QComboBox* box, const QStringList& items)
{
    // currentText is read before setItemsShowing clears the box, so the visible text survives the
    // refill.
    setItemsShowing(box, items, box->currentText());
}

} // namespace DetailParts
