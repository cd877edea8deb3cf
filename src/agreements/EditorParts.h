#pragma once

// Small builders the agreement editor's pages share.

#include "common/NameDeclension.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <functional>
#include <utility>

namespace EditorParts {

// A slot whose error is shown to the user where it arises, so that no
// exception unwinds through the toolkit's event handling.
template <class Work> auto guarded(Work work)
{
    return [work] { Application::guarded(work); };
}

template <class Form> auto guarded(Form* form, void (Form::*handler)())
{
    return guarded([form, handler] { (form->*handler)(); });
}

inline QToolButton* button(QWidget* parent, const char* name, const QString& text,
                           const QString& hint = {})
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint.isEmpty() ? text : hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

inline DbEdit* dbEdit(QWidget* parent, const char* name, const QString& field)
{
    auto* edit = new DbEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataField(field);
    return edit;
}

// The program's date box bound to a date field of the record.
inline DbDateEdit* dbDateEdit(QWidget* parent, const char* name, const QString& field)
{
    auto* box = new DbDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDataField(field);
    return box;
}

inline QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// A box that writes `field` of its record with the `key` of the row picked
// from a list that shows `shown`; its sources are bound when the form shows.
inline DbLookupComboBox* lookupBox(QWidget* parent, const char* name, const char* field,
                                   const char* key, const char* shown)
{
    auto* box = new DbLookupComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDataField(QString::fromLatin1(field));
    box->setKeyField(QString::fromLatin1(key));
    box->setListField(QString::fromLatin1(shown));
    return box;
}

using Columns::column;

// A grid of a page's rows with its columns; its popup menu is the page's.
inline DbGrid* grid(const char* name, const DbColumns& columns, QWidget* parent = nullptr)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setColumns(columns);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    return g;
}

// A caption in the first column of a grid row and the widgets after it.
inline void row(QGridLayout* grid, int at, const QString& caption,
                std::initializer_list<QWidget*> widgets, int span = 1)
{
    auto* label = new QLabel(caption);
    grid->addWidget(label, at, 0);
    int column = 1;
    for (QWidget* widget : widgets) {
        const int columns = widget == *widgets.begin() ? span : 1;
        grid->addWidget(widget, at, column, 1, columns);
        column += columns;
    }
    if (!std::empty(widgets))
        label->setBuddy(*widgets.begin());
}

// Whether a visible widget covers a point of the screen (its right and bottom edges included).
inline bool coversPoint(const QWidget* widget, const QPoint& at)
{
    return widget && widget->isVisible() &&
           QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())
               .adjusted(0, 0, 1, 1)
               .contains(at);
}

// Shows a suggestion panel of a form right under the box it serves, at least 240 px wide.
inline void showUnder(QWidget* panel, const QWidget* box, QWidget* form)
{
    panel->move(box->parentWidget()->mapTo(
        form, QPoint(box->geometry().left() - 1, box->geometry().bottom() - 1)));
    panel->resize(std::max(box->width(), 240), panel->height());
    panel->show();
    panel->raise();
}

// A name for a declension box: a firm's as it stands, a person's declined.
inline QString declinedName(const QString& name, bool asIs, bool dative)
{
    const QString trimmed = name.trimmed();
    return asIs ? trimmed : dative ? NamesToDative(trimmed) : NameToGenitive(trimmed);
}

// Fills an empty declension box with the name declined; a box already filled stays.
inline void declineInto(QLineEdit* target, const QString& name, bool asIs, bool dative)
{
    if (target->text().trimmed().isEmpty())
        target->setText(declinedName(name, asIs, dative));
}

// A box for a name declined and its "Ab" button.
using DeclensionLine = std::pair<QLineEdit*, QToolButton*>;

inline DeclensionLine declensionLine(QWidget* parent, const char* boxName, const char* buttonName)
{
    QLineEdit* box = lineEdit(parent, boxName, 200);
    return {box,
            button(parent, buttonName, QStringLiteral("Ab"), QStringLiteral("Склонение фамилии"))};
}

// The customer's and the representative's names with the boxes of their
// dative and genitive, as the agreement editor and the wizard show them.
struct CustomerDeclension
{
    QLineEdit* customer;
    DeclensionLine customerDative, customerGenitive;
    QLineEdit* representative;
    DeclensionLine representativeDative, representativeGenitive;
};

// The declension lines of a form that names its customer boxes as the
// agreement editor and the wizard do.
template <class Form> CustomerDeclension customerDeclension(const Form& form)
{
    return {form.cbUserName,
            {form.edFamily2, form.SpeedButton60},
            {form.edFamily3, form.SpeedButton61},
            form.edPeopleFamily,
            {form.edPeopleFamily2, form.SpeedButton5},
            {form.edPeopleFamily3, form.SpeedButton9}};
}

// Makes each "Ab" button fill its box when it is empty (declineInto): with the
// customer's name as it stands when `firmCustomer` says the customer is a firm,
// else declined; with the representative's name always declined. The name and
// the kind of customer are read first, then `beforeDecline` runs (the form
// commits its pending edits).
void connectDeclension(QWidget* form, const CustomerDeclension& lines,
                       const std::function<bool()>& firmCustomer,
                       const std::function<void()>& beforeDecline);

// A form's floating list of name suggestions, hidden until a box asks for it.
QFrame* suggestionPanel(QWidget* form, QListWidget*& list);

// Fills a combo box with the first column of a query, nothing chosen.
void refillFromSql(QComboBox* box, const QString& sql);

// The boxes that show a firm customer's representative.
struct RepresentativeBoxes
{
    QLineEdit* code;
    QLineEdit* family;
    QLineEdit* familyDative;
    QLineEdit* familyGenitive;
    QComboBox* position;
    QLineEdit* positionGenitive;
    QComboBox* basis;
};

// Lists the positions and bases; for a firm customer shows the person the
// agreement holds, with the position and basis of his staff link with the firm.
void showRepresentative(const RepresentativeBoxes& boxes, bool firmCustomer, int firm, int person);

} // namespace EditorParts
