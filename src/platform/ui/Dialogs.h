#pragma once

#include "platform/ui/ModalResult.h"

#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QWidget;

// Every message box, question, file dialog and modal form of the program goes
// through the current Dialogs service. The program uses real Qt dialogs;
// tests install a scripted double that answers in order.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    static Dialogs& current();
    // Installs a service and returns the one it replaces.
    static std::unique_ptr<Dialogs> install(std::unique_ptr<Dialogs> dialogs);

    // A message with an icon of its type and the given buttons; returns the
    // modal result of the button pressed.
    virtual int messageDlg(const QString& text, MsgType type, MsgButtons buttons) = 0;
    // A plain information message with an OK button.
    virtual void showMessage(const QString& text) = 0;
    // Asks for a line of text; false when cancelled, `value` holds the answer.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // Empty when cancelled.
    virtual QString openFileName(const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString existingDirectory(const QString& caption, const QString& dir) = 0;
    virtual void beep() = 0;
    // Shows a form modally and returns its modal result.
    virtual int execModal(QDialog& form) = 0;

    // Convenience forms of messageDlg.
    void error(const QString& text) { messageDlg(text, MsgType::Error, mbOK); }
    void warning(const QString& text) { messageDlg(text, MsgType::Warning, mbOK); }
    bool confirm(const QString& text)
    {
        return messageDlg(text, MsgType::Confirmation, mbYesNo) == mrYes;
    }
    QString inputBox(const QString& caption, const QString& prompt, const QString& def)
    {
        QString value = def;
        return inputQuery(caption, prompt, value) ? value : def;
    }
};

// The real dialogs of the desktop.
class QtDialogs : public Dialogs
{
public:
    int messageDlg(const QString& text, MsgType type, MsgButtons buttons) override;
    void showMessage(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString openFileName(const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(const QString& caption, const QString& dir) override;
    void beep() override;
    int execModal(QDialog& form) override;
};
