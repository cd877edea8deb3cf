// The change-log viewer.
#include "agreements/LstEvent.h"

#include "agreements/EditorParts.h"
#include "data/AgreementDetails.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Background for the striped rows of the log grid.
const QColor kEvenRow{228, 228, 228};

using EditorParts::column;

} // namespace

TListEvent::TListEvent(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ListEvent"));
    setWindowTitle(QStringLiteral("Список змін обраного запису"));
    resize(760, 480);
    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto* fields = new QFormLayout(panel);
    // Each tuple holds the address of a label member, so the loop both creates the label and
    // stores it in lbBase, lbNote and the rest. The caption is UTF-8 text and is converted with
    // fromUtf8.
    for (auto [label, name, caption] :
         {std::tuple{&lbBase, "lbBase", "База даних"}, std::tuple{&lbNote, "lbNote", "Запис"},
          std::tuple{&lbDate, "lbDate", "Дата"}, std::tuple{&lbAction, "lbAction", "Дія"},
          std::tuple{&lbUser, "lbUser", "Користувач"},
          std::tuple{&lbComputer, "lbComputer", "Комп'ютер"}}) {
        *label = new QLabel(panel);
        (*label)->setObjectName(QString::fromLatin1(name));
        fields->addRow(QString::fromUtf8(caption), *label);
    }
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({column("DateEdit", QStringLiteral("Дата"), 130),
                         column("EventName", QStringLiteral("Дія"), 90),
                         column("Login", QStringLiteral("Им'я"), 90),
                         column("Name", QStringLiteral("Користувач"), 140),
                         column("Computer", QStringLiteral("Комп'ютер"), 110),
                         column("Note", QStringLiteral("Інформація що до запису"), 240)});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    // Rows with an odd index (1, 3, 5 …, the second, fourth and sixth on screen) get the grey
    // background. Highlighted cells are skipped so the selection colour still shows.
    DBGrid1->setStyleHook([](const DbGridCell& cell, DbCellStyle& style) {
        if (!cell.highlighted && cell.row % 2 == 1)
            style.background = kEvenRow;
    });
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(panel);
    splitter->addWidget(DBGrid1);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
}

void TListEvent::FormShow()
{
    // The whole reload runs inside Application::guarded.
    Application::guarded([this] {
        Dataset& log = *DM2()->QbEvent;
        // The log is closed before its SQL text and parameters change.
        log.Close();
        // The SQL, the record code and the database caption all come from the first data module
        // and the kind written into Hint.
        const AgreementDetails::HistoryQuery query = AgreementDetails::historyQuery(*DM1(), Hint);
        log.setCommandText(query.sql);
        // Tag is bound only when the query text declares it; Code is always bound.
        if (log.ParamNames().contains(QStringLiteral("Tag"), Qt::CaseInsensitive))
            log.setParamValue(QStringLiteral("Tag"), Hint);
        log.setParamValue(QStringLiteral("Code"), query.code);
        log.Open();
        lbBase->setText(query.caption);
        // A data source is made only while the grid is not yet on the log. On later shows the grid
        // already points there, so no second source and no duplicate connections are created.
        if (!DBGrid1->dataSource() || DBGrid1->dataSource()->dataSet() != &log) {
            auto* source = new DataSource(&log, this);
            DBGrid1->setDataSource(source);
            // The label panel follows the current log row after data changes and after scrolling.
            connect(source, &DataSource::dataChanged, this, [this] { showCurrent(); });
            connect(source, &DataSource::scrolled, this, [this] { showCurrent(); });
        }
        showCurrent();
    });
}

void TListEvent::showCurrent()
{
    const Dataset& log = *DM2()->QbEvent;
    // A closed or empty log blanks every label.
    const bool any = log.Active() && !log.IsEmpty();
    const auto text = [&](const char* name) {
        return any ? log.FieldByName(QString::fromLatin1(name)).DisplayText() : QString();
    };
    lbNote->setText(text("Note"));
    lbDate->setText(text("DateEdit"));
    lbAction->setText(text("EventName"));
    // trimmed drops the joining space when one part is empty; an empty Login with Name "Ivan"
    // gives "Ivan".
    lbUser->setText((text("Login") + u' ' + text("Name")).trimmed());
    lbComputer->setText((text("Computer") + u' ' + text("OS")).trimmed());
}

void TListEvent::done(int result)
{
    // The log is closed on every way the form finishes, before the base class ends the dialog.
    Application::guarded([] { DM2()->QbEvent->Close(); });
    TForm::done(result);
}
