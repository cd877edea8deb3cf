#pragma once

#include "platform/ui/TForm.h"

#include <QList>
#include <QPointer>

class DataSource;
class DbGrid;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Пошук": agreements of the whole journal by invoice, contract or act
// number, customer or plot address. The hits are the journal's search hits,
// so "Продовжити пошук" here and F3 in the main window step through them.
class TSeekScore : public TForm
{
    Q_OBJECT
public:
    explicit TSeekScore(QWidget* parent = nullptr);

    QRadioButton *RadioButton2, *RadioButton3, *RadioButton4, *RadioButton5, *rbAddress;
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5, *edAddress;
    DbGrid* DBGrid1;
    QPushButton *sbFind, *sbFindNext, *sbClose;

    void sbFindClick();
    void sbFindNextClick();
    void DBGrid1DblClick();
    void sbCloseClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showColumns(bool address);
    QList<QPair<QRadioButton*, QLineEdit*>> m_criteria;
    QPointer<DataSource> m_hits;
};
