/*
 * Holds a report's template, datasets, prepared pages and print settings, and connects them to the
 * rest of the report code. Loading and saving go through the xml reader and writer, and prepare
 * runs a Preparation over this report. The preview, printing and PDF export all work on the
 * prepared pages. File failures raise ReportError, while a template path that is not a file makes
 * loadFromFile return false.
 */
#include "platform/report/Report.h"

#include "platform/report/Preparation.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Renderer.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportScope.h"
#include "platform/report/ReportXml.h"
#include "platform/report/StandardFunctions.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace report {

namespace {

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Не вдалося відкрити файл %1").arg(path));
    return file.readAll();
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("Не вдалося записати файл %1").arg(path));
}

} // namespace

Report::Report(QObject* parent) : QObject(parent)
{
    addStandardFunctions(m_functions);
}

Report::~Report() = default;

void Report::setTemplate(ReportTemplate reportTemplate)
{
    m_template = std::move(reportTemplate);
}

bool Report::loadFromFile(const QString& path)
{
    // Clearing comes first, so a path that is not a file leaves an empty report that still carries
    // the file name asked for.
    clear();
    m_fileName = path;
    if (!QFileInfo(path).isFile())
        return false;
    m_template = xml::readTemplate(readWhole(path), QFileInfo(path).absolutePath());
    return true;
}

void Report::saveToFile(const QString& path)
{
    writeWhole(path, xml::writeTemplate(m_template));
    m_fileName = path;
}

void Report::clear()
{
    // The copy count goes back to 1, while the datasets and the print target are kept.
    m_template = {};
    m_prepared = {};
    m_copies = 1;
    m_fileName.clear();
}

QString Report::variable(const QString& name) const
{
    const int index = m_template.variableIndex(name);
    return index < 0 ? QString() : m_template.variables[std::size_t(index)].expression;
}

void Report::setVariable(const QString& name, const QString& expression)
{
    const int index = m_template.variableIndex(name);
    // An unknown name adds a new variable, and a known one only gets its expression replaced.
    if (index < 0)
        m_template.variables.push_back({name, expression});
    else
        m_template.variables[std::size_t(index)].expression = expression;
}

void Report::addDataset(std::shared_ptr<ReportDataset> dataset)
{
    // Any dataset of the same name in any case is dropped first, so names stay unique regardless
    // of case and the new dataset goes last.
    removeDataset(dataset->name());
    m_datasets.push_back(std::move(dataset));
}

void Report::removeDataset(const QString& name)
{
    std::erase_if(m_datasets, [&](const auto& dataset) {
        return dataset->name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

ReportDataset* Report::dataset(const QString& name) const
{
    // Names are read for every field printed: the spelling of the name as
    // registered is found without folding the case of every other name.
    for (const auto& dataset : m_datasets)
        if (dataset->name() == name)
            return dataset.get();
    for (const auto& dataset : m_datasets)
        if (dataset->name().compare(name, Qt::CaseInsensitive) == 0)
            return dataset.get();
    return nullptr;
}

QStringList Report::datasetNames() const
{
    QStringList names;
    for (const auto& dataset : m_datasets)
        names << dataset->name();
    return names;
}

void Report::prepare()
{
    // The old pages are dropped before the run, so a run that throws leaves no pages rather than
    // the earlier ones.
    m_prepared = {};
    m_prepared = Preparation(*this).run();
}

void Report::loadPreparedPages(const QString& path)
{
    m_prepared = xml::readPrepared(readWhole(path));
}

void Report::savePreparedPages(const QString& path) const
{
    writeWhole(path, xml::writePrepared(m_prepared));
}

void Report::exportPdf(const QString& path) const
{
    render::exportPdf(m_prepared, path, m_copies, QFileInfo(m_fileName).completeBaseName());
}

QVariant Report::evaluate(const QString& expression) const
{
    const script::Expression parsed = script::Expression::parse(expression);
    // While a scope is active the expression is evaluated in it; otherwise a new ReportScope over
    // this report is used.
    if (m_activeScope)
        return parsed.evaluate(*m_activeScope);
    return parsed.evaluate(ReportScope(*this));
}

void Report::showReport(QWidget* parent)
{
    prepare();
    showPreparedReport(parent);
}

void Report::showPreparedReport(QWidget* parent)
{
    PreviewWindow preview(*this, parent);
    Dialogs::current().execModal(preview);
}

bool Report::print(QWidget* parent)
{
    // With nothing prepared no dialog is shown and false is returned.
    if (m_prepared.isEmpty())
        return false;
    // The system's printers are asked for only when the user prints.
    if (!m_printTarget)
        m_printTarget = std::make_unique<PrinterTarget>();
    // The report's copy count presets the dialog; the count chosen is used for this print only and
    // is not stored back.
    int copies = m_copies;
    if (!m_printTarget->choose(copies, parent))
        return false;
    // A failed send raises rather than returning false, so false only ever means no pages or a
    // cancelled dialog.
    if (!m_printTarget->send(m_prepared, copies))
        throw ReportError(QStringLiteral("Помилка друку"));
    // afterPrintReport is emitted only after a send that succeeded.
    emit afterPrintReport();
    return true;
}

void Report::setPrintTarget(std::unique_ptr<PrintTarget> target)
{
    m_printTarget = std::move(target);
}

} // namespace report
