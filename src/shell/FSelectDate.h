#pragma once

#include "platform/ui/TForm.h"

class QCalendarWidget;
class QLabel;
class QPushButton;

// Asks for the period of a report: the caller sets both calendars, shows the
// dialog modally and reads the dates when the answer in Hint is "Ok".
class TSelectDate : public TForm
{
    Q_OBJECT
public:
    explicit TSelectDate(QWidget* parent = nullptr);

    QLabel* Label1;
    QCalendarWidget* MonthCalendar1; // from the date
    QCalendarWidget* MonthCalendar2; // to the date
    QPushButton* SpeedButton1;       // "Розрахувати"
    QPushButton* SpeedButton2;       // "Відмінити"

    void SpeedButton1Click();
    void SpeedButton2Click();
    // Any answer but "Ok" becomes "Cancel".
    void FormClose() override;

    void done(int result) override;
};

// The period dialog of the program, created on first use and kept.
TSelectDate& SelectDate();
