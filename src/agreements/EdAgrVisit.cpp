// The visit editor.
#include "agreements/EdAgrVisit.h"

#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace AgreementDetails;

// Passes DetailEditor the titles for creating and for changing a visit, a callable that returns
// DM1's visit table, and a flag, then lays out the rows in the order they appear on the form.
TNewAgrVisit::TNewAgrVisit(QWidget* parent)
    : DetailEditor({QStringLiteral("Створення інформації що до візиту"),
                    QStringLiteral("Зміна інформації що до візиту"),
                    [] { return DM1()->TbAgrVisit; }, true},
                   parent)
{
    setObjectName(QStringLiteral("NewAgrVisit"));
    DataSource* source = DM1()->DbAgrVisit;
    // The visit date goes through a CheckedDate rather than a bound box: FormShow fills it from
    // DateInput and save writes it back into that column.
    pDateInput = addDate(QStringLiteral("Дата візиту"), "DateInput");
    cbTypeVisit = new QComboBox(this);
    cbTypeVisit->setObjectName(QStringLiteral("cbTypeVisit"));
    // Editable, so that a purpose not yet in the list can be typed; save turns whatever text is
    // there into an ID_TypeVisit key.
    cbTypeVisit->setEditable(true);
    cbTypeVisit->setMinimumWidth(320);
    addRow(QStringLiteral("Ціль візиту"), cbTypeVisit);
    addEdit(QStringLiteral("Опис візиту"), "dbNote", QStringLiteral("Note"), source);
    cbReg_People = new QComboBox(this);
    cbReg_People->setObjectName(QStringLiteral("cbReg_People"));
    SpeedButton6 =
        DetailParts::pickButton(this, "SpeedButton6", QStringLiteral("Список представників"));
    addRow(QStringLiteral("Прийняв"), cbReg_People, SpeedButton6);
    edCust_People = new QLineEdit(this);
    edCust_People->setObjectName(QStringLiteral("edCust_People"));
    // Read-only: the customer changes only through the SpeedButton4 picker, which writes
    // Cust_People and refreshes this text.
    edCust_People->setReadOnly(true);
    SpeedButton4 =
        DetailParts::pickButton(this, "SpeedButton4", QStringLiteral("Список суб'єктів права"));
    addRow(QStringLiteral("Замовник"), edCust_People, SpeedButton4);
    addStamps(source);
    connect(SpeedButton6, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton6Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton4Click(); }); });
}

Field& TNewAgrVisit::visit(const char* name) const
{
    // Resolves a column of the edited rows from a Latin-1 name on every call.
    return rows().FieldByName(QString::fromLatin1(name));
}

void TNewAgrVisit::FillStaffList(int PeopleId)
{
    // Refills the receiver list for the current executor, with PeopleId passed as the employee the
    // stored visit names.
    DetailParts::fillStaffList(cbReg_People, currentExecutor(*DM1()), PeopleId);
}

void TNewAgrVisit::FormShow()
{
    cbTypeVisit->setFocus();
    pDateInput->showField(visit("DateInput"));
    // A null kind shows an empty purpose; otherwise its Name is looked up in TbTypeVisit by the
    // key.
    const QVariant kind = visit("ID_TypeVisit").Value();
    DetailParts::setItemsShowing(
        cbTypeVisit,
        DetailParts::listFromSql(QStringLiteral("Select Name From TypeVisit Order By Name")),
        kind.isNull() ? QString()
                      : DM2()
                            ->TbTypeVisit
                            ->Lookup(QStringLiteral("ID_TypeVisit"), kind, QStringLiteral("Name"))
                            .toString());
    edCust_People->setText(personFamily(DM1()->connection(), visit("Cust_People").AsInteger()));
    // The selection is cleared before FillStaffList refills the list from the stored Reg_People.
    cbReg_People->setCurrentIndex(-1);
    FillStaffList(visit("Reg_People").AsInteger());
}

void TNewAgrVisit::SpeedButton6Click()
{
    // The list is refilled only when the picker reports a change to Reg_People.
    if (pickStaffFor(currentExecutor(*DM1()), "Reg_People"))
        FillStaffList(visit("Reg_People").AsInteger());
}

void TNewAgrVisit::SpeedButton4Click()
{
    const std::optional<QVariant> picked = DetailParts::pickPerson(visit("Cust_People").Value());
    // An empty result leaves the row and the shown name as they were.
    if (!picked)
        return;
    ensureEditing();
    visit("Cust_People").setValue(*picked);
    edCust_People->setText(personFamily(DM1()->connection(), picked->toInt()));
}

bool TNewAgrVisit::save()
{
    TDM1& dm1 = *DM1();
    const QString purpose = cbTypeVisit->currentText().trimmed();
    // A blank or whitespace-only purpose stops the save before the row is touched.
    if (purpose.isEmpty()) {
        Dialogs::current().error(
            QStringLiteral("Перед тем, як зберегти необхідно заповнити поле \"Ціль візиту\" !"));
        return false;
    }
    ensureEditing();
    pDateInput->writeField(visit("DateInput"));
    visit("ID_TypeVisit")
        .setValue(classifierKey(dm1, *DM2()->TbTypeVisit, QStringLiteral("ID_TypeVisit"), purpose));
    // An empty description is filled with the Name in TbTypeVisit's current row, read after
    // classifierKey has run for the purpose.
    if (visit("Note").AsString().trimmed().isEmpty())
        visit("Note").setAsString(
            DM2()->TbTypeVisit->FieldByName(QStringLiteral("Name")).AsString());
    visit("Reg_People").setValue(DetailParts::staffKey(cbReg_People, currentExecutor(dm1)));
    rows().Post();
    // After a new visit the rows are closed and reopened; an edited row is posted and kept in
    // place.
    if (Hint == QLatin1String("New")) {
        rows().Close();
        rows().Open();
    }
    return true;
}
