#pragma once

#include "platform/ui/TForm.h"

#include <QVariantMap>

class DataSource;
class Dataset;
class DbGrid;
class QAction;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

// The columns of the registry row that was current when the list closed.
struct RegistryRow
{
    QVariantMap values;
    QVariant value(const char* name) const { return values.value(QString::fromLatin1(name)); }
};

// The land registry the firm's mapping program keeps (objects with their
// right holders), read only, picked from by the plot editor.
class TListObjUser : public TForm
{
    Q_OBJECT
public:
    explicit TListObjUser(QWidget* parent = nullptr);

    // Reads the list again under the code in the box and the order whose
    // button is down, keeping the current object.
    void ReloadObjectList();
    void ToolButton2Click(); // "Обрати"
    void ToolButton6Click(); // "Обрати код КУАТУ"
    void ToolButton8Click(); // "Пошук ..."
    void ToolButton9Click(); // "Продовжити пошук"
    // A digit or letter typed in the grid: a number prefix or an address search.
    void searchTyped(QChar typed);

    RegistryRow Picked;

    DbGrid* DBGrid1;
    QLineEdit* EditKuatu;
    QToolButton *sbEntry, *sbNumber, *sbHolder, *sbAddress;
    QToolButton *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton9;
    QMenu* PopupMenu1; // the grid's pop-up menu
    QAction *N1, *N2, *N3; // "Обрати" (Enter), "Пошук ..." (Ctrl+F), "Продовжити пошук" (F3)

protected:
    void FormShow() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The registry search: by right holder, address or cadastral number; each
// hit in turn moves the registry list to its object.
class TSeekObject : public TForm
{
    Q_OBJECT
public:
    explicit TSeekObject(QWidget* parent = nullptr);

    void sbFindClick();
    void sbFindNextClick();
    // The number of hits of the last search; 0 before one.
    int hits() const;

    QRadioButton *rbHolder, *rbAddress, *rbNumber;
    QLineEdit *Edit1, *Edit3, *Edit5;
    QToolButton *sbFind, *sbFindNext, *sbCancel;
    DbGrid* DBGridSelect;
    Dataset* Result;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void locateInList();
    DataSource* m_source;
};
