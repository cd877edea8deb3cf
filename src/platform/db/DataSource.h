#pragma once

#include "platform/db/DatasetState.h"
#include "platform/db/Field.h"

#include <QList>
#include <QObject>
#include <QPointer>

class Dataset;

// The notifier between a dataset and whatever follows it: bound widgets,
// grids (through DatasetModel), detail datasets and report datasets. Detail
// datasets are told directly (so that their errors reach the caller); every
// event is also announced by a Qt signal for the views. While the dataset's
// controls are disabled nothing is announced; EnableControls sends one
// dataChanged and scrolled.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(Dataset* dataset, QObject* parent = nullptr);
    ~DataSource() override;

    void setDataSet(Dataset* dataset);
    Dataset* dataSet() const;
    DatasetState state() const;

    // Editing a bound widget puts the dataset in edit state (Delphi AutoEdit).
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // Called by a bound widget before it writes a field: starts an edit when allowed.
    void edit();
    // The datasets that follow this one's rows, in the order they were linked.
    QList<Dataset*> details() const;

signals:
    void activeChanged(bool active);       // opened or closed
    void stateChanged(DatasetState state); // browse, edit, insert, ...
    void dataChanged();                    // rows read again, added, removed, filtered, re-sorted
    void recordChanged(Field* field);      // a value of the current record changed (nullptr: all)
    void scrolled();                       // the current row moved
    // Before the dataset posts or checks browse mode: bound widgets write a
    // value still being typed. A slot may throw to stop the post.
    void updateData();

private:
    friend class Dataset;
    enum class Event
    {
        Active,
        State,
        Data,
        Record,
        Scroll
    };
    void notify(Event event, Field* field = nullptr);
    // Posts the details' pending rows before the master moves or posts.
    void checkBrowseMode();
    void addDetail(Dataset* detail);
    void removeDetail(Dataset* detail);

    QPointer<Dataset> m_dataset;
    QList<QPointer<Dataset>> m_details;
    bool m_autoEdit = true;
};
