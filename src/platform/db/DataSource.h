#pragma once

#include "platform/db/DatasetState.h"
#include "platform/db/Field.h"

#include <QList>
#include <QObject>
#include <QPointer>

class Dataset;

// What a bound widget answers when a field's caption is asked.
struct FieldCaption
{
    QString text;
    bool shown = false; // the widget is on screen
};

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
    // The caption a form shows for a field's box ("Посада"), as the bound
    // widgets tell it, one on screen first; empty when none is labelled.
    QString captionOf(const QString& fieldName);

signals:
    void activeChanged(bool active);       // opened or closed
    void stateChanged(DatasetState state); // browse, edit, insert, ...
    void dataChanged();                    // rows read again, added, removed, filtered, re-sorted
    void recordChanged(Field* field);      // a value of the current record changed (nullptr: all)
    void scrolled();                       // the current row moved
    // Before the dataset posts or checks browse mode: bound widgets write a
    // value still being typed. A slot may throw to stop the post.
    void updateData();
    // Asked by captionOf: a widget bound to the field gives its caption,
    // unless one already given was shown on screen.
    void captionWanted(const QString& fieldName, FieldCaption* caption);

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
    // The views' part of notify, for a change no detail follows.
    void notifyViews(Event event, Field* field);
    void announce(Event event, Field* field);
    // Tells the dataset that which details follow it changed.
    void linksChanged();
    // What a hold of the views kept back, announced once each.
    void announceHeld();
    // Posts the details' pending rows before the master moves or posts.
    void checkBrowseMode();
    void addDetail(Dataset* detail);
    void removeDetail(Dataset* detail);

    QPointer<Dataset> m_dataset;
    QList<QPointer<Dataset>> m_details;
    bool m_autoEdit = true;
    int m_heldEvents = 0; // bits by Event, kept back while the views are held

    friend class ViewsHeld;
};

// While an object of this class lives, the sources of every dataset still
// tell their details at once (a detail follows its master row by row), but
// announce nothing to the views: grids, bound widgets and whatever else
// listens to their signals. Each source that had something to announce does
// so once, in the order active, state, data, record, scroll, at catchUp()
// and when the last hold ends. For work that writes many rows one after
// another (an import) with the windows shown only between; it must catch up
// before events are processed, so that no view paints rows it was not told of.
class ViewsHeld
{
public:
    ViewsHeld();
    ~ViewsHeld();
    ViewsHeld(const ViewsHeld&) = delete;
    ViewsHeld& operator=(const ViewsHeld&) = delete;

    // Announces what the sources kept back so far; the hold goes on.
    static void catchUp();
};
