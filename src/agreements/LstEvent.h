#pragma once

#include "platform/ui/TForm.h"

class DbGrid;
class QLabel;

// The change log of one record: the caller writes the record's kind
// ("agreement", "agrpay", "agrtax", "agrtask", "agrtask_sql") into Hint; the
// current record of that kind's list is shown. A kind it does not know shows
// an empty log.
class TListEvent : public TForm
{
    Q_OBJECT
public:
    explicit TListEvent(QWidget* parent = nullptr);

    DbGrid* DBGrid1;
    QLabel *lbBase, *lbNote, *lbDate, *lbAction, *lbUser, *lbComputer;

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void showCurrent();
};
