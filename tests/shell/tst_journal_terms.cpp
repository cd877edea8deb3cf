// The journal's "overdue" quick button, as SQL and as the row test the list
// applies to the rows it holds, over every work term a row can store: they
// agree with each other and with exact day arithmetic, on both engines, and
// nothing overflows. CTest runs the suite under Europe/Kyiv and under UTC.
#include "support/TestDatabase.h"

#include "platform/db/Dataset.h"
#include "shell/AgreementQuery.h"

#include <QSet>

#include <limits>

using TestSupport::currentEngine;

namespace {

// The rows a dataset holds, by key.
QSet<int> keys(Dataset& ds)
{
    QSet<int> found;
    for (ds.First(); !ds.Eof(); ds.Next())
        found.insert(ds.FieldByName(QStringLiteral("ID_Agreement")).AsInteger());
    return found;
}

} // namespace

class TestJournalTerms : public QObject
{
    Q_OBJECT

private slots:
    void overdueAgreesForEveryTerm();
};

void TestJournalTerms::overdueAgreesForEveryTerm()
{
    TestSupport::TestDatabase db;
    Connection& c = db.connection();
    c.exec(QStringLiteral("CREATE TABLE Agreement (ID_Agreement integer PRIMARY KEY, "
                          "Score_Num varchar(20), fDelete smallint, Date_Start timestamp, "
                          "Termin integer, Date_Finish timestamp)"));
    const QDate today = QDate::currentDate();
    QList<qint64> terms{-2147483648LL, -3000000, -1000000, -1, 0, 4, 5, 6, 30, 3000000, 2147483647};
    if (currentEngine() == Engine::SQLite) // an integer column there holds any 64-bit number
        terms += {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                  -9007199254740993LL};
    const QList<QDateTime> starts{
        QDateTime(today.addDays(-10), QTime(10, 30), Qt::UTC),
        QDateTime(today, QTime(0, 0), Qt::UTC),
        QDateTime(QDate(1982, 4, 1), QTime(0, 0), Qt::UTC), // a midnight Kyiv skipped
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 0), Qt::UTC),
    };
    QSet<int> expected;
    int id = 0;
    for (const QDateTime& start : starts)
        for (qint64 term : terms) {
            ++id;
            c.exec(QStringLiteral("INSERT INTO Agreement (ID_Agreement, Score_Num, Date_Start, "
                                  "Termin) VALUES (?, ?, ?, ?)"),
                   {id, QString::number(id), start, term});
            // start + (term - 5) days before today, in exact arithmetic.
            if (__int128(start.date().toJulianDay()) + term - 5 < today.toJulianDay())
                expected.insert(id);
        }
    // Rows the button never lists: finished, or without a start or a term.
    c.exec(QStringLiteral("INSERT INTO Agreement (ID_Agreement, Date_Start, Termin, "
                          "Date_Finish) VALUES (?, ?, -5, ?)"),
           {++id, starts.first(), starts.first()});
    c.exec(QStringLiteral("INSERT INTO Agreement (ID_Agreement, Termin) VALUES (?, -5)"), {++id});
    c.exec(QStringLiteral("INSERT INTO Agreement (ID_Agreement, Date_Start) VALUES (?, ?)"),
           {++id, starts.first()});

    AgreementFilter filter;
    filter.quick = AgreementFilter::Quick::Debt;
    filter.sort = AgreementFilter::SortID;
    filter.today = today;
    const AgreementQuery query = AgreementQuery::build(filter, c.dialect());
    Dataset bySql(ComponentKind::AdoDataset);
    bySql.setConnection(&c);
    bySql.setCommandText(query.text);
    for (auto it = query.params.cbegin(); it != query.params.cend(); ++it)
        bySql.setParamValue(it.key(), it.value());
    bySql.Open();
    QCOMPARE(keys(bySql), expected);

    Dataset held(ComponentKind::AdoDataset);
    held.setConnection(&c);
    held.setCommandText(QStringLiteral("SELECT * FROM Agreement"));
    held.Open();
    held.keepRows(AgreementQuery::quickTest(filter.quick, today));
    QCOMPARE(keys(held), expected);
}

VORN_DB_TEST_MAIN(TestJournalTerms)
#include "tst_journal_terms.moc"
