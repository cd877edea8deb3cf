#pragma once

#include "platform/report/FunctionRegistry.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/PrintTarget.h"
#include "platform/report/ReportDataset.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ScriptVariables.h"
#include "platform/script/Context.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace report {

class ReportScope;

// The program's report: a template, the datasets it reads by name, the
// script variables the program sets, the extension functions, and the pages
// it prepared. Loading or clearing replaces the template and the print
// options; datasets, script variables and functions stay.
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // ---- template ----
    const ReportTemplate& reportTemplate() const { return m_template; }
    ReportTemplate& reportTemplate() { return m_template; }
    void setTemplate(ReportTemplate reportTemplate);
    // Clears the report, then reads the file; a missing file leaves the
    // report empty and returns false. A malformed file raises ReportError
    // and leaves the report empty.
    bool loadFromFile(const QString& path);
    // Raises ReportError when the file cannot be written.
    void saveToFile(const QString& path);
    // Empties the template, the prepared pages and the print options.
    void clear();
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }

    // The template's own variables: name -> expression text.
    QString variable(const QString& name) const;
    void setVariable(const QString& name, const QString& expression);

    ScriptVariables& scriptVariables() { return m_scriptVariables; }
    const ScriptVariables& scriptVariables() const { return m_scriptVariables; }
    // Where the template's script runs; its variables are the script variables.
    script::Context& scriptContext() { return m_context; }
    const script::Context& scriptContext() const { return m_context; }
    FunctionRegistry& functions() { return m_functions; }
    const FunctionRegistry& functions() const { return m_functions; }

    // ---- datasets ----
    // A dataset of the same name is replaced.
    void addDataset(std::shared_ptr<ReportDataset> dataset);
    void removeDataset(const QString& name);
    ReportDataset* dataset(const QString& name) const;
    QStringList datasetNames() const;

    // ---- preparing and output ----
    // Runs the template over the datasets; raises ReportError or
    // script::ScriptError (nothing prepared) when it fails.
    void prepare();
    const PreparedReport& preparedPages() const { return m_prepared; }
    void setPreparedPages(PreparedReport pages) { m_prepared = std::move(pages); }
    // Reads prepared pages (".fp3"); raises ReportError when the file is
    // missing or malformed.
    void loadPreparedPages(const QString& path);
    void savePreparedPages(const QString& path) const;
    void exportPdf(const QString& path) const;

    int copies() const { return m_copies; }
    void setCopies(int copies) { m_copies = qMax(1, copies); }

    // The value of an expression as the report's texts see it; during
    // preparation it also sees the page and row being printed.
    QVariant evaluate(const QString& expression) const;

    // Prepares and shows the pages in the modal preview.
    void showReport(QWidget* parent = nullptr);
    // Shows the pages already prepared or loaded.
    void showPreparedReport(QWidget* parent = nullptr);

    // Asks for a printer and copies, prints the prepared pages, and fires
    // afterPrintReport once the pages went to the printer. False when there
    // is nothing to print or the user cancelled; raises ReportError when the
    // printer failed.
    bool print(QWidget* parent = nullptr);
    void setPrintTarget(std::unique_ptr<PrintTarget> target);

    // Preparation makes its scope the one evaluate() uses.
    void setActiveScope(const ReportScope* scope) { m_activeScope = scope; }
    const ReportScope* activeScope() const { return m_activeScope; }

signals:
    // The prepared pages were sent to a printer (not after preview or export).
    void afterPrintReport();

private:
    ReportTemplate m_template;
    QString m_fileName;
    PreparedReport m_prepared;
    int m_copies = 1;
    script::Context m_context;
    ScriptVariables m_scriptVariables{m_context.variables()};
    const ReportScope* m_activeScope = nullptr; // while preparing
    FunctionRegistry m_functions;
    std::vector<std::shared_ptr<ReportDataset>> m_datasets;
    std::unique_ptr<PrintTarget> m_printTarget;
};

} // namespace report
