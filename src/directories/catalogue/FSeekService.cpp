/*
 * Finds catalogue sections by collection title, section name, item and table, and on double-click
 * positions the collections dataset on the chosen row's collection. sbSeekClick builds a read-only
 * query from the filled boxes and opens it, and FindNextClick steps through the result, going back
 * to the first row after the last. fitHeight shows the grid and the full height only while the
 * query holds rows, so it is called after every search and on show. Enter in any box and the
 * Знайти button both run sbSeekClick.
 */
#include "directories/catalogue/FSeekService.h"

#include "data/Data4.h"
#include "directories/FormParts.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QComboBox* textBox(const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    // Typed text is searched for but not added to the box's list.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace

TSeekService::TSeekService()
{
    setObjectName(QStringLiteral("SeekService"));
    setWindowTitle(QStringLiteral("Пошук розділу"));
    QbSelect = new Dataset(ComponentKind::AdoQuery, this);
    QbSelect->setObjectName(QStringLiteral("QbSelect"));
    QbSelect->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    cbService = textBox(QStringLiteral("cbService"));
    cbName = textBox(QStringLiteral("cbName"));
    cbSmall = textBox(QStringLiteral("cbSmall"));
    cbTable = textBox(QStringLiteral("cbTable"));
    const QList<QPair<QString, QComboBox*>> rows = {{QStringLiteral("Збірник"), cbService},
                                                    {QStringLiteral("Назва"), cbName},
                                                    {QStringLiteral("Пункт"), cbSmall},
                                                    {QStringLiteral("Таблиця"), cbTable}};
    for (int i = 0; i < rows.size(); ++i) {
        auto* label = new QLabel(rows[i].first);
        label->setBuddy(rows[i].second);
        boxes->addWidget(label, i, 0);
        boxes->addWidget(rows[i].second, i, 1);
        // The filter is on each box's line edit, where the key events arrive, not on the combo
        // box.
        rows[i].second->lineEdit()->installEventFilter(this);
    }
    boxes->setColumnStretch(1, 1);
    layout->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    sbSeek = FormParts::plainButton(QStringLiteral("sbSeek"), QStringLiteral("Знайти"));
    FindNext = FormParts::plainButton(QStringLiteral("FindNext"), QStringLiteral("Знайти далі"));
    sbCancel = FormParts::plainButton(QStringLiteral("sbCancel"), QStringLiteral("Відмінити"));
    buttons->addStretch();
    buttons->addWidget(sbSeek);
    buttons->addWidget(FindNext);
    buttons->addWidget(sbCancel);
    layout->addLayout(buttons);

    DBGridSelect = new DbGrid;
    DBGridSelect->setObjectName(QStringLiteral("DBGridSelect"));
    // The grid reads QbSelect through a data source owned by the form.
    DBGridSelect->setDataSource(new DataSource(QbSelect, this));
    DBGridSelect->setColumns({{QStringLiteral("Date"), QStringLiteral("Дата"), 80},
                              {QStringLiteral("Name"), QStringLiteral("Збірник"), 220},
                              {QStringLiteral("Table"), QStringLiteral("Таблиця"), 80},
                              {QStringLiteral("Name_1"), QStringLiteral("Розділ"), 320}});
    layout->addWidget(DBGridSelect, 1);
    setMinimumWidth(560);

    connect(sbSeek, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { sbSeekClick(); }); });
    connect(FindNext, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { FindNextClick(); }); });
    connect(sbCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(DBGridSelect, &QAbstractItemView::doubleClicked, this,
            [this] { Application::guarded([this] { DBGridSelectDblClick(); }); });
    fitHeight();
}

// Shown: the collections' titles offered, "Знайти далі" only over a result.
void TSeekService::FormShow()
{
    Application::guarded([this] {
        cbService->setFocus();
        FindNext->setEnabled(QbSelect->Active());
        if (TDM4* dm4 = DM4()) {
            // clear() would drop the typed title, so it is put back after the list is refilled.
            const QString kept = cbService->currentText();
            QStringList titles;
            dm4->FillList(QStringLiteral("Select %1 From Service Order by %1")
                              .arg(dm4->connection().dialect().quoteName(QStringLiteral("Name"))),
                          titles);
            cbService->clear();
            cbService->addItems(titles);
            cbService->setEditText(kept);
        }
        fitHeight();
    });
}

// Enter released in a box runs "Знайти".
bool TSeekService::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Application::guarded([this] { sbSeekClick(); });
            // The release is consumed so that the box does not act on the Enter as well.
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TSeekService::fitHeight()
{
    const bool rows = QbSelect->Active() && !QbSelect->IsEmpty();
    DBGridSelect->setVisible(rows);
    // The minimum is reset first so that it cannot stop the window from shrinking to the short
    // height.
    setMinimumHeight(0);
    resize(width(), rows ? fullHeight : shortHeight);
}

// Each text filled in narrows the rows; the texts are bound, their "%" and
// "_" match only themselves, and case does not count.
void TSeekService::sbSeekClick()
{
    TDM4* dm4 = DM4();
    if (!dm4)
        return;
    Connection& db = dm4->connection();
    const SqlDialect& d = db.dialect();
    QString text =
        QStringLiteral("Select S.ID_Service, S.%1, S.Name, L.Number, L.Name AS Name_1, "
                       "L.%2\r\nFrom ServiceList L, Service S\r\n"
                       "Where L.ID_Service = S.ID_Service\r\n")
            .arg(d.quoteName(QStringLiteral("Date")), d.quoteName(QStringLiteral("Table")));
    const QList<QPair<QComboBox*, QString>> criteria = {
        {cbService, QStringLiteral("S.Name")},
        {cbName, QStringLiteral("L.Name")},
        {cbSmall, QStringLiteral("L.Small")},
        {cbTable, QStringLiteral("L.") + d.quoteName(QStringLiteral("Table"))}};
    QVariantList patterns;
    for (const auto& [box, column] : criteria) {
        const QString typed = box->currentText().trimmed();
        if (typed.isEmpty())
            continue;
        // Parameters are numbered by the patterns already added, so skipped boxes leave no gaps:
        // only Назва and Таблиця filled gives :p0 for L.Name and :p1 for L.Table.
        const QString param = QStringLiteral(":p%1").arg(patterns.size());
        text +=
            QStringLiteral(" And ") + d.caseInsensitiveLike(column, param) + QStringLiteral("\r\n");
        // Contains: the text may appear anywhere in the column.
        patterns.append(SqlDialect::likePattern(typed, SqlDialect::LikeMatch::Contains));
    }
    // With no box filled, the query lists every section of every collection in this order.
    text += QStringLiteral("ORDER BY S.ID_Service, L.Number, L.ID_ServiceList");
    QbSelect->Close();
    QbSelect->setConnection(&db);
    QbSelect->setCommandText(text);
    for (int i = 0; i < patterns.size(); ++i)
        QbSelect->setParamValue(QStringLiteral("p%1").arg(i), patterns[i]);
    // Parameters are set after the command text, whose :pN markers define them.
    QbSelect->Open();
    FindNextClick();
    FindNext->setEnabled(QbSelect->Active());
    fitHeight();
}

void TSeekService::FindNextClick()
{
    if (!QbSelect->Active() || QbSelect->IsEmpty())
        return;
    // On the last row it goes back to the first; otherwise it moves one row down.
    if (QbSelect->RecNo() >= QbSelect->RecordCount())
        QbSelect->First();
    else
        QbSelect->Next();
}

void TSeekService::DBGridSelectDblClick()
{
    if (!QbSelect->Active() || QbSelect->IsEmpty() || !DM4())
        return;
    // Locate moves TbService to the found row's collection; if none matches, the dialog still
    // closes with mrOk.
    DM4()->TbService->Locate(QStringLiteral("ID_Service"),
                             QbSelect->FieldByName(QStringLiteral("ID_Service")).Value());
    done(mrOk);
}
