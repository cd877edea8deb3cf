#pragma once

#include "platform/ui/TForm.h"

#include <array>

class QAction;
class QPlainTextEdit;
class QPushButton;

// A chooser of up to nine buttons, one above the other; button n answers
// "n" in Hint, a close without a button answers "Cancel". The mode written
// into Hint ("SelectTypeUser": the customer kind) sets its texts.
class TSelExport : public TForm
{
    Q_OBJECT
public:
    explicit TSelExport(QWidget* parent = nullptr);

    QPlainTextEdit* mInfo;
    std::array<QPushButton*, 9> SpeedButtons; // SpeedButton1 .. SpeedButton9
    QAction* aClose;                          // "Закрыть окно", Esc

    QPushButton* SpeedButton(int number) const { return SpeedButtons.at(number - 1); }

    void FormShow() override;
    void FormClose() override;
    void aCloseExecute();
    // The click of button `number` (1..9).
    void SpeedButtonClick(int number);

    // The window's height when the first disabled button among 3..9 is `number`
    // (10 when all are enabled).
    static int heightForFirstDisabled(int number);
};

// The chooser of the program, created on first use and kept.
TSelExport& SelExport();
