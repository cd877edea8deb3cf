/*
 * Tests the report over live database datasets through DatasetAdapter. It covers master-detail
 * links made with setMasterSource, restoring the user's current row after preparing, and datasets
 * that are closed or destroyed reading as empty. It also checks that a record being edited or
 * inserted is printed from its buffer without being posted or cancelled. Each test builds its own
 * DbFixture rows and one-page template, then checks the prepared texts and the dataset's state
 * afterwards.
 */
#include "support/TestSupport.h"

#include "ReportFixtures.h"
#include "platform/db/DbFixture.h"

#include "platform/db/Field.h"
#include "platform/report/DatasetAdapter.h"
#include "platform/report/Report.h"

using namespace report;
using namespace fixtures;

// The report over the data modules' datasets: live rows, their own
// master-detail links, and the user's row kept.
class TestReportDataset : public QObject
{
    Q_OBJECT
private slots:
    void masterDetailOverDatasetsKeepsTheRow();
    void closedDatasetPrintsNothing();
    void recordBeingEditedIsReadWithoutAMove_data();
    void recordBeingEditedIsReadWithoutAMove();
};

void TestReportDataset::masterDetailOverDatasetsKeepsTheRow()
{
    DbFixture f;
    const int first = f.addPerson(QStringLiteral("Бондар"));
    const int second = f.addPerson(QStringLiteral("Коваль"));
    f.addPerson(QStringLiteral("Мельник"));
    f.addPlot(first, QStringLiteral("вул. Садова, 1"), 0.25);
    f.addPlot(first, QStringLiteral("вул. Польова, 3"), 0.1);
    f.addPlot(second, QStringLiteral("с. Гати"), 2);

    auto people = f.table(QStringLiteral("People"), QStringLiteral("ID_People"));
    DataSource peopleSource(people.get());
    auto plots = f.table(QStringLiteral("AgrObject"), QStringLiteral("ID_AgrObject"));
    // The plots follow the current person through the DataSource on ID_People, so the detail band
    // sees only that person's plots.
    plots->setMasterSource(&peopleSource, QStringLiteral("ID_People"));
    people->Open();
    plots->Open();
    // The cursor is moved off the first row so the test can check that preparing puts it back.
    people->Next(); // the user looks at the second person

    Report report;
    report.addDataset(std::make_shared<DatasetAdapter>(QStringLiteral("fbPeople"), people.get()));
    report.addDataset(std::make_shared<DatasetAdapter>(QStringLiteral("fbPlots"), plots.get()));
    TextObject area = text(QStringLiteral("[fbPlots.\"Area\"]"), QRectF(100, 0, 30, 5));
    area.displayFormat = QStringLiteral("0.00");
    report.setTemplate(onePage({
        textBand(BandKind::MasterData, QStringLiteral("[Line#]. [<fbPeople.\"Family\">]"),
                 QStringLiteral("fbPeople")),
        band(BandKind::DetailData, 5,
             {text(QStringLiteral("[fbPlots.Address]"), QRectF(0, 0, 100, 5)), area},
             QStringLiteral("fbPlots")),
        textBand(BandKind::Summary, QStringLiteral("Осіб: [fbPeople.ID_People] / "
                                                   "[fbPeople.Nothing]")),
    }));
    // The summary refers to a field that does not exist, and preparing fails with AppError. The
    // band is then replaced through the reference returned by reportTemplate().
    QVERIFY_THROWS_EXCEPTION(AppError, report.prepare()); // an unknown field is an error
    report.reportTemplate().pages[0].bands[2] =
        textBand(BandKind::Summary, QStringLiteral("Поточна: [fbPeople.Family]"));
    report.prepare();

    // [Line#] numbers the master rows 1 to 3, and the third person has no plots, so no detail
    // follows that row. With the 0.00 format, 0.25, 0.1 and 2 print as 0,25, 0,10 and 2,00. The
    // summary shows the second person, so the row is restored before the summary prints.
    QCOMPARE(report.preparedPages().texts(0),
             (QStringList{"1. Бондар", "вул. Садова, 1", "0,25", "вул. Польова, 3", "0,10",
                          "2. Коваль", "с. Гати", "2,00", "3. Мельник", "Поточна: Коваль"}));
    QCOMPARE(people->FieldByName(QStringLiteral("Family")).AsString(), QStringLiteral("Коваль"));
    // After the restore the detail is filtered to the second person, who has one plot.
    QCOMPARE(plots->RecordCount(), 1); // the detail follows the restored master
}

void TestReportDataset::closedDatasetPrintsNothing()
{
    DbFixture f;
    f.addPerson(QStringLiteral("Бондар"));
    auto people = f.table(QStringLiteral("People"));
    Report report;
    auto adapter = std::make_shared<DatasetAdapter>(QStringLiteral("fbPeople"), people.get());
    report.addDataset(adapter);
    report.setTemplate(onePage({
        textBand(BandKind::MasterData, QStringLiteral("[fbPeople.Family]"),
                 QStringLiteral("fbPeople")),
        textBand(BandKind::Summary, QStringLiteral("кінець")),
    }));
    // The table was never opened, so the master band prints no rows but the summary still prints.
    report.prepare();
    QCOMPARE(report.preparedPages().texts(0), QStringList{"кінець"});
    QCOMPARE(adapter->recordCount(), 0);

    // Destroying the table behind the adapter makes it report eof, and a second prepare again
    // prints only the summary.
    people.reset(); // a destroyed dataset reads as empty too
    QVERIFY(adapter->eof());
    report.prepare();
    QCOMPARE(report.preparedPages().texts(0), QStringList{"кінець"});
}

void TestReportDataset::recordBeingEditedIsReadWithoutAMove_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::newRow("edited") << false;
    QTest::newRow("inserted") << true;
}

// A form holds a record of the list the report walks: the report prints
// that record as the form shows it, and neither posts nor drops it.
void TestReportDataset::recordBeingEditedIsReadWithoutAMove()
{
    QFETCH(bool, inserting);
    DbFixture f;
    f.addPerson(QStringLiteral("Бондар"));
    f.addPerson(QStringLiteral("Коваль"));
    auto people = f.table(QStringLiteral("People"), QStringLiteral("ID_People"));
    people->Open();
    // Last, then Append or Edit, leaves the table with an unsaved buffer. The report must read
    // that buffer rather than move the cursor.
    people->Last();
    if (inserting)
        people->Append();
    else
        people->Edit();
    people->FieldByName(QStringLiteral("Family")).setAsString(QStringLiteral("Ще не збережено"));
    Report report;
    report.addDataset(std::make_shared<DatasetAdapter>(QStringLiteral("fbPeople"), people.get()));
    report.setTemplate(onePage({
        textBand(BandKind::MasterData, QStringLiteral("[Line#]. [fbPeople.Family]"),
                 QStringLiteral("fbPeople")),
        textBand(BandKind::Summary, QStringLiteral("кінець")),
    }));
    report.prepare();
    // Only one master row prints, the buffered record with its unsaved text, although two people
    // are stored.
    QCOMPARE(report.preparedPages().texts(0), (QStringList{"1. Ще не збережено", "кінець"}));
    QCOMPARE(people->State(), inserting ? DatasetState::Insert : DatasetState::Edit);
    QCOMPARE(people->FieldByName(QStringLiteral("Family")).AsString(),
             QStringLiteral("Ще не збережено"));
    // Two stored rows show the insert was not posted. The query below shows the edit of the last
    // person was not written.
    QCOMPARE(f.count(QStringLiteral("People")), 2);
    QCOMPARE(f.connection()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM People WHERE Family = ?"),
                         {QStringLiteral("Коваль")})
                 .toInt(),
             1);
}

VORN_TEST_MAIN(TestReportDataset)
#include "tst_report_dataset.moc"
