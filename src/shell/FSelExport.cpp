/*
 * Shows a fixed-width modal chooser: a read-only text box above nine stacked buttons. The window's
 * height hides every button from the first disabled one among 3..9 onward. FormShow reads the mode
 * from Hint, sets texts and enabled states, sizes the window and then empties Hint. A button
 * click, Esc or a plain close each write the answer back into Hint.
 */
#include "shell/FSelExport.h"

#include "platform/ui/MemoBox.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = 320;
constexpr int kInfoHeight = 84;
constexpr int kButtonTop = 92;  // button 3 starts just below a 170-high window
constexpr int kButtonStep = 40; // each button row adds this much to the window

} // namespace

TSelExport::TSelExport(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SelExport"));
    // Buttons sit at fixed places; the window's height shows only the usable ones.
    mInfo = new MemoBox(this);
    mInfo->setObjectName(QStringLiteral("mInfo"));
    mInfo->setReadOnly(true);
    mInfo->setGeometry(4, 4, kWidth - 8, kInfoHeight);
    for (int n = 1; n <= 9; ++n) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(n));
        // Button n's top is 92 + (n-1)*40, so button 3 starts at 172 and button 4 at 212; each is
        // 36 high, with a 4-pixel gap.
        button->setGeometry(4, kButtonTop + (n - 1) * kButtonStep, kWidth - 8, kButtonStep - 4);
        connect(button, &QPushButton::clicked, this, [this, n] { SpeedButtonClick(n); });
        SpeedButtons.at(n - 1) = button;
    }
    aClose = new QAction(QStringLiteral("Закрыть окно"), this);
    aClose->setObjectName(QStringLiteral("aClose"));
    aClose->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(aClose);
    connect(aClose, &QAction::triggered, this, &TSelExport::aCloseExecute);
    // Before the first show the window is 450 high (170 + 7*40), which fits all nine buttons.
    setFixedSize(kWidth, heightForFirstDisabled(10));
}

int TSelExport::heightForFirstDisabled(int number)
{
    // Numbers are clamped to 3..10. For example, 5 gives 170 + 2*40 = 250, which shows buttons 1
    // to 4.
    return 170 + (qBound(3, number, 10) - 3) * kButtonStep;
}

void TSelExport::FormShow()
{
    // Buttons 7..9 are disabled on every show, so the search below stops at 7 at the latest and
    // the window is never more than 330 high.
    for (int n = 7; n <= 9; ++n)
        SpeedButton(n)->setEnabled(false);
    if (Hint == QLatin1String("SelectTypeUser")) {
        mInfo->clear();
        setWindowTitle(QStringLiteral("Вид замовника"));
        mInfo->setPlainText(
            QStringLiteral("Натисніть ліву кнопку мишки на потрібному виді замовника"));
        SpeedButton(1)->setText(QStringLiteral("Фізична особа"));
        SpeedButton(2)->setText(QStringLiteral("Юридична особа"));
        SpeedButton(1)->setEnabled(true);
        SpeedButton(2)->setEnabled(true);
        for (int n = 3; n <= 6; ++n)
            SpeedButton(n)->setEnabled(false);
    }
    int firstDisabled = 10;
    for (int n = 3; n <= 9 && firstDisabled == 10; ++n)
        if (!SpeedButton(n)->isEnabled())
            firstDisabled = n;
    setFixedSize(kWidth, heightForFirstDisabled(firstDisabled));
    // Emptied so that FormClose can tell a close without any button from an answer.
    Hint.clear();
}

void TSelExport::SpeedButtonClick(int number)
{
    Hint = QString::number(number);
    done(mrOk);
}

void TSelExport::aCloseExecute()
{
    Hint = QStringLiteral("Cancel");
    done(mrCancel);
}

void TSelExport::FormClose()
{
    if (Hint.isEmpty())
        Hint = QStringLiteral("Cancel");
}

TSelExport& SelExport()
{
    return FormRegistry::get<TSelExport>();
}
