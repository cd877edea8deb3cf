#pragma once

#include <QLineEdit>
#include <QPointer>

class DataSource;

// A read-only box showing one field of a DataSource's current record (its
// display text), kept up to date as the record moves or changes; for codes
// and names shown beside a form's own fields.
class DbText : public QLineEdit
{
    Q_OBJECT
public:
    explicit DbText(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setDataField(const QString& name);
    const QString& dataField() const { return m_field; }

    // Shows the field's value again.
    void showValue();

private:
    QPointer<DataSource> m_source;
    QString m_field;
    QList<QMetaObject::Connection> m_connections;
};
