#include "platform/ui/TForm.h"

#include "platform/ui/Dialogs.h"

TForm::TForm(QWidget* parent) : QDialog(parent) {}

int TForm::ShowModal()
{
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
        delete forms.back().second.data();
        forms.pop_back();
    }
}
