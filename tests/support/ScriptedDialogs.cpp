/*
 * Each builder call appends a Step to a queue and returns the script for chaining. Each Dialogs
 * override records the request in m_shown, then takes the front step through take(), which checks
 * that no write transaction is open on this thread and that the step's kind matches the request.
 * DialogScript installs the scripted service and puts the previous one back when it is destroyed.
 */
#include "ScriptedDialogs.h"

#include "platform/db/Transaction.h"

#include <QDialog>
#include <QtGlobal>

#include <stdexcept>

ScriptedDialogs& ScriptedDialogs::answer(int modalResult)
{
    m_steps.push_back(Step{Kind::Message, modalResult, {}, true, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::acknowledge()
{
    m_steps.push_back(Step{Kind::ShowMessage, 0, {}, true, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::input(const QString& text)
{
    m_steps.push_back(Step{Kind::Input, 0, text, true, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelInput()
{
    // ok is false, so inputQuery reports Cancel and leaves the caller's value as it was.
    m_steps.push_back(Step{Kind::Input, 0, {}, false, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::openFile(const QString& path)
{
    m_steps.push_back(Step{Kind::OpenFile, 0, path, true, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::saveFile(const QString& path)
{
    m_steps.push_back(Step{Kind::SaveFile, 0, path, true, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::directory(const QString& path)
{
    m_steps.push_back(Step{Kind::Directory, 0, path, true, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::modal(std::function<int(QDialog&)> drive)
{
    m_steps.push_back(Step{Kind::Modal, 0, {}, true, std::move(drive)});
    return *this;
}

QStringList ScriptedDialogs::shownTexts() const
{
    QStringList texts;
    for (const Shown& s : m_shown)
        texts.append(s.text);
    return texts;
}

QString ScriptedDialogs::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Message:
        return QStringLiteral("message");
    case Kind::ShowMessage:
        return QStringLiteral("showMessage");
    case Kind::Input:
        return QStringLiteral("input");
    case Kind::OpenFile:
        return QStringLiteral("open file");
    case Kind::SaveFile:
        return QStringLiteral("save file");
    case Kind::Directory:
        return QStringLiteral("directory");
    case Kind::Modal:
        return QStringLiteral("modal form");
    }
    return {};
}

ScriptedDialogs::Step ScriptedDialogs::take(Kind kind, const QString& shownText)
{
    QString problem;
    // The open-transaction check comes first, so such a request is reported even when the script
    // has a matching step.
    if (Transaction::openOnThisThread() > 0)
        problem = QStringLiteral("%1 \"%2\" asked while a write transaction is open: the write "
                                 "lock would wait for the user");
    else if (m_steps.empty())
        problem = QStringLiteral("dialog script ran out at %1 \"%2\"");
    else if (m_steps.front().kind != kind)
        problem =
            QStringLiteral("dialog script expected %3, got %1 \"%2\"")
                .arg(QStringLiteral("%1"), QStringLiteral("%2"), kindName(m_steps.front().kind));
    if (!problem.isEmpty()) {
        // In the mismatch case the earlier arg filled only %3 and put %1 and %2 back, so this call
        // completes all three messages alike, e.g. dialog script expected input, got message
        // "Delete?".
        const QString text = problem.arg(kindName(kind), shownText);
        // Without onUnexpected, qFatal aborts the run, so nothing below it executes.
        if (onUnexpected)
            onUnexpected(text);
        else
            qFatal("%s", qPrintable(text));
        // The back-out step has ok false, an empty text for the file dialogs and a drive that
        // returns mrCancel, and the script's queue is left untouched.
        if (backOutOfUnexpected)
            return Step{kind, mrCancel, {}, false, [](QDialog&) { return int(mrCancel); }};
        throw std::runtime_error(text.toStdString());
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    return step;
}

int ScriptedDialogs::messageDlg(const QString& text, MsgType type, MsgButtons)
{
    // The request is recorded before take(), so even an unexpected one appears in shown().
    m_shown.append(Shown{Kind::Message, text, type});
    return take(Kind::Message, text).result;
}

void ScriptedDialogs::showMessage(const QString& text)
{
    m_shown.append(Shown{Kind::ShowMessage, text});
    take(Kind::ShowMessage, text);
}

bool ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    m_shown.append(Shown{Kind::Input, prompt});
    // The text for a failure report joins the caption and the prompt, while shown() keeps only the
    // prompt.
    Step step = take(Kind::Input, caption + QLatin1String(": ") + prompt);
    if (step.ok)
        value = step.text;
    return step.ok;
}

QString ScriptedDialogs::openFileName(const QString& caption, const QString&, const QString&)
{
    m_shown.append(Shown{Kind::OpenFile, caption});
    return take(Kind::OpenFile, caption).text;
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString&, const QString&)
{
    m_shown.append(Shown{Kind::SaveFile, caption});
    return take(Kind::SaveFile, caption).text;
}

QString ScriptedDialogs::existingDirectory(const QString& caption, const QString&)
{
    m_shown.append(Shown{Kind::Directory, caption});
    return take(Kind::Directory, caption).text;
}

int ScriptedDialogs::execModal(QDialog& form)
{
    m_shown.append(Shown{Kind::Modal, form.objectName()});
    Step step = take(Kind::Modal, form.objectName());
    // The form is shown as the real one would be, driven, then hidden again.
    form.setResult(0);
    form.show();
    const int driven = step.drive(form);
    // A result the form set itself wins; the drive's return value counts only when the form left
    // it at 0.
    const int result = form.result() != 0 ? form.result() : driven;
    form.hide();
    return result;
}

DialogScript::DialogScript()
{
    // After install the service owns the object, and m_dialogs is only a pointer for the test to
    // use.
    auto dialogs = std::make_unique<ScriptedDialogs>();
    m_dialogs = dialogs.get();
    m_previous = Dialogs::install(std::move(dialogs));
}

DialogScript::~DialogScript()
{
    // Installing the previous service back releases the scripted one.
    Dialogs::install(std::move(m_previous));
}
