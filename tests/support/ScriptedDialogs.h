#pragma once

#include "platform/ui/Dialogs.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>

// A Dialogs double for tests: answers every request from a script, in order,
// and records what the program showed. A request the script does not expect
// (none left, or another kind), or one made while a write transaction is
// open, fails the test at once instead of waiting.
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind
    {
        Message,
        ShowMessage,
        Input,
        OpenFile,
        SaveFile,
        Directory,
        Modal
    };

    struct Shown
    {
        Kind kind;
        QString text;
        MsgType type = MsgType::Information;
    };

    // Script steps, answered in the order they were added.
    ScriptedDialogs& answer(int modalResult);       // messageDlg
    ScriptedDialogs& acknowledge();                 // showMessage
    ScriptedDialogs& input(const QString& text);    // inputQuery, OK
    ScriptedDialogs& cancelInput();                 // inputQuery, Cancel
    ScriptedDialogs& openFile(const QString& path); // empty = cancelled
    ScriptedDialogs& saveFile(const QString& path);
    ScriptedDialogs& directory(const QString& path);
    ScriptedDialogs& modal(std::function<int(QDialog&)> drive); // drives a modal form

    const QList<Shown>& shown() const { return m_shown; }
    QStringList shownTexts() const;
    int beeps() const { return m_beeps; }
    bool finished() const { return m_steps.empty(); }

    // Called with a description when the script cannot answer; the default
    // aborts the test run with that description.
    std::function<void(const QString&)> onUnexpected;
    // With it set, a request the script does not expect is reported to
    // onUnexpected and then answered as a user backing out answers it
    // (Cancel, no file, a modal form closed at once) instead of raising: a
    // run over many forms records it and goes on.
    bool backOutOfUnexpected = false;

    int messageDlg(const QString& text, MsgType type, MsgButtons buttons) override;
    void showMessage(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString openFileName(const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(const QString& caption, const QString& dir) override;
    void beep() override { ++m_beeps; }
    int execModal(QDialog& form) override;

private:
    struct Step
    {
        Kind kind;
        int result = 0;
        QString text;
        bool ok = true;
        std::function<int(QDialog&)> drive;
    };

    Step take(Kind kind, const QString& shownText);
    static QString kindName(Kind kind);

    std::deque<Step> m_steps;
    QList<Shown> m_shown;
    int m_beeps = 0;
};

// Installs a ScriptedDialogs for the lifetime of the object and restores the
// previous service afterwards.
class DialogScript
{
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    ScriptedDialogs* operator->() { return m_dialogs; }
    ScriptedDialogs& operator*() { return *m_dialogs; }

private:
    ScriptedDialogs* m_dialogs;
    std::unique_ptr<Dialogs> m_previous;
};
