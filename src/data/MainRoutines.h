#pragma once

#include "data/StartLinks.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace report {
class Report;
}

// What the forms of the directories and of the agreements need of the main
// window: its lists, its category tree, its report and its shared routines.
// The main window implements it and registers itself; the forms include no
// header of the shell. Without a main window (a form tested on its own) the
// stand-in does nothing.
class MainRoutines : public MainFolders
{
public:
    // --- the journal's lists ---
    // The agreement list: 0 the filtered list (only while its page is in
    // view), above 0 exactly that agreement.
    virtual void RefreshAgreements(int AgreementId) { (void)AgreementId; }
    virtual void RefreshPayments() {}
    virtual void RefreshTaxInvoices() {}
    // The tasks of the chosen employee, in the order of the pressed button.
    virtual void RefreshTasks() {}
    // The employees, their tasks and the task's services, read again
    // keeping the employee and the task.
    virtual void RefreshPersonTasks() {}
    virtual void BuildCategoryTree() {}

    // --- commands of the payment page ---
    // A payment order for the current agreement: 0 from a bank account, 1 cash.
    virtual void CreatePaymentFromAgreement(int TypePayment) { (void)TypePayment; }
    // "Змінити" of the payment page: the current payment order in its editor.
    virtual void nPaymentEditClick() {}
    // A tax invoice for the current payment order.
    virtual void nCreateTaxblankClick() {}

    // --- reports ---
    // The window's one report; nullptr without a main window.
    virtual report::Report* MainReport() { return nullptr; }
    // Mode 0 shows the template (or prepared pages), 1 opens it in the
    // designer, 2 designs a new report.
    virtual void OpenReportTemplate(const QString& fileName, int mode)
    {
        (void)fileName;
        (void)mode;
    }
    // Publishes the settings, folders, selected agreements and the address
    // names of the current plot as the report's script variables.
    virtual void SetReportVariables() {}
    // Whether the next completed print marks the current agreement printed.
    bool MarkPrinted = false;
    // The filter of the open dialog that chooses a template or prepared report.
    static QString ReportFileFilter();
    // Where catalogue formulas of estimates are evaluated: the main report's
    // formula scope; empty (the standard functions only) without a main window.
    virtual std::function<QVariant(const QString& formula)> EstimateFormulas() { return {}; }

    // --- the progress window of a long run ---
    // Shows the window at a position of the run; false once the user has
    // closed it, which asks the run to stop after its current step.
    virtual bool ShowProgress(int position, int maximum)
    {
        (void)position;
        (void)maximum;
        return true;
    }
    virtual void CloseProgress() {}

    // --- shared routines ---
    // The names of the administrative units a cadastral number's code
    // denotes, kept in SeekArea..SeekPlace; returns the most specific one.
    // With SetVariables the report variables take them too.
    virtual QString SeekIKN(const QString& IKN, bool SetVariables);
    QString SeekArea, SeekRegion, SeekAdvice, SeekPlace;
    // The value rounded to the decimals (a half goes to the even neighbour);
    // as text with at least that many decimals.
    static QVariant RoundAmount(const QVariant& Value, int Decimals, bool AsText);
    // The window's shared open dialog: a file the user chose that exists, or
    // empty. The dialog starts in the folder of its last choice (or `folder`).
    virtual QString OpenDialog(const QString& caption, const QString& filter,
                               const QString& folder = {});

    // The registered main window, or a stand-in that does nothing.
    static MainRoutines& current();
    static void install(MainRoutines* routines);
};
