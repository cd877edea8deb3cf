/*
 * Tests for the change log. Each test builds a JournalFixture, seeds rows through its database
 * handle, and calls start() before driving dm1's datasets (Edit, Append, Post, Cancel) or calling
 * WriteEventEdit and MarkAgreementPrinted directly. f.events() gives each logged row as "tag kind
 * key note". The tests compare those strings with expected lists, and f.value and f.count read the
 * tables to check what was committed. The code shows kind 1 for a new row, 2 for an edit, 3 for a
 * task deletion and 4 for a print.
 */
#include "tst_journal.h"

// --- audit -----------------------------------------------------------------------------------

void TestJournal::agreementAudit_data()
{
    // An empty changedField posts with no change, and an empty logged value means no event is
    // expected.
    QTest::addColumn<QString>("changedField");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<QString>("logged");
    QTest::newRow("nothing changed") << QString() << QString() << QString();
    QTest::newRow("print mark only") << "Flag"
                                     << "*" << QString();
    // The logged note is built from the row's number, date and customer, not from the edited Note
    // text.
    QTest::newRow("note") << "Note"
                          << "новий текст"
                          << "125 | 05.03.2008 | Петренко І. П.";
}

void TestJournal::agreementAudit()
{
    QFETCH(QString, changedField);
    QFETCH(QString, newValue);
    QFETCH(QString, logged);
    JournalFixture f;
    // insert returns the new row's ID_Agreement. The date is bound as a parameter and shows up in
    // the note as 05.03.2008.
    const int key = f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Score_Date, "
                                            "Cust_Name) VALUES ('125', ?, 'Петренко І. П.')"),
                             {QDateTime(QDate(2008, 3, 5), {})}, QStringLiteral("ID_Agreement"));
    f.start();
    Dataset& list = *f.dm1->QbAgreement;
    list.Edit();
    if (!changedField.isEmpty())
        list.FieldByName(changedField).setAsString(newValue);
    list.Post();
    // Each edit that logs anything is expected to give exactly one event of kind 2 for the seeded
    // key.
    const QStringList expected =
        logged.isEmpty() ? QStringList()
                         : QStringList{QStringLiteral("agreement 2 %1 %2").arg(key).arg(logged)};
    QCOMPARE(f.events(), expected);
}

void TestJournal::auditCommitsWithTheRow_data()
{
    // The four operations cover the three datasets that write rows: agreements, payments and
    // payment links.
    QTest::addColumn<QString>("operation");
    QTest::newRow("new agreement") << "new agreement";
    QTest::newRow("edited agreement") << "edited agreement";
    QTest::newRow("new payment") << "new payment";
    QTest::newRow("payment link") << "payment link";
}

// The change-log row is written in the row's own transaction: when the log
// cannot be written the row is not either, and the form keeps its values.
void TestJournal::auditCommitsWithTheRow()
{
    QFETCH(QString, operation);
    JournalFixture f;
    const int agreement =
        f.insert(QStringLiteral("INSERT INTO Agreement (Score_Num, Sum_Full) VALUES ('7', 300)"),
                 {}, QStringLiteral("ID_Agreement"));
    // A payment link needs an existing payment to point at.
    if (operation == "payment link")
        f.db->exec(QStringLiteral("INSERT INTO AgrPay (Number, Summ) VALUES ('1', 100)"));
    f.start();
    TDM1& dm1 = *f.dm1;
    // What the database holds of every table the operations write.
    const auto snapshot = [&] {
        return QStringList{
            QString::number(f.count(QStringLiteral("Agreement"))),
            QString::number(f.count(QStringLiteral("AgrPay"))),
            QString::number(f.count(QStringLiteral("AgrPayLnk"))),
            f.value(QStringLiteral("SELECT Score_Num FROM Agreement WHERE ID_Agreement = ?"),
                    {agreement})
                .toString(),
            f.value(QStringLiteral("SELECT Payment_Sum FROM Agreement WHERE ID_Agreement = ?"),
                    {agreement})
                .toString()};
    };
    const QStringList before = snapshot();
    // A payment link appends to TbPaymentLnk, a new payment to QbPayment, and both agreement cases
    // use QbAgreement.
    Dataset* written = operation == "payment link"  ? dm1.TbPaymentLnk
                       : operation == "new payment" ? dm1.QbPayment
                                                    : dm1.QbAgreement;
    // Only the edited case opens the seeded row for editing. The others append a new record.
    if (operation == "edited agreement")
        written->Edit();
    else
        written->Append();
    if (operation == "payment link")
        written->FieldByName(QStringLiteral("ID_Agreement")).setAsInteger(agreement);
    else
        written
            ->FieldByName(operation == "new payment" ? QStringLiteral("Number")
                                                     : QStringLiteral("Score_Num"))
            .setAsString(QStringLiteral("8"));
    // This is Insert or Edit, and the failed Post below must leave the dataset in exactly that
    // state.
    const DatasetState pending = written->State();

    f.dm2->TbEventEdit->Close(); // the log refuses every row
    // Post must throw DbError. After it, the dataset, the tables and the log must all look as they
    // did before.
    QVERIFY_THROWS_EXCEPTION(DbError, written->Post());
    QCOMPARE(written->State(), pending);
    QCOMPARE(snapshot(), before);
    if (written != dm1.QbAgreement) // the link's edit of its agreement is cancelled
        QCOMPARE(dm1.QbAgreement->State(), DatasetState::Browse);
    QVERIFY(f.events().isEmpty());

    // Once the log is reopened, the same pending record posts, and exactly one event must appear.
    f.dm2->TbEventEdit->Open();
    written->Post();
    QVERIFY(snapshot() != before);
    const QStringList events = f.events();
    QCOMPARE(events.size(), 1);
    const bool agreementRow = operation.endsWith(QLatin1String("agreement"));
    // A link is logged under its agreement's key, so only a new payment reads ID_AgrPay.
    const int key = written
                        ->FieldByName(agreementRow                 ? QStringLiteral("ID_Agreement")
                                      : operation == "new payment" ? QStringLiteral("ID_AgrPay")
                                                                   : QStringLiteral("ID_Agreement"))
                        .AsInteger();
    // The link logs with the agreement tag and kind 2. For example, a link to the seeded agreement
    // must start with "agreement 2 <agreement> ".
    const QString tag =
        operation == "new payment" ? QStringLiteral("agrpay") : QStringLiteral("agreement");
    const int kind = operation == "new agreement" || operation == "new payment" ? 1 : 2;
    QVERIFY2(events.first().startsWith(QStringLiteral("%1 %2 %3 ").arg(tag).arg(kind).arg(key)),
             qPrintable(events.first()));
}

// Posting a payment with no field changed writes no log row.
void TestJournal::paymentStampOnlyWritesNothing()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO AgrPay (Number) VALUES ('1')"));
    f.start();
    f.dm1->QbPayment->Edit();
    f.dm1->QbPayment->Post();
    QVERIFY(f.events().isEmpty());
}

// The main window logs soft deletions and restorations itself, with the tag
// of the page.
void TestJournal::softDeleteAndRestoreRows()
{
    JournalFixture f;
    f.db->exec(QStringLiteral("INSERT INTO AgrTax (Number, Cust_Name) VALUES ('T-9', 'ТОВ Лан')"));
    f.start();
    TDM1& dm1 = *f.dm1;
    // After start the tax page's current row is the seeded one, and its key is what the log rows
    // must carry.
    const int key = dm1.QbTaxBlank->FieldByName(QStringLiteral("ID_AgrTax")).AsInteger();
    // The page's own tag logs kinds 3 and 5 with the row's number and customer. The tag "other"
    // logs kind 5 without a key or note, and logs nothing for kind 2.
    dm1.WriteEventEdit(QStringLiteral("agrtax"), 3);
    dm1.WriteEventEdit(QStringLiteral("agrtax"), 5);
    dm1.WriteEventEdit(QStringLiteral("other"), 5);
    dm1.WriteEventEdit(QStringLiteral("other"), 2);
    QCOMPARE(f.events(), (QStringList{QStringLiteral("agrtax 3 %1 T-9 | ТОВ Лан").arg(key),
                                      QStringLiteral("agrtax 5 %1 T-9 | ТОВ Лан").arg(key),
                                      QStringLiteral("other 5")}));
    // Log rows carry the run's RunId as ID_EventUser.
    QCOMPARE(f.value(QStringLiteral("SELECT MIN(ID_EventUser) FROM EventEdit")).toInt(),
             f.dm2->RunId);
}

// The print mark's tag keeps no values to compare: a change under it logs
// nothing, a print logs its row.
void TestJournal::printTagChangeWritesNothing()
{
    JournalFixture f;
    f.addAgreement(QStringLiteral("P-7"), 1);
    f.start();
    TDM1& dm1 = *f.dm1;
    // Editing and cancelling leaves the record unchanged, so a kind 2 under the print tag finds
    // nothing to log.
    dm1.QbAgreement->Edit();
    dm1.QbAgreement->Cancel();
    dm1.WriteEventEdit(QStringLiteral("score"), 2);
    QVERIFY(f.events().isEmpty());
    // Kind 4 with a form name is logged even though no value changed.
    dm1.WriteEventEdit(QStringLiteral("score"), 4, QStringLiteral("Рахунок.fr3"));
    QCOMPARE(f.events().size(), 1);
    QVERIFY(f.events().first().startsWith(QStringLiteral("score 4 ")));
}

// Printed while the agreement editor holds a changed score number: the
// mark reaches the row by its own cursor and the record takes it in; the
// change stays the editor's, unsaved and unlogged.
void TestJournal::printMarkLeavesTheRecordBeingEdited()
{
    JournalFixture f;
    const int id = f.addAgreement(QStringLiteral("P-7"), 1);
    f.start();
    TDM1& dm1 = *f.dm1;
    Dataset& list = *dm1.QbAgreement;
    // The score number is changed only in the editor's buffer, and the print happens before any
    // Post.
    list.Edit();
    list.FieldByName(QStringLiteral("Score_Num")).setAsString(QStringLiteral("P-8"));
    dm1.MarkAgreementPrinted(QStringLiteral("Рахунок.fr3"));
    // The editor stays in Edit and keeps its change, and its Flag field already shows the mark.
    QCOMPARE(list.State(), DatasetState::Edit);
    QCOMPARE(list.FieldByName(QStringLiteral("Score_Num")).AsString(), QStringLiteral("P-8"));
    QCOMPARE(list.FieldByName(QStringLiteral("Flag")).AsString(), TDM1::PrintMark());
    // The table still holds the old number but has stored the mark, so only the mark was written.
    QCOMPARE(f.value(QStringLiteral("SELECT Score_Num FROM Agreement WHERE ID_Agreement = ?"), {id})
                 .toString(),
             QStringLiteral("P-7"));
    QCOMPARE(f.value(QStringLiteral("SELECT Flag FROM Agreement WHERE ID_Agreement = ?"), {id})
                 .toString(),
             TDM1::PrintMark());
    QCOMPARE(f.events().size(), 1);
    QVERIFY(f.events().first().startsWith(QStringLiteral("score 4 %1 ").arg(id)));
    // Cancel drops the edited number but keeps the mark, because the record took the mark in as
    // its own value.
    list.Cancel();
    QCOMPARE(list.FieldByName(QStringLiteral("Score_Num")).AsString(), QStringLiteral("P-7"));
    QCOMPARE(list.FieldByName(QStringLiteral("Flag")).AsString(), TDM1::PrintMark());
}

void TestJournal::longNoteIsCut()
{
    JournalFixture f;
    f.start();
    // The name is cut to 250 characters before posting. The log note built from it must still be
    // cut to 200 characters.
    const QString name(300, QChar(u'Ж'));
    postAgreement(*f.dm1, {{"Score_Num", "L-1"}, {"Cust_Name", name.left(250)}});
    const QString note = f.value(QStringLiteral("SELECT Note FROM EventEdit")).toString();
    QCOMPARE(note.size(), 200);
    QVERIFY(note.startsWith(QStringLiteral("L-1 | ")));
}

void TestJournal::importLogRowIsTheListsOwn_data()
{
    QTest::addColumn<QString>("written");
    // A person's workbook row leaves the five firm columns empty.
    QTest::newRow("workbook row of a person") << "person";
    QTest::newRow("workbook row of a firm") << "firm";
    QTest::newRow("note longer than its column") << "long note";
}

// An import writes the change-log row of each new agreement by an insert of
// its own, not through the log list: every column of the row is what the
// list writes outside an import, and once the run ends the list shows the
// rows the table holds.
void TestJournal::importLogRowIsTheListsOwn()
{
    QFETCH(QString, written);
    const auto write = [&written](TDM1& dm1) {
        if (written == "long note") {
            // The long-note case posts through the list rather than importing, so the run only
            // changes whether an ImportRun is active.
            postAgreement(dm1, {{"Score_Num", "L-1"}, {"Cust_Name", QString(250, QChar(u'Ж'))}});
            return;
        }
        const bool firm = written == "firm";
        // This returns the text only for a firm, so one sheet row serves both cases.
        const auto ofFirm = [firm](const char* text) {
            return firm ? QString::fromUtf8(text) : QString();
        };
        QVERIFY(dm1.ImportSheetRow({"Н-1", "05.03.2008", ofFirm("ТОВ Замовник"), ofFirm("12345678"),
                                    ofFirm("100000000001"), ofFirm("директор"),
                                    "Петренко Іван Петрович", "1234567890", "м. Київ", "0441234567",
                                    "1500,50", "250", "3210100000:01:001:0001", "вул. Садова, 5",
                                    "2500", "210,5", "4"}));
    };
    // Every column but the row's own key; the moment by its type and, where
    // the engine keeps it as text, by the shape of that text.
    const auto logged = [&write](bool inImport) {
        // Each call gets a fresh fixture, so the plain run and the import run start from the same
        // empty tables.
        JournalFixture f;
        f.start();
        TDM1& dm1 = *f.dm1;
        {
            // The block ends the ImportRun before the log is read, which is when the list must
            // catch up with the table.
            std::optional<ImportRun> run;
            if (inImport)
                run.emplace(dm1, QList<Dataset*>{dm1.TbAgrObject, dm1.TbAgrUser});
            write(dm1);
        }
        QStringList rows, columns;
        QSqlQuery q = f.db->query(
            QStringLiteral("SELECT ID_EventUser, ID_TypeEvent, TableName, ID_Code, Note, DateEdit "
                           "FROM EventEdit ORDER BY ID_EventEdit"));
        while (q.next()) {
            // DateEdit differs between runs, so only its type and, for text, its shape are
            // compared. For example, "2008-03-05 10:11:12" becomes "9999-99-99 99:99:99".
            const QVariant moment = q.value(5);
            QString shape = moment.toString();
            for (QChar& c : shape)
                if (c.isDigit())
                    c = u'9';
            QStringList row;
            // These are the first five selected columns, ID_EventUser through Note.
            for (int i = 0; i < 5; ++i)
                row.append(JournalFixture::text(q.value(i)));
            columns.append(row.join(u'|'));
            rows.append(row.join(u'|') + u'|' + QString::number(moment.typeId()) + u'|' +
                        (moment.typeId() == QMetaType::QString ? shape : QString()));
        }
        Dataset& list = *f.dm2->TbEventEdit;
        QStringList listed;
        // The log list must show the same rows, in the same order, as the table.
        for (list.First(); !list.Eof(); list.Next()) {
            QStringList row;
            for (const char* name :
                 {"ID_EventUser", "ID_TypeEvent", "TableName", "ID_Code", "Note"})
                row.append(list.FieldByName(QString::fromLatin1(name)).AsString());
            listed.append(row.join(u'|'));
        }
        // QCOMPARE returns from the enclosing function on failure, and this lambda returns a
        // QStringList, so the check runs inside a void lambda.
        [&] { QCOMPARE(listed, columns); }();
        return rows;
    };
    // The plain run must log something, or an empty import run would match it.
    const QStringList general = logged(false);
    QVERIFY(!general.isEmpty());
    QCOMPARE(logged(true), general);
}

// Both task lists log their rows under their own tags; they share the kept values.
void TestJournal::taskAudit()
{
    JournalFixture f;
    const int person = f.addPerson(QStringLiteral("Коваль"));
    f.start();
    TDM1& dm1 = *f.dm1;
    // This agreement's own log row comes first and is dropped by mid(1).
    postAgreement(dm1, {{"Score_Num", "T-1"}});
    Dataset& tasks = *dm1.TbAgrTask;
    tasks.Append();
    tasks.FieldByName(QStringLiteral("NamePeople")).setAsString(QStringLiteral("Коваль"));
    tasks.FieldByName(QStringLiteral("NameTypeTask")).setAsString(QStringLiteral("Зйомка"));
    tasks.FieldByName(QStringLiteral("ID_People")).setAsInteger(person);
    tasks.Post();
    const int key = tasks.FieldByName(QStringLiteral("ID_AgrTask")).AsInteger();
    tasks.Edit();
    tasks.FieldByName(QStringLiteral("NameTypeTask")).setAsString(QStringLiteral("Винесення"));
    tasks.Post();
    // Refreshing and locating the employee makes QsAgrTask show that employee's tasks. Exactly one
    // task is expected there.
    dm1.QbTaskUser->Refresh();
    QVERIFY(dm1.QbTaskUser->Locate(QStringLiteral("ID_People"), person));
    Dataset& ofEmployee = *dm1.QsAgrTask;
    QCOMPARE(ofEmployee.RecordCount(), 1);
    // An Edit and Post with no change logs nothing. The changed note then logs under agrtask_sql,
    // with the same name and task type the task list logs.
    ofEmployee.Edit();
    ofEmployee.Post();
    ofEmployee.Edit();
    ofEmployee.FieldByName(QStringLiteral("Note")).setAsString(QStringLiteral("терміново"));
    ofEmployee.Post();
    tasks.Refresh();
    // Deleting the refreshed task logs kind 3 with the last saved values.
    tasks.Delete();
    const QStringList logged = f.events().mid(1);
    QCOMPARE(logged, (QStringList{QStringLiteral("agrtask 1 %1 Коваль | Зйомка").arg(key),
                                  QStringLiteral("agrtask 2 %1 Коваль | Винесення").arg(key),
                                  QStringLiteral("agrtask_sql 2 %1 Коваль | Винесення").arg(key),
                                  QStringLiteral("agrtask 3 %1 Коваль | Винесення").arg(key)}));
}
