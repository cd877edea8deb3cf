// The right-holder editor: its subject and document pages, the suggestions
// while typing, the pickers and the save that writes the directories first.
#include "agreements/EdAgrUser.h"

#include "common/NameDeclension.h"
#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDialect.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>

using namespace AgreementDetails;

namespace {

// A plain input box, not bound to any field; this editor's own methods fill it and read its text.
QLineEdit* box(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Each lookup edits the given field of the holder row in DbAgrUser. It stores the list's key
// column and shows its shown column.
DbLookupComboBox* lookup(QWidget* parent, const char* name, const char* field, DataSource* list,
                         const char* key, const char* shown)
{
    auto* combo = new DbLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setDataSource(DM1()->DbAgrUser);
    combo->setDataField(QString::fromLatin1(field));
    combo->setListSource(list);
    combo->setKeyField(QString::fromLatin1(key));
    combo->setListField(QString::fromLatin1(shown));
    return combo;
}

// Puts a caption and its input on a new row at the grid's current row count. Without an after
// widget the input spans columns 1 and 2, so rows with and without a picker button end at the same
// edge.
void addLine(QGridLayout* grid, const QString& caption, QWidget* widget, QWidget* after = nullptr)
{
    const int at = grid->rowCount();
    grid->addWidget(new QLabel(caption), at, 0);
    grid->addWidget(widget, at, 1, 1, after ? 1 : 2);
    if (after)
        grid->addWidget(after, at, 2);
}

// Wraps a handler so it runs inside Application::guarded, where a failure is shown instead of
// leaving through the signal that called it; the work is copied into the returned lambda.
template <class Work> auto guard(Work work)
{
    return [work] { Application::guarded(work); };
}

} // namespace

// Builds the bound part of the form (key, plot, ownership, dates, share), then two unbound pages
// for the subject and its document, then the hidden suggestion list. The signals are connected
// last, so every widget a handler touches exists before any connection is made.
TNewAgrUser::TNewAgrUser(QWidget* parent)
    : DetailEditor({QStringLiteral("Створення нового субъекта права"),
                    QStringLiteral("Зміна існучого субъекта права"),
                    [] { return DM1()->TbAgrUser; }, true},
                   parent)
{
    setObjectName(QStringLiteral("NewAgrUser"));
    TDM1& dm1 = *DM1();
    DataSource* source = dm1.DbAgrUser;
    DbEdit* key = addEdit(QStringLiteral("Код об'єкту"), "dbID_AgrUser",
                          QStringLiteral("ID_AgrUser"), source);
    // The key is shown only; the user cannot change it.
    key->setReadOnly(true);
    dbObject = lookup(this, "dbObject", "ID_AgrObject", dm1.DaAgrObject, "ID_AgrObject", "Address");
    addRow(QStringLiteral("Земельна ділянка"), dbObject);
    dbTypeOwner = lookup(this, "dbTypeOwner", "ID_TypeOwner",
                         new DataSource(DM2()->TbTypeOwner, this), "ID_TypeOwner", "NameFull");
    addRow(QStringLiteral("Форма власності"), dbTypeOwner);
    dbTypePerson = lookup(this, "dbTypePerson", "ID_TypePerson",
                          new DataSource(DM2()->TbTypePerson, this), "ID_TypePerson", "FullName");
    SpeedButton4 = DetailParts::pickButton(
        this, "SpeedButton4", QStringLiteral("Список видів категорій землекористувачів"));
    addRow(QStringLiteral("Вид землекористування"), dbTypePerson, SpeedButton4);
    dbTypeLegal = lookup(this, "dbTypeLegal", "ID_TypeLegal",
                         new DataSource(DM2()->TbTypeLegal, this), "ID_TypeLegal", "Name");
    addRow(QStringLiteral("Вид документу"), dbTypeLegal);
    // Both date rows are made the same way: widget points at the member to set, so the loop fills
    // dbDateFirst and dbDateLast.
    for (auto [widget, field, caption] :
         {std::tuple{&dbDateFirst, "DateFirst", "Виникнення права"},
          std::tuple{&dbDateLast, "DateLast", "Припинення права"}}) {
        *widget = new DbDateEdit(this);
        (*widget)->setObjectName(QStringLiteral("db") + QString::fromLatin1(field));
        (*widget)->setDataSource(source);
        (*widget)->setDataField(QString::fromLatin1(field));
        addRow(QString::fromUtf8(caption), *widget);
    }
    dbPart = addEdit(QStringLiteral("Частина"), "dbPart", QStringLiteral("Part"), source);
    // addEdit has just put the Part caption in column 0 of the body's last row. It is kept so
    // ShowPartField can hide it along with the edit; it stays null if that cell holds no label,
    // and ShowPartField checks for that.
    lbPart = qobject_cast<QLabel*>(body()->itemAtPosition(body()->rowCount() - 1, 0)->widget());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The subject page's boxes are not bound. ShowSubject fills them from the firm or person
    // directory, and save writes them back there.
    auto* subject = new QWidget;
    auto* subjectGrid = new QGridLayout(subject);
    edUserCode = box(subject, "edUserCode");
    cbUserName = box(subject, "cbUserName");
    edFamily2 = box(subject, "edFamily2");
    edFamily3 = box(subject, "edFamily3");
    edUserAddress = box(subject, "edUserAddress");
    edUserPhone = box(subject, "edUserPhone");
    sbListUsers =
        DetailParts::pickButton(subject, "sbListUsers", QStringLiteral("Список суб'єктів права"));
    SpeedButton60 =
        DetailParts::pickButton(subject, "SpeedButton60", QStringLiteral("Склонение фамилии"));
    SpeedButton61 =
        DetailParts::pickButton(subject, "SpeedButton61", QStringLiteral("Склонение фамилии"));
    addLine(subjectGrid, QStringLiteral("Індивідуальний номер/код"), edUserCode);
    addLine(subjectGrid, QStringLiteral("Суб'єкт права"), cbUserName, sbListUsers);
    addLine(subjectGrid, QStringLiteral("Суб'єкту права (кому ?)"), edFamily2, SpeedButton60);
    addLine(subjectGrid, QStringLiteral("Суб'єкта права (кого ?)"), edFamily3, SpeedButton61);
    addLine(subjectGrid, QStringLiteral("Адреса "), edUserAddress);
    addLine(subjectGrid, QStringLiteral("Телефон"), edUserPhone);
    subjectGrid->setRowStretch(subjectGrid->rowCount(), 1);
    PageControl1->addTab(subject, QStringLiteral("Суб'єкт права"));

    // The document page is also unbound: ShowDecision fills it from the decision row, and save
    // writes it through writeDecision.
    auto* document = new QWidget;
    auto* documentGrid = new QGridLayout(document);
    edDecIKN = box(document, "edDecIKN");
    edDecNumber = box(document, "edDecNumber");
    edDecData = box(document, "edDecData");
    edDecBlank = box(document, "edDecBlank");
    // Editable, so a name not yet in the list can be typed; FormShow refills the list on each
    // show.
    edDecName = new QComboBox(document);
    edDecName->setObjectName(QStringLiteral("edDecName"));
    edDecName->setEditable(true);
    edDecType = new QComboBox(document);
    edDecType->setObjectName(QStringLiteral("edDecType"));
    edDecType->setEditable(true);
    edDecFirm = box(document, "edDecFirm");
    edDecPost = box(document, "edDecPost");
    edDecPeople = box(document, "edDecPeople");
    SpeedButton3 =
        DetailParts::pickButton(document, "SpeedButton3", QStringLiteral("Вибір коду КОАТУ"));
    sbListDecisuion =
        DetailParts::pickButton(document, "sbListDecisuion", QStringLiteral("Список рішень"));
    addLine(documentGrid, QStringLiteral("Код КОАТУ"), edDecIKN, SpeedButton3);
    addLine(documentGrid, QStringLiteral("Номер документу"), edDecNumber, sbListDecisuion);
    addLine(documentGrid, QStringLiteral("Дата документу"), edDecData);
    addLine(documentGrid, QStringLiteral("Бланк номер"), edDecBlank);
    addLine(documentGrid, QStringLiteral("Найменування"), edDecName);
    addLine(documentGrid, QStringLiteral("Вид органу який підтверджує право"), edDecType);
    addLine(documentGrid, QStringLiteral("Орган"), edDecFirm);
    addLine(documentGrid, QStringLiteral("посада представника"), edDecPost);
    addLine(documentGrid, QStringLiteral("представник"), edDecPeople);
    PageControl1->addTab(document, QStringLiteral("Документ який підтверджує право"));
    addRow(QString(), PageControl1);
    addStamps(source);

    // One floating list serves both pages: names under the subject's name box, decisions under the
    // document number. showSuggestions moves it under whichever input asked.
    lbUserName = new QListWidget(this);
    lbUserName->setObjectName(QStringLiteral("lbUserName"));
    lbUserName->hide();
    abListEvent = addBarButton("abListEvent", QStringLiteral("Список изменений текщей записи"));
    resize(640, 620);

    connect(sbListUsers, &QPushButton::clicked, this, guard([this] { sbListUsersClick(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, guard([this] { SpeedButton4Click(); }));
    connect(sbListDecisuion, &QPushButton::clicked, this,
            guard([this] { sbListDecisuionClick(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, guard([this] { SpeedButton3Click(); }));
    connect(SpeedButton60, &QPushButton::clicked, this,
            guard([this] { declineName(edFamily2, true); }));
    connect(SpeedButton61, &QPushButton::clicked, this,
            guard([this] { declineName(edFamily3, false); }));
    connect(abListEvent, &QPushButton::clicked, this, guard([this] { abListEventClick(); }));
    // textEdited fires only when the user types, not on setText, so the boxes that ShowSubject and
    // ShowDecision fill do not start a search.
    connect(cbUserName, &QLineEdit::textEdited, this, guard([this] { suggestNames(); }));
    connect(edDecNumber, &QLineEdit::textEdited, this, guard([this] { suggestDecisions(); }));
    connect(edUserCode, &QLineEdit::textEdited, this, guard([this] { codeTyped(); }));
    // The row is read here, while the item is known, and only its index goes to suggestionChosen.
    connect(lbUserName, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = lbUserName->row(item);
        Application::guarded([this, row] { suggestionChosen(row); });
    });
    // Suggestions belong to the input of one page, so changing the page drops them.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        lbUserName->clear();
        lbUserName->hide();
    });
    // After a choice in any of these three, the share field's visibility is worked out again from
    // the current ownership key.
    for (DbLookupComboBox* combo : {dbObject, dbTypeOwner, dbTypePerson})
        connect(combo, &QComboBox::activated, this, [this] { ShowPartField(); });
}

// The field of the holder row the editor works on, found by its Latin-1 name.
Field& TNewAgrUser::holder(const char* name) const
{
    return rows().FieldByName(QString::fromLatin1(name));
}

// Gives no answer when the holder has no ownership key, or when the key is not in TbTypeOwner;
// otherwise a non-zero ID_TypeUser means a firm. Locate also moves TbTypeOwner's current row to
// the found category.
std::optional<bool> TNewAgrUser::ownerIsFirm() const
{
    const QVariant flag =
        DM2()->TbTypeOwner->Lookup(QStringLiteral("ID_TypeOwner"), holder("ID_TypeOwner").Value(),
                                   QStringLiteral("ID_TypeUser"));
    if (holder("ID_TypeOwner").IsNull() ||
        !DM2()->TbTypeOwner->Locate(QStringLiteral("ID_TypeOwner"), holder("ID_TypeOwner").Value()))
        return std::nullopt;
    return flag.toInt() != 0;
}

// One rule for the whole editor, so that what the suggestions offer is what
// the subject page shows and the save writes: the category's flag, and the
// key (above 3 a firm) only for a category that is not found.
bool TNewAgrUser::holderIsFirm() const
{
    // For example, an unknown key 5 counts as a firm and an unknown key 2 as a person, while a
    // found category always follows its flag.
    return ownerIsFirm().value_or(holder("ID_TypeOwner").AsInteger() > 3);
}

// Resets the page and the suggestion list, opens the plot table if it is closed, and refills the
// two document combos; then it fills the pages from the holder row. The application-wide filter is
// installed last. FormClose removes it and closes the plot table again.
void TNewAgrUser::FormShow()
{
    PageControl1->setCurrentIndex(0);
    dbDateFirst->setFocus();
    lbUserName->clear();
    lbUserName->hide();
    TDM1& dm1 = *DM1();
    if (!dm1.TaAgrObject->Active())
        dm1.TaAgrObject->Open();
    // The combos' lists are rebuilt from the distinct decision names and all document types,
    // keeping any text already in their edit line.
    DetailParts::setItemsKeepingText(edDecName, DetailParts::listFromSql(QStringLiteral(
                                                    "Select Name From Decision Group By Name")));
    DetailParts::setItemsKeepingText(edDecType, DetailParts::listFromSql(QStringLiteral(
                                                    "Select Name From TypeDec Order By Name")));
    ShowDecision();
    ShowSubject(true);
    ShowPartField();
    qApp->installEventFilter(this);
}

void TNewAgrUser::FormClose()
{
    qApp->removeEventFilter(this);
    lbUserName->hide();
    DM1()->TaAgrObject->Close();
}

void TNewAgrUser::ShowDecision()
{
    TDM1& dm1 = *DM1();
    Connection& db = dm1.connection();
    const Dataset& plots = *dm1.TbAgrObject;
    // The plot's IKN, cut to 10 characters, is a default shown when the holder has no decision; a
    // found decision overwrites it with its own ID_Kuatu.
    edDecIKN->setText(plots.Active() && !plots.IsEmpty()
                          ? plots.FieldByName(QStringLiteral("IKN")).AsString().left(10)
                          : QString());
    for (QLineEdit* edit : {edDecData, edDecNumber, edDecBlank, edDecFirm, edDecPost, edDecPeople})
        edit->clear();
    edDecName->setEditText(QString());
    edDecType->setEditText(QString());
    Dataset& decisions = *dm1.QbDecision;
    // With the filter off, any decision can be located, not only those a list left visible.
    decisions.setFiltered(false);
    const QVariant key = holder("ID_Decision").Value();
    // A null or zero key, or a key not among the decisions, leaves the document page blank apart
    // from the IKN default.
    if (key.isNull() || key.toInt() == 0 || !decisions.Locate(QStringLiteral("ID_Decision"), key))
        return;
    const auto text = [&](const char* name) {
        return decisions.FieldByName(QString::fromLatin1(name)).AsString();
    };
    edDecName->setEditText(text("Name"));
    edDecIKN->setText(text("ID_Kuatu"));
    edDecData->setText(decisions.FieldByName(QStringLiteral("Dec_Date")).DisplayText());
    edDecNumber->setText(text("Dec_Num"));
    edDecBlank->setText(text("Blank_Num"));
    const int firm = decisions.FieldByName(QStringLiteral("ID_Firm")).AsInteger();
    const int person = decisions.FieldByName(QStringLiteral("ID_People")).AsInteger();
    const QVariant organ =
        db.scalar(QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"), {firm});
    // The post and the representative are looked up only when the organ has a non-empty name;
    // otherwise those three boxes stay blank.
    if (!organ.isNull() && !organ.toString().isEmpty()) {
        edDecFirm->setText(organ.toString());
        edDecPost->setText(
            db.scalar(QStringLiteral("Select T.Name From Working W, TypeWorking T Where W.ID_Firm "
                                     "= ? And W.ID_People = ? And T.ID_TypeWorking = "
                                     "W.ID_TypeWorking"),
                      {firm, person})
                .toString());
        edDecPeople->setText(personFamily(db, person));
    }
    // The document type's name is looked up in TbTypeDec by the decision's ID_Typeorgan.
    edDecType->setEditText(
        DM2()
            ->TbTypeDec
            ->Lookup(QStringLiteral("ID_TypeDec"),
                     decisions.FieldByName(QStringLiteral("ID_Typeorgan")).Value(),
                     QStringLiteral("Name"))
            .toString());
}

// withCode false keeps the code box as typed, which codeTyped needs once it has found a party by
// that code. With no known category, or no directory row for the holder's key, every box stays
// blank.
void TNewAgrUser::ShowSubject(bool withCode)
{
    for (QLineEdit* edit : {cbUserName, edFamily2, edFamily3, edUserAddress, edUserPhone})
        edit->clear();
    if (withCode)
        edUserCode->clear();
    const std::optional<bool> firm = ownerIsFirm();
    if (!firm)
        return;
    TDM1& dm1 = *DM1();
    const bool found = *firm ? dm1.SeekFirmId(holder("ID_Firm").AsInteger())
                             : dm1.SeekPeopleId(holder("ID_People").AsInteger());
    if (!found)
        return;
    // Firm and person rows use different column names for the same boxes, so the category flag
    // picks the column here.
    const Dataset& party = *firm ? *dm1.QsFirm : *dm1.QsPeople;
    const auto text = [&](const char* name) {
        return party.FieldByName(QString::fromLatin1(name)).AsString();
    };
    if (withCode)
        edUserCode->setText(text(*firm ? "ID_Code" : "TaxCode"));
    cbUserName->setText(text(*firm ? "Name_Who" : "Family"));
    edFamily2->setText(text(*firm ? "Name_Towhom" : "Family2"));
    edFamily3->setText(text(*firm ? "Name_Whom" : "Family3"));
    edUserAddress->setText(text("Address"));
    edUserPhone->setText(text("Phone"));
}

void TNewAgrUser::ShowPartField()
{
    // Only a category whose ID_TypeRight is 2 shows the Part edit and its caption; a null
    // ownership key hides them.
    const bool shares =
        !holder("ID_TypeOwner").IsNull() &&
        DM2()->TbTypeOwner
                ->Lookup(QStringLiteral("ID_TypeOwner"), holder("ID_TypeOwner").Value(),
                         QStringLiteral("ID_TypeRight"))
                .toInt() == 2;
    dbPart->setVisible(shares);
    if (lbPart)
        lbPart->setVisible(shares);
}

// --- pickers --------------------------------------------------------------------------------

void TNewAgrUser::sbListUsersClick()
{
    // Without a known category the picker cannot tell which directory to open, so nothing happens.
    // The list is first positioned on the current holder when one is set. Only a close with Hint
    // Ok copies the list's current key and name into the holder row.
    const std::optional<bool> firm = ownerIsFirm();
    if (!firm)
        return;
    TDM1& dm1 = *DM1();
    Dataset& parties = *firm ? *dm1.QbFirm : *dm1.QbPeople;
    const QString key = *firm ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People");
    if (holder(*firm ? "ID_Firm" : "ID_People").AsInteger() > 0)
        parties.Locate(key, holder(*firm ? "ID_Firm" : "ID_People").Value());
    const TForm* list = FormRegistry::showByName(*firm ? QStringLiteral("TListFirm")
                                                       : QStringLiteral("TListPeople"),
                                                 QStringLiteral("Select"));
    if (!list || list->Hint != QLatin1String("Ok"))
        return;
    // ensureEditing puts the holder row into edit before any field is written.
    ensureEditing();
    rows().FieldByName(key).setValue(parties.FieldByName(key).Value());
    holder("NameUser")
        .setAsString(
            parties.FieldByName(*firm ? QStringLiteral("Name_Who") : QStringLiteral("Family"))
                .AsString());
    ShowSubject(true);
}

void TNewAgrUser::SpeedButton4Click()
{
    const TForm* list =
        FormRegistry::showByName(QStringLiteral("TListTypePerson"), QStringLiteral("Select"));
    if (!list || list->Hint != QLatin1String("Ok"))
        return;
    ensureEditing();
    // The picker leaves its choice as TbTypePerson's current row, which is copied here.
    holder("ID_TypePerson")
        .setValue(DM2()->TbTypePerson->FieldByName(QStringLiteral("ID_TypePerson")).Value());
    ShowPartField();
}

void TNewAgrUser::sbListDecisuionClick()
{
    const TForm* list =
        FormRegistry::showByName(QStringLiteral("TListDecision"), QStringLiteral("Select"));
    if (!list || list->Hint != QLatin1String("Ok"))
        return;
    const Dataset& decisions = *DM1()->QbDecision;
    ensureEditing();
    // The decision key and its text go to the holder row. DateFirst takes the decision date only
    // when it is still empty, so a date the user set is kept.
    holder("ID_Decision").setValue(decisions.FieldByName(QStringLiteral("ID_Decision")).Value());
    holder("NameDec").setAsString(decisionText(decisions));
    if (holder("DateFirst").IsNull())
        holder("DateFirst").setValue(decisions.FieldByName(QStringLiteral("Dec_Date")).Value());
    ShowDecision();
}

void TNewAgrUser::SpeedButton3Click()
{
    edDecIKN->setText(DM2()->SelectKuatu(edDecIKN->text()));
}

void TNewAgrUser::declineName(QLineEdit* target, bool dative)
{
    // Typed text is committed first, so the name box is current. A target that already has text is
    // left alone. A firm name is copied as it is, while a person's name is put into the dative or
    // genitive form.
    commitPendingEdits();
    if (!target->text().trimmed().isEmpty())
        return;
    const QString name = cbUserName->text().trimmed();
    target->setText(holderIsFirm() ? name : dative ? NamesToDative(name) : NameToGenitive(name));
}

void TNewAgrUser::abListEventClick()
{
    FormRegistry::showByName(QStringLiteral("TListEvent"), QStringLiteral("mgruser"));
}

// --- suggestions ------------------------------------------------------------------------------

void TNewAgrUser::suggestNames()
{
    // An empty box hides the list. Otherwise holderIsFirm picks the table and column, and the
    // typed text is matched case-insensitively as a prefix through a bound parameter; for example,
    // typing ab offers every name starting with ab or Ab.
    const QString typed = cbUserName->text();
    if (typed.isEmpty()) {
        showSuggestions(cbUserName, {});
        return;
    }
    const SqlDialect& dialect = DM1()->connection().dialect();
    const bool firm = holderIsFirm();
    const QString column = firm ? QStringLiteral("Name_Who") : QStringLiteral("Family");
    const QString sql = QStringLiteral("Select %1 From %2 Where %3 Order By %1")
                            .arg(column, firm ? QStringLiteral("Firm") : QStringLiteral("People"),
                                 dialect.caseInsensitiveLike(column, QStringLiteral("?")));
    // Name lines have no decision ids, so the old ids are dropped.
    m_decisionIds.clear();
    showSuggestions(cbUserName,
                    DetailParts::listFromSql(
                        sql, {SqlDialect::likePattern(typed, SqlDialect::LikeMatch::StartsWith)}));
}

void TNewAgrUser::suggestDecisions()
{
    const QString typed = edDecNumber->text();
    m_decisionIds.clear();
    if (typed.isEmpty()) {
        showSuggestions(edDecNumber, {});
        return;
    }
    Connection& db = DM1()->connection();
    const SqlDialect& dialect = db.dialect();
    // Decisions are limited to the IKN now shown on the document page, matched whole with a null
    // ID_Kuatu read as empty, and to numbers that start with the typed text.
    QSqlQuery rows = db.query(
        QStringLiteral("Select Dec_Num, Dec_Date, ID_Decision From Decision Where %1 And %2 Order "
                       "By Dec_Num")
            .arg(dialect.caseInsensitiveLike(
                     dialect.coalesce(QStringLiteral("ID_Kuatu"), QStringLiteral("''")),
                     QStringLiteral("?")),
                 dialect.caseInsensitiveLike(QStringLiteral("Dec_Num"), QStringLiteral("?"))),
        {SqlDialect::likePattern(edDecIKN->text(), SqlDialect::LikeMatch::Exact),
         SqlDialect::likePattern(typed, SqlDialect::LikeMatch::StartsWith)});
    QStringList lines;
    while (rows.next()) {
        const QDate date = rows.value(1).toDateTime().date();
        // Each line is the number plus the date when the date is valid, trimmed, so a decision
        // without a date shows just its number. m_decisionIds gets the id at the same index as its
        // line.
        lines.append((rows.value(0).toString() + QLatin1Char(' ') +
                      (date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString()))
                         .trimmed());
        m_decisionIds.append(rows.value(2).toInt());
    }
    showSuggestions(edDecNumber, lines);
}

void TNewAgrUser::codeTyped()
{
    const QString code = edUserCode->text();
    // Only a code of 8 or 10 characters is searched, and only while the name box is empty, so a
    // name the user has typed is not replaced.
    if ((code.size() != 8 && code.size() != 10) || !cbUserName->text().isEmpty())
        return;
    if (takeParty(QStringLiteral("ID_Code"), QStringLiteral("TaxCode"), code))
        ShowSubject(false);
}

// The person (firm, by the key rule) whose column equals the value becomes the holder.
bool TNewAgrUser::takeParty(const QString& firmColumn, const QString& personColumn,
                            const QString& value)
{
    // Searches the firm or person directory by the given column. On a match only the key is
    // written into the holder row, and the caller refills the page from the found row.
    TDM1& dm1 = *DM1();
    const bool firm = holderIsFirm();
    const bool found =
        firm ? dm1.SeekFirmLike(firmColumn, value) : dm1.SeekPeopleLike(personColumn, value);
    if (!found)
        return false;
    ensureEditing();
    const QString key = firm ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People");
    rows().FieldByName(key).setValue((firm ? dm1.QsFirm : dm1.QsPeople)->FieldByName(key).Value());
    return true;
}

void TNewAgrUser::showSuggestions(QWidget* under, const QStringList& lines)
{
    lbUserName->clear();
    lbUserName->addItems(lines);
    if (lines.isEmpty()) {
        lbUserName->hide();
        return;
    }
    // The list is placed at the input's bottom-left corner in form coordinates, as wide as the
    // input and 120 pixels high, and raised above the other widgets.
    const QPoint at = under->mapTo(this, QPoint(0, under->height()));
    lbUserName->setGeometry(at.x(), at.y(), under->width(), 120);
    lbUserName->raise();
    lbUserName->show();
}

void TNewAgrUser::suggestionChosen(int row)
{
    // The text is read before the list is hidden. On the document page, row indexes m_decisionIds,
    // which suggestDecisions filled in line order; the size check guards a row that has no id.
    const QString text = lbUserName->item(row)->text();
    hideSuggestions();
    TDM1& dm1 = *DM1();
    if (PageControl1->currentIndex() == 1) {
        if (edDecNumber->text().isEmpty() || row >= m_decisionIds.size())
            return;
        if (!dm1.QbDecision->Locate(QStringLiteral("ID_Decision"), m_decisionIds[row]))
            return;
        ensureEditing();
        holder("ID_Decision").setAsInteger(m_decisionIds[row]);
        ShowDecision();
        return;
    }
    cbUserName->setText(text);
    // Names of three characters or fewer are put in the box but not looked up.
    if (text.size() <= 3)
        return;
    if (takeParty(QStringLiteral("Name_Who"), QStringLiteral("Family"), text))
        ShowSubject(true);
}

QWidget* TNewAgrUser::activeInput() const
{
    return PageControl1->currentIndex() == 1 ? static_cast<QWidget*>(edDecNumber) : cbUserName;
}

// The list stays while the mouse is over its input box or over the list.
void TNewAgrUser::followMouse(const QPoint& global)
{
    // With no lines, the list is hidden. Otherwise it is shown again with the same lines when the
    // mouse comes back over the input, and hidden once the mouse is over neither the input nor the
    // list.
    if (lbUserName->count() == 0) {
        lbUserName->hide();
        return;
    }
    QWidget* input = activeInput();
    const bool over =
        input->rect().contains(input->mapFromGlobal(global)) ||
        (lbUserName->isVisible() && lbUserName->rect().contains(lbUserName->mapFromGlobal(global)));
    if (over && !lbUserName->isVisible())
        showSuggestions(input, shownSuggestions());
    else if (!over)
        hideSuggestions();
}

QStringList TNewAgrUser::shownSuggestions() const
{
    QStringList lines;
    for (int i = 0; i < lbUserName->count(); ++i)
        lines.append(lbUserName->item(i)->text());
    return lines;
}

// The typing goes back to the input box when the list had it.
void TNewAgrUser::hideSuggestions()
{
    const bool focused = lbUserName->hasFocus();
    lbUserName->hide();
    if (focused)
        activeInput()->setFocus();
}

// Down in the input box steps into its list; Return there picks the line as a
// click does, Escape leaves the list and keeps the editor open.
bool TNewAgrUser::suggestionKey(QObject* watched, const QKeyEvent& key)
{
    // Returning true consumes the key, so neither the input nor the list sees it; keys in other
    // widgets pass through. Return with no current row is still consumed.
    QWidget* input = activeInput();
    if (watched == input && key.key() == Qt::Key_Down && lbUserName->count() > 0) {
        if (!lbUserName->isVisible())
            showSuggestions(input, shownSuggestions());
        lbUserName->setCurrentRow(0);
        lbUserName->setFocus();
        return true;
    }
    if (watched != lbUserName)
        return false;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (lbUserName->currentRow() >= 0) {
            const int row = lbUserName->currentRow();
            Application::guarded([this, row] { suggestionChosen(row); });
        }
        return true;
    case Qt::Key_Escape:
        lbUserName->hide();
        input->setFocus();
        return true;
    default:
        return false;
    }
}

bool TNewAgrUser::eventFilter(QObject* watched, QEvent* event)
{
    // The filter watches the whole application, so it sees every mouse move anywhere while the
    // form is visible. A key is consumed only when suggestionKey handled it; every other event
    // goes to the base filter.
    if (event->type() == QEvent::MouseMove && isVisible())
        followMouse(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    else if (event->type() == QEvent::KeyPress && isVisible() &&
             suggestionKey(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    return DetailEditor::eventFilter(watched, event);
}

// --- save -------------------------------------------------------------------------------------

bool TNewAgrUser::save()
{
    // The subject is written to the firm or person directory only when a name is typed and the
    // category is known. The decision is written only when its name is set. Any part not written
    // leaves 0 in its key, so the holder row links only to what this save wrote.
    TDM1& dm1 = *DM1();
    ensureEditing();
    int person = 0;
    int firm = 0;
    const std::optional<bool> firmCategory = ownerIsFirm();
    if (!cbUserName->text().trimmed().isEmpty() && firmCategory) {
        const SubjectTexts texts{edUserCode->text(), cbUserName->text(),    edFamily2->text(),
                                 edFamily3->text(),  edUserAddress->text(), edUserPhone->text()};
        if (*firmCategory) {
            firm = writeHolderFirm(dm1, holder("ID_Firm").AsInteger(), texts);
            holder("NameUser")
                .setAsString(dm1.QbFirm->FieldByName(QStringLiteral("Name_Who")).AsString());
        } else {
            person = writeHolderPerson(dm1, holder("ID_People").AsInteger(), texts);
            holder("NameUser")
                .setAsString(dm1.QbPeople->FieldByName(QStringLiteral("Family")).AsString());
        }
    }
    int decision = 0;
    if (!edDecName->currentText().trimmed().isEmpty()) {
        decision =
            writeDecision(dm1, holder("ID_Decision").AsInteger(),
                          {edDecIKN->text(), edDecNumber->text(), edDecData->text(),
                           edDecBlank->text(), edDecName->currentText(), edDecType->currentText(),
                           edDecFirm->text(), edDecPeople->text()});
        holder("NameDec").setAsString(decisionText(*dm1.QbDecision));
    }
    holder("ID_People").setAsInteger(person);
    holder("ID_Firm").setAsInteger(firm);
    holder("ID_Decision").setAsInteger(decision);
    // The check runs after the directory writes; on failure the holder row stays in edit without a
    // post. For example, a firm category with the name box empty leaves firm at 0 and fails; with
    // an unknown category only DateFirst is checked.
    if (holder("DateFirst").IsNull() ||
        (firmCategory && (*firmCategory ? firm == 0 : person == 0))) {
        Dialogs::current().error(QStringLiteral("Перед збереженням необхідно заповнити параметери "
                                                "\"Виникнення права\" та \"Суб'єкт права\" !"));
        return false;
    }
    rows().Post();
    return true;
}
