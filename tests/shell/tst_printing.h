// The printing commands' test class and the fixtures its files share; the
// tests live in tst_printing*.cpp by subject.
#pragma once

#include "MainWindowFixture.h"
#include "platform/report/ReportFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "data/FSetup.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "shell/FSelectDate.h"
#include "shell/ReportsList.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>

using fixtures::FakePrinter;

// Returns a null QVariant typed as Bool, so a bound parameter stores SQL NULL in a boolean column
// instead of false. seed uses it for the person's and the deleted agreement's VAT flag.
inline QVariant nullBool()
{
    return QVariant(QMetaType(QMetaType::Bool));
}

// Agreements of one executor firm, as the print commands see them.
struct PrintJournal
{
    // Key of the executor firm from addFirm. add writes it as Reg_Firm, so seed must set it before
    // adding any agreement.
    int firm = 0;
    int person = 0;  // a person's agreement, VAT flag Null
    int company = 0; // a firm's agreement, VAT flag off
    int withVat = 0; // VAT flag on
    int deleted = 0;
    // Base date of the agreements. seed offsets it: person on 5 Dec 2025 (+4), deleted on 11 Dec
    // (+10), company on 31 Dec (+30) and withVat on 1 Jan 2026 (+31).
    QDate december = QDate(2025, 12, 1);

    // Inserts one agreement of the firm and returns its ID_Agreement. The customer name is built
    // from the number, e.g. "12/25" gives "Клієнт 12/25". deletedFlag defaults to a null Int, so
    // fDelete stays NULL unless a value is passed.
    int add(JournalFixture& f, const QString& number, int kind, const QVariant& vat, QDate date,
            double sum, const QVariant& deletedFlag = QVariant(QMetaType(QMetaType::Int)))
    {
        return f.insert(
            QStringLiteral("INSERT INTO Agreement (Score_Num, Score_Date, Reg_Firm, Cust_Name, "
                           "Cust_TypeUser, fPDV, Sum_Full, fDelete) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           "?)"),
            {number, date, firm, QStringLiteral("Клієнт ") + number, kind, vat, sum, deletedFlag},
            QStringLiteral("ID_Agreement"));
    }

    // Fills every key field. It must run on the fixture before a PrintWindow is built over it, so
    // that the window's list reads these rows.
    void seed(JournalFixture& f)
    {
        firm = f.addFirm(QStringLiteral("ТОВ Геодезист"));
        person = add(f, QStringLiteral("12/25"), 1, nullBool(), december.addDays(4), 1250.50);
        company = add(f, QStringLiteral("15/25"), 3, false, december.addDays(30), 800.0);
        withVat = add(f, QStringLiteral("19/25"), 3, true, december.addDays(31), 100.0);
        // The only row with fDelete set, passed as 1.
        deleted = add(f, QStringLiteral("21/25"), 1, nullBool(), december.addDays(10), 50.0, 1);
    }
};

// The main window over a seeded journal, with a stand-in printer and the
// shipped templates in its report folder.
class PrintWindow : public Window
{
public:
    // The raw pointer is taken before the unique_ptr is moved into the report's print target,
    // because owned is empty after the move. printer therefore never owns the FakePrinter.
    explicit PrintWindow(JournalFixture& fixture, bool withCatalogue = false)
        : Window(fixture, withCatalogue)
    {
        allFirms();
        auto owned = std::make_unique<FakePrinter>();
        printer = owned.get();
        main->frxReport->setPrintTarget(std::move(owned));
    }

    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first. The
    // QVERIFY ends only this helper on failure, and the test then fails after it returns.
    void shipTemplate(const QString& name) const
    {
        QDir().mkpath(main->ReportPath);
        const QString target = QDir(main->ReportPath).filePath(name);
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(VORN_REPORT_SOURCES "/") + name, target));
    }

    // Moves the main list to the agreement with this key, which the print commands act on. The
    // test fails if no row has it.
    void goTo(int agreement) const
    {
        QVERIFY(list().Locate(QStringLiteral("ID_Agreement"), agreement));
    }

    // Reads a variable that the report's script has set, by name.
    QVariant variable(const QString& name) const
    {
        return main->frxReport->scriptVariables().value(name);
    }

    // Non-owning. It is set once in the constructor.
    FakePrinter* printer = nullptr;
};

// The preview of the next report: printed from its toolbar or just closed.
inline void expectPreview(DialogScript& dialogs, bool print, QStringList* texts = nullptr)
{
    // Queues the answer for the next modal dialog. A dialog other than the preview is rejected.
    // When texts is given, the text of every prepared page is appended to it before any printing,
    // then the toolbar's print action runs if print is set.
    dialogs->modal([print, texts](QDialog& shown) {
        auto* preview = dynamic_cast<report::PreviewWindow*>(&shown);
        if (!preview)
            return int(QDialog::Rejected);
        if (texts)
            for (int page = 0; page < preview->pageCount(); ++page)
                *texts << Main()->frxReport->preparedPages().texts(page);
        if (print)
            preview->printAction()->trigger();
        return int(QDialog::Accepted);
    });
}

// Answers the period dialog with two dates.
inline void expectPeriod(DialogScript& dialogs, QDate from, QDate to, QDate* shownFrom = nullptr,
                         QDate* shownTo = nullptr)
{
    // Captures by value, so the pointers must outlive the dialog. The dynamic_cast to a reference
    // throws if the dialog is not the period form. Both calendars' initial dates are read before
    // they are overwritten, so a caller can check the defaults the dialog offered.
    dialogs->modal([=](QDialog& shown) {
        auto& period = dynamic_cast<TSelectDate&>(shown);
        if (shownFrom)
            *shownFrom = period.MonthCalendar1->selectedDate();
        if (shownTo)
            *shownTo = period.MonthCalendar2->selectedDate();
        period.MonthCalendar1->setSelectedDate(from);
        period.MonthCalendar2->setSelectedDate(to);
        period.SpeedButton1->click();
        return period.result();
    });
}

// Each *_data slot builds the rows for the test slot of the same name, and QTest runs that slot
// once per row.
class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void reportsListLines_data();
    void reportsListLines();
    void printMenuTakesTheList_data();
    void printMenuTakesTheList();
    void listItemOpensItsTemplate();
    void selectedAgreements();
    void percentVariables_data();
    void percentVariables();
    void markSetOnceAuditedPerPrint();
    void unmarkedAndUnprintedDocuments();
    void documentsToPdf_data();
    void documentsToPdf();
    void emptyDetailsLeaveNoStrayLabels_data();
    void emptyDetailsLeaveNoStrayLabels();
    void firmDocumentsToPdf_data();
    void firmDocumentsToPdf();
    void estimateHeadUnderCustomer();
    void taxInvoiceRegisterPrintsItsPeriod();
    void estimateReadsTheCatalogueModule();
    void openTemplateModes();
    void periodReport();
    void taxInvoiceRegister();
    void cancelledPeriodShowsNothing();
    void printRightGuardsShortcuts();
    void contractPrintsWhatItHas_data();
    void contractPrintsWhatItHas();
    void taxInvoiceFormOfPayment_data();
    void taxInvoiceFormOfPayment();
    void taxInvoiceKeepsItsRate();
    void estimateForm2FieldAndOfficeSums_data();
    void estimateForm2FieldAndOfficeSums();
    void clausesWithoutTheirValues_data();
    void clausesWithoutTheirValues();
};
