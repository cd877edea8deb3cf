#pragma once

#include "platform/ui/FieldLink.h"

#include <QListView>

class LookupRows;

// A list bound to a key field: it shows listField of the rows of another
// DataSource (a directory) with the row of the field's key selected, and
// choosing a row writes that row's keyField into the bound field.
class DbLookupListBox : public QListView
{
    Q_OBJECT
public:
    explicit DbLookupListBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    Field* field() const { return m_link.field(); }

    void setListSource(DataSource* source);
    DataSource* listSource() const;
    void setKeyField(const QString& name);
    void setListField(const QString& name);

    // The text of the selected row; empty when none.
    QString selectedText() const;
    // Selects the row showing the text as the user does; false when none does.
    bool chooseText(const QString& text);

private:
    void showValue();
    void chosen(const QModelIndex& index);

    FieldLink m_link;
    LookupRows* m_list;
    bool m_showing = false;
};
