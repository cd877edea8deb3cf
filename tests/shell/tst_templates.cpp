// The report templates the program ships: each one loads, every expression
// and script in it parses, every dataset and field it names exists, and each
// prepares over a small seeded journal into pages holding its document's
// texts. The shipped archive holds them as they stand in the sources.
#include "support/TestSupport.h"

#include "data/Schema.h"
#include "platform/report/ListDataset.h"
#include "platform/report/MemoText.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/TextLayout.h"
#include "platform/script/Expression.h"
#include "platform/script/Script.h"
#include "shell/ReportArchive.h"

#if __has_include("shell/frxTarnLib.h")
#include "shell/frxTarnLib.h"
#define VORN_HAVE_TARN_LIB 1
#endif

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <map>
#include <memory>

using report::ListDataset;

namespace {

// Folder of the template sources, fixed at build time by the VORN_REPORT_SOURCES macro. Every test
// loads its templates from here, and archiveHoldsTheSources compares the shipped files against
// this folder's files.
const QString sources = QStringLiteral(VORN_REPORT_SOURCES);

// Every template the program opens by a fixed name.
const QStringList& documentNames()
{
    // Built once, on the first call, and then shared. It supplies the data rows of three tests and
    // of the fitting test. The archive test also requires each of these 17 files to be present in
    // the source folder.
    static const QStringList names = {
        QStringLiteral("Счёт.fr3"),
        QStringLiteral("Договор для физических лиц.fr3"),
        QStringLiteral("Договор для юридических лиц.fr3"),
        QStringLiteral("Акт сдачи выполненных работ для физических лиц.fr3"),
        QStringLiteral("Акт сдачи выполненных работ для юридических лиц.fr3"),
        QStringLiteral("Список объектов.fr3"),
        QStringLiteral("Комплект документов для физических лиц.fr3"),
        QStringLiteral("Комплект документов для юридических лиц.fr3"),
        QStringLiteral("Налоговая накладная.fr3"),
        QStringLiteral("Смета.fr3"),
        QStringLiteral("Реестр налоговых накладных.fr3"),
        QStringLiteral("Отчёт за период.fr3"),
        QStringLiteral("Смета2.fr3"),
        QStringLiteral("Акт приёма документов.fr3"),
        QStringLiteral("Акт передачи документов.fr3"),
        QStringLiteral("Приходной кассовый ордер (платёжка).fr3"),
        QStringLiteral("Список отобранных записей.fr3"),
    };
    return names;
}

// Column names of a schema table, in the schema's order. A table the schema lacks ends the whole
// run through qFatal, because every dataset below is built from these lists.
QStringList columnsOf(const QString& table)
{
    const TableMeta* meta = Schema::find(table);
    if (!meta)
        qFatal("no table %s in the schema", qPrintable(table));
    QStringList names;
    for (const ColumnMeta& column : meta->columns)
        names << column.name;
    return names;
}

// What a template's selection query returns in "fbSelect" (and the SQL
// query in "fQuerySQL"): the columns of the query the program runs for it.
QStringList selectColumns(const QString& document)
{
    // The register is chosen by the document's name prefix. Its selection has columns of its own,
    // which no single schema table gives, so they are listed here by hand.
    if (document.startsWith(QStringLiteral("Реестр")))
        return {QStringLiteral("DatePrint"), QStringLiteral("Number"),
                QStringLiteral("Cust_Name"), QStringLiteral("Cust_TypeUser"),
                QStringLiteral("Cust_Firm"), QStringLiteral("Cust_People"),
                QStringLiteral("Summ"),      QStringLiteral("PDV"),
                QStringLiteral("TaxSumm")};
    if (document.startsWith(QStringLiteral("Список отобранных")))
        // The columns both variants of the selection have.
        return {QStringLiteral("ID_Agreement"),   QStringLiteral("Score_Num"),
                QStringLiteral("Score_Date"),     QStringLiteral("Agreement_Num"),
                QStringLiteral("Agreement_Date"), QStringLiteral("Cust_Name"),
                QStringLiteral("Summ"),           QStringLiteral("Payment_Sum"),
                QStringLiteral("ID_Object"),      QStringLiteral("IKN"),
                QStringLiteral("Address"),        QStringLiteral("Area")};
    // Every other template, the period report among them, sees the Agreement table's columns in
    // fbSelect. seedSelection later tells the three shapes apart by whether DatePrint or IKN is
    // among the fields.
    return columnsOf(QStringLiteral("Agreement"));
}

// A dataset a template reads: its report name (empty for one reached only
// by a "dmN." path), its path, and its fields.
struct Source
{
    // Name the template uses for the dataset, which findSource matches without regard to case. It
    // is empty for the data-module tables that are reached only through GetValue, LocateData or
    // RecordCount.
    QString reportName;
    // A "dmN.Name" path. Lower-cased, it is SeededJournal's map key, and findSource also matches a
    // template's name against it.
    QString path;
    // Fields the dataset offers. Its ListDataset is built with exactly these columns, and
    // namesExist checks template field names against this list without regard to case.
    QStringList fields;
};

// The report datasets and data-module datasets the templates read, with the
// fields their queries give (table columns and calculated fields).
std::vector<Source> sourcesFor(const QString& document)
{
    // Table columns followed by the calculated fields the program's query adds. For example,
    // fbAgreement gets Agreement's columns plus Summ, S and AgrTree.
    const auto table = [](const QString& name, const QStringList& extra = {}) {
        return columnsOf(name) + extra;
    };
    // Fields of the payment link rows that the AgrPayLnk table does not have. They are spelt with
    // lower-case "num" and "date", and seed uses exactly these spellings.
    const QStringList linkFields = {
        QStringLiteral("Score_num"),     QStringLiteral("Score_date"),
        QStringLiteral("Agreement_num"), QStringLiteral("Agreement_date"),
        QStringLiteral("Cust_Name"),     QStringLiteral("Summ")};
    // The same list is used for every template except fbSelect, whose fields depend on the
    // document. The four dm2 entries have no report name, so addTo leaves them out of the report.
    return {
        {QStringLiteral("fbAgreement"), QStringLiteral("dm1.QbAgreement"),
         table(QStringLiteral("Agreement"),
               {QStringLiteral("Summ"), QStringLiteral("S"), QStringLiteral("AgrTree")})},
        {QStringLiteral("fbAgrObject"), QStringLiteral("dm1.TbAgrObject"),
         table(QStringLiteral("AgrObject"), {QStringLiteral("S")})},
        {QStringLiteral("fbAgrUser"), QStringLiteral("dm1.TbAgrUser"),
         table(QStringLiteral("AgrUser"))},
        {QStringLiteral("fbAgrService"), QStringLiteral("dm1.TbAgrService"),
         table(QStringLiteral("AgrService"))},
        {QStringLiteral("fbPayment"), QStringLiteral("dm1.QbPayment"),
         table(QStringLiteral("AgrPay"),
               {QStringLiteral("ListName"), QStringLiteral("TypeOrder")})},
        {QStringLiteral("fbPaymentLnk"), QStringLiteral("dm1.TbPaymentLnk"),
         table(QStringLiteral("AgrPayLnk"), linkFields)},
        {QStringLiteral("fbTaxBlank"), QStringLiteral("dm1.QbTaxBlank"),
         table(QStringLiteral("AgrTax"))},
        {QStringLiteral("fbTaxBlankLnk"), QStringLiteral("dm1.TbTaxBlankLnk"),
         table(QStringLiteral("AgrTaxLnk"),
               {QStringLiteral("PaymentDate"), QStringLiteral("Number"), QStringLiteral("Summ"),
                QStringLiteral("ID_TypePayment"), QStringLiteral("Firm_Name")})},
        {QStringLiteral("fbPeople"), QStringLiteral("dm1.QbPeople"),
         table(QStringLiteral("People"))},
        {QStringLiteral("fbFirm"), QStringLiteral("dm1.QbFirm"), table(QStringLiteral("Firm"))},
        {QStringLiteral("fbWorking"), QStringLiteral("dm1.TbWorking"),
         table(QStringLiteral("Working"), {QStringLiteral("People")})},
        {QStringLiteral("fbBankScore"), QStringLiteral("dm1.TbBankScore"),
         table(QStringLiteral("BankScore"), {QStringLiteral("BankName")})},
        {QStringLiteral("fbBank"), QStringLiteral("dm1.QbBank"), table(QStringLiteral("Bank"))},
        {QStringLiteral("fbSelect"), QStringLiteral("dm1.QbSelect"), selectColumns(document)},
        {QStringLiteral("fQuerySQL"), QStringLiteral("dm1.QuerySQL"),
         table(QStringLiteral("AgrDoc"))},
        {QStringLiteral("frxCostSrv"), QStringLiteral("dm4.TbCostSrv"),
         table(QStringLiteral("CostSrv"))},
        {QStringLiteral("frxCostLnk"), QStringLiteral("dm4.TbCostLnk"),
         table(QStringLiteral("CostLnk"))},
        {QStringLiteral("frxCostParam"), QStringLiteral("dm4.TbCostParam"),
         table(QStringLiteral("CostParam"))},
        {QStringLiteral("frxCostValue"), QStringLiteral("dm4.TbCostValue"),
         table(QStringLiteral("CostValue"), {QStringLiteral("FullName")})},
        {QString(), QStringLiteral("dm2.TbTypeWorking"), table(QStringLiteral("TypeWorking"))},
        {QString(), QStringLiteral("dm2.TbTypeActivity"), table(QStringLiteral("TypeActivity"))},
        {QString(), QStringLiteral("dm2.TbTypeWork"), table(QStringLiteral("TypeWork"))},
        {QString(), QStringLiteral("dm2.TbTypeBlank"), table(QStringLiteral("TypeBlank"))},
    };
}

// Returns the first source whose report name or path equals the given name, ignoring case, so a
// template may cite either "fbFirm" or "dm1.QbFirm". It returns null when none matches, which
// namesExist reports as a missing dataset.
const Source* findSource(const std::vector<Source>& all, const QString& name)
{
    for (const Source& source : all)
        if (source.reportName.compare(name, Qt::CaseInsensitive) == 0 ||
            source.path.compare(name, Qt::CaseInsensitive) == 0)
            return &source;
    return nullptr;
}

// The [expression] parts of a text; brackets inside quotes do not count.
QStringList bracketParts(const QString& text)
{
    QStringList parts;
    // depth counts open brackets, so nested brackets stay in one part: "[a[b]c]" gives "a[b]c". A
    // ']' at depth 0 is ignored, and a '[' that is never closed yields no part.
    int depth = 0;
    qsizetype start = -1;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside a quote, every character, brackets included, is skipped until the same quote
        // character appears again. So "[IIF(x, ']', y)]" gives the single part "IIF(x, ']', y)".
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (depth > 0 && (c == u'\'' || c == u'"')) {
            quote = c;
        } else if (c == u'[') {
            // start is set only at the outermost '[' and points just past it. Inner brackets only
            // raise depth.
            if (depth++ == 0)
                start = i + 1;
        } else if (c == u']' && depth > 0 && --depth == 0) {
            // The part leaves out both outer brackets and is taken only when depth returns to
            // zero.
            parts << text.mid(start, i - start);
        }
    }
    return parts;
}

// Page#, TotalPages# and Line# as the report's texts pass them on: <Page#>.
QString withSystemNames(const QString& expression)
{
    // The lookbehind blocks a match after a letter, digit, underscore or '<'. An already wrapped
    // "<Page#>" therefore stays as it is, and "Page# of TotalPages#" becomes "<Page#> of
    // <TotalPages#>". Matching ignores case, so "page#" is wrapped too.
    static const QRegularExpression names(QStringLiteral("(?<![\\w<])(Page|TotalPages|Line)#"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result = expression;
    // \1 puts back the matched name in the case it had.
    return result.replace(names, QStringLiteral("<\\1#>"));
}

// Every text, condition and variable expression of a template.
QStringList expressionsOf(const report::ReportTemplate& reportTemplate)
{
    // Collects variable expressions, non-empty band conditions and the bracketed parts of text
    // objects, in that order. Objects of any other kind add nothing, and names such as Page# are
    // wrapped before being added.
    QStringList expressions;
    for (const report::ReportVariable& variable : reportTemplate.variables)
        expressions << variable.expression;
    for (const report::ReportPage& page : reportTemplate.pages)
        for (const report::Band& band : page.bands) {
            if (!band.condition.isEmpty())
                expressions << band.condition;
            for (const report::ReportObject& object : band.objects)
                if (const auto* text = std::get_if<report::TextObject>(&object))
                    for (const QString& part : bracketParts(text->text))
                        expressions << withSystemNames(part);
        }
    return expressions;
}

// --- the seeded journal ------------------------------------------------------

QDateTime day(int year, int month, int dayOfMonth)
{
    // QDate::startOfDay gives midnight of that day in local time, so every seeded date is a
    // QDateTime.
    return QDate(year, month, dayOfMonth).startOfDay();
}

// The empty value a data module's GetValue gives for a Null of the column.
QVariant emptyValue(const Source& source, const QString& field)
{
    // The part after the first dot names the data-module dataset: "dm1.QbFirm" gives "QbFirm".
    const QString table = source.path.section(u'.', 1);
    // Only these six datasets are mapped to a schema table. Any other dataset, an unknown column,
    // or a Varchar or Memo column yields an empty string. A Bit column yields false, and every
    // other column type yields 0; for example, a Null numeric column of QbAgreement comes back as
    // 0.
    static const std::map<QString, QString> tables = {
        {QStringLiteral("QbFirm"), QStringLiteral("Firm")},
        {QStringLiteral("QbPeople"), QStringLiteral("People")},
        {QStringLiteral("TbBankScore"), QStringLiteral("BankScore")},
        {QStringLiteral("TbWorking"), QStringLiteral("Working")},
        {QStringLiteral("QbAgreement"), QStringLiteral("Agreement")},
        {QStringLiteral("QbTaxBlank"), QStringLiteral("AgrTax")},
    };
    const auto found = tables.find(table);
    const TableMeta* meta = found == tables.end() ? nullptr : Schema::find(found->second);
    const ColumnMeta* column = meta ? meta->column(field) : nullptr;
    if (!column || column->type == ColumnType::Varchar || column->type == ColumnType::Memo)
        return QString();
    return column->type == ColumnType::Bit ? QVariant(false) : QVariant(0);
}

// One agreement of customer kind 1 (a person) or 3 (a firm) with two plots,
// its estimate, a payment, a tax invoice and the documents it received, as
// the report datasets show them; the data modules' datasets that templates
// reach by path read the same rows.
// The seeded rows: as a firm enters them, with every optional value left
// empty, or with the longest names and addresses a firm has.
enum class Seed
{
    Usual,
    Sparse,
    Long
};

// Holds one ListDataset per entry of sourcesFor(document), keyed by lower-case path, and links
// detail tables to their masters. It fills them with one agreement and serves the data-module
// functions over the same objects. The report and the functions share each dataset, so a cursor
// moved by LocateData is the cursor a band reads.
class SeededJournal
{
public:
    // customerKind above 2 seeds a firm customer, and anything else seeds a person. variant picks
    // usual, sparse or long values, and registerRows shapes only the register's selection in
    // seedSelection.
    SeededJournal(const QString& document, int customerKind, Seed variant = Seed::Usual,
                  int registerRows = 2)
        : m_variant(variant), m_registerRows(registerRows)
    {
        // Each dataset is named by its report name, or by its path when it has none. Only the
        // paths the Source list gives become keys.
        for (const Source& source : sourcesFor(document))
            m_datasets.emplace(
                source.path.toLower(),
                Entry{source, std::make_shared<ListDataset>(
                                  source.reportName.isEmpty() ? source.path : source.reportName,
                                  source.fields)});
        // Links are made only between datasets present in the map, each pairing the same field
        // name on both sides, for example TbAgrObject to QbAgreement by ID_Agreement. The cost
        // tables form a chain: CostSrv hangs off the agreement, CostLnk off CostSrv, and CostParam
        // and CostValue off CostLnk.
        link(QStringLiteral("dm1.TbAgrObject"), QStringLiteral("dm1.QbAgreement"),
             QStringLiteral("ID_Agreement"));
        link(QStringLiteral("dm1.TbBankScore"), QStringLiteral("dm1.QbFirm"),
             QStringLiteral("ID_Firm"));
        link(QStringLiteral("dm1.TbWorking"), QStringLiteral("dm1.QbFirm"),
             QStringLiteral("ID_Firm"));
        link(QStringLiteral("dm1.TbTaxBlankLnk"), QStringLiteral("dm1.QbTaxBlank"),
             QStringLiteral("ID_AgrTax"));
        link(QStringLiteral("dm1.TbPaymentLnk"), QStringLiteral("dm1.QbPayment"),
             QStringLiteral("ID_AgrPay"));
        link(QStringLiteral("dm4.TbCostSrv"), QStringLiteral("dm1.QbAgreement"),
             QStringLiteral("ID_Agreement"));
        link(QStringLiteral("dm4.TbCostLnk"), QStringLiteral("dm4.TbCostSrv"),
             QStringLiteral("ID_Service"));
        link(QStringLiteral("dm4.TbCostParam"), QStringLiteral("dm4.TbCostLnk"),
             QStringLiteral("ID_CostLnk"));
        link(QStringLiteral("dm4.TbCostValue"), QStringLiteral("dm4.TbCostLnk"),
             QStringLiteral("ID_CostLnk"));
        seed(customerKind);
        // After seeding, each cursor is put back on its first row before a report or a function
        // reads it.
        for (auto& [path, entry] : m_datasets)
            entry.dataset->first();
    }

    // Only named datasets go into the report. The dm2 tables stay reachable only through the
    // functions below. Iterating the std::map hands the datasets over sorted by lower-case path.
    void addTo(report::Report& report) const
    {
        for (const auto& [path, entry] : m_datasets)
            if (!entry.source.reportName.isEmpty())
                report.addDataset(entry.dataset);
    }

    // Stand-ins of the data modules' dataset functions over the seeded rows.
    void registerDataFunctions(report::FunctionRegistry& functions)
    {
        // Category under which the three dataset functions are added. registerFunctions uses the
        // same text for its own additions.
        const QString category = QStringLiteral("Tarn функции");
        // LocateData finds the dataset by path, ignoring case. It returns true only when some
        // row's field, compared as a string, equals the sought value, and it leaves the cursor on
        // that row. The lambdas capture this, so the journal must outlive every use of the
        // report's functions; PreparedDocument and amountsInWords declare the journal before the
        // report, so it is destroyed after it.
        functions.addFunction(
            QStringLiteral("Function LocateData( DataBaseName, FieldName, SeekedText: String): "
                           "Boolean"),
            category, [this](const QVariantList& a) {
                ListDataset* d = dataset(a.value(0).toString());
                return QVariant(d && locate(*d, a.value(1).toString(), a.value(2)));
            });
        functions.addFunction(
            QStringLiteral("Function GetValue( DataBaseName, FieldName: String): Variant"),
            category, [this](const QVariantList& a) {
                // An unknown dataset or field gives false rather than a Null. A Null value is
                // replaced by emptyValue for its column, so a template that joins it into a
                // sentence sees "" or 0 instead.
                const auto found = m_datasets.find(a.value(0).toString().toLower());
                if (found == m_datasets.end() ||
                    !found->second.dataset->hasField(a.value(1).toString()))
                    return QVariant(false);
                const QVariant value = found->second.dataset->value(a.value(1).toString());
                return value.isNull() ? emptyValue(found->second.source, a.value(1).toString())
                                      : value;
            });
        functions.addFunction(
            QStringLiteral("Function RecordCount( DataBaseName: String): Integer"), category,
            [this](const QVariantList& a) {
                ListDataset* d = dataset(a.value(0).toString());
                // A path that is not in the map counts as 0 rows.
                return QVariant(d ? d->recordCount() : 0);
            });
    }

private:
    // The Source is kept beside its dataset so that GetValue can find the table behind a path and
    // the type of a Null column.
    struct Entry
    {
        Source source;
        std::shared_ptr<ListDataset> dataset;
    };

    // Looks the path up lower-cased and returns null when it is absent. add and seedSelection
    // dereference the result, and every path they pass is one that sourcesFor lists.
    ListDataset* dataset(const QString& path) const
    {
        const auto found = m_datasets.find(path.toLower());
        return found == m_datasets.end() ? nullptr : found->second.dataset.get();
    }

    // A Null sought value finds nothing and leaves the cursor where it was. Otherwise the scan
    // starts at the first row and compares string forms, so 7 matches "7". It ends either on the
    // found row or past the last row.
    static bool locate(ListDataset& d, const QString& field, const QVariant& value)
    {
        if (value.isNull())
            return false;
        for (d.first(); !d.eof(); d.next())
            if (d.value(field).toString() == value.toString())
                return true;
        return false;
    }

    // Does nothing when either end is missing from the map.
    void link(const QString& detail, const QString& master, const QString& field)
    {
        if (dataset(detail) && dataset(master))
            dataset(detail)->linkTo(dataset(master), field, field);
    }

    // Builds the row in the dataset's field order, so fields the map leaves out stay as invalid
    // QVariants. A key that is not a field of the dataset aborts the run with qFatal, so a
    // misspelt seed field cannot pass silently.
    void add(const QString& path, const QVariantMap& values)
    {
        ListDataset* d = dataset(path);
        QVariantList row;
        for (const QString& field : d->fieldNames())
            row << values.value(field);
        for (const QString& given : values.keys())
            if (!d->fieldNames().contains(given))
                qFatal("seed: no field %s in %s", qPrintable(given), qPrintable(path));
        d->addRow(row);
    }

    // An address as the variant has it: a long one runs over several lines.
    QString address(const char* text) const
    {
        const QString usual = QString::fromUtf8(text);
        // Only the Long variant lengthens an address, adding a tail long enough to run over
        // several lines of an address box. The other variants return the text as given.
        return m_variant == Seed::Long
                   ? usual + QStringLiteral(", Бориспільський район, Київська область, 08300, "
                                            "Україна, житловий масив «Сонячна долина», секція 4, "
                                            "під'їзд 2, поверх 9")
                   : usual;
    }

    void seed(int customerKind)
    {
        // Kind 3, or any kind above 2, is a firm, and kind 1 is a person. The Sparse flag decides
        // which optional values stay Null below.
        const bool firm = customerKind > 2;
        const bool sparse = m_variant == Seed::Sparse;
        // The Long variant lengthens only a firm's name. A person customer has the same name in
        // every variant.
        const QString customer =
            firm ? (m_variant == Seed::Long
                        ? QStringLiteral("Товариство з обмеженою відповідальністю «Агрофірма "
                                         "Нива-Південь плюс» Бориспільського району")
                        : QStringLiteral("ТОВ «Нива»"))
                 : QStringLiteral("Петренко Іван Петрович");
        // Summ 1234.5 includes Sum_PDV 205.75, so the amount before VAT is 1234.5 − 205.75 =
        // 1028.75, and the invoice is expected to print "1 028,75". A person customer leaves
        // Cust_Firm and Cust_BankScore Null and is People 11. A firm customer is Firm 2 with bank
        // score 200 and signatory People 12.
        add(QStringLiteral("dm1.QbAgreement"),
            {{"ID_Agreement", 7},
             {"Score_Num", "Р-0042"},
             {"Score_Date", day(2026, 3, 5)},
             {"Agreement_Num", "Д-0042"},
             {"Agreement_Date", day(2026, 3, 5)},
             {"Akt_Num", "А-0042"},
             {"Akt_Date", day(2026, 4, 10)},
             {"Reg_Firm", 1},
             {"Reg_People", 10},
             {"Reg_BankScore", 100},
             {"Cust_TypeUser", customerKind},
             {"Cust_Firm", firm ? QVariant(2) : QVariant()},
             {"Cust_People", firm ? 12 : 11},
             {"Cust_BankScore", firm ? QVariant(200) : QVariant()},
             {"Cust_Name", customer},
             {"Sum_Full", 1500.0},
             {"Sum_Real", 1234.5},
             {"Summ", 1234.5},
             {"Sum_PDV", 205.75},
             {"Sum_Before", 600.0},
             {"Termin", 30},
             {"Termin_Date", sparse ? QVariant() : day(2026, 4, 20)},
             {"ID_TypeWork", 3}});
        // The first of the agreement's two plots. With the second plot below, S gives 0.25 + 0.12
        // = 0.37 and Summ gives 800 + 434.5 = 1234.5, the figures the contract and the plot list
        // are expected to show as "0,3700" and "1 234,50".
        add(QStringLiteral("dm1.TbAgrObject"), {{"ID_Agreement", 7},
                                                {"IKN", "3220881200:03:001:0015"},
                                                {"Address", "с. Гора, вул. Садова, 5"},
                                                {"Area", 2500.0},
                                                {"S", 0.25},
                                                {"Summ", 800.0}});
        add(QStringLiteral("dm1.TbAgrObject"), {{"ID_Agreement", 7},
                                                {"IKN", "3220881200:03:001:0016"},
                                                {"Address", "с. Гора, вул. Садова, 7"},
                                                {"Area", 1200.0},
                                                {"S", 0.12},
                                                {"Summ", 434.5}});
        // Firm 1 is the supplier, the agreement's Reg_Firm. The Sparse variant leaves its License
        // Null.
        add(QStringLiteral("dm1.QbFirm"),
            {{"ID_Firm", 1},
             {"Name_Who", "ТОВ «Геодезист»"},
             {"ID_Code", "12345678"},
             {"ID_Taxpdv", "123456789012"},
             {"Address", address("м. Бориспіль, вул. Київський шлях, 1")},
             {"Phone", "(04595) 1-23-45"},
             {"License", sparse ? QVariant() : "АВ № 123456"}});
        // Firm 2 is the customer firm. It carries the same name text as the agreement's Cust_Name
        // in every variant.
        add(QStringLiteral("dm1.QbFirm"), {{"ID_Firm", 2},
                                           {"Name_Who", customer},
                                           {"ID_Code", "87654321"},
                                           {"ID_Taxpdv", "210987654321"},
                                           {"Address", address("с. Гора, вул. Польова, 2")},
                                           {"Phone", "(04595) 5-43-21"}});
        // Bank accounts 100 and 200 match the agreement's Reg_BankScore and Cust_BankScore.
        // Through ID_Firm, each is linked to its firm in QbFirm.
        add(QStringLiteral("dm1.TbBankScore"), {{"ID_BankScore", 100},
                                                {"ID_Firm", 1},
                                                {"ID_Bank", 300001},
                                                {"CountNumber", "26001234567890"},
                                                {"BankName", "АТ «Перший банк»"}});
        add(QStringLiteral("dm1.TbBankScore"), {{"ID_BankScore", 200},
                                                {"ID_Firm", 2},
                                                {"ID_Bank", 300002},
                                                {"CountNumber", "26009876543210"},
                                                {"BankName", "АТ «Другий банк»"}});
        // Person 10 is the supplier's signatory, the agreement's Reg_People. The three Family
        // fields hold three grammatical forms of one name.
        add(QStringLiteral("dm1.QbPeople"), {{"ID_People", 10},
                                             {"Family", "Коваль Олег Степанович"},
                                             {"Family2", "Ковалю Олегу Степановичу"},
                                             {"Family3", "Коваля Олега Степановича"}});
        // Person 11 is the private customer. Sparse drops all four passport fields, and
        // emptyValuesLeaveNoWords relies on that.
        add(QStringLiteral("dm1.QbPeople"),
            {{"ID_People", 11},
             {"Family", "Петренко Іван Петрович"},
             {"Family2", "Петренку Івану Петровичу"},
             {"Family3", "Петренка Івана Петровича"},
             {"Pas_Serial", sparse ? QVariant() : "СО"},
             {"Pas_Number", sparse ? QVariant() : "123456"},
             {"Pas_Take", sparse ? QVariant() : "Бориспільським РВ ГУ МВС"},
             {"Pas_Date", sparse ? QVariant() : day(2001, 5, 15)},
             {"Taxcode", "2345678901"},
             {"Address", address("с. Гора, вул. Садова, 5")}});
        add(QStringLiteral("dm1.QbPeople"), {{"ID_People", 12},
                                             {"Family", "Сидоренко Марія Іванівна"},
                                             {"Family2", "Сидоренко Марії Іванівні"},
                                             {"Family3", "Сидоренко Марії Іванівни"}});
        // Working rows tie each firm to its signatory. Firm 1 goes to person 10 with post 1, and
        // firm 2 goes to person 12 with post 2 and activity 1, the rows the looked-up post and
        // activity names come from.
        add(QStringLiteral("dm1.TbWorking"),
            {{"ID_Working", 1}, {"ID_Firm", 1}, {"ID_People", 10}, {"ID_TypeWorking", 1}});
        add(QStringLiteral("dm1.TbWorking"), {{"ID_Working", 2},
                                              {"ID_Firm", 2},
                                              {"ID_People", 12},
                                              {"ID_TypeWorking", 2},
                                              {"ID_TypeActivity", 1}});
        // Posts 1 and 2 are looked up by ID_TypeWorking, each in three grammatical forms matching
        // the people's Family fields.
        add(QStringLiteral("dm2.TbTypeWorking"), {{"ID_TypeWorking", 1},
                                                  {"Name", "директор"},
                                                  {"Name2", "директору"},
                                                  {"Name3", "директора"}});
        add(QStringLiteral("dm2.TbTypeWorking"),
            {{"ID_TypeWorking", 2}, {"Name", "Голова"}, {"Name2", "голові"}, {"Name3", "голови"}});
        add(QStringLiteral("dm2.TbTypeActivity"),
            {{"ID_TypeActivity", 1}, {"Name_Who", "довіреність"}, {"Name_Whom", "довіреності"}});
        add(QStringLiteral("dm2.TbTypeWork"),
            {{"ID_TypeWork", 3},
             {"Name", "Виготовлення технічної документації щодо встановлення меж земельної "
                      "ділянки в натурі"}});
        add(QStringLiteral("dm2.TbTypeBlank"),
            {{"ID_TypeBlank", 1}, {"Name", "Правовстановлюючий документ"}});
        // Tax invoice 5. Its link row below carries ID_AgrPay 9, the payment seeded after it.
        add(QStringLiteral("dm1.QbTaxBlank"), {{"ID_AgrTax", 5},
                                               {"Number", "17"},
                                               {"DatePrint", day(2026, 3, 10)},
                                               {"Reg_Firm", 1},
                                               {"Reg_People", 10},
                                               {"Cust_TypeUser", customerKind},
                                               {"Cust_Firm", firm ? QVariant(2) : QVariant()},
                                               {"Cust_People", 11},
                                               {"Cust_Name", customer},
                                               {"Summ", 1234.5},
                                               {"PDV", 205.75}});
        add(QStringLiteral("dm1.TbTaxBlankLnk"), {{"ID_AgrTax", 5},
                                                  {"ID_AgrPay", 9},
                                                  {"PaymentDate", day(2026, 3, 7)},
                                                  {"Number", "ПД-9"},
                                                  {"Summ", 1234.5}});
        add(QStringLiteral("dm1.QbPayment"), {{"ID_AgrPay", 9},
                                              {"Number", "ПД-9"},
                                              {"PaymentDate", day(2026, 3, 7)},
                                              {"Firm_Name", customer},
                                              {"Summ", 1234.5}});
        add(QStringLiteral("dm1.TbPaymentLnk"), {{"ID_AgrPay", 9},
                                                 {"ID_Agreement", 7},
                                                 {"Score_num", "Р-0042"},
                                                 {"Score_date", day(2026, 3, 5)},
                                                 {"Agreement_num", "Д-0042"}});
        // Estimate header: Sum_Field 900 + Sum_Cameral 600 = Summ 1500. That equals the two cost
        // lines below (900 + 600) and the EstimateWorks variable set in prepareDocument.
        add(QStringLiteral("dm4.TbCostSrv"), {{"ID_Agreement", 7},
                                              {"ID_Service", 4},
                                              {"Name", "Збірник цін на роботи із землеустрою"},
                                              {"Summ", 1500.0},
                                              {"Sum_Field", 900.0},
                                              {"Sum_Cameral", 600.0}});
        add(QStringLiteral("dm4.TbCostLnk"), {{"ID_CostLnk", 20},
                                              {"ID_Agreement", 7},
                                              {"ID_Service", 4},
                                              {"Number", 1},
                                              {"Name", "Топографо-геодезичні роботи"},
                                              {"Sum", 900.0},
                                              {"Kof", 1.2},
                                              {"Calculation", "750,00 × 1,2"}});
        add(QStringLiteral("dm4.TbCostLnk"), {{"ID_CostLnk", 21},
                                              {"ID_Agreement", 7},
                                              {"ID_Service", 4},
                                              {"Number", 2},
                                              {"Name", "Камеральні роботи"},
                                              {"Sum", 600.0},
                                              {"Kof", 1.0},
                                              {"Calculation", "(1200*1 +300*1)*0,4"}});
        // The parameter value 0.37 is the plots' total S.
        add(QStringLiteral("dm4.TbCostParam"),
            {{"ID_CostLnk", 20}, {"Name", "Площа ділянки, га"}, {"PValue", 0.37}});
        add(QStringLiteral("dm4.TbCostValue"), {{"ID_CostLnk", 20},
                                                {"Name", "Зйомка ділянки"},
                                                {"FullName", "Зйомка ділянки"},
                                                {"Calculation", "0,37 га × 2027,03"},
                                                {"SumValue", 750.0}});
        // A table row of a section of its own sum, as the calculation leaves it.
        add(QStringLiteral("dm4.TbCostValue"), {{"ID_CostLnk", 21},
                                                {"Name", "Табл. 1"},
                                                {"Description", "А = 1200*1; В = 300*1"},
                                                {"FullName", "Табл. 1, А = 1200*1; В = 300*1"},
                                                {"A", 1200.0},
                                                {"B", 300.0}});
        // One received document of blank type 1, for the documents-received act. Its blank name
        // comes from dm2.TbTypeBlank.
        add(QStringLiteral("dm1.QuerySQL"), {{"ID_AgrDoc", 1},
                                             {"ID_Agreement", 7},
                                             {"ID_TypeBlank", 1},
                                             {"NOTE", "Державний акт на право власності"},
                                             {"Doc_Num", "ЯЯ 123456"},
                                             {"DateTake", day(2026, 3, 6)}});
        // The selection is seeded last, and its shape depends on the fields sourcesFor gave
        // fbSelect for this document.
        seedSelection();
    }

    // The fields of fbSelect decide the rows. DatePrint means the register, IKN means the
    // selected-records list, and anything else means the Agreement-shaped selection the period
    // report reads.
    void seedSelection()
    {
        ListDataset* select = dataset(QStringLiteral("dm1.QbSelect"));
        if (select->hasField(QStringLiteral("DatePrint"))) {
            // The VAT of each row is its invoice's, whatever the rate.
            add(QStringLiteral("dm1.QbSelect"), {{"DatePrint", day(2026, 3, 10)},
                                                 {"Number", "17"},
                                                 {"Cust_Name", "ТОВ «Нива»"},
                                                 {"Cust_TypeUser", 3},
                                                 {"Cust_Firm", 2},
                                                 {"Summ", 1200.0},
                                                 {"PDV", 200.0},
                                                 {"TaxSumm", 1200.0}});
            // Rows after the first are person invoices numbered 18, 19 and so on. With
            // m_registerRows = 2, the totals are 1200 + 600 = 1800 and 200 + 100 = 300, the
            // figures prepares expects. A value of 1 or less leaves only the firm's row.
            for (int row = 1; row < m_registerRows; ++row)
                add(QStringLiteral("dm1.QbSelect"), {{"DatePrint", day(2026, 3, 12)},
                                                     {"Number", QString::number(17 + row)},
                                                     {"Cust_Name", "Петренко Іван Петрович"},
                                                     {"Cust_TypeUser", 1},
                                                     {"Cust_People", 11},
                                                     {"Summ", 600.0},
                                                     {"PDV", 100.0},
                                                     {"TaxSumm", 600.0}});
        } else if (select->hasField(QStringLiteral("IKN"))) {
            add(QStringLiteral("dm1.QbSelect"), {{"ID_Agreement", 7},
                                                 {"Score_Num", "Р-0042"},
                                                 {"Score_Date", day(2026, 3, 5)},
                                                 {"Agreement_Num", "Д-0042"},
                                                 {"Cust_Name", "Петренко Іван Петрович"},
                                                 {"IKN", "3220881200:03:001:0015"},
                                                 {"Address", "с. Гора, вул. Садова, 5"},
                                                 {"Area", 2500.0}});
        } else {
            // Two agreements. The first is paid, with its payment sum and date. The second carries
            // fDelete 1, and the period-report row of prepares expects both its number Р-0043 and
            // the word "вилучено" on the pages.
            add(QStringLiteral("dm1.QbSelect"), {{"ID_Agreement", 7},
                                                 {"Score_Num", "Р-0042"},
                                                 {"Score_Date", day(2026, 3, 5)},
                                                 {"Cust_Name", "Петренко Іван Петрович"},
                                                 {"Sum_Full", 1500.0},
                                                 {"Sum_Real", 1234.5},
                                                 {"Payment_Sum", 1234.5},
                                                 {"Payment_Date", day(2026, 3, 7)}});
            add(QStringLiteral("dm1.QbSelect"), {{"ID_Agreement", 8},
                                                 {"Score_Num", "Р-0043"},
                                                 {"Score_Date", day(2026, 3, 9)},
                                                 {"Cust_Name", "ТОВ «Нива»"},
                                                 {"Sum_Full", 765.5},
                                                 {"fDelete", 1}});
        }
    }

    // Keyed by lower-case path, so every lookup here ignores the case the template used.
    std::map<QString, Entry> m_datasets;
    Seed m_variant = Seed::Usual;
    int m_registerRows = 2;
};

// The functions of the program's report library; where the library is not
// built yet, stand-ins that keep the templates preparing. Returns whether the
// library's amounts in words are there.
bool registerFunctions(report::Report& report, SeededJournal& journal, std::shared_ptr<void>& keep)
{
    report::FunctionRegistry& functions = report.functions();
#ifdef VORN_HAVE_TARN_LIB
    // The returned handle is stored in keep, so whatever the library created lasts as long as the
    // caller's shared_ptr does.
    keep = TfrxTarnLib::Create(functions, TarnLinks{});
#else
    Q_UNUSED(keep);
#endif
    // Checked before any fallback is added, so the result tells whether the library itself
    // supplied SumWrite. amountsInWords skips its rows when it did not.
    const bool words = functions.function(QStringLiteral("SumWrite")) != nullptr;
    const QString category = QStringLiteral("Tarn функции");
    // The name is cut out of the declaration: "Function SumWrite( Summ: ..." gives "Function
    // SumWrite" before the '(' and then "SumWrite" as its second word. A function is added only
    // when none of that name is registered yet, so the library's own version is kept.
    const auto standIn = [&](const char* declaration, report::ReportFunction::Body body) {
        const QString text = QString::fromUtf8(declaration);
        if (!functions.function(text.section(u'(', 0, 0).section(u' ', 1).trimmed()))
            functions.addFunction(text, category, std::move(body));
    };
    // When these are used, amounts and dates in words come out as empty strings, and ShortFamily
    // returns its argument unchanged.
    standIn("Function SumWrite( Summ: Extended; ShowCent: Boolean): String",
            [](const QVariantList&) { return QVariant(QString()); });
    standIn("Function DateWrite( e: Extended): String",
            [](const QVariantList&) { return QVariant(QString()); });
    standIn("Function ShortFamily( Family: String): String",
            [](const QVariantList& a) { return a.value(0); });
    // The dataset functions are always added, after the library's, and read the journal's seeded
    // rows.
    journal.registerDataFunctions(functions);
    return words;
}

// Loads and prepares a template with the variables the program publishes
// before every print; false (the test failed) when an error was raised.
bool prepareDocument(report::Report& report, const QString& document)
{
    // Variables are set before the template loads. The estimate figures agree with each other:
    // expertise is 3 % of 1500 = 45; VAT is 20 % of 1500 + 45 = 1545, which is 309; and 1500 + 45
    // + 309 = 1854, the column the estimate template is expected to print.
    report::ScriptVariables& variables = report.scriptVariables();
    variables.set(QStringLiteral("NamePlace"), QStringLiteral("м. Бориспіль"));
    variables.set(QStringLiteral("TeminBefore"), QStringLiteral("7"));
    variables.set(QStringLiteral("TeminAfter"), QStringLiteral("5"));
    variables.set(QStringLiteral("PercentNDS"), QStringLiteral("20"));
    variables.set(QStringLiteral("PercentEDP"), 0);
    variables.set(QStringLiteral("PercentExpertise"), QStringLiteral("3"));
    variables.set(QStringLiteral("EstimateWorks"), 1500.0);
    variables.set(QStringLiteral("EstimateExpertise"), 45.0);
    variables.set(QStringLiteral("EstimateSingleTax"), 0.0);
    variables.set(QStringLiteral("EstimateVAT"), 309.0);
    variables.set(QStringLiteral("EstimateTotal"), 1854.0);
    // A load failure is recorded with QTest::qFail and reported as false. qFail does not leave the
    // test function, so callers must check the result.
    if (!report.loadFromFile(QDir(sources).filePath(document))) {
        QTest::qFail(qPrintable(QStringLiteral("cannot load ") + document), __FILE__, __LINE__);
        return false;
    }
    // Only templates that declare DateFrom get a reporting period. The values are quoted so that
    // the variable expressions evaluate to strings.
    if (report.reportTemplate().variableIndex(QStringLiteral("DateFrom")) >= 0) {
        report.setVariable(QStringLiteral("DateFrom"), QStringLiteral("'01.03.2026'"));
        report.setVariable(QStringLiteral("DateTo"), QStringLiteral("'31.03.2026'"));
    }
    // An AppError raised while preparing fails the test with the document name and the error's
    // text. No other exception type is caught here.
    try {
        report.prepare();
    } catch (const AppError& error) {
        QTest::qFail(qPrintable(document + QStringLiteral(": ") + error.text()), __FILE__,
                     __LINE__);
        return false;
    }
    return true;
}

// Joins the texts of all pages with newlines. No-break space (U+00A0) and narrow no-break space
// (U+202F) become ordinary spaces, so "1 234,50" matches whichever separator the locale groups
// thousands with.
QString allTexts(const report::PreparedReport& pages)
{
    QStringList texts;
    for (int page = 0; page < int(pages.pages.size()); ++page)
        texts << pages.texts(page);
    // Thousands are grouped by the workstation's (no-break) space.
    return texts.join(u'\n').replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
}

// A template prepared over a seeded journal, with the report library's
// functions; `prepared` is false (and the test failed) when it raised an error.
struct PreparedDocument
{
    // The journal is built in the initializer list, then the functions are registered, the
    // datasets added and the template prepared, in that order. Members are destroyed in reverse
    // order, so the report goes before the journal whose this its functions captured.
    PreparedDocument(const QString& document, int customerKind, Seed variant = Seed::Usual,
                     int registerRows = 2)
        : journal(document, customerKind, variant, registerRows)
    {
        registerFunctions(report, journal, library);
        journal.addTo(report);
        prepared = prepareDocument(report, document);
    }
    // The pages are meaningful only when prepared is true; the tests check that first.
    const report::PreparedReport& pages() const { return report.preparedPages(); }

    SeededJournal journal;
    report::Report report;
    std::shared_ptr<void> library;
    bool prepared = false;
};

} // namespace

// Qt Test data-driven slots: each _data slot fills a table, and the test of the same name runs
// once per row, reading it with QFETCH.
class TestTemplates : public QObject
{
    Q_OBJECT

private slots:
    void loadsOnA4_data() { documentRows(); }
    void loadsOnA4();
    void expressionsParse_data() { documentRows(); }
    void expressionsParse();
    void namesExist_data() { documentRows(); }
    void namesExist();
    void prepares_data();
    void prepares();
    void amountsInWords_data();
    void amountsInWords();
    void textsFitTheirBoxes_data();
    void textsFitTheirBoxes();
    void emptyValuesLeaveNoWords_data();
    void emptyValuesLeaveNoWords();
    void registerCountAgrees_data();
    void registerCountAgrees();
    void archiveHoldsTheSources();

private:
    // Adds one "document" row per template in documentNames, with the row named after the file.
    static void documentRows();
};

void TestTemplates::documentRows()
{
    QTest::addColumn<QString>("document");
    for (const QString& name : documentNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Loads with the engine; every page is A4 with its bands on the paper.
void TestTemplates::loadsOnA4()
{
    // Loads the template without a journal; only its layout is checked here.
    QFETCH(QString, document);
    report::Report report;
    QVERIFY2(report.loadFromFile(QDir(sources).filePath(document)), qPrintable(document));
    const report::ReportTemplate& loaded = report.reportTemplate();
    QVERIFY(!loaded.pages.empty());
    for (const report::ReportPage& page : loaded.pages) {
        // A4 in millimetres, compared exactly, for every page of the template.
        QCOMPARE(page.settings.width, 210.0);
        QCOMPARE(page.settings.height, 297.0);
        QVERIFY(!page.bands.empty());
        // Objects are checked against the printable width, with 0.001 allowed for rounding. An
        // unnamed band is reported by its kind.
        const double width = page.settings.printableArea().width();
        for (const report::Band& band : page.bands)
            for (const report::ReportObject& object : band.objects) {
                const QRectF rect = report::base(object).rect;
                QVERIFY2(rect.left() >= 0 && rect.right() <= width + 0.001,
                         qPrintable(QStringLiteral("%1: %2 leaves the paper")
                                        .arg(band.name.isEmpty() ? report::bandKindName(band.kind)
                                                                 : band.name)
                                        .arg(rect.right())));
            }
    }
}

void TestTemplates::expressionsParse()
{
    QFETCH(QString, document);
    report::Report report;
    QVERIFY(report.loadFromFile(QDir(sources).filePath(document)));
    const report::ReportTemplate& loaded = report.reportTemplate();
    try {
        // The whole script is parsed first, so a syntax error in it fails the test before the
        // per-band checks.
        script::Script::parse(loaded.script);
        for (const report::ReportPage& page : loaded.pages)
            for (const report::Band& band : page.bands) {
                // Each band's OnBeforePrint handler must name a procedure of the script. The
                // script is parsed again for every band that has one.
                if (!band.onBeforePrint.isEmpty())
                    QVERIFY2(script::Script::parse(loaded.script).hasProcedure(band.onBeforePrint),
                             qPrintable(band.onBeforePrint));
                for (const report::ReportObject& object : band.objects)
                    if (const auto* text = std::get_if<report::TextObject>(&object))
                        report::MemoText::compile(text->text);
            }
        // Every collected expression must parse on its own. The first AppError ends the test with
        // its text.
        for (const QString& expression : expressionsOf(loaded))
            script::Expression::parse(expression);
    } catch (const AppError& error) {
        QFAIL(qPrintable(error.text()));
    }
}

// Every dataset a band runs over, every Dataset."Field" an expression or the
// script reads, and every field a script function reaches by path exists.
void TestTemplates::namesExist()
{
    QFETCH(QString, document);
    report::Report report;
    QVERIFY(report.loadFromFile(QDir(sources).filePath(document)));
    const report::ReportTemplate& loaded = report.reportTemplate();
    const std::vector<Source> known = sourcesFor(document);
    // Problems are collected rather than failing at the first one, so a single run lists every
    // missing dataset and field.
    QStringList problems;
    // An empty field means that only the dataset is checked. Field names are compared without
    // regard to case.
    const auto check = [&](const QString& dataset, const QString& field) {
        const Source* source = findSource(known, dataset);
        if (!source)
            problems << QStringLiteral("no dataset %1").arg(dataset);
        else if (!field.isEmpty() && !source->fields.contains(field, Qt::CaseInsensitive))
            problems << QStringLiteral("no field %1.%2").arg(dataset, field);
    };
    for (const report::ReportPage& page : loaded.pages)
        for (const report::Band& band : page.bands)
            if (!band.dataset.isEmpty())
                check(band.dataset, {});
    try {
        for (const QString& expression : expressionsOf(loaded))
            for (const QString& name : script::Expression::parse(expression).identifiers())
                if (name.contains(u'.'))
                    check(name.section(u'.', 0, 0), name.section(u'.', 1));
    } catch (const AppError& error) {
        QFAIL(qPrintable(error.text()));
    }
    // The script: Dataset."Field" and the dataset functions' paths and fields.
    static const QRegularExpression quotedField(QStringLiteral("\\b(\\w+)\\.\"(\\w+)\""));
    // Matches GetValue('dm1.QbFirm', 'Name_Who' or the same with LocateData, giving the path and
    // the field, ignoring case.
    static const QRegularExpression pathField(
        QStringLiteral("(?:GetValue|LocateData)\\(\\s*'([\\w.]+)'\\s*,\\s*'(\\w+)'"),
        QRegularExpression::CaseInsensitiveOption);
    // Any call whose first argument is a quoted dmN path, RecordCount included, checks that the
    // dataset exists.
    static const QRegularExpression pathOnly(QStringLiteral("\\(\\s*'(dm\\d\\.\\w+)'"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Expressions are scanned with the script, so quoted fields and function calls in texts are
    // checked too.
    QStringList texts = expressionsOf(loaded);
    texts << loaded.script;
    for (const QString& text : std::as_const(texts)) {
        for (const auto& match : quotedField.globalMatch(text))
            check(match.captured(1), match.captured(2));
        for (const auto& match : pathField.globalMatch(text))
            check(match.captured(1), match.captured(2));
        for (const auto& match : pathOnly.globalMatch(text))
            check(match.captured(1), {});
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestTemplates::prepares_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("customerKind");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("expected");
    // A page count of 0 means the count is not checked. The contracts and document sets use 0.
    const auto row = [](const char* document, int kind, int pages, const QStringList& expected) {
        QTest::newRow(document) << QString::fromUtf8(document) << kind << pages << expected;
    };
    // The supplier's name and the first plot's number appear in several rows' expected texts.
    const QString supplier = QStringLiteral("ТОВ «Геодезист»");
    const QString plot = QStringLiteral("3220881200:03:001:0015");
    // Expected strings are searched as substrings of allTexts. A string with "\n" must appear
    // across the lines of one text or of consecutive texts.
    row("Счёт.fr3", 1, 1,
        {QStringLiteral("РАХУНОК-ФАКТУРА № Р-0042"), supplier, QStringLiteral("26001234567890"),
         QStringLiteral("МФО 300001"), QStringLiteral("Петренко Іван Петрович\nРНОКПП 2345678901"),
         QStringLiteral("Договір № Д-0042"), plot, QStringLiteral("1 028,75"),
         QStringLiteral("1 234,50"), QStringLiteral("205,75")});
    row("Договор для физических лиц.fr3", 1, 0,
        {QStringLiteral("ДОГОВІР № Д-0042"),
         QStringLiteral("в особі директора Коваля Олега Степановича, що діє на підставі статуту "
                        "та ліцензії АВ № 123456, з однієї сторони"),
         QStringLiteral("громадянин(ка) Петренко Іван Петрович, паспорт серія СО № 123456"),
         QStringLiteral("необхідних для виконання Робіт, але не пізніше 20 квітня 2026 року."),
         QStringLiteral("встановлення меж земельної ділянки в натурі"), plot,
         QStringLiteral("1 234,50"), QStringLiteral("0,3700"),
         QStringLiteral("персональних даних")});
    row("Договор для юридических лиц.fr3", 3, 0,
        {QStringLiteral("ТОВ «Нива» (далі – Замовник), в особі голови Сидоренко Марії Іванівни, "
                        "що діє на підставі довіреності, з другої сторони"),
         QStringLiteral("Код ЄДРПОУ: 87654321"), QStringLiteral("26009876543210")});
    row("Акт сдачи выполненных работ для физических лиц.fr3", 1, 1,
        {QStringLiteral("АКТ № А-0042"), QStringLiteral("до договору № Д-0042"),
         QStringLiteral("представник Виконавця – директор ТОВ «Геодезист» Коваль Олег Степанович"),
         QStringLiteral("Замовник Петренко Іван Петрович"), QStringLiteral("1 234,50")});
    row("Акт сдачи выполненных работ для юридических лиц.fr3", 3, 1,
        {QStringLiteral("АКТ № А-0042"),
         QStringLiteral("та представник Замовника – голова ТОВ «Нива» Сидоренко Марія Іванівна")});
    row("Список объектов.fr3", 1, 1,
        {QStringLiteral("ПЕРЕЛІК ЗЕМЕЛЬНИХ ДІЛЯНОК"), plot,
         QStringLiteral("3220881200:03:001:0016"), QStringLiteral("0,2500"),
         QStringLiteral("0,3700"), QStringLiteral("1 234,50"),
         QStringLiteral("Всього земельних ділянок: 2")});
    row("Комплект документов для физических лиц.fr3", 1, 0,
        {QStringLiteral("ДОГОВІР № Д-0042"), QStringLiteral("РАХУНОК-ФАКТУРА № Р-0042"),
         QStringLiteral("АКТ № А-0042")});
    row("Комплект документов для юридических лиц.fr3", 3, 0,
        {QStringLiteral("ДОГОВІР № Д-0042"), QStringLiteral("РАХУНОК-ФАКТУРА № Р-0042"),
         QStringLiteral("АКТ № А-0042"), QStringLiteral("Код ЄДРПОУ: 87654321"),
         QStringLiteral("код ЄДРПОУ 87654321, ІПН 210987654321, р/р 26009876543210 в АТ «Другий "
                        "банк»")});
    row("Налоговая накладная.fr3", 3, 1,
        {QStringLiteral("ПОДАТКОВА НАКЛАДНА"), QStringLiteral("Порядковий номер: 17"),
         QStringLiteral("10.03.2026"), QStringLiteral("123456789012"),
         QStringLiteral("210987654321"), QStringLiteral("ПД-9"), QStringLiteral("1 028,75"),
         QStringLiteral("205,75"), QStringLiteral("1 234,50")});
    row("Смета.fr3", 1, 1,
        {QStringLiteral("КОШТОРИС"), QStringLiteral("Збірник цін на роботи із землеустрою"),
         QStringLiteral("Топографо-геодезичні роботи"), QStringLiteral("750,00 × 1,2"),
         QStringLiteral("Камеральні роботи"), QStringLiteral("1 500,00"),
         QStringLiteral("Разом за кошторисом\nДержавна експертиза\nПДВ\nКошторисна вартість "
                        "робіт\nДоговірна ціна\nу тому числі ПДВ"),
         QStringLiteral("1 500,00\n45,00\n309,00\n1 854,00\n1 234,50\n205,75")});
    // The register with the default two selection rows: 1200 + 600 = 1800 and 200 + 100 = 300,
    // with the count in words after it.
    row("Реестр налоговых накладных.fr3", 3, 1,
        {QStringLiteral("РЕЄСТР"), QStringLiteral("ТОВ «Нива»"), QStringLiteral("210987654321"),
         QStringLiteral("2345678901"), QStringLiteral("1 800,00"), QStringLiteral("300,00"),
         QStringLiteral("Разом (2 накладні)")});
    row("Отчёт за период.fr3", 1, 1,
        {QStringLiteral("ЗВІТ ПРО КІЛЬКІСТЬ НАДАНИХ ТА ОПЛАЧЕНИХ РАХУНКІВ"),
         QStringLiteral("за період з 01.03.2026 по 31.03.2026"), QStringLiteral("Р-0043"),
         QStringLiteral("вилучено"), QStringLiteral("Надано рахунків: 2\nна суму 2 000,00 грн"),
         QStringLiteral("Оплачено рахунків: 1\nна суму 1 234,50 грн")});
    row("Смета2.fr3", 1, 1,
        {QStringLiteral("КОШТОРИСНИЙ РОЗРАХУНОК"), QStringLiteral("Площа ділянки, га"),
         QStringLiteral("0,37"), QStringLiteral("Зйомка ділянки"), QStringLiteral("750,00")});
    row("Акт приёма документов.fr3", 1, 1,
        {QStringLiteral("АКТ ПРИЙМАННЯ ДОКУМЕНТІВ"),
         QStringLiteral("прийняв від Замовника Петренка Івана Петровича"),
         QStringLiteral("Правовстановлюючий документ"), QStringLiteral("ЯЯ 123456"),
         QStringLiteral("Всього документів: 1")});
    row("Акт передачи документов.fr3", 1, 1,
        {QStringLiteral("АКТ ПЕРЕДАЧІ ДОКУМЕНТІВ"),
         QStringLiteral("передав Замовнику Петренку Івану Петровичу")});
    row("Приходной кассовый ордер (платёжка).fr3", 1, 1,
        {QStringLiteral("ПРИБУТКОВИЙ КАСОВИЙ ОРДЕР № ПД-9"), QStringLiteral("КВИТАНЦІЯ"),
         QStringLiteral("Ідентифікаційний код ЄДРПОУ 12345678"),
         QStringLiteral("оплата за рахунком № Р-0042"), QStringLiteral("1 234,50")});
    row("Список отобранных записей.fr3", 1, 1,
        {QStringLiteral("ПЕРЕЛІК ВІДІБРАНИХ ЗАПИСІВ"), QStringLiteral("Р-0042"), plot,
         QStringLiteral("0,2500"), QStringLiteral("Всього записів: 1")});
}

// Each template over the seeded journal: no error, its document's texts on
// the pages, and (where a document's length is fixed) its page count.
void TestTemplates::prepares()
{
    QFETCH(QString, document);
    QFETCH(int, customerKind);
    QFETCH(int, pages);
    QFETCH(QStringList, expected);
    const PreparedDocument made(document, customerKind);
    QVERIFY(made.prepared);
    const report::PreparedReport& prepared = made.pages();
    // Only a positive expected count is compared.
    if (pages > 0)
        QCOMPARE(int(prepared.pages.size()), pages);
    const QString texts = allTexts(prepared);
    for (const QString& text : expected)
        QVERIFY2(texts.contains(text), qPrintable(QStringLiteral("missing: ") + text));
    // Any '[' left on the pages counts as an expression that was printed without being evaluated.
    QVERIFY2(!texts.contains(QLatin1Char('[')), "an expression was printed as it stands");
}

// The invoice, the contract and the act carry the amount and dates in words.
void TestTemplates::amountsInWords_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("expected");
    // total and vat are the words expected for 1234.50 and 205.75, the agreement's Summ and
    // Sum_PDV.
    const QString total = QStringLiteral("тисяча двісті тридцять чотири гривні 50 копійок");
    const QString vat = QStringLiteral("двісті п`ять гривень 75 копійок");
    const auto row = [](const char* document, const QStringList& expected) {
        QTest::newRow(document) << QString::fromUtf8(document) << expected;
    };
    row("Счёт.fr3", {total, vat, QStringLiteral("від 5 березня 2026 року")});
    row("Договор для физических лиц.fr3",
        {total, QStringLiteral("5 березня 2026 року"), QStringLiteral("20 квітня 2026 року")});
    row("Акт сдачи выполненных работ для юридических лиц.fr3",
        {total, vat, QStringLiteral("10 квітня 2026 року")});
    row("Налоговая накладная.fr3", {total, vat});
    row("Смета.fr3", {total, vat});
    row("Приходной кассовый ордер (платёжка).fr3",
        {total, QStringLiteral("від 7 березня 2026 року")});
    // The register's two rows give 1200 + 600 = 1800, written in words.
    row("Реестр налоговых накладных.fr3",
        {QStringLiteral("Одна тисяча вісімсот гривень 00 копійок")});
}

// Amounts and dates in words come from the report library's functions.
void TestTemplates::amountsInWords()
{
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    // Every row is prepared with a firm customer (kind 3). The steps are those of
    // PreparedDocument, but written out so the library check can skip first.
    SeededJournal journal(document, 3);
    report::Report report;
    std::shared_ptr<void> library;
    // Skipped when the library did not supply SumWrite, because then amounts and dates in words
    // would be empty strings.
    if (!registerFunctions(report, journal, library))
        QSKIP("the report library's SumWrite is not registered yet");
    journal.addTo(report);
    QVERIFY(prepareDocument(report, document));
    const QString texts = allTexts(report.preparedPages());
    for (const QString& words : expected)
        QVERIFY2(texts.contains(words, Qt::CaseInsensitive), qPrintable(words));
}

void TestTemplates::textsFitTheirBoxes_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("customerKind");
    // Every template is prepared for both customer kinds, giving 34 rows.
    for (const QString& name : documentNames())
        for (int kind : {1, 3})
            QTest::addRow("%s, kind %d", qPrintable(name), kind) << name << kind;
}

// With the longest names and addresses, every text of every page holds all
// its lines (nothing clipped) and no two texts lie over each other.
void TestTemplates::textsFitTheirBoxes()
{
    QFETCH(QString, document);
    QFETCH(int, customerKind);
    // The Long variant gives the longest customer name and addresses.
    const PreparedDocument made(document, customerKind, Seed::Long);
    QVERIFY(made.prepared);
    const report::PreparedReport& prepared = made.pages();
    QStringList problems;
    for (std::size_t page = 0; page < prepared.pages.size(); ++page) {
        // Copies: a prepared page gives its objects back by value.
        std::vector<report::TextObject> texts;
        // Texts that are empty or only whitespace are ignored. They neither clip nor count as
        // overlapping.
        for (const report::ReportObject& object : prepared.pages[page].objects)
            if (const auto* text = std::get_if<report::TextObject>(&object))
                if (!text->text.trimmed().isEmpty())
                    texts.push_back(*text);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const report::TextObject& text = texts[i];
            // The laid-out height of the text must fit the box's height, with 0.05 allowed for
            // rounding.
            if (report::layout::textHeight(text) > text.rect.height() + 0.05)
                problems << QStringLiteral("clipped: ") + text.text.left(60);
            // Starting j at i + 1 checks each pair once.
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const QRectF common = text.rect.intersected(texts[j].rect);
                // An overlap counts only when the shared area exceeds 0.05 in both directions, so
                // boxes that share an edge pass.
                if (common.width() > 0.05 && common.height() > 0.05)
                    problems << QStringLiteral("over each other: %1 | %2")
                                    .arg(text.text.left(40), texts[j].text.left(40));
            }
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestTemplates::emptyValuesLeaveNoWords_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("customerKind");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char* document, int kind, const QStringList& expected) {
        QTest::addRow("%s, kind %d", document, kind)
            << QString::fromUtf8(document) << kind << expected;
    };
    // The contract's sentences as they must read when the handover date and the licence are both
    // Null.
    const QStringList contract = {QStringLiteral("необхідних для виконання Робіт."),
                                  QStringLiteral("що діє на підставі статуту, з однієї сторони")};
    // For a person customer, the passport sentence must be gone too, leaving the name followed
    // directly by the bracket.
    row("Договор для физических лиц.fr3", 1,
        contract + QStringList{QStringLiteral("громадянин(ка) Петренко Іван Петрович (далі – "
                                              "Замовник)")});
    row("Договор для юридических лиц.fr3", 3, contract);
    row("Комплект документов для физических лиц.fr3", 1, contract);
    row("Комплект документов для юридических лиц.fr3", 3, contract);
}

// Without a handover date, a licence or a passport the sentences around
// them go too: no "але не пізніше .", "ліцензії ," or "паспорт серія  №".
void TestTemplates::emptyValuesLeaveNoWords()
{
    QFETCH(QString, document);
    QFETCH(int, customerKind);
    QFETCH(QStringList, expected);
    const PreparedDocument made(document, customerKind, Seed::Sparse);
    QVERIFY(made.prepared);
    // simplified() turns line breaks and runs of spaces into single spaces, so a sentence split
    // across lines still matches.
    const QString texts = allTexts(made.pages()).simplified();
    for (const QString& text : expected)
        QVERIFY2(texts.contains(text), qPrintable(QStringLiteral("missing: ") + text));
    // None of the words around the empty values may remain, and no space may stand before a full
    // stop, comma or closing bracket.
    for (const QString& stray :
         {QStringLiteral("не пізніше"), QStringLiteral("ліцензії"), QStringLiteral("паспорт"),
          QStringLiteral(" ."), QStringLiteral(" ,"), QStringLiteral(" )")})
        QVERIFY2(!texts.contains(stray), qPrintable(stray + QStringLiteral(" in: ") + texts));
}

void TestTemplates::registerCountAgrees_data()
{
    // The noun after the count takes the form Ukrainian grammar gives for that number: 1 and 21
    // share one form; 2, 4 and 22 share another; 5 and 11 take a third.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1") << 1 << "Разом (1 накладна)";
    QTest::newRow("2") << 2 << "Разом (2 накладні)";
    QTest::newRow("4") << 4 << "Разом (4 накладні)";
    QTest::newRow("5") << 5 << "Разом (5 накладних)";
    QTest::newRow("11") << 11 << "Разом (11 накладних)";
    QTest::newRow("21") << 21 << "Разом (21 накладна)";
    QTest::newRow("22") << 22 << "Разом (22 накладні)";
}

void TestTemplates::registerCountAgrees()
{
    QFETCH(int, rows);
    QFETCH(QString, expected);
    const QString document = QStringLiteral("Реестр налоговых накладных.fr3");
    // rows goes through to seedSelection: one firm row plus rows − 1 person rows.
    const PreparedDocument made(document, 3, Seed::Usual, rows);
    QVERIFY(made.prepared);
    const QString texts = allTexts(made.pages());
    // On failure, the last 300 characters are shown, where the register's total line stands.
    QVERIFY2(texts.contains(expected), qPrintable(texts.right(300)));
}

// The archive the program ships holds every file of the template folder byte
// for byte (the templates, both readmes and the marker file that stops it
// being unpacked again).
void TestTemplates::archiveHoldsTheSources()
{
    // The archive is unpacked into a temporary folder.
    TestSupport::TempFolder unpacked;
    QVERIFY(ReportArchive::extract(QStringLiteral(VORN_SHIPPED_ARCHIVE), unpacked.path()));
    // The marker file must be among the unpacked files.
    QVERIFY(QFileInfo::exists(ReportArchive::markerFile(unpacked.path())));
    // Both lists hold plain files sorted by name, so the comparison fails on any extra, missing or
    // renamed file.
    const QStringList shipped = QDir(unpacked.path()).entryList(QDir::Files, QDir::Name);
    const QStringList folder = QDir(sources).entryList(QDir::Files, QDir::Name);
    QCOMPARE(shipped, folder);
    // Every template the program opens by name must be in the source folder, and so in the
    // archive.
    for (const QString& name : documentNames())
        QVERIFY2(folder.contains(name), qPrintable(name));
    QVERIFY(folder.contains(QStringLiteral("README.txt")));
    // Each file is compared byte for byte with its source.
    for (const QString& name : folder)
        QVERIFY2(TestSupport::readFile(unpacked.file(name)) ==
                     TestSupport::readFile(QDir(sources).filePath(name)),
                 qPrintable(name + QStringLiteral(" differs from its source: run "
                                                  "tools/make-reports-zip.sh")));
}

VORN_TEST_MAIN(TestTemplates)
#include "tst_templates.moc"
