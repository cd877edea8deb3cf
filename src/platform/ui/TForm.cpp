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

void FormRegistry::destroyAll()
{
    auto& forms = entries();
    while (!forms.empty()) {
        delete forms.back().second.data();
        forms.pop_back();
    }
}
