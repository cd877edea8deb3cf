/*
 * Searches the whole agreement journal. Five radio buttons each pair with an edit box, and the
 * checked one picks the criterion passed to the shared JournalSearch in DM1. The hits live in that
 * search's Result dataset, which the grid shows through a DataSource. FormShow rebuilds that
 * source whenever the Result object changed. Find reruns the search, while Find next and a double
 * click move the journal to a hit.
 */
#include "agreements/FSeekScore.h"

#include "agreements/EditorParts.h"
#include "data/Data1.h"
#include "data/JournalSearch.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using EditorParts::guarded;

TSeekScore::TSeekScore(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SeekScore"));
    setWindowTitle(QStringLiteral("Пошук"));
    resize(760, 460);
    auto* criteria = new QGridLayout;
    // Tuples of references let the loop assign the member pointers directly; the row order is also
    // the order of kinds in sbFindClick.
    const QList<std::tuple<QRadioButton*&, QLineEdit*&, const char*, const char*, QString>> boxes =
        {{RadioButton2, Edit2, "RadioButton2", "Edit2", QStringLiteral("Рахунок №")},
         {RadioButton3, Edit3, "RadioButton3", "Edit3", QStringLiteral("Договір №")},
         {RadioButton4, Edit4, "RadioButton4", "Edit4", QStringLiteral("Акт №")},
         {RadioButton5, Edit5, "RadioButton5", "Edit5", QStringLiteral("Замовник")},
         {rbAddress, edAddress, "rbAddress", "edAddress", QStringLiteral("Адреса")}};
    for (const auto& [radio, edit, radioName, editName, caption] : boxes) {
        radio = new QRadioButton(caption, this);
        radio->setObjectName(QString::fromLatin1(radioName));
        edit = EditorParts::lineEdit(this, editName);
        edit->installEventFilter(this);
        // Typing into a box ticks its radio; entering the box does the same through eventFilter.
        connect(edit, &QLineEdit::textEdited, radio, [radio] { radio->setChecked(true); });
        connect(edit, &QLineEdit::returnPressed, this, guarded(this, &TSeekScore::sbFindClick));
        // The row index is the count of pairs appended so far, 0 to 4.
        criteria->addWidget(radio, int(m_criteria.size()), 0);
        criteria->addWidget(edit, int(m_criteria.size()), 1);
        m_criteria.append({radio, edit});
    }
    RadioButton2->setChecked(true);
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Starts with the customer column; sbFindClick switches to the address column when that
    // criterion runs.
    showColumns(false);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            guarded(this, &TSeekScore::DBGrid1DblClick));
    sbFind = new QPushButton(QStringLiteral("&Знайти"), this);
    sbFind->setObjectName(QStringLiteral("sbFind"));
    sbFindNext = new QPushButton(QStringLiteral("&Продовжити пошук"), this);
    sbFindNext->setObjectName(QStringLiteral("sbFindNext"));
    // Stays disabled until a search leaves its result open.
    sbFindNext->setEnabled(false);
    sbClose = new QPushButton(QStringLiteral("&Відмінити"), this);
    sbClose->setObjectName(QStringLiteral("sbClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {sbFind, sbFindNext, sbClose}) {
        // With auto-default off, Enter in an edit box is left to that box's returnPressed
        // connection.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(sbFind, &QPushButton::clicked, this, guarded(this, &TSeekScore::sbFindClick));
    connect(sbFindNext, &QPushButton::clicked, this, guarded(this, &TSeekScore::sbFindNextClick));
    connect(sbClose, &QPushButton::clicked, this, &TSeekScore::sbCloseClick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
}

// The hits of the journal module of this run.
void TSeekScore::FormShow()
{
    Dataset* hits = DM1()->Seek->Result;
    // The QPointer turns null if the source was deleted; a source still bound to an older Result
    // object is replaced.
    if (!m_hits || m_hits->dataSet() != hits) {
        delete m_hits.data();
        m_hits = new DataSource(hits, this);
    }
    DBGrid1->setDataSource(m_hits);
    sbFindNext->setEnabled(DM1()->Seek->IsOpen());
}

// Entering a box (or typing into it) ticks its criterion.
bool TSeekScore::eventFilter(QObject* watched, QEvent* event)
{
    // Only FocusIn is acted on; every event still goes on to TForm.
    if (event->type() == QEvent::FocusIn)
        for (const auto& [radio, edit] : std::as_const(m_criteria))
            if (edit == watched)
                radio->setChecked(true);
    return TForm::eventFilter(watched, event);
}

// The fifth column shows the customer, or the address the plots matched.
void TSeekScore::showColumns(bool address)
{
    DBGrid1->setColumns(
        {{QStringLiteral("Score_Num"), QStringLiteral("Рахунок №"), 80},
         {QStringLiteral("Score_Date"), QStringLiteral("Дата"), 80},
         {QStringLiteral("Agreement_Num"), QStringLiteral("Угода №"), 80},
         {QStringLiteral("Agreement_Date"), QStringLiteral("Дата"), 80},
         address ? DbColumn{QStringLiteral("Address"), QStringLiteral("Адреса"), 220}
                 : DbColumn{QStringLiteral("Cust_Name"), QStringLiteral("Замовник"), 220},
         {QStringLiteral("Summ"), QStringLiteral("Сума дог."), 80},
         {QStringLiteral("Payment_Sum"), QStringLiteral("Сума опл."), 80}});
}

void TSeekScore::sbFindClick()
{
    using C = JournalSearch::AgreementCriterion;
    // Indexed by criterion row, so this array must keep the order of `boxes` in the constructor.
    static const C kinds[] = {C::Score, C::Agreement, C::Akt, C::Customer, C::Address};
    JournalSearch& search = *DM1()->Seek;
    // The old hits are closed first, so with no radio checked the result stays closed and Find
    // next stays disabled.
    search.Result->Close();
    sbFindNext->setEnabled(false);
    for (int i = 0; i < m_criteria.size(); ++i) {
        if (!m_criteria[i].first->isChecked())
            continue;
        showColumns(kinds[i] == C::Address);
        search.FindAgreements(kinds[i], m_criteria[i].second->text());
        // Only the first checked radio is used; radios sharing a parent are exclusive anyway.
        break;
    }
    sbFindNext->setEnabled(search.IsOpen());
}

// Shows the current hit in the journal and moves on, back to the first after the last.
void TSeekScore::sbFindNextClick()
{
    DM1()->Seek->NextHit();
}

void TSeekScore::DBGrid1DblClick()
{
    const Dataset& hits = *DM1()->Seek->Result;
    // Does nothing for a closed or empty result, or for one without an ID_Agreement column;
    // otherwise it moves the journal's QbAgreement to that agreement.
    if (hits.Active() && !hits.IsEmpty() && hits.FindField(QStringLiteral("ID_Agreement")))
        DM1()->QbAgreement->Locate(QStringLiteral("ID_Agreement"),
                                   hits.FieldByName(QStringLiteral("ID_Agreement")).Value());
}

void TSeekScore::sbCloseClick()
{
    // The hint tells the caller how the dialog was left.
    Hint = QStringLiteral("Cancel");
    setModalResult(mrCancel);
}
