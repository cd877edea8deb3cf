/*
 * Adds the program's own functions to the report scripting registry and dispatches their calls.
 * Create registers the constants and, for each table entry the profile allows, a function whose
 * lambda forwards to CallMethod with the upper-case name. CallMethod handles the text and date
 * helpers itself and passes the dataset and SQL functions to dataFunction on the journal data
 * module. The Formula profile, which TarnFormulaScope uses, leaves out SetValue and QuerySQL,
 * while the Report profile has all of them. QuerySQL runs under a read-only guard, and SetValue
 * checks the user's write rights first.
 */
#include "shell/frxTarnLib.h"

#include "common/AmountWords.h"
#include "common/NameDeclension.h"
#include "common/TextParsing.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/Connection.h"
#include "platform/report/ReportError.h"
#include "platform/report/StandardFunctions.h"
#include "platform/script/Expression.h"

#include <QDate>

#include <array>
#include <cmath>

namespace {

struct Declaration
{
    // The name is upper-case and matched against the names CallMethod compares. The text is the
    // declaration passed to addFunction and listed by Declarations.
    const char* name; // as the handler compares it
    const char* text;
};

// In the order the functions are registered and compared.
const std::array<Declaration, 21>& declarationTable()
{
    static const std::array<Declaration, 21> table = {{
        {"DATEWRITE", "Function DateWrite( e: Extended): String //Возвращает дату прописью"},
        {"SUMWRITE", "Function SumWrite( Summ: Extended; ShowCent: Boolean): String "
                     "//Возвращает сумму прописью"},
        {"LOCATEDATA", "Function LocateData( DataBaseName, FieldName, SeekedText: String): "
                       "Boolean //Выполняет поиск строки в базе данных"},
        {"TXTTOINT", "Function TxtToInt( Text: String): Integer //Преобразует текст в целое число"},
        {"TXTTOFLOAT", "Function TxtToFloat( Text: String; DefaultValue: Extended): Extended "
                       "//Преобразует текст в число с плавающей запятой"},
        {"FILTERDATA",
         "Function FilterData( DataBaseName, FilterText: String): Boolean //Фильтр базы данных"},
        {"QUERYSQL", "Function QuerySQL( Text: String): Boolean //Выполнение SQL запроса для "
                     "рабочих баз данных в DM1.QuerySQL"},
        {"RECORDCOUNT", "Function RecordCount( DataBaseName: String): Integer //Возвращает "
                        "количество записей в базе данных"},
        {"DATANEXT", "Function DataNext( DataBaseName: String): Boolean //Перемещение на "
                     "следующую запись"},
        {"DATAPRIOR", "Function DataPrior( DataBaseName: String): Boolean //Перемещение на "
                      "предшествующую запись"},
        {"DATAEOF", "Function DataEof( DataBaseName: String): Boolean //Признак перехода за "
                    "последнюю запись"},
        {"DATABOF", "Function DataBof( DataBaseName: String): Boolean //Признак перехода за "
                    "первую запись"},
        {"DATAFIRST",
         "Function DataFirst( DataBaseName: String): Boolean //Переход на первую запись"},
        {"DATALAST",
         "Function DataLast( DataBaseName: String): Boolean //Переход на последнюю запись"},
        {"GETVALUE", "Function GetValue( DataBaseName, FieldName: String): Variant "
                     "//Возвращает значение поля"},
        {"SETVALUE", "Procedure SetValue( DataBaseName, FieldName: String; Value: Variant) "
                     "//Присваивает значение поля"},
        {"SHORTFAMILY",
         "Function ShortFamily( Family: String): String //Возвращает инициалы и фамилию"},
        {"FAMILYSHORT",
         "Function FamilyShort( Family: String): String //Возвращает фамилию и инициалы"},
        {"EVALUATE", "Function Evaluate( Name: String): Variant //Возвращает значение строки"},
        {"SEEKIKN",
         "Procedure SeekIKN( IKN: String) //Возвращает данные административного деления"},
        {"UPPERFIRST", "Function UpperFirst( Text: String): String //Перую букву делает заглавной"},
    }};
    return table;
}

// Functions catalogue formulas never get: they write data or run SQL text.
bool writesOrRunsSql(const QString& methodName)
{
    // This is checked both at registration and in CallMethod, so these two stay out of formulas
    // even when called by name.
    return methodName == QLatin1String("SETVALUE") || methodName == QLatin1String("QUERYSQL");
}

// The modes of TDM1::DataMove by function name.
int dataMoveMode(const QString& methodName)
{
    static const QStringList names = {QStringLiteral("DATANEXT"),  QStringLiteral("DATAPRIOR"),
                                      QStringLiteral("DATAEOF"),   QStringLiteral("DATABOF"),
                                      QStringLiteral("DATAFIRST"), QStringLiteral("DATALAST")};
    // indexOf gives -1 for an unlisted name, so the +1 makes 0 mean none; DATANEXT is 1 and
    // DATALAST is 6.
    return int(names.indexOf(methodName)) + 1; // 0 for none
}

QDate dateOfDayCount(double days)
{
    // Counts whole days from the base date and drops the fraction: 2.75 gives base plus 2 days,
    // and -1.5 gives base minus 1.
    return QDate(1899, 12, 30).addDays(qint64(std::trunc(days)));
}

// Whether the user may change the table a dataset writes: the journal's
// tables follow the create-and-edit right of their page; users and rights
// are never changed from a template (no form of the program changes them).
bool mayWrite(const TDM1& dm1, const Dataset& dataset)
{
    static const QStringList rightsTables = {QStringLiteral("typerole"), QStringLiteral("access"),
                                             QStringLiteral("role"), QStringLiteral("rolelnk")};
    static const QStringList agreementTables = {
        QStringLiteral("agreement"),  QStringLiteral("agrobject"), QStringLiteral("agruser"),
        QStringLiteral("agrservice"), QStringLiteral("agrvisit"),  QStringLiteral("agrdoc"),
        QStringLiteral("agrtask"),    QStringLiteral("agrplan"),   QStringLiteral("costsrv"),
        QStringLiteral("costlnk"),    QStringLiteral("costparam"), QStringLiteral("costvalue")};
    // The table is UpdateTable when that is set; only a plain table without one falls back to its
    // TableName. Names are compared in lower case, so 'Agreement' matches. Any other name, the
    // empty one included, is writable.
    const QString table = (dataset.UpdateTable().isEmpty() && dataset.kind() == DatasetKind::Table
                               ? dataset.TableName()
                               : dataset.UpdateTable())
                              .toLower();
    if (rightsTables.contains(table))
        return false;
    if (agreementTables.contains(table))
        return dm1.RightAgreement;
    if (table == QLatin1String("agrpay") || table == QLatin1String("agrpaylnk"))
        return dm1.RightPayment;
    if (table == QLatin1String("agrtax") || table == QLatin1String("agrtaxlnk"))
        return dm1.RightTaxBlank;
    return true;
}

// While it lives, the connection refuses every write: the template's query
// can read whatever the user can, and change nothing.
class ReadOnlyQuery
{
public:
    // m_nested is taken before anything runs, so the destructor undoes the same kind of guard that
    // the constructor set.
    explicit ReadOnlyQuery(Connection& connection)
        : m_connection(connection), m_nested(connection.transactionDepth() > 0)
    {
        // SQLite switches the whole connection to query-only. Other engines open a read-only
        // transaction, or a read-only savepoint when a transaction is already open.
        if (m_connection.engine() == Engine::SQLite) {
            m_connection.exec(QStringLiteral("PRAGMA query_only = 1"));
        } else if (!m_nested) {
            m_connection.exec(QStringLiteral("BEGIN READ ONLY"));
        } else {
            m_connection.exec(QStringLiteral("SAVEPOINT tarn_query"));
            m_connection.exec(QStringLiteral("SET TRANSACTION READ ONLY"));
        }
    }
    ~ReadOnlyQuery()
    {
        // A destructor must not throw, so any failure while undoing is swallowed here.
        try {
            if (m_connection.engine() == Engine::SQLite) {
                m_connection.exec(QStringLiteral("PRAGMA query_only = 0"));
            } else if (!m_nested) {
                // The transaction ends in a rollback, never a commit, so nothing done inside it is
                // kept.
                m_connection.exec(QStringLiteral("ROLLBACK"));
            } else {
                m_connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT tarn_query"));
                m_connection.exec(QStringLiteral("RELEASE SAVEPOINT tarn_query"));
            }
        } catch (...) {
            // A lost connection is reported by the next statement that uses it.
        }
    }
    ReadOnlyQuery(const ReadOnlyQuery&) = delete;
    ReadOnlyQuery& operator=(const ReadOnlyQuery&) = delete;

private:
    Connection& m_connection;
    bool m_nested;
};

bool isSingleStatement(const QString& text)
{
    // Counts the non-blank statements after the dialect splits the script. Empty text gives 0 and
    // passes; 'SELECT 1; SELECT 2' gives 2 and is refused.
    int statements = 0;
    for (const QString& statement : SqlDialect::splitScript(text))
        if (!statement.trimmed().isEmpty())
            ++statements;
    return statements <= 1;
}

} // namespace

TfrxTarnLib::TfrxTarnLib(TarnLinks links, TarnProfile profile)
    : m_links(std::move(links)), m_profile(profile)
{}

const QString& TfrxTarnLib::Category()
{
    static const QString category = QStringLiteral("Tarn функции");
    return category;
}

const QStringList& TfrxTarnLib::Declarations()
{
    // The list is built once on first call, in the table's order.
    static const QStringList texts = [] {
        QStringList list;
        for (const Declaration& declaration : declarationTable())
            list.append(QString::fromUtf8(declaration.text));
        return list;
    }();
    return texts;
}

std::shared_ptr<TfrxTarnLib> TfrxTarnLib::Create(report::FunctionRegistry& script, TarnLinks links,
                                                 TarnProfile profile)
{
    auto module = std::make_shared<TfrxTarnLib>(std::move(links), profile);
    // The category is added before any function is registered under it.
    script.addCategory(Category());

    // The standard type names (Byte .. TColor integer, Boolean, Real .. TDateTime
    // float, Char, String, Variant and Pointer, Array, Constructor) every
    // registry knows from its construction.
    script.addConstant(QStringLiteral("True"), true);
    script.addConstant(QStringLiteral("False"), false);
    script.addConstant(QStringLiteral("nil"), 0);
    script.addConstant(QStringLiteral("Null"), QVariant());

    // Each lambda holds the module by shared_ptr, so the module lives as long as the registry
    // keeps the functions, even after the caller drops the returned pointer.
    for (const Declaration& declaration : declarationTable()) {
        const QString name = QString::fromLatin1(declaration.name);
        if (!module->inProfile(name))
            continue;
        script.addFunction(QString::fromUtf8(declaration.text), Category(),
                           [module, name](const QVariantList& params) {
                               return module->CallMethod(name, params);
                           });
    }
    return module;
}

bool TfrxTarnLib::inProfile(const QString& methodName) const
{
    // Report allows every function; any other profile drops the two that write or run SQL.
    return m_profile == TarnProfile::Report || !writesOrRunsSql(methodName);
}

QVariant TfrxTarnLib::CallMethod(const QString& methodName, const QVariantList& params) const
{
    // The profile is checked again here, so a direct call cannot reach an excluded function; such
    // a call returns Null.
    if (!inProfile(methodName))
        return QVariant();
    // params.value gives a Null QVariant past the end, so a missing argument reads as empty text,
    // 0 or false instead of failing.
    const auto text = [&params](int i) { return params.value(i).toString(); };
    if (methodName == QLatin1String("DATEWRITE"))
        return DateWrite(dateOfDayCount(params.value(0).toDouble()));
    if (methodName == QLatin1String("SUMWRITE"))
        return SumWrite(params.value(0).toDouble(), params.value(1).toBool());
    // The result is a 32-bit integer, matching the declared Integer result.
    if (methodName == QLatin1String("TXTTOINT"))
        return QVariant(qint32(TxtToInt(text(0))));
    if (methodName == QLatin1String("TXTTOFLOAT"))
        return TxtToFloat(text(0), params.value(1).toDouble());
    if (methodName == QLatin1String("SHORTFAMILY"))
        return FamilyInitials(text(0), false);
    if (methodName == QLatin1String("FAMILYSHORT"))
        return FamilyInitials(text(0), true);
    if (methodName == QLatin1String("UPPERFIRST"))
        return UpperFirst(text(0));
    // Evaluate and SeekIKN work only through the links; when a link is not set, they return Null.
    if (methodName == QLatin1String("EVALUATE"))
        return m_links.evaluate ? m_links.evaluate(text(0)) : QVariant();
    if (methodName == QLatin1String("SEEKIKN")) {
        if (m_links.seekIKN)
            m_links.seekIKN(text(0));
        return QVariant();
    }
    return dataFunction(methodName, params);
}

// The functions over the data modules' datasets and the SQL query.
QVariant TfrxTarnLib::dataFunction(const QString& methodName, const QVariantList& params) const
{
    // Without the journal module, every data function returns Null, SetValue and QuerySQL
    // included.
    if (!m_links.dm1)
        return QVariant();
    TDM1& dm1 = *m_links.dm1;
    // The first argument is the dataset path for every function here except QuerySQL, which reads
    // it as SQL text.
    const QString path = params.value(0).toString();
    // The move functions are tried first: a nonzero mode sends any of the six to DataMove.
    if (const int mode = dataMoveMode(methodName))
        return dm1.DataMove(path, mode);
    if (methodName == QLatin1String("LOCATEDATA"))
        return dm1.LocateData(path, params.value(1).toString(), params.value(2));
    if (methodName == QLatin1String("FILTERDATA"))
        return dm1.FilterData(path, params.value(1).toString());
    if (methodName == QLatin1String("RECORDCOUNT"))
        return QVariant(qint32(dm1.RecordCount(path)));
    if (methodName == QLatin1String("GETVALUE"))
        return dm1.GetValue(path, params.value(1).toString());
    if (methodName == QLatin1String("SETVALUE")) {
        SetValue(path, params.value(1).toString(), params.value(2));
        return QVariant();
    }
    if (methodName == QLatin1String("QUERYSQL"))
        return QuerySQL(params.value(0).toString());
    return QVariant();
}

// The query's rows are read through the report dataset "fQuerySQL". A
// template only reads with it: the user's rights to change data are those
// of the program's own forms.
QVariant TfrxTarnLib::QuerySQL(const QString& text) const
{
    // The single-statement test runs before the guard, so refused text never touches the
    // connection.
    if (!isSingleStatement(text))
        throw report::ReportError(
            QStringLiteral("QuerySQL: дозволено лише один запит, що читає дані"));
    // The guard lives until the function returns, so OpenQuerySQL runs inside it and the read-only
    // state is undone right after.
    ReadOnlyQuery readOnly(m_links.dm1->connection());
    return m_links.dm1->OpenQuerySQL(text);
}

void TfrxTarnLib::SetValue(const QString& path, const QString& field, const QVariant& value) const
{
    const Dataset* dataset = m_links.dm1->DatasetByPath(path);
    // The rights check throws a report error naming the path before any value is set.
    if (dataset && !mayWrite(*m_links.dm1, *dataset))
        throw report::ReportError(
            QStringLiteral("SetValue: користувач не має права змінювати %1").arg(path));
    m_links.dm1->SetValue(path, field, value);
}

QString TfrxTarnLib::UpperFirst(const QString& text)
{
    // Short text is upper-cased whole: '' stays '' and 'a' gives 'A'. Longer text changes only its
    // first character: 'київ' gives 'Київ'.
    if (text.size() < 2)
        return text.toUpper();
    return text.left(1).toUpper() + text.mid(1);
}

// ---------------------------------------------------------------------------

TarnFormulaScope::TarnFormulaScope(const report::Report& mainReport, TarnLinks links)
    : report::ReportScope(mainReport)
{
    // The scope's own evaluate backs the Evaluate function, so a formula can evaluate another
    // expression in the same scope. The lambda keeps a pointer to this scope.
    links.evaluate = [this](const QString& expression) { return evaluate(expression); };
    report::addStandardFunctions(m_functions); // none of them reads or writes data
    // This uses the Formula profile, so the two writing functions are never registered here.
    TfrxTarnLib::Create(m_functions, std::move(links), TarnProfile::Formula);
}

bool TarnFormulaScope::identifier(const QString& name, QVariant& value) const
{
    // Report names are looked up first, so a report identifier named True or Null hides the
    // registry constant.
    return report::ReportScope::identifier(name, value) || m_functions.constant(name, value);
}

bool TarnFormulaScope::call(const QString& name, const QVariantList& args, QVariant& result) const
{
    return m_functions.call(name, args, result);
}

QVariant TarnFormulaScope::evaluate(const QString& formula) const
{
    // The formula is parsed anew on each call and evaluated against this scope, so its names and
    // calls go through identifier and call above.
    return script::Expression::parse(formula).evaluate(*this);
}
