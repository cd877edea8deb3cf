#pragma once

#include "platform/ui/TForm.h"

class Dataset;
class DbGrid;
class QComboBox;
class QPushButton;

// The search over the sections and subsections of every collection: texts
// looked for anywhere in the collection's title, the section's name, item
// code and table reference; "Знайти далі" walks the matches and starts again
// after the last. The window keeps its texts and last result between uses;
// a double-click on a match makes its collection current in the collections
// list and closes the window.
class TSeekService : public TForm
{
    Q_OBJECT
public:
    TSeekService();

    QComboBox* cbService; // collection's title
    QComboBox* cbName;    // section's name
    QComboBox* cbSmall;   // item code
    QComboBox* cbTable;   // table reference
    QPushButton* sbSeek;  // "Знайти"
    QPushButton* FindNext;
    QPushButton* sbCancel;
    DbGrid* DBGridSelect;
    Dataset* QbSelect;

    void sbSeekClick();
    void FindNextClick();
    void DBGridSelectDblClick();

    // The window's heights: with the matches shown, and without them.
    static constexpr int fullHeight = 450;
    static constexpr int shortHeight = 195;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();
};
