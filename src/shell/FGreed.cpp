/*
 * A small progress dialog with a main bar and a sub bar, reached through Greed() from the form
 * registry. setPosition stores a position and announces it, and showPosition copies it to the main
 * bar, capped at the bar's maximum. FormShow resets both bars and the position. Escape closes the
 * window.
 */
#include "shell/FGreed.h"

#include <QAction>

#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

TGreed::TGreed(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Greed"));
    setWindowTitle(QStringLiteral("Рух процесу"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    PBar = new QProgressBar;
    PBar->setObjectName(QStringLiteral("PBar"));
    PSubBar = new QProgressBar;
    PSubBar->setObjectName(QStringLiteral("PSubBar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PBar);
    layout->addWidget(PSubBar);
    setFixedSize(400, 90);

    aExit = new QAction(this);
    aExit->setObjectName(QStringLiteral("aExit"));
    aExit->setShortcut(QKeySequence(Qt::Key_Escape));
    aExit->setShortcutContext(Qt::WindowShortcut);
    addAction(aExit);
    connect(aExit, &QAction::triggered, this, &TGreed::aExitExecute);
}

void TGreed::FormShow()
{
    m_position = 0;
    PBar->setValue(0);
    PSubBar->setValue(0);
}

// Only stores the position and emits the signal; the bar changes when showPosition is called.
void TGreed::setPosition(int position)
{
    m_position = position;
    emit positionChanged(position);
}

void TGreed::showPosition()
{
    PBar->setValue(std::min(m_position, PBar->maximum()));
}

void TGreed::aExitExecute()
{
    close();
}

TGreed& Greed()
{
    return FormRegistry::get<TGreed>();
}
