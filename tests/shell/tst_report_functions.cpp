/*
 * Tests the Tarn function library that TfrxTarnLib adds to reports. The areas covered are
 * registration metadata, direct dispatch through CallMethod, evaluation inside report expressions
 * and scripts, and the data functions over datasets of the data module. They also cover the rights
 * checks on SetValue, the read-only limit on QuerySQL and the reduced Formula profile.
 * ExtendedReport joins a report::Report to the library and records SeekIKN calls. seedJournal
 * fills a JournalFixture with known rows and starts it with chosen rights. The database tests seed
 * first and then build ExtendedReport over f.dm1.
 */
#include "data/JournalFixture.h"
#include "support/TestDatabase.h"

#include "common/AmountWords.h"
#include "common/TextParsing.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/script/Script.h"
#include "shell/frxTarnLib.h"

#include <QDate>

namespace {

// Dataset paths as the data functions take them: the data module's name, a dot, then the dataset's
// name.
const QString kPlots = QStringLiteral("dm1.TbAgrObject");
const QString kList = QStringLiteral("dm1.QbAgreement");

// A report extended by the library, with the main window's two links
// played by the report itself and a recorder of SeekIKN.
struct ExtendedReport
{
    // The link lambdas capture this, so an ExtendedReport must stay where it was built. With a
    // null dm1 the data functions have no data module to search.
    explicit ExtendedReport(TDM1* dm1 = nullptr)
    {
        TarnLinks links;
        links.dm1 = dm1;
        links.evaluate = [this](const QString& text) { return report.evaluate(text); };
        // Records each code and sets the Name_Area variable from it. For example, '123' sets it to
        // 'обл. 123', which later expressions can read back.
        links.seekIKN = [this](const QString& ikn) {
            seeks.append(ikn);
            report.scriptVariables().set(QStringLiteral("Name_Area"),
                                         QStringLiteral("обл. ") + ikn);
        };
        // Create registers the library's functions in the report's registry. The returned module
        // is kept as a member for as long as the report.
        module = TfrxTarnLib::Create(report.functions(), links);
    }

    QVariant value(const QString& expression) { return report.evaluate(expression); }

    // Runs a script in the report's context, as a template's script runs.
    void run(const QString& text)
    {
        // The scope is set as the context's outside for the script and cleared on both normal and
        // exceptional exit, because the scope is destroyed when run returns.
        report::ReportScope scope(report);
        report.scriptContext().setOutside(&scope);
        try {
            script::Script::parse(text).run(report.scriptContext());
        } catch (...) {
            report.scriptContext().setOutside(nullptr);
            throw;
        }
        report.scriptContext().setOutside(nullptr);
    }

    // report is declared before module, so the module is destroyed first.
    report::Report report;
    std::shared_ptr<TfrxTarnLib> module;
    QStringList seeks;
};

// Gives the TDateTime day number, counting days from 30.12.1899. For example, 5.3.2008 gives
// 39512.
QString dayCount(const QDate& date)
{
    return QString::number(QDate(1899, 12, 30).daysTo(date));
}

// A journal with one agreement "R-1" and its plots of 500, 1500 and 2500 m²,
// and a payment order, the user holding only the given rights.
void seedJournal(JournalFixture& f, const QList<int>& rights)
{
    // 'було' is the starting Note that later tests compare against, to show whether a write
    // happened.
    f.db->exec(QStringLiteral("INSERT INTO Agreement (Score_Num, Note) VALUES ('R-1', 'було')"));
    const int agreement = f.value(QStringLiteral("SELECT ID_Agreement FROM Agreement")).toInt();
    for (int area : {500, 1500, 2500})
        f.db->exec(
            QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Area, Address) VALUES (?, ?, ?)"),
            {agreement, area, QStringLiteral("було")});
    f.db->exec(QStringLiteral("INSERT INTO AgrPay (Number, Note) VALUES ('П-1', 'було')"));
    // The user keeps only the listed right codes. start() runs after the rows are in place.
    f.keepRights(rights);
    f.start();
}

// Every right code the tests use. The rights tests drop one at a time.
const QList<int> kAllRights = {60, 70, 71, 72, 73, 74, 75, 76, 78, 170, 171, 172, 173};

// Takes the list by value and removes every copy of code. A code not in the list, such as 0,
// leaves the list whole.
QList<int> without(QList<int> codes, int code)
{
    codes.removeAll(code);
    return codes;
}

} // namespace

class TestReportFunctions : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { JournalTemplate::drop(); }

    void registration();
    void callHandlerDispatch_data();
    void callHandlerDispatch();
    void functionsInExpressions_data();
    void functionsInExpressions();
    void resultTypes();
    void evaluateAndSeekIKN();
    void dataFunctions();
    void loopOverDatasetInScript();
    void setValueFollowsRights_data();
    void setValueFollowsRights();
    void querySqlOnlyReads_data();
    void querySqlOnlyReads();
    void querySqlInsideTransaction();
    void formulaProfile();
};

// Registering the library creates one category of 21 functions. Each has a description and a body,
// and declarations come in the order Declarations() returns.
void TestReportFunctions::registration()
{
    report::FunctionRegistry registry;
    const auto module = TfrxTarnLib::Create(registry, {});
    QCOMPARE(registry.categories(), QStringList{QStringLiteral("Tarn функции")});
    QCOMPARE(registry.functions().size(), std::size_t(21));
    QStringList declared;
    for (const report::ReportFunction& function : registry.functions()) {
        declared.append(function.declaration);
        QCOMPARE(function.category, QStringLiteral("Tarn функции"));
        QVERIFY(!function.description.isEmpty());
        QVERIFY(function.body);
    }
    QCOMPARE(declared, TfrxTarnLib::Declarations());

    const report::ReportFunction* sumWrite = registry.function(QStringLiteral("sumwrite"));
    QVERIFY(sumWrite);
    QCOMPARE(sumWrite->parameters.size(), std::size_t(2));
    QCOMPARE(sumWrite->parameters[1].type, QStringLiteral("Boolean"));
    QCOMPARE(sumWrite->resultType, QStringLiteral("String"));
    QCOMPARE(sumWrite->description, QStringLiteral("Возвращает сумму прописью"));
    // SetValue and SeekIKN are procedures, so they give no result.
    QVERIFY(registry.function(QStringLiteral("SetValue"))->isProcedure());
    QVERIFY(registry.function(QStringLiteral("SeekIKN"))->isProcedure());
    QCOMPARE(registry.function(QStringLiteral("LocateData"))->parameters.size(), std::size_t(3));

    // The constant names match in any letter case. nil is the integer 0 and Null is a null
    // QVariant.
    QVariant constant;
    QVERIFY(registry.constant(QStringLiteral("TRUE"), constant));
    QCOMPARE(constant, QVariant(true));
    QVERIFY(registry.constant(QStringLiteral("False"), constant));
    QCOMPARE(constant, QVariant(false));
    QVERIFY(registry.constant(QStringLiteral("nil"), constant));
    QCOMPARE(constant, QVariant(0));
    QVERIFY(registry.constant(QStringLiteral("Null"), constant));
    QVERIFY(constant.isNull());
    // Declared types convert: TColor is an integer type, TDateTime a float one.
    QCOMPARE(report::FunctionRegistry::convert(QStringLiteral("7"), report::TypeKind::Integer),
             QVariant(7));
}

// CallMethod matches names only in upper case. A name written otherwise, an unknown name, a
// procedure, or a data function without a data module gives an invalid QVariant.
void TestReportFunctions::callHandlerDispatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("upper-cased name")
        << "UPPERFIRST" << QVariantList{QStringLiteral("київ")} << QVariant(QStringLiteral("Київ"));
    QTest::newRow("name as written is no match")
        << "UpperFirst" << QVariantList{QStringLiteral("київ")} << QVariant();
    QTest::newRow("unknown name") << "NOSUCH" << QVariantList{} << QVariant();
    QTest::newRow("procedure gives nothing")
        << "SEEKIKN" << QVariantList{QStringLiteral("123")} << QVariant();
    QTest::newRow("data function without a data module")
        << "RECORDCOUNT" << QVariantList{kPlots} << QVariant();
}

void TestReportFunctions::callHandlerDispatch()
{
    QFETCH(QString, name);
    QFETCH(QVariantList, params);
    QFETCH(QVariant, expected);
    // The module is built directly with empty links in the Report profile, outside any report.
    const TfrxTarnLib module({}, TarnProfile::Report);
    const QVariant result = module.CallMethod(name, params);
    // Validity is compared first, because an expected invalid value has nothing further to
    // compare.
    QCOMPARE(result.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(result, expected);
}

void TestReportFunctions::functionsInExpressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");

    const QDate date(2008, 3, 5);
    QTest::newRow("DateWrite") << QStringLiteral("DateWrite(%1)").arg(dayCount(date))
                               << QVariant(QStringLiteral("5 березня 2008 року"));
    // Function names match in any case in expressions. The fraction .75 is a time of day, and
    // DateWrite ignores it.
    QTest::newRow("DateWrite of a time of day")
        << QStringLiteral("DATEWRITE(%1.75)").arg(dayCount(date))
        << QVariant(QStringLiteral("5 березня 2008 року"));
    // Day 0 gives an empty string rather than a written date.
    QTest::newRow("DateWrite of the zero date") << "DateWrite(0)" << QVariant(QString());
    // The expected texts come from the common SumWrite itself, so these rows check how arguments
    // pass through, not the wording.
    QTest::newRow("SumWrite without kopecks")
        << "SumWrite(1234.5, False)" << QVariant(SumWrite(1234.5, false));
    // Text with a decimal comma, '1234,5', converts to 1234.5 for the numeric parameter.
    QTest::newRow("SumWrite with kopecks from text")
        << "sumwrite('1234,5', True)" << QVariant(SumWrite(1234.5, true));
    QTest::newRow("TxtToInt") << "TxtToInt('12abc')" << QVariant(TxtToInt(QStringLiteral("12abc")));
    QTest::newRow("TxtToFloat") << "TxtToFloat('2,5', 0)" << QVariant(2.5);
    QTest::newRow("TxtToFloat default") << "TxtToFloat('abc', 7.5)" << QVariant(7.5);
    QTest::newRow("ShortFamily") << "ShortFamily('Петренко Іван Петрович')"
                                 << QVariant(QStringLiteral("І. П. Петренко"));
    QTest::newRow("FamilyShort") << "FamilyShort('Петренко Іван Петрович')"
                                 << QVariant(QStringLiteral("Петренко І. П."));
    QTest::newRow("ShortFamily of one word")
        << "ShortFamily('Петренко')" << QVariant(QStringLiteral("Петренко"));
    QTest::newRow("UpperFirst") << "UpperFirst('івано-франківськ')"
                                << QVariant(QStringLiteral("Івано-франківськ"));
    QTest::newRow("UpperFirst of one letter") << "UpperFirst('а')" << QVariant(QStringLiteral("А"));
    QTest::newRow("UpperFirst of nothing") << "UpperFirst('')" << QVariant(QString());
    // nil is 0, so 5 + 0 = 5, and UpperFirst of the integer 5 gives the text "5".
    QTest::newRow("constants") << "UpperFirst(TxtToInt('5') + nil)"
                               << QVariant(QStringLiteral("5"));
}

void TestReportFunctions::functionsInExpressions()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    ExtendedReport r;
    QCOMPARE(r.value(expression), expected);
    // Independent of the row: without kopecks the written sum has no "коп".
    QVERIFY(!SumWrite(1234.5, false).contains(QStringLiteral("коп")));
}

void TestReportFunctions::resultTypes()
{
    ExtendedReport r;
    QCOMPARE(r.value(QStringLiteral("TxtToInt('42')")).typeId(), int(QMetaType::Int));
    QCOMPARE(r.value(QStringLiteral("TxtToFloat('42', 0)")).typeId(), int(QMetaType::Double));
    QCOMPARE(r.value(QStringLiteral("UpperFirst('a')")).typeId(), int(QMetaType::QString));
    // A call with too few arguments raises ReportError from the expression.
    QVERIFY_THROWS_EXCEPTION(report::ReportError, r.value(QStringLiteral("SumWrite(1)")));
}

void TestReportFunctions::evaluateAndSeekIKN()
{
    ExtendedReport r;
    r.report.scriptVariables().set(QStringLiteral("Rate"), 4);
    // Evaluate evaluates its text in the same report: with Rate = 4 it gives 4 * 2 + 1 = 9.
    QCOMPARE(r.value(QStringLiteral("Evaluate('Rate * 2 + 1')")), QVariant(9));
    // A doubled quote inside a quoted literal stands for one quote.
    QCOMPARE(r.value(QStringLiteral("Evaluate('UpperFirst(''поле'')')")),
             QVariant(QStringLiteral("Поле")));
    // SeekIKN sets the address variables that later expressions read.
    r.run(QStringLiteral("begin SeekIKN('3222486200:03:001:0001') end"));
    QCOMPARE(r.seeks, QStringList{QStringLiteral("3222486200:03:001:0001")});
    QCOMPARE(r.value(QStringLiteral("Name_Area")),
             QVariant(QStringLiteral("обл. 3222486200:03:001:0001")));
}

void TestReportFunctions::dataFunctions()
{
    JournalFixture f;
    seedJournal(f, kAllRights);
    ExtendedReport r(f.dm1.get());
    // The path matches in any letter case. The three plots give 3.
    QCOMPARE(r.value(QStringLiteral("RecordCount('DM1.TBAGROBJECT')")), QVariant(3));
    // FilterData returns False yet does filter. Area > 1000 keeps 1500 and 2500, giving 2. An
    // empty filter restores all 3. An unknown module, dm3, counts 0.
    QCOMPARE(r.value(QStringLiteral("FilterData('dm1.TbAgrObject', 'Area > 1000')")),
             QVariant(false));
    QCOMPARE(r.value(QStringLiteral("RecordCount('dm1.TbAgrObject')")), QVariant(2));
    QCOMPARE(r.value(QStringLiteral("FilterData('dm1.TbAgrObject', '')")), QVariant(false));
    QCOMPARE(r.value(QStringLiteral("RecordCount('dm1.TbAgrObject')")), QVariant(3));
    QCOMPARE(r.value(QStringLiteral("RecordCount('dm3.TbAgrObject')")), QVariant(0));

    // Moves give False; the end tests tell where the cursor stands.
    const QList<QPair<QString, bool>> moves = {
        {"DataFirst", false}, {"DataBof", true},   {"DataNext", false}, {"DataBof", false},
        {"DataEof", false},   {"DataLast", false}, {"DataEof", true},   {"DataPrior", false},
        {"DataEof", false},   {"DataNext", false}, {"DataNext", false}, {"DataEof", true}};
    // DataLast sets Eof, just as a move past the end does. DataPrior clears it, and from the
    // second row two DataNext calls run past the third.
    for (const auto& [function, expected] : moves)
        QCOMPARE(r.value(QStringLiteral("%1('dm1.TbAgrObject')").arg(function)),
                 QVariant(expected));

    // The third argument of LocateData reaches the dataset as the template passed it.
    QCOMPARE(r.value(QStringLiteral("LocateData('dm1.TbAgrObject', 'Area', 1500)")),
             QVariant(true));
    // A successful LocateData leaves the cursor on the found row, so GetValue reads its Area.
    QCOMPARE(r.value(QStringLiteral("GetValue('dm1.TbAgrObject', 'Area')")).toDouble(), 1500.0);
    QCOMPARE(r.value(QStringLiteral("LocateData('dm1.TbAgrObject', 'Area', '7')")),
             QVariant(false));
    QCOMPARE(r.value(QStringLiteral("GetValue('dm1.QbAgreement', 'score_num')")),
             QVariant(QStringLiteral("R-1")));
    // An unknown field gives False rather than an error.
    QCOMPARE(r.value(QStringLiteral("GetValue('dm1.QbAgreement', 'NoSuchField')")),
             QVariant(false));

    // SetValue on the agreement list writes through to the Agreement row in the database.
    r.run(QStringLiteral("begin SetValue('dm1.QbAgreement', 'Note', 'з шаблону') end"));
    QCOMPARE(f.value(QStringLiteral("SELECT Note FROM Agreement")),
             QVariant(QStringLiteral("з шаблону")));

    // QuerySQL fills dm1.QuerySQL and returns True. Areas above 600 are 1500 and 2500, giving 2
    // rows.
    QCOMPARE(r.value(QStringLiteral("QuerySQL('Select Area From AgrObject Where Area > 600')")),
             QVariant(true));
    QCOMPARE(r.value(QStringLiteral("RecordCount('dm1.QuerySQL')")), QVariant(2));
    // The engine's error reaches the template's script.
    QVERIFY_THROWS_EXCEPTION(AppError,
                             r.value(QStringLiteral("QuerySQL('Select * From Nothing')")));
}

void TestReportFunctions::loopOverDatasetInScript()
{
    JournalFixture f;
    seedJournal(f, kAllRights);
    ExtendedReport r(f.dm1.get());
    r.run(QStringLiteral("var Total, Rows: Integer;\n"
                         "begin\n"
                         "  Total := 0; Rows := 0;\n"
                         "  DataFirst('dm1.TbAgrObject');\n"
                         "  while not DataEof('dm1.TbAgrObject') do begin\n"
                         "    Total := Total + GetValue('dm1.TbAgrObject', 'Area');\n"
                         "    Rows := Rows + 1;\n"
                         "    DataNext('dm1.TbAgrObject');\n"
                         "  end;\n"
                         "end"));
    // Variables declared in the script stay readable afterwards: 500 + 1500 + 2500 = 4500 over 3
    // rows.
    QCOMPARE(r.value(QStringLiteral("Total")).toDouble(), 4500.0);
    QCOMPARE(r.value(QStringLiteral("Rows")), QVariant(3));
}

void TestReportFunctions::setValueFollowsRights_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    // The value as both the script and SQL write it.
    QTest::addColumn<QString>("literal");
    QTest::addColumn<int>("missingRight");
    QTest::addColumn<bool>("written");

    const QString text = QStringLiteral("'з шаблону'");
    // missingRight 0 removes nothing, so the user holds every right.
    QTest::newRow("agreement list, right held") << kList << "Agreement"
                                                << "Note" << text << 0 << true;
    QTest::newRow("agreement list, no agreement right") << kList << "Agreement"
                                                        << "Note" << text << 70 << false;
    // A path in another letter case still meets the same rights check.
    QTest::newRow("agreement list, any letter case")
        << QStringLiteral("DM1.qbagreement") << "Agreement"
        << "Note" << text << 70 << false;
    QTest::newRow("plots, no agreement right") << kPlots << "AgrObject"
                                               << "Address" << text << 70 << false;
    QTest::newRow("payments, no payment right") << QStringLiteral("dm1.QbPayment") << "AgrPay"
                                                << "Note" << text << 71 << false;
    // Writing payments needs right 71 but not 72.
    QTest::newRow("payments, only the tax-invoice right missing")
        << QStringLiteral("dm1.QbPayment") << "AgrPay"
        << "Note" << text << 72 << true;
    // Writing to this dataset is refused even with every right held.
    QTest::newRow("a user's rights, every right held")
        << QStringLiteral("dm2.TbRoleLnk") << "RoleLnk"
        << "ID_TypeRole"
        << "99" << 0 << false;
}

void TestReportFunctions::setValueFollowsRights()
{
    QFETCH(QString, path);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, literal);
    QFETCH(int, missingRight);
    QFETCH(bool, written);
    JournalFixture f;
    seedJournal(f, without(kAllRights, missingRight));
    ExtendedReport r(f.dm1.get());
    // The literal goes verbatim into both the script and the SQL check. It must be valid in both:
    // quoted text, or a bare number such as 99.
    const QString script =
        QStringLiteral("begin SetValue('%1', '%2', %3) end").arg(path, field, literal);
    QString refusal;
    try {
        r.run(script);
    } catch (const AppError& error) {
        refusal = error.text();
    }
    // Refused by the rights check itself, not by some later failure.
    QCOMPARE(refusal.startsWith(QLatin1String("SetValue:")), !written);
    // f.count takes the table with its WHERE clause. It counts one row after a write and none
    // after a refusal.
    QCOMPARE(f.count(QStringLiteral("%1 WHERE %2 = %3").arg(table, field, literal)),
             written ? 1 : 0);
}

void TestReportFunctions::querySqlOnlyReads_data()
{
    QTest::addColumn<QString>("sql");
    // The quotes are doubled because the SQL is placed inside a quoted script literal at the
    // QuerySQL call.
    QTest::newRow("update") << "Update Agreement Set Note = ''змінено''";
    QTest::newRow("delete") << "Delete From Agreement";
    // A read followed by a write must still throw and change nothing.
    QTest::newRow("a read, then a write") << "Select * From Agreement; Delete From Agreement";
    QTest::newRow("grant of a right")
        << "Insert Into RoleLnk (ID_Role, ID_TypeRole) Values (1, 99)";
}

void TestReportFunctions::querySqlOnlyReads()
{
    QFETCH(QString, sql);
    JournalFixture f;
    seedJournal(f, kAllRights);
    // The number of RoleLnk rows before the query, to show that no right was added.
    const int rights = f.count(QStringLiteral("RoleLnk"));
    ExtendedReport r(f.dm1.get());
    QVERIFY_THROWS_EXCEPTION(AppError, r.value(QStringLiteral("QuerySQL('%1')").arg(sql)));
    QCOMPARE(f.value(QStringLiteral("SELECT Note FROM Agreement")),
             QVariant(QStringLiteral("було")));
    QCOMPARE(f.count(QStringLiteral("RoleLnk")), rights);
    // The connection writes again for the program's own work afterwards.
    r.run(QStringLiteral("begin SetValue('dm1.QbAgreement', 'Note', 'після') end"));
    QCOMPARE(f.value(QStringLiteral("SELECT Note FROM Agreement")),
             QVariant(QStringLiteral("після")));
    // Reads still work after a refused write, and they see the program's own write.
    QCOMPARE(r.value(QStringLiteral("QuerySQL('Select * From Agreement')")), QVariant(true));
    QCOMPARE(r.value(QStringLiteral("GetValue('dm1.QuerySQL', 'Note')")),
             QVariant(QStringLiteral("після")));
}

// A template run while the program holds a write transaction: the query
// still only reads, and the program's own writes go on and commit.
void TestReportFunctions::querySqlInsideTransaction()
{
    JournalFixture f;
    seedJournal(f, kAllRights);
    ExtendedReport r(f.dm1.get());
    Connection& connection = f.dm1->connection();
    // The transaction stays open across the template's queries. QuerySQL's read sees the update
    // that is not yet committed.
    Transaction transaction(connection);
    connection.exec(QStringLiteral("UPDATE AgrPay SET Note = 'у транзакції'"));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             r.value(QStringLiteral("QuerySQL('Delete From AgrObject')")));
    QCOMPARE(r.value(QStringLiteral("QuerySQL('Select Note From AgrPay')")), QVariant(true));
    QCOMPARE(r.value(QStringLiteral("GetValue('dm1.QuerySQL', 'Note')")),
             QVariant(QStringLiteral("у транзакції")));
    connection.exec(QStringLiteral("UPDATE Agreement SET Note = 'у транзакції'"));
    // The refused delete does not disturb the transaction: commit keeps both program updates, and
    // all 3 plots remain.
    transaction.commit();
    QCOMPARE(f.count(QStringLiteral("AgrObject")), 3);
    QCOMPARE(f.value(QStringLiteral("SELECT Note FROM Agreement")),
             QVariant(QStringLiteral("у транзакції")));
}

void TestReportFunctions::formulaProfile()
{
    JournalFixture f;
    seedJournal(f, kAllRights);
    ExtendedReport r(f.dm1.get());
    r.report.scriptVariables().set(QStringLiteral("K"), 2);
    TarnLinks links;
    links.dm1 = f.dm1.get();
    // The Formula-profile scope registers 19 of the library's functions over the report's
    // variables, leaving out SetValue and QuerySQL.
    const TarnFormulaScope formulas(r.report, links);

    const auto& registered = formulas.functions().functions();
    QCOMPARE(std::count_if(registered.begin(), registered.end(),
                           [](const report::ReportFunction& function) {
                               return function.category == TfrxTarnLib::Category();
                           }),
             19);
    QVERIFY(!formulas.functions().function(QStringLiteral("SetValue")));
    QVERIFY(!formulas.functions().function(QStringLiteral("QuerySQL")));
    // With K = 2: 2 * 1.5 + 0.5 = 3.5. Also 2 + 1 = 3, and Round(2 * 1.26) = Round(2.52) = 3.
    QCOMPARE(formulas.evaluate(QStringLiteral("K * 1.5 + TxtToFloat('0,5', 0)")), QVariant(3.5));
    QCOMPARE(formulas.evaluate(QStringLiteral("RecordCount('dm1.TbAgrObject')")), QVariant(3));
    QCOMPARE(formulas.evaluate(QStringLiteral("Evaluate('K + 1')")), QVariant(3));
    QCOMPARE(formulas.evaluate(QStringLiteral("IIF(K > 1, Round(K * 1.26), 0)")), QVariant(3));

    // Neither SetValue directly nor QuerySQL reached through Evaluate can run in a formula, and
    // both raise AppError.
    QVERIFY_THROWS_EXCEPTION(
        AppError, formulas.evaluate(QStringLiteral("SetValue('dm1.QbAgreement', 'Note', 'x')")));
    QVERIFY_THROWS_EXCEPTION(AppError, formulas.evaluate(QStringLiteral(
                                           "Evaluate('QuerySQL(''Delete From AgrObject'')')")));
    // A module in the Formula profile also gives an invalid result for SETVALUE through
    // CallMethod.
    const TfrxTarnLib formulaModule(links, TarnProfile::Formula);
    QVERIFY(!formulaModule
                 .CallMethod(QStringLiteral("SETVALUE"),
                             {kList, QStringLiteral("Note"), QStringLiteral("x")})
                 .isValid());
    // Neither the plots nor the agreement's Note changed.
    QCOMPARE(f.count(QStringLiteral("AgrObject")), 3);
    QCOMPARE(f.value(QStringLiteral("SELECT Note FROM Agreement")),
             QVariant(QStringLiteral("було")));
}

VORN_DB_TEST_MAIN(TestReportFunctions)
#include "tst_report_functions.moc"
