#pragma once

#include "agreements/DetailEditor.h"

#include <optional>

class DbDateEdit;
class DbEdit;
class DbLookupComboBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;

// The editor of a right holder of the agreement (AgrUser): the plot, the
// owner and land-user categories, the dates and share, the person or firm
// holding the right and the decision that grants it. Its save finds or
// writes the person or firm, the decision with its organ and representative,
// and then the right holder.
class TNewAgrUser : public DetailEditor
{
    Q_OBJECT
public:
    explicit TNewAgrUser(QWidget* parent = nullptr);

    void ShowDecision();
    void ShowSubject(bool withCode);
    void ShowPartField();

    void sbListUsersClick(); // "Список суб'єктів права"
    void SpeedButton4Click(); // "Список видів категорій землекористувачів"
    void sbListDecisuionClick();                   // "Список рішень"
    void SpeedButton3Click();                      // "Вибір коду КОАТУ"
    void declineName(QLineEdit* box, bool dative); // "Склонение фамилии"
    void abListEventClick(); // "Список изменений текщей записи"
    // A line of the suggestion list chosen.
    void suggestionChosen(int row);

    DbLookupComboBox *dbObject, *dbTypeOwner, *dbTypePerson, *dbTypeLegal;
    DbDateEdit *dbDateFirst, *dbDateLast;
    DbEdit* dbPart;
    QLabel* lbPart;
    QTabWidget* PageControl1;
    QLineEdit *edUserCode, *cbUserName, *edFamily2, *edFamily3, *edUserAddress, *edUserPhone;
    QLineEdit *edDecIKN, *edDecNumber, *edDecData, *edDecBlank, *edDecFirm, *edDecPost,
        *edDecPeople;
    QComboBox *edDecName, *edDecType;
    QListWidget* lbUserName; // the suggestions
    QPushButton *sbListUsers, *SpeedButton4, *sbListDecisuion, *SpeedButton3, *SpeedButton60,
        *SpeedButton61, *abListEvent;

protected:
    void FormShow() override;
    bool save() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Field& holder(const char* name) const;
    // The owner category's person-or-firm flag; nullopt when it is not found.
    std::optional<bool> ownerIsFirm() const;
    bool holderIsFirm() const;
    void suggestNames();
    void suggestDecisions();
    void codeTyped();
    bool takeParty(const QString& firmColumn, const QString& personColumn, const QString& value);
    void showSuggestions(QWidget* under, const QStringList& lines);
    void followMouse(const QPoint& global);
    QStringList shownSuggestions() const;
    void hideSuggestions();
    bool suggestionKey(QObject* watched, const QKeyEvent& key);
    QWidget* activeInput() const;

    QList<int> m_decisionIds;
};
