// The sweep's rule of every registered form: the directories' generic list
// and edit forms by their kind, every other form by its class name.
#include "FormSweep.h"

#include "agreements/DetailEditor.h"
#include "agreements/EdAgreement.h"
#include "data/Data1.h"
#include "data/Schema.h"
#include "directories/DirectoryForms.h"
#include "directories/SeekWindows.h"
#include "directories/catalogue/EstimateTemplates.h"
#include "directories/catalogue/FSeekService.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/SqlDialect.h"

#include <algorithm>

namespace FormSweep {

namespace {

using Seed::Row;

// --- the directories: a row appended through the form's own dataset -------------------

// The table whose single key column is `keyColumn` (ID_Region: Region).
const TableMeta* keyedBy(const QString& keyColumn)
{
    for (const TableMeta& table : Schema::tables()) {
        const auto keys = std::count_if(table.columns.cbegin(), table.columns.cend(),
                                        [](const ColumnMeta& c) { return c.key != KeyKind::None; });
        const ColumnMeta* column = table.column(keyColumn);
        if (keys == 1 && column && column->key != KeyKind::None)
            return &table;
    }
    return nullptr;
}

// The key of a row of the table keyed by `keyColumn`, the first one there is
// or one made with its required columns filled (and their own rows made):
// what a link field holds so that the form shows a linked name.
QVariant linkedRow(Connection& db, const QString& keyColumn, int& counter, int depth = 0)
{
    const TableMeta* owner = keyedBy(keyColumn);
    if (!owner || depth > 4)
        return {};
    const SqlDialect& dialect = db.dialect();
    const QString key = dialect.quoteName(owner->column(keyColumn)->name);
    const QString table = dialect.quoteName(owner->name);
    const QVariant first = db.scalar(QStringLiteral("SELECT Min(%1) FROM %2").arg(key, table));
    if (!first.isNull())
        return first;
    QStringList names;
    QVariantList values;
    for (const ColumnMeta& column : owner->columns) {
        QVariant value;
        if (column.key == KeyKind::Identity)
            continue;
        if (column.key != KeyKind::None)
            value = column.type == ColumnType::Varchar
                        ? QVariant(QStringLiteral("К%1").arg(++counter))
                        : QVariant(9000 + ++counter);
        else if (column.type == ColumnType::Varchar)
            value = QStringLiteral("Старе").left(column.size);
        else if (column.type == ColumnType::DateTime && column.required)
            value = QDateTime(QDate(2001, 1, 1), QTime());
        else if (column.type == ColumnType::Integer && column.required)
            value = linkedRow(db, column.name, counter, depth + 1);
        if (value.isNull())
            continue;
        names.append(dialect.quoteName(column.name));
        values.append(value);
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(u','),
                     QStringList(names.size(), QStringLiteral("?")).join(u',')),
            values);
    return db.scalar(QStringLiteral("SELECT Max(%1) FROM %2").arg(key, table));
}

// A value for each field of a new row that the user may write and that has
// none yet: text, memo and date fields, a code typed as a key, and a link to
// a row of another table; what the module's new row holds stays.
void fillNewRow(Connection& db, Dataset& rows, int& counter)
{
    const QString table = rows.UpdateTable().isEmpty() ? rows.TableName() : rows.UpdateTable();
    const TableMeta* meta = Schema::find(table);
    for (int i = 0; meta && i < rows.FieldCount(); ++i) {
        Field& field = rows.Fields(i);
        const ColumnMeta* column = meta->column(field.FieldName());
        if (!column || field.ReadOnly() || field.Calculated() || !field.IsNull() ||
            column->key == KeyKind::Identity)
            continue;
        const bool typedKey = column->key != KeyKind::None;
        switch (column->type) {
        case ColumnType::Varchar:
            field.setValue(typedKey ? QStringLiteral("К%1").arg(++counter).left(column->size)
                                    : QStringLiteral("Старе").left(column->size));
            break;
        case ColumnType::Memo:
            field.setValue(QStringLiteral("Старе"));
            break;
        case ColumnType::DateTime:
            field.setValue(QDateTime(QDate(2001, 1, 1), QTime()));
            break;
        case ColumnType::Float:
            field.setValue(1.5);
            break;
        case ColumnType::Integer:
            if (keyedBy(column->name) && keyedBy(column->name) != meta)
                field.setValue(linkedRow(db, column->name, counter));
            else if (typedKey || column->required)
                field.setValue(9000 + ++counter);
            break;
        case ColumnType::Bit:
            break;
        }
    }
}

Row keyOf(const Dataset& rows)
{
    Row row{rows.UpdateTable().isEmpty() ? rows.TableName() : rows.UpdateTable(), {}};
    for (const QString& key : rows.KeyFields())
        row.key.insert(key, rows.FieldByName(key).Value());
    return row;
}

// A row of the dataset holding values, appended and posted as the form's
// module posts one; a detail's master gets a row first when it has none.
Row seedThrough(Dataset& rows)
{
    static int counter = 0;
    if (!rows.Active())
        rows.Open();
    for (DataSource* master : {rows.MasterSource(), rows.ParamSource()})
        if (master && master->dataSet()) {
            Dataset& parent = *master->dataSet();
            if (!parent.Active())
                parent.Open();
            if (parent.IsEmpty())
                seedThrough(parent);
        }
    rows.Append();
    fillNewRow(*rows.connection(), rows, counter);
    rows.Post();
    return keyOf(rows);
}

Rule directoryEditor()
{
    Rule rule;
    rule.open = [](Context&, TForm& form) {
        auto& editor = static_cast<DirectoryEditForm&>(form);
        seedThrough(editor.dataset());
        if (!editor.description().opensRow)
            editor.dataset().Edit();
    };
    return rule;
}

Rule directoryList()
{
    Rule rule;
    rule.kind = Kind::List;
    rule.mode = QStringLiteral("Edit"); // as the main menu opens the directories
    rule.command.clear();
    rule.open = [](Context&, TForm& form) {
        seedThrough(static_cast<DirectoryListForm&>(form).dataset());
    };
    return rule;
}

// --- the agreement side: a row seeded by SQL --------------------------------------------

using Seeder = std::function<Row(Context&)>;
using Rows = std::function<Dataset*(TForm&)>;

// A record seeded by `seed`, given values in its empty columns and made
// current in the rows the form edits, which its caller then puts into edit
// state (a form that opens its row itself finds it so).
Rule editorOn(Seeder seed, Rows rows)
{
    Rule rule;
    rule.open = [=](Context& c, TForm& form) {
        const Row row = seed(c);
        Seed::fillEmptyColumns(c, row);
        Seed::makeCurrent(*rows(form), row);
        rows(form)->Edit();
    };
    return rule;
}

Rows detailRows()
{
    return [](TForm& form) { return &static_cast<DetailEditor&>(form).rows(); };
}

Rows shared(Dataset* TDM1::*dataset)
{
    return [dataset](TForm&) { return DM1()->*dataset; };
}

// A row of a table with an identity key, inserted by `sql` with `binds`.
Seeder rowOf(const QString& table, const QString& sql, std::function<QVariantList(Context&)> binds)
{
    return [=](Context& c) {
        const QString key = Schema::find(table)->columns.first().name;
        return Row{table, {{key, c.insert(sql, binds(c), key)}}};
    };
}

QVariantList theAgreement(Context& c)
{
    return {c.agreement()};
}

int addPayment(Context& c)
{
    return c.insert(QStringLiteral("INSERT INTO AgrPay (PaymentDate, Number, Summ, "
                                   "ID_TypePayment, ID_TypeUser, ID_People, Firm_Name, "
                                   "ID_TypeOrder) VALUES (?, '7', 100, 0, 1, ?, ?, 0)"),
                    {QDateTime(QDate(2024, 3, 5), QTime()), c.details->office.director,
                     QStringLiteral("Коваль")},
                    QStringLiteral("ID_AgrPay"));
}

int addTaxInvoice(Context& c)
{
    return c.insert(QStringLiteral("INSERT INTO AgrTax (Number, DatePrint, Reg_Firm, "
                                   "Cust_TypeUser, Cust_People, Cust_Name, Summ, PDV, "
                                   "PercentPDV) VALUES ('17', ?, ?, 1, ?, ?, 100, 16.67, 20)"),
                    {QDateTime(QDate(2024, 3, 6), QTime()), c.details->office.firm,
                     c.details->office.director, QStringLiteral("Коваль")},
                    QStringLiteral("ID_AgrTax"));
}

// The classifier row a detail names, so that its list shows a name.
void addKind(Context& c, const QString& table, const QString& name)
{
    c.exec(QStringLiteral("INSERT INTO %1 (ID_%1, Name) VALUES (1, ?)").arg(table), {name});
}

// A category at the top of the tree, the level the categories list shows
// first, as the main window shows it.
int addTopCategory(Context& c)
{
    Dataset& level = *DM1()->QbAgrTree;
    level.Close();
    level.setParamValue(QStringLiteral("idAgrTree"), 0);
    level.Open();
    return c.insert(
        QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (0, 'Межування')"), {},
        QStringLiteral("ID_AgrTree"));
}

// The journal's person on the employee page: his tasks are the rows there.
void employeeOnPage(Context& c)
{
    TDM1& dm1 = *DM1();
    dm1.QbTaskUser->Refresh();
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), c.details->office.director));
}

Rule typingOnly(const QString& mode, const QString& close)
{
    Rule rule;
    rule.kind = Kind::Typing;
    rule.mode = mode;
    rule.command = close;
    return rule;
}

Rule listOnly(const QString& mode, std::function<void(Context&, TForm&)> open = {})
{
    Rule rule;
    rule.kind = Kind::List;
    rule.mode = mode;
    rule.command.clear();
    rule.open = std::move(open);
    return rule;
}

QHash<QString, Rule> agreementRules()
{
    QHash<QString, Rule> rules;
    Rule payment = editorOn(
        [](Context& c) {
            return Row{QStringLiteral("AgrPay"), {{QStringLiteral("ID_AgrPay"), addPayment(c)}}};
        },
        shared(&TDM1::QbPayment));
    // The payer's name comes from the directory, by the button beside it.
    payment.fixed = {QStringLiteral("DBEdit6")};
    rules.insert(QStringLiteral("TNewPayment"), payment);

    rules.insert(QStringLiteral("TNewPaymentLnk"),
                 editorOn(
                     [](Context& c) {
                         const int paid = addPayment(c);
                         c.exec(QStringLiteral("INSERT INTO AgrPayLnk (ID_AgrPay, ID_Agreement) "
                                               "VALUES (?, ?)"),
                                {paid, c.agreement()});
                         Seed::makeCurrent(
                             *DM1()->QbPayment,
                             {QStringLiteral("AgrPay"), {{QStringLiteral("ID_AgrPay"), paid}}});
                         return Row{QStringLiteral("AgrPayLnk"),
                                    {{QStringLiteral("ID_AgrPay"), paid},
                                     {QStringLiteral("ID_Agreement"), c.agreement()}}};
                     },
                     shared(&TDM1::TbPaymentLnk)));

    Rule taxInvoice = editorOn(
        [](Context& c) {
            return Row{QStringLiteral("AgrTax"), {{QStringLiteral("ID_AgrTax"), addTaxInvoice(c)}}};
        },
        shared(&TDM1::QbTaxBlank));
    // The customer's name is written again from the directory at every save.
    taxInvoice.writtenBySave.insert(QStringLiteral("AgrTax.Cust_Name"));
    // The customer's name, and the total and its tax summed from the linked
    // payments.
    taxInvoice.fixed = {QStringLiteral("DBEdit6"), QStringLiteral("DBEdit10"),
                        QStringLiteral("dbEditPDV")};
    rules.insert(QStringLiteral("TNewTaxBlank"), taxInvoice);

    Rule taxInvoicePayment = editorOn(
        [](Context& c) {
            const int paid = addPayment(c);
            const int invoice = addTaxInvoice(c);
            c.exec(QStringLiteral("INSERT INTO AgrTaxLnk (ID_AgrTax, ID_AgrPay, "
                                  "DateExecution) VALUES (?, ?, ?)"),
                   {invoice, paid, QDateTime(QDate(2024, 3, 7), QTime())});
            DM1()->TtPayment->Refresh();
            Seed::makeCurrent(*DM1()->QbTaxBlank,
                              {QStringLiteral("AgrTax"), {{QStringLiteral("ID_AgrTax"), invoice}}});
            return Row{
                QStringLiteral("AgrTaxLnk"),
                {{QStringLiteral("ID_AgrTax"), invoice}, {QStringLiteral("ID_AgrPay"), paid}}};
        },
        shared(&TDM1::TbTaxBlankLnk));
    // The chosen payment's code, its account's number and date, its sum and
    // its customer, shown from the payment.
    taxInvoicePayment.fixed = {QStringLiteral("DBEdit1"), QStringLiteral("DBEdit2"),
                               QStringLiteral("DBEdit4"), QStringLiteral("DBEdit5"),
                               QStringLiteral("DBEdit6")};
    rules.insert(QStringLiteral("TNewTaxBlankLnk"), taxInvoicePayment);

    rules.insert(QStringLiteral("TNewAgrObject"),
                 editorOn(rowOf(QStringLiteral("AgrObject"),
                                QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN, Address, "
                                               "Area, PointsCount) VALUES (?, '3220800000:01:001:"
                                               "0001', 'с. Гора', 1200, 4)"),
                                theAgreement),
                          detailRows()));

    rules.insert(
        QStringLiteral("TNewAgrUser"),
        editorOn(
            rowOf(QStringLiteral("AgrUser"),
                  QStringLiteral("INSERT INTO AgrUser (ID_Agreement, DateFirst, "
                                 "NameUser) VALUES (?, ?, 'Гончар')"),
                  [](Context& c) {
                      return QVariantList{c.agreement(), QDateTime(QDate(2020, 2, 3), QTime())};
                  }),
            detailRows()));

    rules.insert(QStringLiteral("TNewAgrDoc"),
                 editorOn(rowOf(QStringLiteral("AgrDoc"),
                                QStringLiteral("INSERT INTO AgrDoc (ID_Agreement, ID_TypeBlank, "
                                               "NOTE) VALUES (?, 1, 'Довідка')"),
                                [](Context& c) {
                                    addKind(c, QStringLiteral("TypeBlank"),
                                            QStringLiteral("Довідка"));
                                    return theAgreement(c);
                                }),
                          detailRows()));

    const auto task = rowOf(QStringLiteral("AgrTask"),
                            QStringLiteral("INSERT INTO AgrTask (ID_Agreement, ID_TypeTask, "
                                           "NameTypeTask, ID_People, NamePeople, Summ) VALUES "
                                           "(?, 1, 'Зйомка', ?, 'Коваль', 500)"),
                            [](Context& c) {
                                addKind(c, QStringLiteral("TypeTask"), QStringLiteral("Зйомка"));
                                return QVariantList{c.agreement(), c.details->office.director};
                            });
    rules.insert(QStringLiteral("TNewAgrTask"), editorOn(task, detailRows()));
    Rule employeeTask = editorOn(
        [task](Context& c) {
            const Row row = task(c);
            employeeOnPage(c);
            return row;
        },
        detailRows());
    employeeTask.mode.clear(); // as the employee page opens it
    rules.insert(QStringLiteral("TNewAgrTask2"), employeeTask);

    const auto service = [](bool employeePage) {
        return [employeePage](Context& c) {
            addKind(c, QStringLiteral("TypeWork"), QStringLiteral("Камеральні роботи"));
            QVariant task;
            if (employeePage) {
                task = c.insert(QStringLiteral("INSERT INTO AgrTask (ID_Agreement, ID_People, "
                                               "NamePeople, Summ) VALUES (?, ?, 'Коваль', 1000)"),
                                {c.agreement(), c.details->office.director},
                                QStringLiteral("ID_AgrTask"));
                employeeOnPage(c);
                Seed::makeCurrent(*DM1()->QsAgrTask, {QStringLiteral("AgrTask"),
                                                      {{QStringLiteral("ID_AgrTask"), task}}});
            }
            return Row{QStringLiteral("AgrService"),
                       {{QStringLiteral("ID_AgrService"),
                         c.insert(QStringLiteral("INSERT INTO AgrService (ID_Agreement, "
                                                 "ID_TypeWork, NameTypeWork, ID_People, "
                                                 "NamePeople, ID_AgrTask, Percent, Summ) VALUES "
                                                 "(?, 1, 'Камеральні роботи', ?, 'Коваль', ?, 10, "
                                                 "100)"),
                                  {c.agreement(), c.details->office.director,
                                   task.isNull() ? QVariant(QMetaType(QMetaType::Int)) : task},
                                  QStringLiteral("ID_AgrService"))}}};
        };
    };
    rules.insert(QStringLiteral("TNewAgrService"), editorOn(service(false), detailRows()));
    Rule employeeService = editorOn(service(true), detailRows());
    employeeService.mode.clear();
    // With its task known, a service's sum is its percent of the task's sum.
    employeeService.writtenBySave.insert(QStringLiteral("AgrService.Summ"));
    rules.insert(QStringLiteral("TNewAgrService2"), employeeService);

    rules.insert(
        QStringLiteral("TNewAgrVisit"),
        editorOn(
            rowOf(QStringLiteral("AgrVisit"),
                  QStringLiteral("INSERT INTO AgrVisit (ID_Agreement, ID_TypeVisit, "
                                 "DateInput, Note) VALUES (?, 1, ?, 'Консультація')"),
                  [](Context& c) {
                      addKind(c, QStringLiteral("TypeVisit"), QStringLiteral("Консультація"));
                      return QVariantList{c.agreement(), QDateTime(QDate(2024, 3, 1), QTime())};
                  }),
            detailRows()));

    rules.insert(QStringLiteral("TNewAgrPlan"),
                 editorOn(rowOf(QStringLiteral("AgrPlan"),
                                QStringLiteral("INSERT INTO AgrPlan (ID_Agreement, Number, "
                                               "NamePlan, Termin, Payment) VALUES (?, 1, 'Етап', "
                                               "10, 200)"),
                                theAgreement),
                          detailRows()));

    const auto planTemplate = [](Context& c) {
        return c.insert(QStringLiteral("INSERT INTO ListPlan (Name) VALUES ('Межування')"), {},
                        QStringLiteral("ID_ListPlan"));
    };
    rules.insert(QStringLiteral("TNewPlan"),
                 editorOn(
                     [planTemplate](Context& c) {
                         return Row{QStringLiteral("ListPlan"),
                                    {{QStringLiteral("ID_ListPlan"), planTemplate(c)}}};
                     },
                     detailRows()));
    rules.insert(
        QStringLiteral("TNewPlanLnk"),
        editorOn(
            [planTemplate](Context& c) {
                const int plan = planTemplate(c);
                c.exec(QStringLiteral("INSERT INTO ListPlanLnk (ID_ListPlan, Number, "
                                      "NamePlan, Termin) VALUES (?, 1, 'Етап', 10)"),
                       {plan});
                Seed::makeCurrent(*DM1()->QbListPlan, {QStringLiteral("ListPlan"),
                                                       {{QStringLiteral("ID_ListPlan"), plan}}});
                return Row{QStringLiteral("ListPlanLnk"),
                           {{QStringLiteral("ID_ListPlan"), plan}, {QStringLiteral("Number"), 1}}};
            },
            detailRows()));

    rules.insert(QStringLiteral("TNewAgrTree"),
                 editorOn(
                     [](Context& c) {
                         return Row{QStringLiteral("AgrTree"),
                                    {{QStringLiteral("ID_AgrTree"), addTopCategory(c)}}};
                     },
                     shared(&TDM1::QbAgrTree)));

    rules.insert(QStringLiteral("TNewAgreement"),
                 editorOn(
                     [](Context& c) {
                         c.exec(QStringLiteral("UPDATE Agreement SET Cust_TypeUser = 1, "
                                               "Cust_People = ?, Cust_Name = 'Коваль' WHERE "
                                               "ID_Agreement = ?"),
                                {c.details->office.director, c.agreement()});
                         return Row{QStringLiteral("Agreement"),
                                    {{QStringLiteral("ID_Agreement"), c.agreement()}}};
                     },
                     shared(&TDM1::QbAgreement)));

    // Lists to look at and pick from.
    rules.insert(QStringLiteral("TListAgrTree"),
                 listOnly(QStringLiteral("Edit"), [](Context& c, TForm&) {
                     addTopCategory(c);
                     DM1()->QbAgrTree->Refresh();
                 }));
    rules.insert(QStringLiteral("TListSrv"),
                 listOnly(QStringLiteral("Select"),
                          [](Context&, TForm&) { seedThrough(*DM4()->TbListService); }));
    rules.insert(QStringLiteral("TListEvent"), listOnly(QStringLiteral("agreement")));
    rules.insert(QStringLiteral("TListPlan"),
                 listOnly(QStringLiteral("Select"), [planTemplate](Context& c, TForm&) {
                     planTemplate(c);
                     DM1()->QbListPlan->Refresh();
                 }));
    rules.insert(QStringLiteral("TListObjUser"), listOnly(QStringLiteral("Select")));

    // The find prompt a grid opens: its text is read by the list that asked.
    rules.insert(QStringLiteral("TNewForAll"), typingOnly({}, {}));
    // Criteria typed, nothing written until a hit is chosen.
    rules.insert(QStringLiteral("TSeekScore"), typingOnly({}, QStringLiteral("sbClose")));
    rules.insert(QStringLiteral("TSeekObject"), typingOnly({}, {}));
    // The new-record wizard writes its agreement in one step at its end,
    // from plots looked up in the land registry (its own tests save it).
    Rule wizard = typingOnly(QStringLiteral("New"), QStringLiteral("sbCancel"));
    wizard.open = [](Context&, TForm&) { DM1()->QbAgreement->Append(); };
    rules.insert(QStringLiteral("TFirstAgreement"), wizard);
    return rules;
}

// Values the generic ones would not do for, typed into boxes whose forms
// check them: a form, then its box and the value.
QHash<QString, QHash<QString, QString>> typedValues()
{
    return {
        // A bank's code (МФО) is six digits; an account's bank is one of the banks.
        {QStringLiteral("TNewBank"), {{QStringLiteral("Ed_ID_Bank"), QStringLiteral("305299")}}},
        {QStringLiteral("TNewBankscores"),
         {{QStringLiteral("Ed_ID_Bank"), QStringLiteral("300001")}}},
        {QStringLiteral("TNewPayment"), {{QStringLiteral("DBEdit9"), QStringLiteral("300001")}}},
        // A decision names its council by the ten digits of its KUATU code.
        {QStringLiteral("TNewDecision"),
         {{QStringLiteral("Ed_ID_Kuatu"), QStringLiteral("3220800000")}}},
    };
}

std::optional<Rule> genericRule(TForm& form)
{
    if (dynamic_cast<DirectoryEditForm*>(&form))
        return directoryEditor();
    if (dynamic_cast<DirectoryListForm*>(&form))
        return directoryList();
    // A search window: criteria typed, its rows found in the directory's list.
    if (dynamic_cast<SeekWindow*>(&form) || dynamic_cast<TSeekService*>(&form))
        return typingOnly({}, {});
    return std::nullopt;
}

} // namespace

std::optional<Rule> ruleFor(const QString& className, TForm& form)
{
    static const QHash<QString, Rule> byName = agreementRules();
    static const QHash<QString, QHash<QString, QString>> values = typedValues();
    std::optional<Rule> rule = byName.contains(className)
                                   ? std::optional<Rule>(byName.value(className))
                                   : genericRule(form);
    if (rule)
        rule->typed.insert(values.value(className));
    return rule;
}

} // namespace FormSweep
