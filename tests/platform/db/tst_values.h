// Values read back as they were stored: wall-clock dates (also those a local
// clock change skipped), integers at and past their field's range, texts at
// their field's size, Nulls, rows under a filter, and texts other programs
// wrote. The suite runs on both engines, and CTest runs it under Europe/Kyiv
// and under UTC. The class and the helpers its files share are here; the
// tests live in tst_values*.cpp by subject.
#pragma once

#include "DbFixture.h"

#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbDateEdit.h"

#include <QLineEdit>

#include <cmath>
#include <limits>

using TestSupport::currentEngine;

// A table of the suite's own: keys of 64 bits, an integer, a short text and a date.
inline void createValues(Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE Vals (ID bigint PRIMARY KEY, Num integer, "
                          "Code varchar(10), Note text, Born timestamp)"));
}

inline std::unique_ptr<Dataset> valuesTable(DbFixture& f)
{
    auto ds = std::make_unique<Dataset>(ComponentKind::EngineTable);
    ds->setObjectName(QStringLiteral("TbVals"));
    ds->setConnection(&f.connection());
    ds->setTableName(QStringLiteral("Vals"));
    ds->setUpdateTable(QStringLiteral("Vals"), QStringLiteral("ID"));
    ds->setIndexFieldNames(QStringLiteral("ID"));
    return ds;
}

// The values table, created and open, with a new row of key 1 pending.
inline std::unique_ptr<Dataset> newValuesRow(DbFixture& f)
{
    createValues(f.connection());
    auto ds = valuesTable(f);
    ds->Open();
    ds->Append();
    ds->FieldByName(QStringLiteral("ID")).setValue(1);
    return ds;
}

// The stored text of a timestamp as the engine gives it back.
inline QString storedText(DbFixture& f, qint64 id)
{
    const QString sql = currentEngine() == Engine::SQLite
                            ? QStringLiteral("SELECT Born FROM Vals WHERE ID = ?")
                            : QStringLiteral("SELECT to_char(Born, 'YYYY-MM-DD HH24:MI:SS') "
                                             "FROM Vals WHERE ID = ?");
    const QVariant value = f.connection().scalar(sql, {id});
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

inline QString wall(const QDateTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                           : QStringLiteral("<invalid>");
}

class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void wallClockDatesReadShowLocateAndPost_data();
    void wallClockDatesReadShowLocateAndPost();
    void boundDatesAreStoredAsTheyRead_data();
    void boundDatesAreStoredAsTheyRead();
    void dateBoxPicksADayOfAClockChange_data();
    void dateBoxPicksADayOfAClockChange();
    void integersOutOfRangeAreRefused_data();
    void integersOutOfRangeAreRefused();
    void integersReadAndCompareExactly_data();
    void integersReadAndCompareExactly();
    void lookUpTextIsComparedWhole_data();
    void lookUpTextIsComparedWhole();
    void writtenTextIsCutAtWholeCharacters_data();
    void writtenTextIsCutAtWholeCharacters();
    void exactTextsRefuseWhatWouldBeCut_data();
    void exactTextsRefuseWhatWouldBeCut();
    void nulCharacterLeavesTextOnEveryWritePath_data();
    void nulCharacterLeavesTextOnEveryWritePath();
    void nullTextIsHeldAsNull_data();
    void nullTextIsHeldAsNull();
    void postedRowShownOnlyWhenTheFilterHolds_data();
    void postedRowShownOnlyWhenTheFilterHolds();
    void otherProgramsTextsReadAsStored_data();
    void otherProgramsTextsReadAsStored();
    void otherProgramsNumberTextsReadAsNumbers_data();
    void otherProgramsNumberTextsReadAsNumbers();
    void otherProgramsDateTextsSortAndLocateAsDates();
    void otherProgramsNumbersInWholeColumnsReadAsTheyAre();
    void otherProgramsBitsReadAsTheyMean_data();
    void otherProgramsBitsReadAsTheyMean();
    void filterPassesOverATextThatIsNoNumber();
    void postedFieldHoldsWhatIsStored_data();
    void shownDateTimeReadsBackInTheWorkstationsFormat_data();
    void shownDateTimeReadsBackInTheWorkstationsFormat();
    void postedFieldHoldsWhatIsStored();
    void amountsWrittenToTheKopeck_data();
    void amountsWrittenToTheKopeck();
    void wallClockNowReadsTheLocalClock();
    void wallClockDaysAgreeWithTheCalendar();
};
