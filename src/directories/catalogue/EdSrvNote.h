#pragma once

#include "directories/DirectoryForms.h"

#include <array>
#include <optional>

class DbRadioGroup;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// What a note's conditional coefficient applies to (ServiceNote.ID_TypeCalc),
// its comparison operators (ID_TypeValue, ID_TypeValue2..4) and its number of
// conditions less one (CountParameters); each code is its position.
const QList<RadioChoice>& noteTypeCalcChoices();
const QList<RadioChoice>& noteOperatorChoices();
const QList<RadioChoice>& noteCountChoices();

// What the note editor shows for the row's choices.
struct NoteEditorView
{
    // Per condition: whether its upper bound shows, and the caption of its
    // lower bound; not set when the condition has no operator (left as it is).
    std::array<std::optional<bool>, 4> upperBound;
    std::array<std::optional<QString>, 4> lowerCaption;
    // Per condition: whether its page's content shows (the first always does).
    std::array<bool, 4> condition{};
    bool reference = false; // "Примітка" and the note it multiplies
    bool formula = false;   // "Формула"
};

// The rules of the note editor: an upper bound only for the range operators,
// the lower bound named by its operator, a condition's page content only
// when the note has that many conditions, the referred note only for kind 4,
// the formula for kinds 0 to 3, 7 and 8. A missing code (Null) counts as
// no choice.
NoteEditorView noteEditorView(const QVariant& typeCalc, const QVariant& count,
                              const std::array<QVariant, 4>& operators);

// The notes of the current subsection: conditional coefficients and the
// printed collection's footnotes.
ListDescription srvNoteList(); // TListSrvNote
EditDescription srvNoteEdit();

using TListSrvNote = ListForm<&srvNoteList>;

// The note editor in three bands: the note's number, kind, number of
// conditions and label; a page per condition (its parameter kind, operator,
// bounds, default and divisor, and how it joins the conditions before it);
// the referred note, the text, formula and coefficient, constant or variable.
class TNewSrvNote : public DirectoryEditForm
{
    Q_OBJECT
public:
    TNewSrvNote();
    ~TNewSrvNote() override;

    DbRadioGroup* TypeCalc; // ID_TypeCalc
    DbRadioGroup* Count;    // CountParameters
    QTabWidget* PageControl1;
    std::array<DbRadioGroup*, 4> Operators{};
    std::array<QLabel*, 4> LowerLabels{};
    std::array<QLabel*, 4> UpperLabels{};
    std::array<QWidget*, 4> UpperBoxes{};
    std::array<QWidget*, 4> ConditionPanels{}; // [0] is the first page's, always shown
    std::array<QPushButton*, 3> JoinAnd{};     // conditions 2..4: "та"
    std::array<QPushButton*, 3> JoinOr{};      // conditions 2..4: "або"
    QPushButton* KofConstant;                  // "Постійний"
    QPushButton* KofVariable;                  // "Змінний"
    QPushButton* sbMove;                       // "<>"
    QLabel* ReferenceLabel;                    // "Примітка"
    QWidget* ReferenceBox;                     // ID_Number
    QLabel* FormulaLabel;
    QWidget* FormulaBox;

    // Applies the visibility and caption rules to the row as it stands.
    void applyRules();
    // "<>": exchanges conditions 1 and 2 of a note that has exactly two.
    void sbMoveClick();

protected:
    void FormShow() override;
};

void registerSrvNotes();
