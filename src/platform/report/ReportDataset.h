#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// A dataset as a report reads it: rows visited live from first to eof.
// Preparation saves the position before it moves a dataset and restores it
// afterwards, so a list the user is looking at does not move.
class ReportDataset
{
public:
    explicit ReportDataset(QString name) : m_name(std::move(name)) {}
    virtual ~ReportDataset() = default;

    const QString& name() const { return m_name; }

    virtual QStringList fieldNames() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Null for an unknown field; field names ignore case.
    virtual QVariant value(const QString& field) const = 0;
    virtual bool hasField(const QString& field) const;
    virtual int recordCount() const = 0;

    // Positions are kept on a stack: every save is matched by one restore.
    virtual void savePosition() = 0;
    virtual void restorePosition() = 0;

private:
    QString m_name;
};

// Saves a dataset's position for the lifetime of the guard.
class PositionGuard
{
public:
    explicit PositionGuard(ReportDataset& dataset) : m_dataset(dataset)
    {
        m_dataset.savePosition();
    }
    ~PositionGuard() { m_dataset.restorePosition(); }
    PositionGuard(const PositionGuard&) = delete;
    PositionGuard& operator=(const PositionGuard&) = delete;

private:
    ReportDataset& m_dataset;
};

} // namespace report
