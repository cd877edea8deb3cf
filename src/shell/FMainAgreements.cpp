// The agreements page: the list's query, its filters, the executor firm,
// the sort buttons and the refresh.

#include "shell/FMain.h"

#include "common/NumberTemplates.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/FSetup.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDialect.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>

#include <utility>

namespace {

const QString kAllFirms = QStringLiteral("Весь список");
// The firms that have agreements, in the firms' order: each firm's first
// agreement found in the index answers, not all of them.
const QString kFirmNames =
    QStringLiteral("Select DISTINCT F.Name_Who From Firm F Where Exists (Select 1 From "
                   "Agreement A Where A.Reg_Firm = F.ID_Firm)");

AgreementFilter::DateRange dateRange(const QCheckBox* box, const QDateEdit* from,
                                     const QDateEdit* to)
{
    return {box->isChecked(), from->date(), to->date()};
}

AgreementFilter::Text textFilter(const QCheckBox* box, const QComboBox* combo)
{
    return {box->isChecked(), combo->currentText()};
}

// A state or category chosen in a list whose first two items mean "any" and "none".
void choose(const QCheckBox* box, const QComboBox* combo, Dataset* names, const QString& key,
            AgreementFilter::Choice& choice, int& id)
{
    using Choice = AgreementFilter::Choice;
    if (!box->isChecked()) {
        choice = Choice::Off;
        return;
    }
    if (combo->currentIndex() == 0 || combo->currentIndex() == 1) {
        choice = combo->currentIndex() == 0 ? Choice::WithAny : Choice::WithoutAny;
        return;
    }
    const QVariant found =
        names && names->Active()
            ? names->Lookup(QStringLiteral("Name"), combo->currentText(), key, {true, false})
            : QVariant();
    choice = found.isNull() ? Choice::Unknown : Choice::Key;
    id = found.toInt();
}

// Where the settings' numbering puts the department code: part 1, 2 or 3, 0 for nowhere.
int departmentPart()
{
    const TSetup& setup = Setup();
    const QComboBox* parts[] = {setup.cbFormat1, setup.cbFormat2, setup.cbFormat3};
    for (int i = 0; i < 3; ++i)
        if (parts[i]->currentIndex() == NumberPartRole::RoleDepartment)
            return i + 1;
    return 0;
}

// The list holds the rows of this text read with these parameters, and the
// database shows no change since they were read (another workstation may
// have finished, added or deleted agreements).
bool holds(const Dataset& list, const QString& text, const QVariantMap& params)
{
    if (!list.Active() || list.CommandText() != text)
        return false;
    for (auto it = params.begin(); it != params.end(); ++it)
        if (list.ParamValue(it.key()) != it.value())
            return false;
    return list.RowsCurrent();
}

// The list holds the rows of this query, read in another of the sort buttons' orders.
bool sameRowsOtherOrder(const Dataset& list, const AgreementQuery& query)
{
    const QString heldOrder = AgreementQuery::closingOrder(list.CommandText());
    const QString order = AgreementQuery::closingOrder(query.text);
    return !heldOrder.isEmpty() && !order.isEmpty() && heldOrder != order &&
           holds(list, query.text.chopped(order.size()) + heldOrder, query.params);
}

// The list holds the whole list that this query's quick button narrows.
bool narrowsRowsHeld(const Dataset& list, const AgreementFilter& filter, const SqlDialect& dialect)
{
    AgreementFilter whole = filter;
    whole.quick = AgreementFilter::Quick::All;
    if (filter.quick == whole.quick || filter.quick == AgreementFilter::Quick::None)
        return false;
    const AgreementQuery wider = AgreementQuery::build(whole, dialect);
    return holds(list, wider.text, wider.params);
}

} // namespace

void refillKeeping(QComboBox* combo, const QStringList& items)
{
    const QVariant pending = combo->property("pendingText");
    const QString keep = pending.isValid() ? pending.toString() : combo->currentText();
    combo->setProperty("pendingText", QVariant());
    combo->clear();
    combo->addItems(items);
    if (combo->isEditable())
        combo->setEditText(keep);
    else
        combo->setCurrentIndex(combo->findText(keep));
}

AgreementFilter TMain::agreementFilter(int agreementId) const
{
    const TDM1& dm1 = *DM1();
    AgreementFilter f;
    f.agreementId = agreementId;
    f.showDeleted = dm1.RightDelAgreement;
    f.today = QDate::currentDate();
    if (cbRegFirm->currentIndex() > 0)
        f.regFirm = dm1.FilterRegFirm;
    using Quick = AgreementFilter::Quick;
    const QList<QPair<QToolButton*, Quick>> quick = {
        {sbFilterAll, Quick::All},       {sbFilterDebt, Quick::Debt},
        {sbFilterInWork, Quick::InWork}, {sbFilterFinish, Quick::Finish},
        {sbFilterDel, Quick::Deleted},   {sbFilterLast, Quick::LastWeek}};
    for (const auto& [button, kind] : quick)
        if (button->isChecked())
            f.quick = kind;
    f.scoreDate = dateRange(cbScore_date, pScore_date1, pScore_date2);
    f.agreementDate = dateRange(cbAgreement_date, pAgreement_date1, pAgreement_date2);
    f.aktDate = dateRange(cbAkt_Date, pAkt_Date1, pAkt_Date2);
    f.dateStart = dateRange(cbDate_Start, pDate_Start1, pDate_Start2);
    f.dateFinish = dateRange(cbDate_Finish, pDate_Finish1, pDate_Finish2);
    f.address = textFilter(cbAddress, sbAddress);
    f.typeAgreement = textFilter(cbTypeAgreement, sbTypeAgreement);
    f.customer = textFilter(cbCustomer, sbCustomer);
    choose(cbTypeState, sbTypeState, DM2() ? DM2()->TbTypeAgrState : nullptr,
           QStringLiteral("ID_TypeAgrState"), f.state, f.stateId);
    choose(cbTypeTree, sbTypeTree, dm1.TbAgrTree, QStringLiteral("ID_AgrTree"), f.tree, f.treeId);
    f.department = textFilter(cbNum, sbNum);
    if (f.department.on)
        f.departmentPart = departmentPart();
    f.categoryIds = AgreementQuery::parseIds(dm1.FilterTreeIds);
    f.category = dm1.FilterTree;
    f.sort = pressedSort();
    return f;
}

void TMain::RefreshAgreements(int AgreementId)
{
    if (PageControl1->currentIndex() != 0 && AgreementId == 0)
        return;
    TDM1& dm1 = *DM1();
    Dataset* list = dm1.QbAgreement;
    const int current = list->Active() && !list->IsEmpty()
                            ? list->FieldByName(QStringLiteral("ID_Agreement")).AsInteger()
                            : 0;
    const AgreementFilter filter = agreementFilter(AgreementId);
    const AgreementQuery query = AgreementQuery::build(filter, dm1.connection().dialect());
    if (AgreementId == 0 && sameRowsOtherOrder(*list, query)) {
        // Only the order changed and nothing in the database: the rows held are
        // sorted, not read again.
        list->setCommandText(query.text);
        list->sortRows(AgreementQuery::sortKey(filter.sort));
        return;
    }
    if (AgreementId == 0 && narrowsRowsHeld(*list, filter, dm1.connection().dialect())) {
        // A quick button narrows the whole list held, still current: its rows
        // are thinned, not read again.
        list->setCommandText(query.text);
        list->keepRows(AgreementQuery::quickTest(filter.quick, filter.today));
        return;
    }
    list->Close();
    list->setCommandText(query.text);
    for (auto it = query.params.begin(); it != query.params.end(); ++it)
        list->setParamValue(it.key(), it.value());
    list->OpenSortedInMemory(AgreementQuery::closingOrder(query.text),
                             AgreementQuery::sortKey(filter.sort));
    if (AgreementId == 0 && current > 0)
        list->Locate(QStringLiteral("ID_Agreement"), current);
}

// --- handlers -------------------------------------------------------------------------

void TMain::sbFilterAllClick()
{
    RefreshAgreements(0);
}

void TMain::sbSortCodeClick()
{
    RefreshAgreements(0);
}

void TMain::cbRegFirmSelect()
{
    TDM1& dm1 = *DM1();
    Connection& db = dm1.connection();
    QSqlQuery rows = db.query(
        QStringLiteral("Select DISTINCT A.Reg_Firm, F.Name_Who From Agreement A, Firm F Where "
                       "A.Reg_Firm = F.ID_Firm And ") +
            db.dialect().caseInsensitiveEquals(QStringLiteral("F.Name_Who"), QStringLiteral("?")),
        {cbRegFirm->currentText()});
    int firm = 0;
    while (rows.next())
        firm = rows.value(0).toInt();
    dm1.FilterRegFirm = firm;
    RefreshAgreements(0);
}

// The button takes no focus: a date still being typed into a filter is read first.
void TMain::sbSelectClick()
{
    Application::guarded([this] {
        DateBox::readTypedTexts(this);
        refreshPage(PageControl1->currentIndex());
    });
}

// The list of a page rebuilt from its filters.
void TMain::refreshPage(int page)
{
    switch (page) {
    case 0:
        RefreshAgreements(0);
        break;
    case 1:
        RefreshPayments();
        break;
    case 2:
        RefreshTaxInvoices();
        break;
    case 3:
        RefreshTasks();
        break;
    default:
        break;
    }
}

namespace {

bool isEnterKey(const QEvent* event)
{
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Enter goes down in a filter's editor: a date being typed there is read
// first, and one that is no date (its message shown) changes nothing, the
// list included. False when the key is to go no further.
bool TMain::enterPressed(QWidget* editor)
{
    m_enterPressedIn = nullptr;
    if (auto* date = qobject_cast<DateBox*>(editor);
        date && !Application::guarded([date] { date->readTypedText(); }))
        return false;
    m_enterPressedIn = editor;
    return true;
}

bool TMain::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(watched);
    if (watched == Splitter1 && event->type() == QEvent::Resize) {
        setRightPanelWidth(m_rightWidth);
    } else if (event->type() == QEvent::KeyPress) {
        // Typing into a filter's editor ticks that filter.
        // The tick as it was before the first key of this entry (a
        // selection or a move of the cursor may come before the typing).
        for (const auto& [ticker, box] : std::as_const(m_tickers))
            if (ticker == editor) {
                if (m_tickBeforeKey.first != editor)
                    m_tickBeforeKey = {editor, box->isChecked()};
                box->setChecked(true);
            }
        if (m_enterEditors.contains(editor) && isEnterKey(event))
            return !enterPressed(editor);
    } else if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
               m_tickBeforeKey.first == editor) {
        m_tickBeforeKey = {nullptr, false};
    } else if (event->type() == QEvent::KeyRelease && m_enterEditors.contains(editor)) {
        // Only the release of an Enter this editor took refreshes: not the
        // one that closed a message about the editor's text.
        if (isEnterKey(event) && std::exchange(m_enterPressedIn, nullptr) == editor)
            refreshPage(m_enterEditors.value(editor));
    } else if (event->type() == QEvent::MouseButtonRelease &&
               StatusPanels.contains(qobject_cast<QLabel*>(watched))) {
        StatusBar1MouseUp(int(StatusPanels.indexOf(static_cast<QLabel*>(watched))));
    } else if (watched == DBGridAgreement->viewport() && agreementDragEvent(event)) {
        return true;
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               (watched == DBGridAgreement->viewport() || watched == DBGridPayment->viewport() ||
                watched == DBGridTaxBlank->viewport())) {
        // Also below the last row, where the grid itself reports no cell.
        if (watched == DBGridAgreement->viewport())
            DBGridAgreementDblClick();
        else if (watched == DBGridPayment->viewport())
            DBGridPaymentDblClick();
        else
            DBGridTaxBlankDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- lists of the filter panel and the executor firm ------------------------------------

void TMain::TabSheet1Enter()
{
    if (DM1())
        fillFilterLists();
}

void TMain::fillFilterLists()
{
    TDM2& dm2 = *DM2();
    QStringList items;
    dm2.FillListFromSql(QStringLiteral("Select '', Name From TypeAgreement ORDER By Name"), items,
                        true, true);
    refillKeeping(sbTypeAgreement, items);
    // Read from the index over the two columns, in its order: the firms, then the persons.
    dm2.FillListFromSql(QStringLiteral("Select '', Cust_Name From Agreement Where Cust_TypeUser "
                                       "> 2 Group By Cust_Name Order By Cust_Name"),
                        items, true, true);
    dm2.FillListFromSql(QStringLiteral("Select '', Cust_Name From Agreement Where Cust_TypeUser "
                                       "< 3 Group By Cust_Name Order By Cust_Name"),
                        items, true, false);
    refillKeeping(sbCustomer, items);
    items = {QStringLiteral("з станом запису"), QStringLiteral("без станоу запису")};
    dm2.FillListFromSql(QStringLiteral("Select '', Name From TypeAgrState ORDER By Name"), items,
                        true, false);
    refillKeeping(sbTypeState, items);
    items = {QStringLiteral("з категорією запису"), QStringLiteral("без категорії запису")};
    dm2.FillListFromSql(QStringLiteral("Select '', Name From AgrTree ORDER By Name"), items, true,
                        false);
    refillKeeping(sbTypeTree, items);
}

void TMain::fillRegFirm()
{
    QStringList names{kAllFirms};
    DM2()->FillListFromSql(kFirmNames, names, true, false);
    cbRegFirm->clear();
    cbRegFirm->addItems(names);
    cbRegFirm->setCurrentIndex(0);
}

QString TMain::firmName(int firm) const
{
    return DM2()
        ->SqlValue(QStringLiteral("Select DISTINCT F.Name_Who From Agreement A, Firm F Where "
                                  "A.Reg_Firm = %1 And A.Reg_Firm = F.ID_Firm")
                       .arg(firm))
        .toString();
}

int TMain::agreementRegFirm() const
{
    const Dataset* list = DM1()->QbAgreement;
    return list->Active() && !list->IsEmpty()
               ? list->FieldByName(QStringLiteral("Reg_Firm")).AsInteger()
               : 0;
}

// After a start some executor firm is always chosen: the saved one while it
// still has agreements, else the current agreement's.
void TMain::selectExecutorFirm()
{
    TDM1& dm1 = *DM1();
    if (dm1.FilterRegFirm == 0 || firmName(dm1.FilterRegFirm).isEmpty())
        dm1.FilterRegFirm = agreementRegFirm();
    cbRegFirm->setCurrentIndex(cbRegFirm->findText(firmName(dm1.FilterRegFirm)));
}

// --- refresh ------------------------------------------------------------------------------

void TMain::reopenKeeping(Dataset* dataset, const QString& key)
{
    const QVariant current =
        dataset->Active() && !dataset->IsEmpty() ? dataset->FieldByName(key).Value() : QVariant();
    dataset->Close();
    dataset->Open();
    if (!current.isNull())
        dataset->Locate(key, current);
}

void TMain::SpeedButton3Click()
{
    TDM1& dm1 = *DM1();
    switch (PageControl1->currentIndex()) {
    case 0:
        reopenKeeping(dm1.QbAgreement, QStringLiteral("ID_Agreement"));
        reopenKeeping(dm1.QbDecision, QStringLiteral("ID_Decision"));
        reopenKeeping(dm1.QbAgrTree, QStringLiteral("ID_AgrTree"));
        for (Dataset* dataset :
             {dm1.TbAgrTree, dm1.QbPeople, dm1.QbFirm, dm1.TbWorking, dm1.TbBankScore})
            dataset->Refresh();
        fillFilterLists();
        fillRegFirm();
        if (dm1.FilterRegFirm == 0)
            dm1.FilterRegFirm = agreementRegFirm();
        cbRegFirm->setCurrentIndex(cbRegFirm->findText(firmName(dm1.FilterRegFirm)));
        break;
    case 1:
        reopenKeeping(dm1.QbPayment, QStringLiteral("ID_AgrPay"));
        break;
    case 2:
        reopenKeeping(dm1.QbTaxBlank, QStringLiteral("ID_AgrTax"));
        break;
    case 3:
        RefreshPersonTasks();
        break;
    default:
        break;
    }
}

// --- sort buttons ----------------------------------------------------------------------------

QHash<QString, SortButtonPlace> TMain::sortButtonPlaces(const DbColumns& columns, int origin)
{
    QHash<QString, SortButtonPlace> places;
    int x = origin;
    for (const DbColumn& c : columns) {
        const int width = c.visible ? c.width : -1;
        SortButtonPlace& place = places[c.fieldName.toLower()];
        place.left = x + 2;
        place.width = width - 4;
        place.placed = true;
        place.visible = c.visible;
        x += width + 1;
    }
    return places;
}

void TMain::LayoutSortButtons()
{
    for (const auto& strip : m_sortStrips) {
        // The strip starts where the grid's first column starts.
        const int origin = strip->grid->viewport()->mapTo(this, QPoint(0, 0)).x() -
                           strip->panel->mapTo(this, QPoint(0, 0)).x();
        const QHash<QString, SortButtonPlace> places =
            sortButtonPlaces(strip->grid->columns(), origin);
        for (auto it = strip->byField.cbegin(); it != strip->byField.cend(); ++it) {
            const SortButtonPlace place = places.value(it.key());
            if (!place.placed)
                continue;
            it.value()->setGeometry(place.left, 0, std::max(place.width, 0), it.value()->height());
            if (strip->hiddenWithColumn.contains(it.key()))
                it.value()->setVisible(place.visible);
        }
        if (strip->fixed)
            strip->fixed->setGeometry(1, 0, std::max(origin - 2, 6), strip->fixed->height());
    }
}

int TMain::pressedSort() const
{
    const int id = SortGroup->checkedId();
    return id < 0 ? int(AgreementFilter::SortScore) : id;
}

void TMain::pressSort(int value)
{
    if (QAbstractButton* button = SortGroup->button(value))
        button->setChecked(true);
}

// --- the data module's datasets ----------------------------------------------------------

void TMain::bindDataModule()
{
    TDM1& dm1 = *DM1();
    DBGridAgreement->setDataSource(dm1.DbAgreement);
    DBGridPayment->setDataSource(dm1.DbPayment);
    DBGridTaxBlank->setDataSource(dm1.DbTaxBlank);
    DBGrid1->setDataSource(dm1.DbTaskUser);
    DBGridTask->setDataSource(dm1.DsAgrTask);
    DBGridService->setDataSource(dm1.DsAgrService);
    const auto follow = [this](DataSource* source, void (TMain::*show)()) {
        connect(source, &DataSource::scrolled, this, show);
        connect(source, &DataSource::dataChanged, this, show);
        connect(source, &DataSource::recordChanged, this, show);
        connect(source, &DataSource::activeChanged, this, show);
    };
    for (DataSource* source : {dm1.DbAgreement, dm1.DbAgrObject})
        follow(source, &TMain::showCurrentAgreement);
    for (DataSource* source : {dm1.DbPayment, dm1.DbTaxBlank})
        follow(source, &TMain::showCurrentAgreement);
    follow(dm1.DsAgrTask, &TMain::DBEdit19Change);
    // The tree follows the journal's current agreement.
    connect(dm1.DbAgreement, &DataSource::scrolled, this, &TMain::selectCurrentCategory);
    connect(dm1.DbAgreement, &DataSource::dataChanged, this, &TMain::selectCurrentCategory);
    showCurrentAgreement();
    DBEdit19Change();
}

namespace {

// Each edit of a record panel shows its field of the dataset's current row.
void showRecord(const QList<QLineEdit*>& edits,
                const std::function<const Dataset*(const QString&)>& datasetOf)
{
    for (QLineEdit* edit : edits) {
        const QString name = edit->property("field").toString();
        const Dataset* dataset = datasetOf(name);
        const Field* field =
            dataset->Active() && !dataset->IsEmpty() ? dataset->FindField(name) : nullptr;
        edit->setText(field ? field->DisplayText() : QString());
        edit->setCursorPosition(0);
    }
}

} // namespace

// The read-only panels of the agreement, payment and tax-invoice pages.
void TMain::showCurrentAgreement()
{
    const TDM1* dm1 = DM1();
    // An import shows its last agreement when it ends, not each row on the way.
    if (!dm1 || m_importing)
        return;
    showRecord(AgreementPanel, [dm1](const QString& name) -> const Dataset* {
        const bool plot = name == QLatin1String("Address") || name == QLatin1String("Area");
        return plot ? dm1->TbAgrObject : dm1->QbAgreement;
    });
    showRecord(PaymentPanel, [dm1](const QString&) -> const Dataset* { return dm1->QbPayment; });
    showRecord(TaxBlankPanel, [dm1](const QString&) -> const Dataset* { return dm1->QbTaxBlank; });
}
