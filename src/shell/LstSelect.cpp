/*
 * Lists the records that match the criteria form's selection, run through the journal data
 * module's QbSelect dataset. Showing the form binds the grid to DbSelect and runs the selection.
 * The status label then shows the count, and the selection's description goes to the clipboard.
 * The grid's columns follow the layout that the selection reports, and picking a row moves the
 * agreement dataset to the same ID_Agreement. Every handler and navigation action looks up DM1 at
 * the time it runs and does nothing when there is none.
 */
#include "shell/LstSelect.h"

#include "data/Data1.h"
#include "platform/ui/DbGrid.h"
#include "shell/FMain.h"
#include "shell/FSelect.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using Columns::column;

TListSelect::TListSelect(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ListSelect"));
    setWindowTitle(QStringLiteral("Відбір записів"));
    resize(900, 500);
    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Adds a toolbar button with a standard style icon, uses the hint as both its text and its
    // tooltip, and connects the given member function to its triggered signal.
    const auto action = [this](const char* name, const QString& hint, QStyle::StandardPixmap icon,
                               void (TListSelect::*handler)()) {
        QAction* a = ToolBar1->addAction(style()->standardIcon(icon), hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    tbOpen = action("tbOpen", QStringLiteral("Відбір записів"), QStyle::SP_BrowserReload,
                    &TListSelect::tbOpenClick);
    ToolButton2 = action("ToolButton2", QStringLiteral("Вибір запису"),
                         QStyle::SP_DialogApplyButton, &TListSelect::ToolButton2Click);
    ToolButton8 = action("ToolButton8", QStringLiteral("Друк переліка об'єктів"),
                         QStyle::SP_FileDialogDetailedView, &TListSelect::ToolButton8Click);
    ToolBar1->addSeparator();
    DBGrid = new DbGrid;
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    const auto move = [this](const char* name, const QString& hint, QStyle::StandardPixmap icon,
                             void (Dataset::*step)()) {
        QAction* a = ToolBar1->addAction(style()->standardIcon(icon), hint);
        a->setObjectName(QString::fromLatin1(name));
        // The step runs only on an open QbSelect, so a closed dataset is never moved. DM1 is
        // looked up at click time, not at construction.
        connect(a, &QAction::triggered, this, [step] {
            if (TDM1* dm1 = DM1(); dm1 && dm1->QbSelect->Active())
                (dm1->QbSelect->*step)();
        });
        return a;
    };
    navFirst = move("navFirst", QStringLiteral("Перший запис"), QStyle::SP_MediaSkipBackward,
                    &Dataset::First);
    navPrior = move("navPrior", QStringLiteral("Попередній запис"), QStyle::SP_MediaSeekBackward,
                    &Dataset::Prior);
    navNext = move("navNext", QStringLiteral("Наступний запис"), QStyle::SP_MediaSeekForward,
                   &Dataset::Next);
    navLast = move("navLast", QStringLiteral("Останній запис"), QStyle::SP_MediaSkipForward,
                   &Dataset::Last);
    ToolBar1->addSeparator();
    aHelp = action("aHelp", QStringLiteral("Довідка"), QStyle::SP_DialogHelpButton,
                   &TListSelect::aHelpExecute);

    StatusBar1 = new QLabel;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::Panel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(DBGrid, 1);
    layout->addWidget(StatusBar1);
    // Double-clicking a row does the same as the pick button.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TListSelect::ToolButton2Click);
}

void TListSelect::FormShow()
{
    // The grid is bound before the selection runs, so tbOpenClick's result shows in it.
    if (TDM1* dm1 = DM1())
        DBGrid->setDataSource(dm1->DbSelect);
    tbOpenClick();
}

void TListSelect::tbOpenClick()
{
    TDM1* dm1 = DM1();
    if (!dm1)
        return;
    // The dataset is closed first so the previous result never stays in the grid, even when the
    // criteria page turns out to be inactive.
    dm1->QbSelect->Close();
    const TSelect& criteria = Select();
    // With the criteria page inactive there is no selection: the stored query is reset and the
    // count shows 0 without opening anything.
    if (!criteria.criteriaPageActive()) {
        m_query = SelectionQuery();
        StatusBar1->setText(QStringLiteral("Знайдено записів: 0"));
        return;
    }
    m_query = SelectionQuery();
    // The returned query's layout picks the columns, and its describe() text goes to the
    // clipboard. The count is then read from QbSelect.
    m_query = dm1->OpenSelection(criteria.Criteria());
    showColumns(m_query.layout);
    QGuiApplication::clipboard()->setText(m_query.describe());
    StatusBar1->setText(QStringLiteral("Знайдено записів: ") +
                        QString::number(dm1->QbSelect->RecordCount()));
}

void TListSelect::showColumns(SelectionLayout layout)
{
    // Every layout starts with the score number and date columns, and the rest depend on the
    // layout. The switch has no default, so an unlisted layout leaves the previous columns in
    // place.
    const DbColumn number = column("Score_Num", QStringLiteral("Рахунок №"), 65);
    const DbColumn date = column("Score_Date", QStringLiteral("Дата"), 90);
    switch (layout) {
    case SelectionLayout::Services:
        DBGrid->setColumns({number, date, column("Cust_Name", QStringLiteral("Замовник"), 200),
                            column("NameTypeWork", QStringLiteral("Вид робіт"), 200),
                            column("DateFirst", QStringLiteral("Дата початку"), 90),
                            column("DateLast", QStringLiteral("Дата закінчення"), 90)});
        break;
    case SelectionLayout::Agreements:
        DBGrid->setColumns({number, date, column("Agreement_Num", QStringLiteral("Догорір №"), 65),
                            column("Agreement_Date", QStringLiteral("Дата"), 90),
                            column("Termin_Date", QStringLiteral("Термін здачі робіт"), 90),
                            column("Cust_Name", QStringLiteral("Замовник"), 200),
                            column("Summ", QStringLiteral("Сума"), 65)});
        break;
    case SelectionLayout::Plots:
        DBGrid->setColumns({number, date, column("Agreement_Num", QStringLiteral("Догорір №"), 65),
                            column("Agreement_Date", QStringLiteral("Дата"), 90),
                            column("IKN", QStringLiteral("Кадастровий номер"), 90),
                            column("NameUser", QStringLiteral("Суб'єкт права"), 200),
                            column("Address", QStringLiteral("Адреса земельної ділянки"), 200),
                            column("Area", QStringLiteral("Площа"), 70)});
        break;
    }
}

void TListSelect::ToolButton2Click()
{
    TDM1* dm1 = DM1();
    // There is nothing to pick without an open, non-empty selection. Otherwise the agreement
    // dataset is located on the selected row's ID_Agreement.
    if (!dm1 || !dm1->QbSelect->Active() || dm1->QbSelect->IsEmpty())
        return;
    dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"),
                             dm1->QbSelect->FieldByName(QStringLiteral("ID_Agreement")).Value());
}

void TListSelect::ToolButton8Click()
{
    // Printing and help go through the main window; without one, these buttons do nothing.
    if (TMain* main = Main())
        main->PrintSelectedList();
}

void TListSelect::aHelpExecute()
{
    if (TMain* main = Main())
        main->N19Click();
}

TListSelect& ListSelect()
{
    return FormRegistry::get<TListSelect>();
}
