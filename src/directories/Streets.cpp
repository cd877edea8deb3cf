/*
 * Describes the street directory. streetList builds the list form's description, with a settlement
 * filter driven by the form's Hint, three territory buttons and a name search, and streetEdit
 * builds the editor's description. TListStreet adds a read-only QbSelect query of its own: search
 * fills it with the matching streets, and findNext moves the list's dataset through those matches
 * one at a time, returning to the first after the last. TNewStreet adds an AddressPanel row to the
 * generic edit form. Both descriptions work on DM2()->TbStreet, so the list and the editor share
 * its current row and its filter state.
 */
#include "directories/Streets.h"

#include "data/Data2.h"
#include "directories/AddressPanel.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QMenu>

namespace {

const QString kStreet = QStringLiteral("ID_Street");
const QString kKuatu = QStringLiteral("ID_Kuatu");
const QString kNotFound = QStringLiteral("Вулицю/проїзд ");

// Yields null instead of dereferencing when DM2() returns null, so the descriptions can hold this
// accessor at any time.
Dataset* streets()
{
    return DM2() ? DM2()->TbStreet : nullptr;
}

// Unchecked downcast. It is valid only when the form really is a TListStreet, as forms built
// through TListStreet's constructor from streetList() are.
TListStreet& streetListOf(DirectoryListForm& list)
{
    return static_cast<TListStreet&>(list);
}

// Enable condition of the territory buttons: they are usable only while TbStreet is unfiltered.
// The form argument is ignored because the state is read from the shared table.
bool showsAll(DirectoryListForm&)
{
    return !DM2()->TbStreet->Filtered();
}

// The caption doubles as the hint, and run opens the named list in Select mode. The list name is
// captured by value, so the lambda stays valid after this call returns. The empty braces leave the
// field between hint and run at its default.
ListCommand territoryButton(const QString& name, const QString& caption, const QString& list)
{
    return {name,
            caption,
            caption,
            {},
            [list](DirectoryListForm&) { DirectoryForms::show(list, FormHint::Select); },
            &showsAll};
}

} // namespace

ListDescription streetList()
{
    ListDescription d;
    d.className = QStringLiteral("TListStreet");
    d.caption = QStringLiteral("Список вулиць/проїздів");
    d.dataset = &streets;
    d.columns = {{kStreet, QStringLiteral("Код"), {}, 0},
                 {kKuatu, QStringLiteral("КУАТУ"), {}, 0},
                 {QStringLiteral("NameFull"), QStringLiteral("Найменування"), {}, 0}};
    // Paired with deletion.field, so the question names the street by its NameStreet.
    d.deletion.prefix = QStringLiteral("Ви впевнені, що бажаєте видалити вулицю/проїзд ");
    d.deletion.field = QStringLiteral("NameStreet");
    d.doubleClick = DoubleClick::SelectOrChange;
    d.selectWhenEmpty = true;
    d.selectHint = QStringLiteral("Выбор проекта");
    d.clearHintOnShow = false;
    d.closeRule = ListCloseRule::CancelUnlessOk;
    // Appending or changing a street opens the form whose description streetEdit() gives, under
    // the class name TNewStreet.
    d.editor = QStringLiteral("TNewStreet");
    // "ShowAll" shows every street; any other mode the caller's settlement.
    d.onShow = [](DirectoryListForm& list) {
        list.dataset().setFiltered(list.Hint != FormHint::ShowAll);
    };
    // A new street takes the settlement code the caller wrote into the Hint.
    d.onAppend = [](DirectoryListForm& list) {
        // A code is copied only when it has exactly ten characters and only while the list is
        // filtered. For example, a Hint of "1234567890 " trims to ten characters and fills
        // ID_Kuatu. In ShowAll mode the list is unfiltered, so ID_Kuatu is not set here.
        const QString code = list.Hint.trimmed();
        if (list.dataset().Filtered() && code.length() == 10)
            list.dataset().FieldByName(kKuatu).setAsString(code);
    };
    // The second sort's semicolon-separated field string orders first by ID_Kuatu and then by
    // NameStreet. The first sort orders by ID_Street alone.
    d.sorts = {{QStringLiteral("sbSortCode"),
                QStringLiteral("Сортування за порядком"),
                QStringLiteral("За порядком"),
                {},
                kStreet,
                false},
               {QStringLiteral("sbSortName"),
                QStringLiteral("Сортування за кодом КУАТУ та найменуванням"),
                QStringLiteral("За кодом КУАТУ та найменуванням"),
                {},
                QStringLiteral("ID_Kuatu;NameStreet"),
                true}};
    d.commands = {territoryButton(QStringLiteral("sbArea"), QStringLiteral("Області"),
                                  QStringLiteral("TListArea")),
                  territoryButton(QStringLiteral("sbRegion"), QStringLiteral("Райони"),
                                  QStringLiteral("TListRegion")),
                  territoryButton(QStringLiteral("sbPlace"), QStringLiteral("Населені пункти"),
                                  QStringLiteral("TListPlace"))};
    // Each parent entry pairs a caption with a table accessor and the key and name fields taken
    // from that table's current row.
    d.parents = {{QStringLiteral("Область"),
                  [] { return DM2()->TbArea; },
                  {QStringLiteral("ID_Area"), QStringLiteral("Name")}},
                 {QStringLiteral("Район"),
                  [] { return DM2()->TbRegion; },
                  {QStringLiteral("ID_Region"), QStringLiteral("Name")}},
                 {QStringLiteral("Населений пункт"),
                  [] { return DM2()->TbPlace; },
                  {QStringLiteral("ID_Place"), QStringLiteral("Name")}}};
    // Find starts the description's key search with empty text; the prompt and not-found texts
    // come from keySearch below.
    d.find = [](DirectoryListForm& list) { list.keySearch(QString()); };
    d.findNext = [](DirectoryListForm& list) { streetListOf(list).findNext(); };
    // Find next is enabled only once a search has left QbSelect open.
    d.findNextEnabled = [](DirectoryListForm& list) {
        return streetListOf(list).QbSelect->Active();
    };
    auto search = [](const QString& text) {
        // The prompt belongs to the street list on screen.
        return FormRegistry::get<TListStreet>().search(text);
    };
    // The same search serves both callbacks, and the same text serves both not-found messages.
    d.keySearch = {QStringLiteral("Знайти вулицю/проїзд"), search, search, kNotFound, kNotFound};
    return d;
}

TListStreet::TListStreet() : DirectoryListForm(streetList())
{
    // Owned by the form through its parent. The query is only read, and its connection and SQL are
    // set anew by each search.
    QbSelect = new Dataset(ComponentKind::AdoQuery, this);
    QbSelect->setObjectName(QStringLiteral("QbSelect"));
    QbSelect->setReadOnly(true);
    // The menu's "Обрати" (Enter) picks only in "Select" mode; the tool button always picks.
    ToolButton2->setShortcuts({});
    nSelect = new QAction(QStringLiteral("Обрати"), this);
    nSelect->setObjectName(QStringLiteral("nSelect"));
    nSelect->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Enter runs DBGrid1DblClick inside Application::guarded, so it does exactly what a
    // double-click on the grid does.
    connect(nSelect, &QAction::triggered, this,
            [this] { Application::guarded([this] { DBGrid1DblClick(); }); });
    addAction(nSelect);
    // The action takes ToolButton2's place in the popup menu: it is inserted before ToolButton2,
    // and then ToolButton2 is removed.
    PopupMenu1->insertAction(ToolButton2, nSelect);
    PopupMenu1->removeAction(ToolButton2);
}

bool TListStreet::search(const QString& text)
{
    TDM2& dm2 = *DM2();
    const SqlDialect& dialect = dm2.connection().dialect();
    // Read before the query is built; it is bound as :Kuatu only when the list is filtered.
    const QString code = dm2.StreetFilterCode();
    // For a filtered list the text becomes "select ID_Street, NameStreet from Street WHERE
    // <case-insensitive like of NameStreet and :Name> And ID_Kuatu = :Kuatu ORDER BY <collated
    // NameStreet>". The dialect supplies the like and collation pieces.
    QString sql =
        QStringLiteral("select ID_Street, NameStreet\nfrom Street\nWHERE ") +
        dialect.caseInsensitiveLike(QStringLiteral("NameStreet"), QStringLiteral(":Name"));
    if (dataset().Filtered())
        sql += QStringLiteral(" And ID_Kuatu = :Kuatu");
    sql += QStringLiteral("\nORDER BY ") + dialect.collated(QStringLiteral("NameStreet"));
    // The query is closed and find-next is disabled before the command text changes, so find-next
    // cannot walk the old matches while the new query is set up.
    QbSelect->Close();
    if (FindNextAction)
        FindNextAction->setEnabled(false);
    QbSelect->setConnection(&dm2.connection());
    QbSelect->setCommandText(sql);
    // The trimmed text becomes a contains pattern, so " park " matches any name holding "park".
    QbSelect->setParamValue(
        QStringLiteral("Name"),
        SqlDialect::likePattern(text.trimmed(), SqlDialect::LikeMatch::Contains));
    if (dataset().Filtered())
        QbSelect->setParamValue(QStringLiteral("Kuatu"), code);
    QbSelect->Open();
    // Find-next is enabled again only if Open left the query active.
    if (FindNextAction)
        FindNextAction->setEnabled(QbSelect->Active());
    if (QbSelect->IsEmpty())
        return false;
    // With matches, findNext makes the first match current and moves the cursor on to the second,
    // so the next find-next shows the second match.
    findNext();
    return true;
}

void TListStreet::findNext()
{
    // Nothing to walk before a search or after an empty one.
    if (!QbSelect->Active() || QbSelect->IsEmpty())
        return;
    // Moves the list's dataset to the street whose ID_Street the current match holds.
    dataset().Locate(kStreet, QbSelect->FieldByName(kStreet).Value());
    // Wraps around. With three matches, RecNo 3 of RecordCount 3 goes back to First, so repeated
    // calls cycle through the matches as 1, 2, 3, 1 and so on.
    if (QbSelect->RecNo() >= QbSelect->RecordCount())
        QbSelect->First();
    else
        QbSelect->Next();
}

EditDescription streetEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewStreet");
    d.newCaption = QStringLiteral("Створення виду вулиці");
    d.editCaption = QStringLiteral("Зміна виду вулиці");
    d.dataset = &streets;
    d.fields = {Fields::lookup(QStringLiteral("ID_TypeStreet"), QStringLiteral("Вид вулиці"),
                               {[] { return DM2()->TbTypeStreet; }, QStringLiteral("ID_TypeStreet"),
                                QStringLiteral("Name")}),
                Fields::line(QStringLiteral("NameStreet"), QStringLiteral("Найменування"))};
    // ID_Kuatu is required but is not among the fields listed here; in TNewStreet it is edited on
    // the AddressPanel row.
    d.required = {QStringLiteral("ID_TypeStreet"), QStringLiteral("NameStreet"), kKuatu};
    d.requiredMessage = QStringLiteral("Перед збереженням необхідно заповнити поля \"Вид "
                                       "вулиці\", \"Найменування\" та \"Код КУАТУ\" !");
    return d;
}

TNewStreet::TNewStreet() : DirectoryEditForm(streetEdit())
{
    AddressPanelTexts texts;
    texts.codeHint = QStringLiteral("Список населённых пунктов");
    // The panel is built against this form with only its code hint text set.
    Address = new AddressPanel(*this, texts);
    // Added as a wide row to the form's layout.
    addWideRow(Address);
}
