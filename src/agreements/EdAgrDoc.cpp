// The document editor: kind and direction, the persons on both sides, the
// attached file, and the save that finds or adds the kind and the person.
#include "agreements/EdAgrDoc.h"

#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/MainRoutines.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DocumentOpener.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace AgreementDetails;

namespace {

// Editable boxes take free text, which save later turns into a key.
QComboBox* combo(QWidget* parent, const char* name, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    return box;
}

template <class Work> auto guard(Work work)
{
    // Each click handler below runs inside Application::guarded through this wrapper.
    return [work] { Application::guarded(work); };
}

} // namespace

// The dataset is reached through a lambda when needed, not held; opensRow true makes the form
// append or edit the TbAgrDoc row itself.
TNewAgrDoc::TNewAgrDoc(QWidget* parent)
    : DetailEditor({QStringLiteral("Створення прийнятого документу"),
                    QStringLiteral("Зміна прийнятого документу"), [] { return DM1()->TbAgrDoc; },
                    true},
                   parent)
{
    setObjectName(QStringLiteral("NewAgrDoc"));
    DataSource* source = DM1()->DbAgrDoc;
    cbTypeBlank = combo(this, "cbTypeBlank", true);
    cbTypeBlank->setMinimumWidth(360);
    addRow(QStringLiteral("Вид документу"), cbTypeBlank);
    cbTypeDoc = combo(this, "cbTypeDoc", false);
    cbTypeDoc->addItems({QStringLiteral("приймання"), QStringLiteral("видача")});
    addRow(QStringLiteral("Тип документу"), cbTypeDoc);
    addEdit(QStringLiteral("Опис документу"), "dbNOTE", QStringLiteral("NOTE"), source);
    addEdit(QStringLiteral("Номер документу"), "dbDoc_Num", QStringLiteral("Doc_Num"), source);
    auto* taken = new DbDateEdit(this);
    taken->setObjectName(QStringLiteral("dbDateTake"));
    taken->setDataSource(source);
    taken->setDataField(QStringLiteral("DateTake"));
    addRow(QStringLiteral("Дата прийняття"), taken);
    dbAttachDoc = new DbMemo(this);
    dbAttachDoc->setObjectName(QStringLiteral("dbAttachDoc"));
    dbAttachDoc->setDataSource(source);
    dbAttachDoc->setDataField(QStringLiteral("AttachDoc"));
    dbAttachDoc->setMaximumHeight(60);
    // The memo's viewport receives the mouse clicks, so the filter is installed on it; eventFilter
    // turns a double click into opening or picking a file.
    dbAttachDoc->viewport()->installEventFilter(this);
    SpeedButton3 = DetailParts::pickButton(this, "SpeedButton3", QStringLiteral("Обрати документ"));
    SpeedButton4 =
        DetailParts::pickButton(this, "SpeedButton4", QStringLiteral("Перегляд документу"));
    addRow(QStringLiteral("Зв'язок з документом"), dbAttachDoc, SpeedButton3);
    addRow(QString(), SpeedButton4);

    cbCust_People = combo(this, "cbCust_People", true);
    sbListUsers =
        DetailParts::pickButton(this, "sbListUsers", QStringLiteral("Список суб'єктів права"));
    addRow(QStringLiteral("Передав документ"), cbCust_People, sbListUsers);
    // addRow placed the caption label in column 0 of the row it just filled, so nextRow() - 1
    // finds it; ShowRoleLabels later swaps the texts of this label and lbReg_People.
    lbCust_People = qobject_cast<QLabel*>(body()->itemAtPosition(nextRow() - 1, 0)->widget());
    cbReg_People = combo(this, "cbReg_People", false);
    SpeedButton6 =
        DetailParts::pickButton(this, "SpeedButton6", QStringLiteral("Список сотрудников"));
    addRow(QStringLiteral("Прийняв документ"), cbReg_People, SpeedButton6);
    lbReg_People = qobject_cast<QLabel*>(body()->itemAtPosition(nextRow() - 1, 0)->widget());
    addStamps(source);

    // Only while visible: FormShow sets the index itself and then calls ShowRoleLabels.
    connect(cbTypeDoc, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible())
            ShowRoleLabels();
    });
    connect(SpeedButton3, &QPushButton::clicked, this, guard([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, guard([this] { SpeedButton4Click(); }));
    connect(SpeedButton6, &QPushButton::clicked, this, guard([this] { SpeedButton6Click(); }));
    connect(sbListUsers, &QPushButton::clicked, this, guard([this] { sbListUsersClick(); }));
}

Field& TNewAgrDoc::document(const char* name) const
{
    return rows().FieldByName(QString::fromLatin1(name));
}

int TNewAgrDoc::executor() const
{
    return currentExecutor(*DM1());
}

void TNewAgrDoc::ShowRoleLabels()
{
    // Index -1 (nothing chosen) leaves the labels as they are. Index 0 ("приймання") labels the
    // customer side as the giver and the staff side as the receiver; index 1 ("видача") swaps
    // them.
    const int kind = cbTypeDoc->currentIndex();
    if (kind < 0)
        return;
    const QString gave = QStringLiteral("Передав документ");
    const QString took = QStringLiteral("Прийняв документ");
    lbCust_People->setText(kind == 0 ? gave : took);
    lbReg_People->setText(kind == 0 ? took : gave);
}

void TNewAgrDoc::FillStaffList(int PeopleId)
{
    DetailParts::fillStaffList(cbReg_People, executor(), PeopleId);
}

void TNewAgrDoc::FormShow()
{
    cbTypeBlank->setFocus();
    TDM1& dm1 = *DM1();
    // ID_TypeDoc 1 selects "видача"; any other value shows "приймання".
    cbTypeDoc->setCurrentIndex(document("ID_TypeDoc").AsInteger() == 1 ? 1 : 0);
    ShowRoleLabels();
    const QVariant kind = document("ID_TypeBlank").Value();
    // The kinds come from TypeBlank ordered by name; the row's kind is shown as its name looked up
    // in TbTypeBlank, or as empty text when the row has none.
    DetailParts::setItemsShowing(
        cbTypeBlank,
        DetailParts::listFromSql(QStringLiteral("Select Name From TypeBlank Order By Name")),
        kind.isNull() ? QString()
                      : DM2()
                            ->TbTypeBlank
                            ->Lookup(QStringLiteral("ID_TypeBlank"), kind, QStringLiteral("Name"))
                            .toString());
    const Dataset& agreement = *dm1.QbAgreement;
    const auto agreementInt = [&](const char* name) {
        return agreement.FieldByName(QString::fromLatin1(name)).AsInteger();
    };
    // The suggestions join the agreement's customer, the staff working at the customer's firm when
    // the customer is a firm, and every person already named on the customer side of this
    // agreement's documents; repeats are not removed.
    QStringList people =
        DetailParts::listFromSql(QStringLiteral("Select Family From People Where ID_People = ?"),
                                 {agreementInt("Cust_People")});
    if (TDM1::IsFirmCustomer(agreementInt("Cust_TypeUser")))
        people += DetailParts::listFromSql(
            QStringLiteral("Select Family From People Where ID_People In (Select ID_People From "
                           "Working Where ID_Firm = ?)"),
            {agreementInt("Cust_Firm")});
    people += DetailParts::listFromSql(
        QStringLiteral("Select Family From People Where ID_People In (Select Cust_People From "
                       "AgrDoc Where ID_Agreement = ?)"),
        {agreementInt("ID_Agreement")});
    cbCust_People->clear();
    cbCust_People->addItems(people);
    // No item is selected, and the stored person's surname is shown as text, so it appears even
    // when it is not among the suggestions.
    cbCust_People->setCurrentIndex(-1);
    cbCust_People->setEditText(personFamily(dm1.connection(), document("Cust_People").AsInteger()));
    cbReg_People->setCurrentIndex(-1);
    FillStaffList(document("Reg_People").AsInteger());
}

// --- the attached file ------------------------------------------------------------------------

void TNewAgrDoc::SpeedButton3Click()
{
    const QString file = MainRoutines::current().OpenDialog(QStringLiteral("Обрати документ"),
                                                            QStringLiteral("All (*.*)|*.*"));
    // An empty answer means the dialog was cancelled; a path that does not exist is ignored as
    // well.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    ensureEditing();
    // The path is stored in absolute form.
    document("AttachDoc").setAsString(QFileInfo(file).absoluteFilePath());
}

// Opened through the desktop's handler for its type, never run; a missing
// file is reported.
void TNewAgrDoc::SpeedButton4Click()
{
    const QString path = document("AttachDoc").AsString();
    DocumentOpener::openAttachment(path, MainRoutines::current().StartPath);
}

bool TNewAgrDoc::eventFilter(QObject* watched, QEvent* event)
{
    // A value with a dot is taken as a file and opened; otherwise a file is picked. Returning true
    // keeps the memo from handling the double click too.
    if (watched == dbAttachDoc->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Application::guarded([this] {
            if (document("AttachDoc").AsString().contains(u'.'))
                SpeedButton4Click();
            else
                SpeedButton3Click();
        });
        return true;
    }
    return DetailEditor::eventFilter(watched, event);
}

// --- pickers ----------------------------------------------------------------------------------

void TNewAgrDoc::SpeedButton6Click()
{
    // The list is refilled so that it holds and selects the newly picked person.
    if (pickStaffFor(executor(), "Reg_People"))
        FillStaffList(document("Reg_People").AsInteger());
}

void TNewAgrDoc::sbListUsersClick()
{
    // pickPerson leaves QbPeople on the picked row, so its Family becomes the shown text; the key
    // itself is written only when save resolves that surname.
    if (DetailParts::pickPerson(document("Cust_People").Value()))
        cbCust_People->setEditText(
            DM1()->QbPeople->FieldByName(QStringLiteral("Family")).AsString());
}

// --- save -------------------------------------------------------------------------------------

bool TNewAgrDoc::save()
{
    TDM1& dm1 = *DM1();
    // Checked before the row is touched, so a refusal changes nothing.
    if (cbTypeBlank->currentText().trimmed().isEmpty()) {
        Dialogs::current().error(
            QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Вид документу\" !"));
        return false;
    }
    ensureEditing();
    // Typed texts are turned into keys here: the customer-side surname becomes a person and the
    // kind's text becomes a TypeBlank key.
    document("Cust_People").setValue(customerSidePerson(dm1, cbCust_People->currentText()));
    const QVariant kind = classifierKey(dm1, *DM2()->TbTypeBlank, QStringLiteral("ID_TypeBlank"),
                                        cbTypeBlank->currentText());
    document("ID_TypeBlank").setValue(kind);
    // An empty description takes its text from the Name in TbTypeBlank's current row.
    if (document("NOTE").AsString().trimmed().isEmpty())
        document("NOTE").setAsString(
            DM2()->TbTypeBlank->FieldByName(QStringLiteral("Name")).AsString());
    // The index is stored as the direction, 0 or 1, which FormShow maps back to the same item.
    document("ID_TypeDoc").setAsInteger(cbTypeDoc->currentIndex());
    // Null when no staff member is chosen, 0 when the surname matches no staff member of the
    // executor.
    document("Reg_People").setValue(DetailParts::staffKey(cbReg_People, executor()));
    rows().Post();
    // A new row is followed by closing and reopening the table, so the dataset reads the stored
    // rows again.
    if (Hint == QLatin1String("New")) {
        rows().Close();
        rows().Open();
    }
    return true;
}
