#pragma once

#include "platform/db/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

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
    // The user may change the value now, or by starting an edit: the form
    // has not fixed the widget and the binding allows a change.
    bool canModify() const;

    // The form's word on the widget: a widget it fixes (a key, a time stamp,
    // a name shown from another table) stays read-only whatever the binding
    // allows; an unfixed one follows the binding. Kept apart from the
    // binding's state, so that neither undoes the other.
    void setFixed(bool fixed);
    // Keeps the widget's own read-only state at !canModify(): `apply` sets it
    // now and whenever the form or the binding changes. A change of that state
    // the link did not make (the form calling the Qt base class's setter) is
    // taken as the form's word.
    void followReadOnly(QWidget* widget, std::function<void(bool readOnly)> apply);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectSource();
    void applyReadOnly();
    void recordChanged(Field* field);
    void dataChanged();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_writing = false;
    bool m_fixed = false;
    QPointer<QWidget> m_widget;
    std::function<void(bool)> m_applyReadOnly;
    bool m_applying = false;
};
