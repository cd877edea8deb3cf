/*
 * Builds a report-period dialog with two calendars, one for the start date and one for the end
 * date, and a pair of buttons. "Розрахувати" writes "Ok" into Hint before ending with mrOk. Any
 * other ending empties Hint in done, and FormClose maps any Hint that is not "Ok" to "Cancel".
 */
#include "shell/FSelectDate.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QCalendarWidget* calendar(const QString& name)
{
    auto* widget = new QCalendarWidget;
    widget->setObjectName(name);
    // Weeks start on Monday and week numbers are hidden, leaving only the day grid.
    widget->setFirstDayOfWeek(Qt::Monday);
    widget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    return widget;
}

} // namespace

TSelectDate::TSelectDate(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SelectDate"));
    setWindowTitle(QStringLiteral("Вибір місяця для підрахунку звіту"));
    Label1 = new QLabel(QStringLiteral("Оберіть проміжок часу для підрахунку звіту"));
    Label1->setObjectName(QStringLiteral("Label1"));
    MonthCalendar1 = calendar(QStringLiteral("MonthCalendar1"));
    MonthCalendar2 = calendar(QStringLiteral("MonthCalendar2"));
    SpeedButton1 = new QPushButton(QStringLiteral("Розрахувати"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Відмінити"));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));

    auto* layout = new QGridLayout(this);
    // The prompt spans both columns above the captioned calendars, and the button row below spans
    // both as well.
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("з дати")), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("по дату")), 1, 1);
    layout->addWidget(MonthCalendar1, 2, 0);
    layout->addWidget(MonthCalendar2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons, 3, 0, 1, 2);

    connect(SpeedButton1, &QPushButton::clicked, this, &TSelectDate::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TSelectDate::SpeedButton2Click);
}

void TSelectDate::SpeedButton1Click()
{
    // Hint is set before done, so the answer is already in place when the modal show returns.
    Hint = QStringLiteral("Ok");
    done(mrOk);
}

void TSelectDate::SpeedButton2Click()
{
    Hint = QStringLiteral("Cancel");
    done(mrCancel);
}

void TSelectDate::FormClose()
{
    if (Hint != QLatin1String("Ok"))
        Hint = QStringLiteral("Cancel");
}

// Every way of closing (the buttons, Esc, the window's close button) ends
// here; only "Розрахувати" answers "Ok", whatever the last run answered.
void TSelectDate::done(int result)
{
    // This also empties the "Cancel" written by SpeedButton2Click; only an mrOk result keeps Hint.
    if (result != mrOk)
        Hint.clear();
    TForm::done(result);
}

TSelectDate& SelectDate()
{
    return FormRegistry::get<TSelectDate>();
}
