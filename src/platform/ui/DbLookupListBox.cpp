/*
 * Binds a list view to a key field through a FieldLink and fills it from a LookupRows list of
 * another data source. Changes flow both ways: a change of the field's value or a reset of the
 * list calls showValue, which selects the row of the field's key, and the user moving the current
 * row calls chosen, which writes that row's key. m_showing is true while showValue runs, so the
 * current-row change it makes is not taken as a choice. A write that fails puts the field's own
 * row back.
 */
#include "platform/ui/DbLookupListBox.h"

#include "platform/db/Field.h"
#include "platform/ui/LookupRows.h"

#include <QScopedValueRollback>

DbLookupListBox::DbLookupListBox(QWidget* parent)
    : QListView(parent), m_link(this), m_list(new LookupRows(this))
{
    setModel(m_list);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    connect(&m_link, &FieldLink::valueChanged, this, &DbLookupListBox::showValue);
    connect(m_list, &QAbstractItemModel::modelReset, this, &DbLookupListBox::showValue);
    // currentChanged fires both for the user and for showValue's setCurrentIndex; the flag tells
    // the two apart.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!m_showing)
                    chosen(current);
            });
}

void DbLookupListBox::setListSource(DataSource* source)
{
    m_list->setDataSource(source);
}

DataSource* DbLookupListBox::listSource() const
{
    return m_list->dataSource();
}

void DbLookupListBox::setKeyField(const QString& name)
{
    m_list->setKeyField(name);
    showValue();
}

void DbLookupListBox::setListField(const QString& name)
{
    m_list->setListField(name);
    setModelColumn(0);
}

QString DbLookupListBox::selectedText() const
{
    const QModelIndex current = currentIndex();
    // A current index may exist without being selected, and then no text is reported.
    return current.isValid() && selectionModel()->isSelected(current) ? current.data().toString()
                                                                      : QString();
}

// Takes the first row whose text matches exactly; setCurrentIndex goes through the same
// currentChanged path as a click, so the field is written.
bool DbLookupListBox::chooseText(const QString& text)
{
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const QModelIndex index = m_list->index(row, 0);
        if (index.data().toString() == text) {
            setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

void DbLookupListBox::showValue()
{
    // The rollback resets m_showing on both returns, the early one included.
    QScopedValueRollback guard(m_showing, true);
    const Field* bound = field();
    const int row = bound ? m_list->rowOfKey(bound->Value()) : -1;
    if (row < 0) {
        // No bound field, or no row for its key, leaves nothing current or selected.
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_list->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void DbLookupListBox::chosen(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The chosen row becomes the only selected row, so selectedText reports it.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    const QVariant key = m_list->keyAt(index.row());
    const Field* bound = field();
    // An unchanged key writes nothing; when the write fails, showValue moves the list back to the
    // field's row.
    if (bound && bound->Value() != key && !m_link.writeShowingErrors(key))
        showValue();
}
