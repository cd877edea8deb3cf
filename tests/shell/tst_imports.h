// The imports' test class and the helpers its files share; the tests live in
// tst_imports*.cpp by the kind of file imported.
#pragma once

#include "MainWindowFixture.h"
#include "support/HangGuard.h"
#include "support/ImportFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TcpProxy.h"
#include "support/TestSupport.h"

#include "common/NameDeclension.h"
#include "data/CostFileImport.h"
#include "data/Data3.h"
#include "data/ImportUnit.h"
#include "data/Schema.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Transaction.h"
#include "platform/db/XlsSheet.h"
#include "platform/text/WorkstationLocale.h"
#include "shell/AgrTreeView.h"
#include "shell/FGreed.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using PxField = ImportFiles::Field;

inline QVariant null()
{
    return QVariant();
}

// A workbook row of the seventeen columns the import reads.
inline QVariantList sheetRow(const QVariant& number, const QVariant& date, const QString& firm,
                             const QString& firmCode, const QString& vat, const QString& position,
                             const QString& person, const QString& tax, const QVariant& full,
                             const QVariant& vatSum, const QString& ikn, const QVariant& area,
                             const QVariant& points)
{
    const auto text = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    return {number,
            date,
            text(firm),
            text(firmCode),
            text(vat),
            text(position),
            text(person),
            text(tax),
            QStringLiteral("м. Київ"),
            QStringLiteral("2345678"),
            full,
            vatSum,
            text(ikn),
            QStringLiteral("вул. Садова, 5"),
            area,
            210.5,
            points};
}

inline QList<QVariantList> withHeader(const QList<QVariantList>& rows)
{
    QList<QVariantList> all{
        {QStringLiteral("Рахунок"), QStringLiteral("Дата"), QStringLiteral("Фірма")}};
    all += rows;
    return all;
}

// The messages the program showed (not the file dialogs it opened).
inline QStringList messages(DialogScript& dialogs)
{
    QStringList texts;
    for (const ScriptedDialogs::Shown& shown : dialogs->shown())
        if (shown.kind == ScriptedDialogs::Kind::Message)
            texts.append(shown.text);
    return texts;
}

// Runs a menu command as the user's click does: an error is shown, not thrown.
inline void run(QAction* command)
{
    QVERIFY(command->isEnabled());
    Application::guarded([command] { command->trigger(); });
}

// Acts on every progress window shown while it lives, at each step of its
// run at which `when` (given the run's position) holds.
class OnProgress : public QObject
{
public:
    OnProgress(std::function<bool(int)> when, std::function<void(TGreed&)> act)
        : m_when(std::move(when)), m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~OnProgress() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* greed = qobject_cast<TGreed*>(watched);
        if (greed && event->type() == QEvent::Show && !m_watched.contains(greed)) {
            m_watched.append(greed);
            connect(greed, &TGreed::positionChanged, this, [this, greed](int value) {
                if (m_when(value))
                    m_act(*greed);
            });
        }
        return false;
    }

private:
    std::function<bool(int)> m_when;
    std::function<void(TGreed&)> m_act;
    QList<QPointer<TGreed>> m_watched;
};

// Counts the steps of the import runs made while it lives (each move of
// their progress window); past `limit` steps it stops the run in hand as the
// user would, and says so: a run that would never end ends, and the test
// fails.
class StepBound : public QObject
{
public:
    explicit StepBound(int limit) : m_limit(limit) { qApp->installEventFilter(this); }
    ~StepBound() override { qApp->removeEventFilter(this); }

    bool overran() const { return m_steps > m_limit; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* greed = qobject_cast<TGreed*>(watched);
        if (greed && event->type() == QEvent::Show && !m_watched.contains(greed)) {
            m_watched.append(greed);
            connect(greed, &TGreed::positionChanged, this, [this, greed] {
                if (++m_steps > m_limit && greed->isVisible())
                    greed->aExit->trigger();
            });
        }
        return false;
    }

private:
    int m_limit;
    int m_steps = 0;
    QList<QPointer<TGreed>> m_watched;
};

// Steps an import of a small file may take (a few units, batches written
// again once): far beyond them a run goes on for ever.
constexpr int kStepBound = 100;
// What an import of a small file takes at most of the processor's time,
// and how long a busy machine may keep it waiting: past either it hangs.
constexpr std::chrono::seconds kHangBusy(60), kHangWait(1200);

// The tests of files cut at every byte run apart from the others' run
// (CTest's test_imports_cuts) when it says so.
#define SKIP_WHEN_CUTS_RUN_APART()                                                                 \
    if (qEnvironmentVariableIsSet("VORN_IMPORT_CUTS_APART"))                                       \
    QSKIP("run by test_imports_cuts")

// Presses Esc in every progress window shown while it lives, once the
// run's position reaches `at`: the user stopping an import part way.
class StopOnProgress : public OnProgress
{
public:
    explicit StopOnProgress(int at)
        : OnProgress([at](int value) { return value >= at; },
                     [](TGreed& greed) {
                         if (greed.isVisible())
                             greed.aExit->trigger();
                     })
    {}
};

// Whether the account is that of a run the user stopped after `lastUnit`,
// with `imported` units imported.
inline bool stoppedByUserAfter(const QString& account, const QString& lastUnit, int imported)
{
    return account.startsWith(QStringLiteral("Імпорт зупинено на вимогу користувача.\n"
                                             "Записано все до: %1 включно; решту файлу не "
                                             "імпортовано.\nІмпортовано: %2.")
                                  .arg(lastUnit)
                                  .arg(imported));
}

inline QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Lines of another cost program's exchange file: the head of one estimate
// (with its extra lines), and a whole file of two estimates.
inline QStringList costHeader(const QString& number, const QStringList& extra = {})
{
    QStringList lines{QStringLiteral("<COST>"),
                      QStringLiteral("<COST_NUMBER>%1</COST_NUMBER>").arg(number),
                      QStringLiteral("<COST_DATE>01.02.2008</COST_DATE>")};
    return lines + extra;
}

inline QStringList twoEstimates()
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>"),
                      QStringLiteral("<COSTS>")};
    lines += costHeader(QStringLiteral("К-15"),
                        {QStringLiteral("<AGREEMENT>Топографічна зйомка</AGREEMENT>"),
                         QStringLiteral("<CUST_NAME>ТОВ \"Приклад\"</CUST_NAME>"),
                         QStringLiteral("<CUST_FIO>Петренко Іван Петрович</CUST_FIO>"),
                         QStringLiteral("<cust_post>директор</cust_post>"),
                         QStringLiteral("<CUST_DOC>статуту</CUST_DOC>"),
                         QStringLiteral("<CUST_ADDRESS>м. Київ</CUST_ADDRESS>"),
                         QStringLiteral("<CUST_PHONE>2233</CUST_PHONE>"),
                         QStringLiteral("<FPDV>T</FPDV>"),
                         QStringLiteral("<SUM_FULL>1234,50</SUM_FULL>"),
                         QStringLiteral("<PDV>abc</PDV>"),
                         QStringLiteral("<TERMIN>30</TERMIN>"),
                         QStringLiteral("<CREATED>02.02.2008 10:15</CREATED>"),
                         QStringLiteral("<NOTE>Примітка</NOTE>"),
                         QString(),
                         QStringLiteral("<TYPEUSES>для будівництва</TYPEUSES>"),
                         QStringLiteral("<ADDRESS>вул. Польова, 1</ADDRESS>"),
                         QStringLiteral("<AREA>2500</AREA>"),
                         QStringLiteral("<PERIMETR>210,5</PERIMETR>"),
                         QStringLiteral("<COUNTPOINT>7</COUNTPOINT>"),
                         QStringLiteral("<COSTFIELDS>"),
                         QStringLiteral("<COSTFIELD>"),
                         QStringLiteral("<NOTE>рядок 1</NOTE>"),
                         QStringLiteral("</COSTFIELD>"),
                         QStringLiteral("</COSTFIELDS>"),
                         QStringLiteral("<COSTSRVS>"),
                         QStringLiteral("<COSTSRV>"),
                         QStringLiteral("<ID_SERVICE>4</ID_SERVICE>"),
                         QStringLiteral("<NAME>Збірник цін</NAME>"),
                         QStringLiteral("<SUMM>100,5</SUMM>"),
                         QStringLiteral("<ID_AGREEMENT>999</ID_AGREEMENT>"),
                         QStringLiteral("<COSTLNKS>"),
                         QStringLiteral("<COSTLNK>"),
                         QStringLiteral("<ID_SERVICE>4</ID_SERVICE>"),
                         QStringLiteral("<NAME>Розділ 1</NAME>"),
                         QStringLiteral("<KOF>1,2</KOF>"),
                         QStringLiteral("<ID_UNIT>2</ID_UNIT>"),
                         QStringLiteral("<COSTPARAMS>"),
                         QStringLiteral("<COSTPARAM>"),
                         QStringLiteral("<NAME>Площа</NAME>"),
                         QStringLiteral("<PVALUE>2,5</PVALUE>"),
                         QStringLiteral("<ID_TYPEPARAMETER>3</ID_TYPEPARAMETER>"),
                         QStringLiteral("</COSTPARAM>"),
                         QStringLiteral("</COSTPARAMS>"),
                         QStringLiteral("<COSTVALUES>"),
                         QStringLiteral("<COSTVALUE>"),
                         QStringLiteral("<NAME>Значення</NAME>"),
                         QStringLiteral("<SUMVALUE>12,5</SUMVALUE>"),
                         QStringLiteral("<ID_TYPEVALUE>1</ID_TYPEVALUE>"),
                         QStringLiteral("<FORMULA></FORMULA>"),
                         QStringLiteral("</COSTVALUE>"),
                         QStringLiteral("</COSTVALUES>"),
                         QStringLiteral("</COSTLNK>"),
                         QStringLiteral("</COSTLNKS>"),
                         QStringLiteral("</COSTSRV>"),
                         QStringLiteral("</COSTSRVS>"),
                         QStringLiteral("</COST>")});
    lines += costHeader(QStringLiteral("К-16"),
                        {QStringLiteral("<CUST_NAME>Сидоренко Марія Іванівна</CUST_NAME>"),
                         QStringLiteral("<FPDV>t</FPDV>"), QStringLiteral("</COST>")});
    lines += QStringLiteral("</COSTS>");
    return lines;
}

// An estimate of one collection with two sections, each with a parameter
// and two value rows, and a second estimate after it.
QStringList sectionedEstimates();
// The lines with the one at `line` (its number, counted from 1) replaced,
// or taken out when `by` is null.
QStringList damaged(int line, const QString& by);
// The names a table holds, in the order of its key.
QStringList names(JournalFixture& f, const char* table, const char* key);

// A table of the previous version's folder: its file name, fields and rows.
struct LegacyTable
{
    const char* file;
    QList<PxField> fields;
    QList<QVariantList> rows;
};

// The tables of a small previous-version journal: three agreements (a person
// customer, a firm customer, a person the look-up refuses) of one executor
// firm with its staff and account, their plots and services.
QList<LegacyTable> legacyFolderTables();
// The same with that many agreements, each like one of the three in turn,
// numbered from 1001 but every fourth without an invoice number.
QList<LegacyTable> legacyFolderOf(int agreements);
// The tables written into a folder; the file names in upper case, since the
// import must find them in any letter case. Returns the path of the agreements.
QString writeLegacyFolder(const QString& folder, const QList<LegacyTable>& tables,
                          int codePage = 1251);
// Imports the folder through the menu command into the fixture's journal;
// the account shown.
QString importFolder(JournalFixture& f, const QString& agreements);

class TestImports : public QObject
{
    Q_OBJECT

private:
    void importWorkbook(Window& w, DialogScript& dialogs, const QString& path);
    void importCostBytes(Window& w, DialogScript& dialogs, const QByteArray& bytes);
    // Imports the file cut at every byte, each part through `import` (the
    // file written, the menu command run): each import must end within
    // kStepBound steps, showing one message that `check` looks at, and a
    // hang fails the test at once.
    void importEachCut(const QByteArray& whole, const QString& file,
                       const std::function<void(const QByteArray&, DialogScript&)>& import,
                       const std::function<void(qsizetype, const QString&)>& check);
    QStringList numbers(JournalFixture& f);
    int agreementOf(JournalFixture& f, const QString& number);
    QVariant field(JournalFixture& f, const QString& table, const QString& column,
                   const QString& key, int id);

private slots:
    void initTestCase();
    void importMenuFollowsTheRight();
    void workbookRows();
    void workbookEndsAtTheFirstRowWithoutANumber_data();
    void workbookEndsAtTheFirstRowWithoutANumber();
    void failingRowLeavesNothing_data();
    void failingRowLeavesNothing();
    void refusedRowInABatch_data();
    void refusedRowInABatch();
    void impossibleDateRefusesTheRow();
    void stoppedWorkbookImport();
    void stopAskedForAfterTheLastUnit_data();
    void stopAskedForAfterTheLastUnit();
    void progressOfARunFromAnotherForm();

    // --- the previous version ---------------------------------------------------

    void legacyTables();
    void legacyFirmsOfAnAgreementThatGoesBack_data();
    void legacyFirmsOfAnAgreementThatGoesBack();
    void legacyPeopleMetAgain();
    void legacyImportStopsAfterTheAgreementInHand();
    void legacyFolderWithoutATable();

    // --- the other program's file ------------------------------------------------

    void costFile();
    void costFileErrors_data();
    void costFileErrors();
    void stoppedCostFileImport();
    void costFileNumbersContinueOnAnEmptyJournal();
    void importedAgreementsTakeTheirPlotTotals();
    void journalShowsTheImportedRows();

    // --- files written by another program ----------------------------------------

    void workbooksFromAnotherWriter_data();
    void workbooksFromAnotherWriter();
    void workbookDatesAndLongTexts_data();
    void workbookDatesAndLongTexts();
    void cellTexts();
    void workbookCellsInAnyOrder();
    void workbookTimesInAnHourClocksSkipped();
    void firmsMetAgainTakeTheRowsVatNumber_data();
    void firmsMetAgainTakeTheRowsVatNumber();
    void workbookOpenErrors_data();
    void workbookOpenErrors();
    void importBrokenOffByTheServer_data();
    void importBrokenOffByTheServer();
    void sameWorkbookOnTwoWorkstations();
    void numbersWhileAnotherWorkstationSaves();
    void importCommitWithLostAnswer_data();
    void importCommitWithLostAnswer();
    void importBatchInDoubtAfterAKnownOne();
    void refusedReadInAUnitWithoutASavepoint();
    void serverFailingAfterAnImport_data();
    void serverFailingAfterAnImport();
    void importAgain_data();
    void importAgain();
    void importAgainAfterARestart_data();
    void importAgainAfterARestart();
    void importAgainAfterAnUnknownOutcome();
    void importAgainAfterTheServerWentAway_data();
    void importAgainAfterTheServerWentAway();
    void importAgainWithoutTheKeyColumn();
    void legacyImportAgainAfterAnEdit_data();
    void legacyImportAgainAfterAnEdit();
    void legacyImportAgainAfterARefusal_data();
    void legacyImportAgainAfterARefusal();
    void legacyCodePage866();
    void legacyEmptyNumbers();
    void legacyTextsLongerThanTheirColumn_data();
    void legacyTextsLongerThanTheirColumn();
    void legacyTableLookUps_data();
    void legacyTableLookUps();
    void legacyTableFieldNames();
    void legacyTextsOfEveryByte_data();
    void legacyTextsOfEveryByte();
    void legacyDamagedTables_data();
    void legacyDamagedTables();
    void legacyMemos_data();
    void legacyMemos();
    void legacyMemosOfEveryLength();
    void legacyBlobFileCutAtEveryByte();
    void legacyDamagedFieldTypes_data();
    void legacyDamagedFieldTypes();
    void legacyFieldTypeBitFlips();
    void costFileForms_data();
    void costFileForms();
    void costFileWithoutEstimates_data();
    void costFileWithoutEstimates();
    void costFileDamage_data();
    void costFileDamage();
    void costFileEncodings_data();
    void costFileEncodings();

    // --- every file ends, read whole --------------------------------------------

    void costFileEndsInWords_data();
    void costFileEndsInWords();
    void costFileCutAtEveryByte_data();
    void costFileCutAtEveryByte();
    void workbookCutAtEveryByte();
    void workbookStreamCutAtEveryByte();
    void workbookTextsWithPercentSigns();
    void legacyTableCutAtEveryByte();
    void costFileTagsWhereverTheLinesBreak_data();
    void costFileTagsWhereverTheLinesBreak();
    void costFileUnknownTags_data();
    void costFileUnknownTags();
    void costFileMixedEncodings_data();
    void costFileMixedEncodings();
    void refusalsQuoteTextsAsTheyAre_data();
    void refusalsQuoteTextsAsTheyAre();
    void costFileHowFarWithoutANumber();
    void legacyHowFarWithoutANumber();
    void legacyHowFarOnARerun();
    void legacyNumberInAnUnreadableMemo();

    // --- two journals of the previous version -----------------------------------

    void legacyTwoJournalsOfTheSameKeys_data();
    void legacyTwoJournalsOfTheSameKeys();
    void legacyKeysOfAnEarlierVersion_data();
    void legacyKeysOfAnEarlierVersion();
    void importKeyColumnOfAnotherType_data();
    void importKeyColumnOfAnotherType();
    void importKeyColumnAddedByAnotherWorkstation();
};
