#pragma once

#include "platform/db/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class Field;

// What ties a bound widget to a field of a DataSource's dataset: it tells the
// widget when to show the field's value again and when its read-only state
// may have changed, and writes what the user typed or picked, putting the
// dataset into edit state first (the source's autoEdit). A write does not
// echo back into the widget that made it.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return m_fieldName; }

    // The field in the open dataset; nullptr when closed or missing.
    Field* field() const;
    // The dataset is inserting or editing.
    bool editing() const;
    // The user may change the value now, or by starting an edit.
    bool canModify() const;

    // Writes a value from the widget; throws what the dataset raises
    // (ConversionError for a text the field cannot hold).
    void write(const QVariant& value);
    // write(), with an error shown to the user and the field's value shown
    // again; false when it failed.
    bool writeShowingErrors(const QVariant& value);

signals:
    // Show the field's value again (the record moved, was read again or changed).
    void valueChanged();
    // The dataset opened, closed or changed state: canModify may differ.
    void editableChanged();
    // The dataset is about to post or move: write a value still being typed
    // (a slot may throw ConversionError to stop it).
    void updateData();

private:
    void connectSource();
    void recordChanged(Field* field);
    void dataChanged();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_writing = false;
};
