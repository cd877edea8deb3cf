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

    void FormShow() override;
    void aExitExecute();
    // Where a run is: shown on the bar when the windows next repaint (a bar
    // that repaints at every step would cost a long run much of its time).
    void setPosition(int position);
    int position() const { return m_position; }
    // Shows the position now.
    void showPosition();

signals:
    void positionChanged(int position);

private:
    int m_position = 0;
};

// The progress window of the program, created on first use and kept.
TGreed& Greed();
