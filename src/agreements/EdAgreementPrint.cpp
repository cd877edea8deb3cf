// The agreement editor's print commands: the two estimate layouts, any
// template opened or designed, and the acts of documents received and
// handed over, all through the main window's report.
#include "agreements/EdAgreement.h"

#include "data/MainRoutines.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"

#include <QDir>

namespace {

QString reportFile(const QString& name)
{
    return QDir(MainRoutines::current().ReportPath).filePath(name);
}

} // namespace

void TNewAgreement::nPreViewClick()
{
    MainRoutines::current().OpenReportTemplate(reportFile(QStringLiteral("Смета.fr3")), 0);
}

void TNewAgreement::tbPrint2Click()
{
    MainRoutines::current().OpenReportTemplate(reportFile(QStringLiteral("Смета2.fr3")), 0);
}

void TNewAgreement::nFROpenClick()
{
    chooseTemplate(0);
}

void TNewAgreement::nFREditClick()
{
    chooseTemplate(1);
}

// A template or prepared report of the report folder, shown or designed.
void TNewAgreement::chooseTemplate(int mode)
{
    MainRoutines& main = MainRoutines::current();
    const QString file = Dialogs::current().openFileName(QStringLiteral("Відкрити"),
                                                         main.ReportPath, main.ReportFileFilter());
    if (!file.isEmpty())
        main.OpenReportTemplate(file, mode);
}

void TNewAgreement::sbPrintCostClick()
{
    printDocumentAct(QStringLiteral("(ID_TypeDoc is Null Or ID_TypeDoc = 0)"),
                     QStringLiteral("Акт приёма документов.fr3"));
}

void TNewAgreement::SpeedButton12Click()
{
    printDocumentAct(QStringLiteral("(ID_TypeDoc = 1)"),
                     QStringLiteral("Акт передачи документов.fr3"));
}

// The selected documents of the kind, or else the current one, are the
// report's "fQuerySQL" rows; the template is loaded as it is, so a missing
// one previews an empty report.
void TNewAgreement::printDocumentAct(const QString& condition, const QString& templateFile)
{
    TDM1& dm1 = *DM1();
    Dataset* documents = dm1.TbAgrDoc;
    if (!documents->Active() || documents->IsEmpty())
        return;
    QVariantList keys = DBGridDoc->selectedKeys();
    if (keys.isEmpty())
        keys.append(documents->FieldByName(QStringLiteral("ID_AgrDoc")).Value());
    QStringList placeholders;
    QVariantMap values;
    for (int i = 0; i < keys.size(); ++i) {
        const QString name = QStringLiteral("Doc%1").arg(i);
        placeholders.append(u':' + name);
        values.insert(name, keys[i]);
    }
    dm1.OpenQuerySQL(QStringLiteral("Select * From AgrDoc Where ID_AgrDoc in (%1) And %2")
                         .arg(placeholders.join(QStringLiteral(", ")), condition),
                     values);
    MainRoutines& main = MainRoutines::current();
    report::Report* report = main.MainReport();
    if (!report)
        return;
    main.SetReportVariables();
    report->loadFromFile(reportFile(templateFile));
    report->setCopies(1);
    report->showReport(this);
}
