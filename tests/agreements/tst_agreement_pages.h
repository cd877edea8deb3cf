// The agreement editor pages' test class and the helpers its files share;
// the tests live in tst_agreement_pages*.cpp by subject.
#pragma once

// The agreement editor among the other forms: opened from the main window,
// its pickers, the pages of the agreement's rows and payments, its prints and
// the estimate command frame, on every engine.
#include "AgreementFixture.h"
#include "CatalogueBuilder.h"
#include "shell/MainWindowFixture.h"

#include "platform/report/ReportFixtures.h"
#include "support/TestDatabase.h"
#include "support/UrlRecorder.h"

#include "agreements/EdAgreementEstimate.h"
#include "common/NameDeclension.h"
#include "data/MainRoutines.h"
#include "estimate/EstimateEngine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/text/WallClock.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSqlQuery>

using namespace AgreementTest;

inline void doubleClickGrid(DbGrid* grid)
{
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
}

inline QVariant agreementValue(JournalFixture& f, const QString& column, int id)
{
    return f.value(QStringLiteral("SELECT %1 FROM Agreement WHERE ID_Agreement = ?").arg(column),
                   {id});
}

// An agreement of the office for a person customer, as an earlier run left it.
inline int addAgreement(JournalFixture& f, const Office& office, const QString& number)
{
    return f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Cust_TypeUser, "
                                   "Cust_People, Cust_Name) VALUES (?, ?, 1, ?, ?)"),
                    {office.firm, number, office.director, QStringLiteral("Коваль")},
                    QStringLiteral("ID_Agreement"));
}

inline int addDocument(JournalFixture& f, int agreement, const QString& note, const QVariant& kind,
                       const QVariant& blank = QVariant(QMetaType(QMetaType::Int)),
                       const QString& attached = {})
{
    return f.insert(QStringLiteral("INSERT INTO AgrDoc (ID_Agreement, NOTE, ID_TypeDoc, "
                                   "ID_TypeBlank, AttachDoc, DateTake) VALUES (?, ?, ?, ?, ?, ?)"),
                    {agreement, note, kind, blank, attached, QDate(2024, 2, 1).startOfDay()},
                    QStringLiteral("ID_AgrDoc"));
}

// Copies shipped templates into the report folder of the main window.
inline bool shipTemplates(const Window& w, std::initializer_list<QString> names)
{
    QDir().mkpath(w->ReportPath);
    for (const QString& name : names)
        if (!QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + name,
                         QDir(w->ReportPath).filePath(name)))
            return false;
    return true;
}

inline int rowsShown(DbGrid* grid)
{
    return grid->datasetModel() ? grid->datasetModel()->rowCount() : 0;
}

inline QStringList columnShown(DbGrid* grid, const QString& field)
{
    QStringList values;
    for (int row = 0; row < rowsShown(grid); ++row)
        values << grid->datasetModel()->value(row, field).toString();
    return values;
}

// The command of a page's pop-up menu: 0 create, 1 change, 2 delete, then the page's own.
inline QAction* command(QMenu* popup, int index)
{
    QList<QAction*> commands;
    for (QAction* action : popup->actions())
        if (!action->isSeparator())
            commands << action;
    return commands.value(index);
}

class TestAgreementPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerStandIns(); }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void mainWindowOpensTheEditor();
    void customerFromTheLists();
    void otherLists();
    void executorFromTheFirmList();
    void typedCodes_data();
    void typedCodes();
    void bankAndPositionByTyping();
    void nameSuggestions();
    void declension_data();
    void declension();
    void detailPagesFollowTheAgreement();
    void addingSavesANewAgreementFirst();
    void detailCommands_data();
    void detailCommands();
    void documentCommands();
    void documentFiles();
    void templates();
    void paymentsPage();
    void paymentsPageWithoutTheRight();
    void printCommands();
    void documentActsPrintDays_data();
    void documentActsPrintDays();
    void estimateFormTwoPrintsTableRows();
    void estimateCommands();
};
