#include "platform/ui/TForm.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QHideEvent>
#include <QShowEvent>

TForm::TForm(QWidget* parent) : QDialog(parent) {}

// The window system's own show and hide (a restore, a minimise, another
// desktop) arrive as spontaneous events; only the program's show opens the form.
void TForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A second show while the form is open does nothing; only the first show after a close opens
    // the form.
    if (event->spontaneous() || m_open)
        return;
    m_open = true;
    openForms().append(this);
    m_edited = editedDataset();
    // The given-up count is taken before FormShow, as the baseline that recordGivenUp compares
    // against.
    m_givenUpAtOpening = m_edited ? m_edited->recordsGivenUp() : 0;
    // An exception from either hook is handled by Application::guarded and does not escape into
    // Qt's show event.
    Application::guarded([this] {
        beforeFormShow();
        FormShow();
    });
}

void TForm::hideEvent(QHideEvent* event)
{
    // done() followed by the hide it causes runs closeOpening only once, because the first call
    // clears m_open.
    if (!event->spontaneous())
        closeOpening();
    QDialog::hideEvent(event);
}

void TForm::done(int result)
{
    closeOpening();
    QDialog::done(result);
}

void TForm::closeOpening()
{
    if (!m_open)
        return;
    // m_open is cleared before the hooks run, so a done() or hide made inside FormClose returns
    // early.
    m_open = false;
    // Still the newest while it closes: what its closing commits is its own.
    Application::guarded([this] {
        beforeFormClose();
        FormClose();
    });
    openForms().removeAll(this);
}

QList<QPointer<TForm>>& TForm::openForms()
{
    static QList<QPointer<TForm>> forms; // in the order they opened
    return forms;
}

bool TForm::recordGivenUp() const
{
    // The form's dataset must still be the one it names now, and the dataset's count must have
    // moved. For example, opened at 3 and now at 4 gives true.
    return m_open && m_edited && m_edited == editedDataset() &&
           m_edited->recordsGivenUp() != m_givenUpAtOpening;
}

bool TForm::editsRecord() const
{
    return m_open && editedDataset();
}

void TForm::closeFormsAfterError(bool commitInDoubt)
{
    // The work is done on a copy because done() removes forms from openForms while the loop runs.
    // Destroyed forms show up as null entries and are removed first.
    QList<QPointer<TForm>> open = openForms();
    open.removeAll(nullptr);
    const TForm* newest = open.isEmpty() ? nullptr : open.constLast().data();
    // Reverse iteration closes the forms newest first.
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        TForm* form = *it;
        if (!form ||
            !(form->recordGivenUp() || (commitInDoubt && form == newest && form->editsRecord())))
            continue;
        form->done(mrCancel);
        form->Hint = QStringLiteral("Cancel");
    }
}

int TForm::ShowModal()
{
    // Resetting the result keeps an earlier result from showing through.
    setResult(mrNone);
    return Dialogs::current().execModal(*this);
}

void TForm::setModalResult(int result)
{
    done(result);
}

std::vector<std::pair<std::type_index, QPointer<QWidget>>>& FormRegistry::entries()
{
    static std::vector<std::pair<std::type_index, QPointer<QWidget>>> forms;
    return forms;
}

std::vector<std::pair<QString, std::function<TForm*()>>>& FormRegistry::factories()
{
    static std::vector<std::pair<QString, std::function<TForm*()>>> byClassName;
    return byClassName;
}

TForm* FormRegistry::byName(const QString& className)
{
    // The newest registration wins, so a test may stand in for a form.
    auto& all = factories();
    // The search runs newest registration first.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->first.compare(className, Qt::CaseInsensitive) == 0)
            return it->second();
    return nullptr;
}

bool FormRegistry::hasName(const QString& className)
{
    for (const auto& entry : factories())
        if (entry.first.compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList FormRegistry::names()
{
    QStringList all;
    for (const auto& entry : factories())
        if (!all.contains(entry.first, Qt::CaseInsensitive))
            all.append(entry.first);
    return all;
}

TForm* FormRegistry::showByName(const QString& className, const QString& hint)
{
    TForm* form = byName(className);
    if (!form)
        return nullptr;
    form->Hint = hint;
    form->ShowModal();
    return form;
}

void FormRegistry::destroyAll()
{
    auto& forms = entries();
    while (!forms.empty()) {
        // A form already destroyed leaves a null QPointer here, and deleting null does nothing.
        delete forms.back().second.data();
        forms.pop_back();
    }
}
