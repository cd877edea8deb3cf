/*
 * Holds the program's one Dialogs service in a function-local static and implements it with Qt's
 * standard dialogs. current creates a QtDialogs on first use when none is installed; install swaps
 * in another service and hands the old one to the caller. Each dialog is parented to the active
 * window. messageDlg maps the MsgButton flags to Qt buttons, and the pressed button back to a
 * modal result, through a single table.
 */
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

std::unique_ptr<Dialogs>& slot()
{
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}

QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

struct ButtonMap
{
    MsgButton button;
    QMessageBox::StandardButton standard;
    ModalResult result;
};

// Each row pairs a flag, the Qt button shown for it and the result that button returns; mbAll is
// shown as Yes to All.
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::YesToAll, mrAll},
};

} // namespace

Dialogs& Dialogs::current()
{
    if (!slot())
        slot() = std::make_unique<QtDialogs>();
    return *slot();
}

std::unique_ptr<Dialogs> Dialogs::install(std::unique_ptr<Dialogs> dialogs)
{
    // The returned service is null when nothing was installed and current had never been called.
    std::unique_ptr<Dialogs> previous = std::move(slot());
    slot() = std::move(dialogs);
    return previous;
}

int QtDialogs::messageDlg(const QString& text, MsgType type, MsgButtons buttons)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Custom messages keep NoIcon; the title is always the application's display name.
    QString title = QApplication::applicationDisplayName();
    switch (type) {
    case MsgType::Warning:
        icon = QMessageBox::Warning;
        break;
    case MsgType::Error:
        icon = QMessageBox::Critical;
        break;
    case MsgType::Information:
        icon = QMessageBox::Information;
        break;
    case MsgType::Confirmation:
        icon = QMessageBox::Question;
        break;
    case MsgType::Custom:
        break;
    }
    QMessageBox::StandardButtons standard;
    for (const ButtonMap& b : kButtons)
        if (buttons & b.button)
            standard |= b.standard;
    QMessageBox box(icon, title, text, standard, activeWindow());
    // exec returns the StandardButton value of the pressed button.
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const ButtonMap& b : kButtons)
        if (b.standard == pressed)
            return b.result;
    // An answer matching no row counts as Cancel.
    return mrCancel;
}

void QtDialogs::showMessage(const QString& text)
{
    QMessageBox::information(activeWindow(), QApplication::applicationDisplayName(), text);
}

bool QtDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    // On cancel, value keeps the caller's text.
    if (ok)
        value = answer;
    return ok;
}

QString QtDialogs::openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(activeWindow(), caption, dir, filter);
}

QString QtDialogs::saveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(activeWindow(), caption, dir, filter);
}

QString QtDialogs::existingDirectory(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(activeWindow(), caption, dir);
}

void QtDialogs::beep()
{
    QApplication::beep();
}

int QtDialogs::execModal(QDialog& form)
{
    // The result is whatever QDialog::exec returns, the form's result code.
    return form.exec();
}
