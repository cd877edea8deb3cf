#pragma once

#include "platform/ui/TForm.h"

class QAction;
class QProgressBar;

// The progress window of long runs (imports, reports). Callers show it
// without waiting, set PBar's maximum and position as they go, and take a
// window that no longer shows as the user's request to stop.
class TGreed : public TForm
{
    Q_OBJECT
public:
    explicit TGreed(QWidget* parent = nullptr);

    QProgressBar* PBar;    // the overall progress
    QProgressBar* PSubBar; // a second bar, reset with the first
    QAction* aExit;        // Esc

    void FormShow();
    void aExitExecute();

protected:
    void showEvent(QShowEvent* event) override;
};

// The progress window of the program, created on first use and kept.
TGreed& Greed();
