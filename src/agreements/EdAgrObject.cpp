// The land-plot editor: the plot's fields, its defaults, the registry pick
// with its points and holder, the address from the cadastral number, the
// duplicate-number question and the agreement's totals after a save.
#include "agreements/EdAgrObject.h"

#include "agreements/LstObjUser.h"
#include "common/TextParsing.h"
#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/MainRoutines.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace AgreementDetails;

namespace {

// A field of the TbAgrObject row, the same dataset the form edits through rows().
Field& plotField(const char* name)
{
    return DM1()->TbAgrObject->FieldByName(QString::fromLatin1(name));
}

} // namespace

// opensRow is false: the caller must put TbAgrObject into insert or edit state before showing the
// form.
TNewAgrObject::TNewAgrObject(QWidget* parent)
    : DetailEditor({QStringLiteral("Створення нового об`єкту"),
                    QStringLiteral("Зміна існуючого об`єкту"), [] { return DM1()->TbAgrObject; },
                    false},
                   parent)
{
    setObjectName(QStringLiteral("NewAgrObject"));
    DataSource* source = DM1()->DbAgrObject;
    edObject = new QLineEdit(this);
    edObject->setObjectName(QStringLiteral("edObject"));
    // Read-only: the plot changes only through the registry pick behind SpeedButton3.
    edObject->setReadOnly(true);
    SpeedButton3 =
        DetailParts::pickButton(this, "SpeedButton3", QStringLiteral("Вибір земельної ділянки"));
    addRow(QStringLiteral("Земельна ділянка"), edObject, SpeedButton3);

    dbIKN = new DbEdit(this);
    dbIKN->setObjectName(QStringLiteral("dbIKN"));
    dbIKN->setDataSource(source);
    dbIKN->setDataField(QStringLiteral("IKN"));
    SpeedButton5 =
        DetailParts::pickButton(this, "SpeedButton5", QStringLiteral("Вибір кода КУАТУ"));
    addRow(QStringLiteral("Кадастровий номер"), dbIKN, SpeedButton5);

    cbAddress = new DbComboBox(this);
    cbAddress->setObjectName(QStringLiteral("cbAddress"));
    cbAddress->setDataSource(source);
    cbAddress->setDataField(QStringLiteral("Address"));
    cbAddress->setMinimumWidth(360);
    SpeedButton13 = DetailParts::pickButton(this, "SpeedButton13",
                                            QStringLiteral("Автоматично заповнити адресу"));
    addRow(QStringLiteral("Адреса земельної ділянки"), cbAddress, SpeedButton13);

    addEdit(QStringLiteral("Кількість ділянок"), "dbObjectCount", QStringLiteral("ObjectCount"),
            source);
    addEdit(QStringLiteral("Кількість точок"), "dbPointsCount", QStringLiteral("PointsCount"),
            source);
    dbArea = addEdit(QStringLiteral("Площа, кв.м"), "dbArea", QStringLiteral("Area"), source);
    lbAreaWarning = new QLabel(QStringLiteral("Площадь должна быть больше 0 !"), this);
    lbAreaWarning->setObjectName(QStringLiteral("lbAreaWarning"));
    lbAreaWarning->setStyleSheet(QStringLiteral("color: red"));
    addRow(QString(), lbAreaWarning);
    addEdit(QStringLiteral("Періметр, м"), "dbPerimeter", QStringLiteral("Perimeter"), source);
    addEdit(QStringLiteral("Сума"), "dbSumm", QStringLiteral("Summ"), source);

    cbUses = new QComboBox(this);
    cbUses->setObjectName(QStringLiteral("cbUses"));
    cbUses->setEditable(true);
    SpeedButton4 =
        DetailParts::pickButton(this, "SpeedButton4", QStringLiteral("Цільове використання"));
    addRow(QStringLiteral("Цільове використання"), cbUses, SpeedButton4);
    addEdit(QStringLiteral("Номер папки"), "dbFolderNum", QStringLiteral("FolderNum"), source);
    addEdit(QStringLiteral("Номер техдокументації"), "dbTechDocNum", QStringLiteral("TechDocNum"),
            source);
    addEdit(QStringLiteral("Номер госакту"), "dbGosAktNum", QStringLiteral("GosAktNum"), source);

    addRow(QString(), new QLabel(QStringLiteral("<b>Оренда земель</b>"), this));
    addEdit(QStringLiteral("строк оренди"), "dbLease_Term", QStringLiteral("Lease_Term"), source);
    pLease_DateFirst = addDate(QStringLiteral("дата початку дії"), "Lease_DateFirst");
    pLease_DateLast = addDate(QStringLiteral("дата закінчення дії"), "Lease_DateLast");
    addEdit(QStringLiteral("вартість"), "dbLease_Cost", QStringLiteral("Lease_Cost"), source);
    addRow(QString(), new QLabel(QStringLiteral("<b>Грошова оцінка</b>"), this));
    pRating_Date = addDate(QStringLiteral("дата виконання"), "Rating_Date");
    addEdit(QStringLiteral("сума"), "dbRating_Sum", QStringLiteral("Rating_Sum"), source);
    addStamps(source);

    // The warning follows the typing once the form is shown; FormShow sets it when the form opens.
    connect(dbArea, &QLineEdit::textChanged, this, [this] {
        if (isVisible())
            showAreaWarning();
    });
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton3Click(); }); });
    connect(SpeedButton5, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton5Click(); }); });
    connect(SpeedButton13, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton13Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton4Click(); }); });
}

void TNewAgrObject::DefaultObjectFields()
{
    applyPlotDefaults(*DM1(), rows());
}

void TNewAgrObject::FormShow()
{
    dbIKN->setFocus();
    // Defaults fill only a new row, never one being edited.
    if (Hint == QLatin1String("New"))
        DefaultObjectFields();
    TDM1& dm1 = *DM1();
    edObject->setText(registryAddress(dm1.connection(), plotField("ID_Object").AsInteger()));
    // Each date box shows its field's date, or today with the box cleared when the field has none.
    pLease_DateFirst->showField(plotField("Lease_DateFirst"));
    pLease_DateLast->showField(plotField("Lease_DateLast"));
    pRating_Date->showField(plotField("Rating_Date"));
    // The suggestions are every distinct address already stored for plots.
    cbAddress->setItems(DetailParts::listFromSql(
        QStringLiteral("Select Address From AgrObject Group By Address Order By Address")));
    cbUses->clear();
    cbUses->addItems(
        DetailParts::listFromSql(QStringLiteral("Select Name From Uses Order By Name")));
    const QVariant uses = plotField("ID_Uses").Value();
    const QVariant usesName = uses.isNull() ? QVariant()
                                            : DM2()->TbUses->Lookup(QStringLiteral("ID_Uses"), uses,
                                                                    QStringLiteral("Name"));
    // The stored use is shown as text with no item chosen, so a name missing from the list still
    // appears.
    cbUses->setCurrentIndex(-1);
    cbUses->setEditText(usesName.toString());
    showAreaWarning();
}

void TNewAgrObject::showAreaWarning()
{
    // Text that is not a number counts as 0: "", "0" or "abc" show the warning, while "12.5" hides
    // it.
    lbAreaWarning->setVisible(TxtToFloat(dbArea->text(), 0) == 0);
}

// --- the registry --------------------------------------------------------------------------

void TNewAgrObject::SpeedButton3Click()
{
    TListObjUser& list = FormRegistry::get<TListObjUser>();
    list.Hint = QStringLiteral("Select");
    list.ShowModal();
    // Only the answer "Ok" takes the picked row; the holder question is asked only after a pick.
    if (list.Hint != QLatin1String("Ok"))
        return;
    takeRegistryObject();
    if (Dialogs::current().messageDlg(
            QStringLiteral("Автоматично створити власника земельної ділянки ?"),
            MsgType::Confirmation, mbOKCancel) == mrOk)
        createHolderFromRegistry();
}

void TNewAgrObject::takeRegistryObject()
{
    // The registry list keeps the row the user picked in Picked; this form reads it after the list
    // closes.
    const RegistryRow& picked = FormRegistry::get<TListObjUser>().Picked;
    ensureEditing();
    plotField("ID_Object").setValue(picked.value("ID_Object"));
    plotField("IKN").setValue(picked.value("IKN"));
    plotField("Address").setValue(picked.value("Address"));
    plotField("Area").setValue(picked.value("Area"));
    edObject->setText(picked.value("Address").toString());
    // The point count is read from the registry for the picked object, not copied from the picked
    // row.
    plotField("PointsCount")
        .setAsInteger(registryPointsCount(DM1()->connection(), picked.value("ID_Object").toInt()));
}

// The plot is saved first when new, so that the holder can point to it.
void TNewAgrObject::createHolderFromRegistry()
{
    // After Post the row is put back into edit state, so the form keeps editing the same plot and
    // its save posts again.
    TDM1& dm1 = *DM1();
    if (rows().State() == DatasetState::Insert) {
        rows().Post();
        rows().Edit();
    }
    const RegistryRow& picked = FormRegistry::get<TListObjUser>().Picked;
    Dataset& holders = *dm1.TbAgrUser;
    holders.Append();
    holders.FieldByName(QStringLiteral("ID_AgrObject")).setValue(plotField("ID_AgrObject").Value());
    // These seven fields carry the same names in the registry row and in TbAgrUser.
    for (const char* name : {"ID_TypeOwner", "ID_TypePerson", "ID_Decision", "DateFirst",
                             "DateLast", "NameUser", "Part"})
        holders.FieldByName(QString::fromLatin1(name)).setValue(picked.value(name));
    // An owner type above 3 stores the firm and leaves the person empty: 4 takes ID_Firm, while 3
    // takes ID_People.
    const bool firm = picked.value("ID_TypeOwner").toInt() > 3;
    if (firm)
        holders.FieldByName(QStringLiteral("ID_Firm")).setValue(picked.value("ID_Firm"));
    else
        holders.FieldByName(QStringLiteral("ID_People")).setValue(picked.value("ID_People"));
    Dataset& decisions = *dm1.QbDecision;
    // The filter is dropped so Locate can reach a decision that a filter would hide.
    decisions.setFiltered(false);
    // NameDec is written only when the pick has a decision and that decision is found.
    if (!picked.value("ID_Decision").isNull() &&
        decisions.Locate(QStringLiteral("ID_Decision"), picked.value("ID_Decision")))
        holders.FieldByName(QStringLiteral("NameDec")).setAsString(decisionText(decisions));
    holders.Post();
}

// --- the address and the land use ------------------------------------------------------------

void TNewAgrObject::SpeedButton5Click()
{
    ensureEditing();
    // The number picked from SelectKuatu, which starts from the current number, replaces it.
    plotField("IKN").setAsString(DM2()->SelectKuatu(plotField("IKN").AsString()));
}

void TNewAgrObject::SpeedButton13Click()
{
    // Typed text is committed first, so the address check sees what is in the box.
    commitPendingEdits();
    // An empty address is filled without asking; a filled one is replaced only after the user
    // confirms.
    if (!plotField("Address").AsString().isEmpty() &&
        Dialogs::current().messageDlg(
            QStringLiteral("Виконати заповнення поля \"Адреса земельної ділянки\" ?"),
            MsgType::Confirmation, mbOKCancel) != mrOk)
        return;
    ensureEditing();
    plotField("Address").setAsString(
        MainRoutines::current().SeekIKN(plotField("IKN").AsString(), false));
}

void TNewAgrObject::SpeedButton4Click()
{
    // Anything but "Cancel" takes the name of TbUses's current row; findText gives -1 for a name
    // not in the list, leaving no item chosen but the text shown.
    TForm* list = FormRegistry::showByName(QStringLiteral("TListUses"), QStringLiteral("Select"));
    if (!list || list->Hint == QLatin1String("Cancel"))
        return;
    const QString name = DM2()->TbUses->FieldByName(QStringLiteral("Name")).AsString();
    const int at = cbUses->findText(name);
    cbUses->setCurrentIndex(at);
    cbUses->setEditText(name);
}

// --- save ------------------------------------------------------------------------------------

bool TNewAgrObject::save()
{
    TDM1& dm1 = *DM1();
    Dialogs& dialogs = Dialogs::current();
    const QString ikn = dbIKN->text().trimmed();
    bool refused = false;
    // Another plot with the same number, the current plot being excluded by its own key.
    const PlotMatch other =
        plotWithNumber(dm1.connection(), ikn, plotField("ID_AgrObject").AsInteger());
    // Declining is only recorded here; the address is still filled and checked first, and the
    // refusal ends the save after that check.
    if (other.found)
        refused = dialogs.messageDlg(QStringLiteral("Земельна ділянка з кадастровим номером ") +
                                         ikn + QStringLiteral(" знайдено в базі (") + other.ikn +
                                         QStringLiteral(", ") + other.address +
                                         QStringLiteral("), створити/змінити даний запис ?"),
                                     MsgType::Confirmation, mbYesNo) != mrYes;
    ensureEditing();
    // Only a number longer than 9 characters is used to look the address up; for example, a
    // 10-character number fills an empty address, while a 9-character one leaves it empty for the
    // error below.
    if (plotField("Address").AsString().trimmed().isEmpty() && ikn.size() > 9)
        plotField("Address").setAsString(MainRoutines::current().SeekIKN(ikn, false));
    if (plotField("Address").AsString().trimmed().isEmpty()) {
        dialogs.error(QStringLiteral(
            "Перед тим, як зберегти необхідно заповнити поле \"Адреса земельної ділянки\" !"));
        return false;
    }
    if (refused)
        return false;
    // Empty text leaves ID_Uses as it was; otherwise the typed name is turned into a Uses key.
    if (!cbUses->currentText().trimmed().isEmpty())
        plotField("ID_Uses").setValue(
            classifierKey(dm1, *DM2()->TbUses, QStringLiteral("ID_Uses"), cbUses->currentText()));
    // Each field gets the picked date when its box is ticked, or Null otherwise.
    pLease_DateFirst->writeField(plotField("Lease_DateFirst"));
    pLease_DateLast->writeField(plotField("Lease_DateLast"));
    pRating_Date->writeField(plotField("Rating_Date"));
    // The agreement's totals are written with the plot they follow.
    Transaction transaction(dm1.connection());
    // The plot row and the agreement's totals are committed together, and only after both steps
    // have run.
    rows().Post();
    writePlotTotals(dm1);
    transaction.commit();
    return true;
}
