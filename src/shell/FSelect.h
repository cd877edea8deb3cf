#pragma once

#include "data/Selection.h"
#include "platform/ui/TForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// The criteria of a selection over agreements, their plots, right holders
// and executors ("Параметри вибору записів "): each criterion is a check
// box with its values; "&Знайти" shows the agreements that meet the ticked
// ones in the list of selected records.
class TSelect : public TForm
{
    Q_OBJECT
public:
    explicit TSelect(QWidget* parent = nullptr);

    // The ticked criteria, each with its values.
    SelectionCriteria Criteria() const;
    // Only the first page holds criteria; the list is built for it alone.
    bool criteriaPageActive() const;

    void FormShow() override;
    void sbFindClick();
    void sbNewClick();
    void sbCancelClick();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void aHelpExecute();

    QTabWidget* PageControl1;
    QCheckBox *cScoreCust, *cScoreScore, *cScoreAgreement, *cScoreAkt, *cScorePay, *cScoreTermin,
        *cScoreSum, *cTypeState, *cObjectIKN, *cObjectUser, *cObjectAddress, *cObjectArea,
        *cWorking;
    QComboBox *cbScoreCust, *cbTypeState, *cbObjectUser, *cbObjectAddress, *cbWorking;
    QDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker3, *DateTimePicker4,
        *DateTimePicker5, *DateTimePicker6, *DateTimePicker9, *DateTimePicker10, *DateTimePicker11,
        *DateTimePicker12;
    QLineEdit *cbScoreSumFrom, *cbScoreSumTo, *edObjectIKN, *edObjAreaFrom, *edObjAreaTo;
    QToolButton *SpeedButton2, *SpeedButton3;
    QPushButton *sbFind, *sbNew, *sbCancel;

private:
    QWidget* buildCriteriaPage();
    void fill(QComboBox* combo, const QString& sql, const QVariantList& binds = {});
};

// The selection dialog of the program, created on first use and kept.
TSelect& Select();
