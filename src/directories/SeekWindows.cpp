/*
 * Builds the search windows for persons, firms and decisions from SeekDescription values, together
 * with the keyboard searches of their lists. A SeekWindow lays out one radio button and one line
 * edit per criterion. FindClick runs a case-insensitive LIKE query in QbSelect over the
 * description's table, then calls FindNextClick at once. FindNextClick locates the current match's
 * key in the directory's shared dataset and moves QbSelect to the next match, wrapping to the
 * first after the last. The query stays open after the window closes, so continueSearch can step
 * on later, and findWithoutShowing runs the same search without showing the window.
 */
#include "directories/SeekWindows.h"

#include "common/TextParsing.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FormParts.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

using FormParts::plainButton;

SeekWindow::SeekWindow(SeekDescription description, QWidget* parent)
    : TForm(parent), m_description(std::move(description))
{
    const QString& className = m_description.className;
    // The object name drops a leading T, so "TSeekPeople" becomes "SeekPeople"; a name without a
    // leading T is kept as it is.
    setObjectName(className.startsWith(u'T') ? className.mid(1) : className);
    setWindowTitle(m_description.caption);
    QbSelect = new Dataset(ComponentKind::AdoQuery, this);
    QbSelect->setObjectName(QStringLiteral("QbSelect"));
    QbSelect->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Criterion i goes into grid row i, and Radios and Edits share the index i. eventFilter,
    // selectedCriterion and setCriterion all rely on these shared indexes.
    for (int i = 0; i < m_description.criteria.size(); ++i) {
        const SeekCriterion& criterion = m_description.criteria[i];
        auto* radio = new QRadioButton(criterion.radioCaption);
        radio->setObjectName(criterion.radioName);
        auto* edit = new QLineEdit;
        edit->setObjectName(criterion.editName);
        edit->installEventFilter(this);
        grid->addWidget(radio, i, 0);
        grid->addWidget(edit, i, 1);
        Radios.append(radio);
        Edits.append(edit);
    }
    // Checking the first criterion means selectedCriterion gives -1 only when there are no
    // criteria.
    if (!Radios.isEmpty())
        Radios.first()->setChecked(true);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    FindButton = plainButton(m_description.findName, m_description.findCaption);
    NextButton = plainButton(m_description.nextName, m_description.nextCaption);
    CancelButton = plainButton(m_description.cancelName, m_description.cancelCaption);
    buttons->addStretch();
    buttons->addWidget(FindButton);
    buttons->addWidget(NextButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    // Next stays disabled until a query is open. FormShow enables it again when an earlier result
    // is still open.
    NextButton->setEnabled(false);
    setMinimumWidth(460);

    connect(FindButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { FindClick(); }); });
    connect(NextButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { FindNextClick(); }); });
    // Cancel only closes the window. QbSelect is not closed, so the last result stays available
    // for continuing.
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void SeekWindow::FormShow()
{
    NextButton->setEnabled(QbSelect->Active());
}

// A box that gets the focus selects its criterion; Enter in it runs "Знайти".
bool SeekWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Objects that are not one of the edits give index -1 and go straight to the base filter.
    // Returning true for Enter stops the key from reaching the edit or the dialog.
    const int index = Edits.indexOf(qobject_cast<QLineEdit*>(watched));
    if (index >= 0) {
        if (event->type() == QEvent::FocusIn) {
            Radios[index]->setChecked(true);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Application::guarded([this] { FindClick(); });
                return true;
            }
        }
    }
    return TForm::eventFilter(watched, event);
}

// Returns the index of the first checked radio button, or -1 when none is checked.
int SeekWindow::selectedCriterion() const
{
    for (int i = 0; i < Radios.size(); ++i)
        if (Radios[i]->isChecked())
            return i;
    return -1;
}

void SeekWindow::setCriterion(int index, const QString& text)
{
    // The index must lie within the criteria, because at() is used on both lists.
    Radios.at(index)->setChecked(true);
    Edits.at(index)->setText(text);
}

void SeekWindow::FindClick()
{
    // The old result is closed and Next disabled first, so a search that stops early leaves no
    // stale result behind. Empty text still runs a query unless emptyTextRunsNoQuery is set.
    QbSelect->Close();
    NextButton->setEnabled(false);
    const int index = selectedCriterion();
    if (index < 0)
        return;
    const SeekCriterion& criterion = m_description.criteria[index];
    const QString text = Edits[index]->text().trimmed();
    if (text.isEmpty() && m_description.emptyTextRunsNoQuery)
        return;
    Connection& db = DM2()->connection();
    const SqlDialect& d = db.dialect();
    const QString shown = d.quoteName(criterion.shownColumn);
    // The shown column's type is taken from the directory's dataset. A text field is ordered with
    // the dialect's collation; a missing or non-text field is ordered plainly.
    const Field* shownField =
        FormParts::requireDataset(m_description.directory, m_description.className)
            ->FindField(criterion.shownColumn);
    const QString order = shownField && shownField->IsText() ? d.collated(shown) : shown;
    QbSelect->setConnection(&db);
    // For the first person criterion this builds a select of the quoted ID_People and Family
    // columns from People, with a case-insensitive LIKE of Family against :Text, ordered by
    // Family. The table name is inserted unquoted.
    QbSelect->setCommandText(
        QStringLiteral("select %1, %2\nfrom %3\nwhere %4\norder by %5")
            .arg(d.quoteName(m_description.key), shown, m_description.table,
                 d.caseInsensitiveLike(d.quoteName(criterion.column), QStringLiteral(":Text")),
                 order));
    QbSelect->setParamValue(QStringLiteral("Text"), SqlDialect::likePattern(text, criterion.match));
    QbSelect->Open();
    NextButton->setEnabled(QbSelect->Active());
    // Opening is followed at once by a step, so the directory already stands on the first match
    // when FindClick returns.
    FindNextClick();
}

void SeekWindow::FindNextClick()
{
    // Only the decision window starts a new search when there is no open result; the others do
    // nothing then.
    if (m_description.nextFindsWhenClosed && !QbSelect->Active()) {
        FindClick();
        return;
    }
    if (!QbSelect->Active() || QbSelect->IsEmpty())
        return;
    Dataset* directory =
        FormParts::requireDataset(m_description.directory, m_description.className);
    // The directory row is moved to the key of the current match before QbSelect advances. On the
    // last row RecNo reaches RecordCount and the query goes back to First: with 3 matches, the
    // third press shows match 3, and the fourth press shows match 1 again.
    directory->Locate(m_description.key, QbSelect->FieldByName(m_description.key).Value());
    if (QbSelect->RecNo() >= QbSelect->RecordCount())
        QbSelect->First();
    else
        QbSelect->Next();
}

// FindClick has already moved the directory to the first match. The result is true only when the
// query is open and has at least one row.
bool SeekWindow::findWithoutShowing(int criterion, const QString& text)
{
    setCriterion(criterion, text);
    FindClick();
    return QbSelect->Active() && !QbSelect->IsEmpty();
}

void SeekWindow::continueSearch()
{
    // The button follows the query's state because the window may have been closed since the last
    // search.
    NextButton->setEnabled(QbSelect->Active());
    FindNextClick();
}

// --- the three windows ---------------------------------------------------------------

namespace {

// Converts the Latin-1 object names and keeps the field order of SeekCriterion.
SeekCriterion criterion(const char* radio, const QString& caption, const char* edit,
                        const QString& column, SqlDialect::LikeMatch match, const QString& shown)
{
    return {QString::fromLatin1(radio), caption, QString::fromLatin1(edit), column, match, shown};
}

// The persons' and firms' windows name their buttons alike.
void speedButtons(SeekDescription& d, const QString& find, const QString& next,
                  const QString& cancel)
{
    d.findName = QStringLiteral("SpeedButton3");
    d.findCaption = find;
    d.nextName = QStringLiteral("FindNext");
    d.nextCaption = next;
    d.cancelName = QStringLiteral("SpeedButton2");
    d.cancelCaption = cancel;
}

// Text columns match anywhere, and code columns match only from the start of the text.
constexpr auto Contains = SqlDialect::LikeMatch::Contains;
constexpr auto Prefix = SqlDialect::LikeMatch::StartsWith;

} // namespace

// All three person criteria show and order by Family. Only the tax code matches from the start.
SeekDescription seekPeople()
{
    const QString family = QStringLiteral("Family");
    SeekDescription d;
    d.className = QStringLiteral("TSeekPeople");
    d.caption = QStringLiteral("Пошук фізичної особи");
    d.table = QStringLiteral("People");
    d.key = QStringLiteral("ID_People");
    d.directory = [] { return DM1() ? DM1()->QbPeople : nullptr; };
    d.criteria = {
        criterion("RadioButton1", QStringLiteral("ПІБ"), "Edit1", family, Contains, family),
        criterion("RadioButton7", QStringLiteral("Адреса проживання"), "Edit7",
                  QStringLiteral("Address"), Contains, family),
        criterion("RadioButton8", QStringLiteral("Індивідуальний номер"), "Edit8",
                  QStringLiteral("TaxCode"), Prefix, family)};
    // The person window's captions carry & keyboard shortcuts; the firm window's do not.
    speedButtons(d, QStringLiteral("&Знайти"), QStringLiteral("&Продовжити пошук"),
                 QStringLiteral("&Відмінити"));
    return d;
}

SeekDescription seekFirm()
{
    const QString name = QStringLiteral("Name_Who");
    SeekDescription d;
    d.className = QStringLiteral("TSeekFirm");
    d.caption = QStringLiteral("Пошук юридичної особи");
    d.table = QStringLiteral("Firm");
    d.key = QStringLiteral("ID_Firm");
    d.directory = [] { return DM1() ? DM1()->QbFirm : nullptr; };
    d.criteria = {
        criterion("RadioButton1", QStringLiteral("Найменування"), "Edit1", name, Contains, name),
        criterion("RadioButton7", QStringLiteral("Адреса"), "Edit7", QStringLiteral("Address"),
                  Contains, name),
        criterion("RadioButton8", QStringLiteral("Код підприємства"), "Edit8",
                  QStringLiteral("ID_Code"), Prefix, name)};
    speedButtons(d, QStringLiteral("Знайти"), QStringLiteral("Продовжити пошук"),
                 QStringLiteral("Відмінити"));
    return d;
}

// Each decision criterion shows and orders by its own column. Empty text runs no query, and Next
// starts a search when no result is open.
SeekDescription seekDecision()
{
    const QString number = QStringLiteral("Dec_Num"), name = QStringLiteral("Name"),
                  blank = QStringLiteral("Blank_Num");
    SeekDescription d;
    d.className = QStringLiteral("TSeekDecision");
    d.caption = QStringLiteral("Пошук");
    d.table = QStringLiteral("Decision");
    d.key = QStringLiteral("ID_Decision");
    d.directory = [] { return DM1() ? DM1()->QbDecision : nullptr; };
    d.criteria = {criterion("RadioButtonNumber", QStringLiteral("Номер рішення"), "EditNumber",
                            number, Prefix, number),
                  criterion("RadioButtonName", QStringLiteral("Найменування"), "EditName", name,
                            Contains, name),
                  criterion("RadioButtonBlank", QStringLiteral("Серія і номер бланку"), "EditBlank",
                            blank, Contains, blank)};
    d.findName = QStringLiteral("sbFind");
    d.findCaption = QStringLiteral("Знайти");
    d.nextName = QStringLiteral("sbFindNext");
    d.nextCaption = QStringLiteral("Продовжити пошук");
    d.cancelName = QStringLiteral("sbCancel");
    d.cancelCaption = QStringLiteral("Відмінити");
    d.emptyTextRunsNoQuery = true;
    d.nextFindsWhenClosed = true;
    return d;
}

// --- keyboard search of the lists -----------------------------------------------------

namespace {

// Locates the beginning of a field's text, as typed or as its digits.
bool locatePrefix(Dataset* dataset, const QString& field, const QString& text)
{
    // Gives false without calling Locate when the dataset is null or the text is empty.
    return dataset && !text.isEmpty() && dataset->Locate(field, text, LocateOptions{false, true});
}

} // namespace

KeySearch peopleKeySearch()
{
    return {QStringLiteral("Знайти фізичну особу"),
            [](const QString& text) {
                // A digit locates directly in the shared persons dataset by the digits of the
                // typed text. A letter runs the hidden search window's full-name criterion, which
                // leaves that criterion and text set, so a later "Продовжити пошук" continues the
                // same search.
                return locatePrefix(DM1()->QbPeople, QStringLiteral("TAXCODE"), DigitsOnly(text));
            },
            [](const QString& text) {
                return FormRegistry::get<TSeekPeople>().findWithoutShowing(0, text);
            },
            QStringLiteral("Індивідуальний код "), QStringLiteral("Фізичну особу ")};
}

KeySearch firmKeySearch()
{
    return {QStringLiteral("Знайти юридичну особу"),
            [](const QString& text) {
                // Uses the same scheme as the persons: the firm code is located directly, and
                // names go through the hidden firm window's first criterion.
                return locatePrefix(DM1()->QbFirm, QStringLiteral("ID_CODE"), DigitsOnly(text));
            },
            [](const QString& text) {
                return FormRegistry::get<TSeekFirm>().findWithoutShowing(0, text);
            },
            QStringLiteral("Код підприємства "), QStringLiteral("Юридичної особи ")};
}

KeySearch decisionKeySearch()
{
    return {QStringLiteral("Знайти документ"),
            [](const QString& text) {
                // Both decision searches locate directly in QbDecision, by Dec_Num or by Name,
                // without the search window.
                return locatePrefix(DM1()->QbDecision, QStringLiteral("Dec_Num"), text);
            },
            [](const QString& text) {
                return locatePrefix(DM1()->QbDecision, QStringLiteral("Name"), text);
            },
            QStringLiteral("Номер документу "), QStringLiteral("Найменування документу ")};
}

void registerSeekWindows()
{
    // These names must match the className strings set in seekPeople, seekFirm and seekDecision.
    FormRegistry::registerName<TSeekPeople>(QStringLiteral("TSeekPeople"));
    FormRegistry::registerName<TSeekFirm>(QStringLiteral("TSeekFirm"));
    FormRegistry::registerName<TSeekDecision>(QStringLiteral("TSeekDecision"));
}
