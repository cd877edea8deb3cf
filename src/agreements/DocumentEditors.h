#pragma once

// What the payment-order and tax-invoice editors and their link editors share.

#include "data/Data2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace DocumentEditors {

inline bool pending(const Dataset& d)
{
    return d.State() == DatasetState::Insert || d.State() == DatasetState::Edit;
}

// A record still being edited when its form closes without an answer is
// cancelled, and the answer becomes "Cancel".
inline void cancelUnanswered(TForm& form, Dataset& record)
{
    if (form.Hint == QLatin1String("Ok") || form.Hint == QLatin1String("Cancel"))
        return;
    if (pending(record))
        record.Cancel();
    form.Hint = QStringLiteral("Cancel");
}

// The text being typed reaches its field: the focus leaves the box and comes back.
inline void commitTyping(QWidget& form, QWidget& elsewhere)
{
    QWidget* typing = form.focusWidget();
    elsewhere.setFocus();
    if (typing)
        typing->setFocus();
}

// "зв`язок" as the link editors spell it, with a grave accent.
inline QString linkWord(const QString& stem)
{
    return stem + QChar(96) + QStringLiteral("яз");
}

inline void refuse(const QString& text)
{
    Dialogs::current().messageDlg(text, MsgType::Error, mbOK);
}

// The list registered under the class name, asked for a row; true when it
// answered "Ok" (the row is the current row of its dataset).
inline bool pickFrom(const QString& className)
{
    const TForm* list = FormRegistry::showByName(className, QStringLiteral("Select"));
    return list && list->Hint == QLatin1String("Ok");
}

// The kinds of person a payer or customer may be, as a list source the
// form owns; made anew when the reference module was created again.
inline DataSource* typeUsers(QPointer<DataSource>& kept, QObject* owner)
{
    Dataset* kinds = DM2()->TbTypeUser;
    if (!kept || kept->dataSet() != kinds) {
        delete kept.data();
        kept = new DataSource(kinds, owner);
    }
    return kept;
}

} // namespace DocumentEditors
