#pragma once

#include "directories/DirectoryDescription.h"
#include "platform/db/SqlDialect.h"
#include "platform/ui/TForm.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

// One criterion of a search window: a radio button, its edit box and the
// column its text is looked for in.
struct SeekCriterion
{
    QString radioName, radioCaption, editName;
    QString column;              // searched column
    SqlDialect::LikeMatch match; // codes match the beginning, texts anywhere
    QString shownColumn;         // the query's second column and its order
};

struct SeekDescription
{
    QString className; // e.g. "TSeekPeople"
    QString caption;
    QString table; // searched table
    QString key;   // its key, located in the directory's dataset
    DatasetGetter directory;
    QList<SeekCriterion> criteria;
    QString findName, findCaption;     // "Знайти"
    QString nextName, nextCaption;     // "Продовжити пошук"
    QString cancelName, cancelCaption; // "Відмінити"
    bool emptyTextRunsNoQuery = false; // an empty text closes the last result and stops
    bool nextFindsWhenClosed = false; // "Продовжити пошук" without a result runs "Знайти"
};

// A search window of a large directory: a criterion chosen by radio button,
// a query of its own (QbSelect) matching the criterion's text, and "Продовжити
// пошук", which makes the query's current match the current row of the
// directory's shared dataset and moves on, starting again after the last.
// The window keeps its criterion, texts and result between uses, so F3 in
// the list continues the last search after the window was closed. It never
// answers through Hint.
class SeekWindow : public TForm
{
    Q_OBJECT
public:
    explicit SeekWindow(SeekDescription description, QWidget* parent = nullptr);

    const SeekDescription& description() const { return m_description; }

    void FindClick();     // "Знайти"
    void FindNextClick(); // "Продовжити пошук"
    // Selects a criterion by its position and sets its text (the list's key search).
    void setCriterion(int index, const QString& text);
    // Runs "Знайти" without showing the window; true when the query found a row.
    bool findWithoutShowing(int criterion, const QString& text);
    // The list's "Продовжити пошук": enables the button exactly when the query
    // is open and runs its command without showing the window.
    void continueSearch();

    Dataset* QbSelect;
    QList<QRadioButton*> Radios;
    QList<QLineEdit*> Edits;
    QPushButton* FindButton;
    QPushButton* NextButton;
    QPushButton* CancelButton;
    QStatusBar* StatusBar1;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int selectedCriterion() const;

    SeekDescription m_description;
};

SeekDescription seekPeople();
SeekDescription seekFirm();
SeekDescription seekDecision();

template <SeekDescription (*Describe)()> class SeekForm : public SeekWindow
{
public:
    SeekForm() : SeekWindow(Describe()) {}
};

using TSeekPeople = SeekForm<&seekPeople>;
using TSeekFirm = SeekForm<&seekFirm>;
using TSeekDecision = SeekForm<&seekDecision>;

// The keyboard search of the persons, firms and decisions lists: a digit
// locates by code (tax code, firm code, decision number), a letter searches
// by name (through the search window for persons and firms).
KeySearch peopleKeySearch();
KeySearch firmKeySearch();
KeySearch decisionKeySearch();

// The lists' "Пошук ..." and "Продовжити пошук" over a search window.
template <class Seek> void seekFind(DirectoryListForm&)
{
    FormRegistry::get<Seek>().ShowModal();
}
template <class Seek> void seekFindNext(DirectoryListForm&)
{
    if (FormRegistry::exists<Seek>())
        FormRegistry::get<Seek>().continueSearch();
}

void registerSeekWindows();
