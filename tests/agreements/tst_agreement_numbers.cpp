/*
 * Tests for the editor's number buttons: SpeedButton6 fills the act number, SpeedButton3 the
 * contract number, SpeedButton8 the invoice number and SpeedButton7 the registration number. Each
 * test sets the numbering options on f.settings before f.start(), presses buttons in an open
 * editor and reads the fields from QbAgreement. A button fills only an empty field; a filled one
 * keeps its value and shows a message, which the script must acknowledge. SpeedButton2 then leaves
 * the editor.
 */
#include "tst_agreement.h"

// Numbering by the internal key, in the three-part layout: the newest key 41,
// the act of 05.03.2008 and department 07 give 42/03/07.
void TestAgreement::numbersByKey()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // Switches numbering to the internal key; the key 41 and department 07 come from this setup.
    numberByKey(f, office);
    f.start();
    DialogScript script;
    QStringList numbers;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        const DatePair& act = *editor.datePair(QStringLiteral("Akt_Date"));
        act.check->setChecked(true);
        act.picker->setDate(QDate(2008, 3, 5));
        // Pressing the act button ticks and sets the act's date, so the date picked above only
        // feeds the month 03 of the number.
        QTest::mouseClick(editor.SpeedButton6, Qt::LeftButton);
        numbers << DM1()->QbAgreement->FieldByName(QStringLiteral("Akt_Num")).AsString();
        // The act button ends with today as the act's date.
        numbers << act.picker->date().toString(Qt::ISODate);
        // The layout is turned off inside the open editor, and the contract number made next is
        // the bare "42".
        f.settings->cbFormatScore = false;
        retype(editor.dbAgreement_Num, QString());
        QTest::mouseClick(editor.SpeedButton3, Qt::LeftButton);
        numbers << DM1()->QbAgreement->FieldByName(QStringLiteral("Agreement_Num")).AsString();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(numbers,
             (QStringList{QStringLiteral("42/03/07"), QDate::currentDate().toString(Qt::ISODate),
                          QStringLiteral("42")}));
}

// Numbering by the kind of number: from the newest agreement (by key) that
// has one; the first number of a kind is 1; blanks are no number.
void TestAgreement::numbersByKind_data()
{
    QTest::addColumn<QStringList>(
        "earlier"); // contract numbers of earlier agreements, oldest first
    QTest::addColumn<bool>("layout");
    QTest::addColumn<QString>("want");
    QTest::newRow("next of the newest")
        << QStringList{"Д-0120", "Д-0099"} << false << QStringLiteral("Д-0100");
    QTest::newRow("the newest with a number")
        << QStringList{"7", "", "  "} << false << QStringLiteral("8");
    QTest::newRow("the first is 1") << QStringList{"", ""} << false << QStringLiteral("1");
    QTest::newRow("none at all") << QStringList{} << false << QStringLiteral("1");
    QTest::newRow("layout: running number, month, department")
        << QStringList{"12/01/05"} << true << QStringLiteral("13/03/07");
    QTest::newRow("layout: the first") << QStringList{} << true << QStringLiteral("1/03/07");
}

void TestAgreement::numbersByKind()
{
    QFETCH(QStringList, earlier);
    QFETCH(bool, layout);
    QFETCH(QString, want);
    JournalFixture f;
    Office office;
    office.seed(f);
    // Empty strings are inserted as null, while "  " stays a blank string.
    for (const QString& number : std::as_const(earlier))
        addAgreement(f, office,
                     {{"Agreement_Num", number.isEmpty() ? nullText() : QVariant(number)}});
    // Off selects numbering by kind; cbFormatScore picks the three-part layout, and edUniqueCode
    // is its department part.
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = layout;
    f.settings->edUniqueCode = QStringLiteral("07");
    f.start();
    DialogScript script;
    QString made;
    QString actDate;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        // A number of spaces only counts as empty, so the button makes a new one.
        retype(editor.dbAgreement_Num, QStringLiteral("   "));
        const DatePair& contract = *editor.datePair(QStringLiteral("Agreement_Date"));
        contract.check->setChecked(true);
        contract.picker->setDate(QDate(2024, 3, 11));
        QTest::mouseClick(editor.SpeedButton3, Qt::LeftButton);
        made = DM1()->QbAgreement->FieldByName(QStringLiteral("Agreement_Num")).AsString();
        actDate = editor.datePair(QStringLiteral("Akt_Date"))->check->isChecked() ? "ticked" : "";
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(made, want);
    QCOMPARE(actDate, QString()); // the contract button leaves the act's date alone
}

void TestAgreement::filledNumbersStay()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    // The newest contract number is "5", so the contract number made after clearing the field is
    // "6".
    addAgreement(f, office, {{"Agreement_Num", QStringLiteral("5")}});
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    DialogScript script;
    QStringList values;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        retype(editor.dbScore_Num, QStringLiteral("R-1"));
        retype(editor.dbAgreement_Num, QStringLiteral("D-1"));
        retype(editor.dbAkt_Num, QStringLiteral("A-1"));
        retype(editor.dbNumber, QStringLiteral("12"));
        // Four acknowledgements are queued, one for each "already has a number" message from the
        // four buttons below.
        script->acknowledge().acknowledge().acknowledge().acknowledge();
        for (QToolButton* button :
             {editor.SpeedButton8, editor.SpeedButton3, editor.SpeedButton6, editor.SpeedButton7})
            QTest::mouseClick(button, Qt::LeftButton);
        const Dataset& record = *DM1()->QbAgreement;
        for (const char* name : {"Score_Num", "Agreement_Num", "Akt_Num", "Number"})
            values << record.FieldByName(QString::fromLatin1(name)).AsString();
        // The act button ticks the act's date even when it keeps the typed number.
        values << (editor.datePair(QStringLiteral("Akt_Date"))->check->isChecked() ? "act dated"
                                                                                   : "no act date");
        // An empty contract date becomes today before the number is made.
        const DatePair& contract = *editor.datePair(QStringLiteral("Agreement_Date"));
        contract.check->setChecked(false);
        retype(editor.dbAgreement_Num, QString());
        QTest::mouseClick(editor.SpeedButton3, Qt::LeftButton);
        values << record.FieldByName(QStringLiteral("Agreement_Num")).AsString()
               << contract.picker->date().toString(Qt::ISODate)
               << (contract.check->isChecked() ? "ticked" : "unticked");
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // The first shown text is left out; the rest are the four refusals in button order.
    QCOMPARE(script->shownTexts().mid(1),
             (QStringList{QStringLiteral("Рахунок вже має номер !"),
                          QStringLiteral("Договір вже має номер !"),
                          QStringLiteral("Акт вже має номер !"),
                          QStringLiteral("Договор уже имеет номер !")}));
    QCOMPARE(values, (QStringList{"R-1", "D-1", "A-1", "12", "act dated", "6",
                                  QDate::currentDate().toString(Qt::ISODate), "ticked"}));
}

void TestAgreement::registrationNumber_data()
{
    // Rows alternate between the office firm and another firm, and empty entries are inserted as
    // null.
    QTest::addColumn<QVariantList>("numbers"); // of earlier agreements, any firm
    QTest::addColumn<int>("want");
    QTest::newRow("no agreements") << QVariantList{} << 1;
    QTest::newRow("only empty or 0") << QVariantList{QVariant(), 0} << 1;
    // 11 belongs to the other firm, yet the result is 12, so the largest number is taken across
    // all firms.
    QTest::newRow("the largest of every firm") << QVariantList{3, 11, QVariant()} << 12;
}

void TestAgreement::registrationNumber()
{
    QFETCH(QVariantList, numbers);
    QFETCH(int, want);
    JournalFixture f;
    Office office;
    office.seed(f);
    const int other = f.addFirm(QStringLiteral("ПП Інший"));
    for (int i = 0; i < numbers.size(); ++i)
        f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Number) VALUES (?, ?)"),
                 {i % 2 ? other : office.firm, numbers[i].isNull() ? nullInt() : numbers[i]},
                 QStringLiteral("ID_Agreement"));
    f.start();
    DialogScript script;
    int made = 0;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        retype(editor.dbNumber, QString());
        QTest::mouseClick(editor.SpeedButton7, Qt::LeftButton);
        made = DM1()->QbAgreement->FieldByName(QStringLiteral("Number")).AsInteger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QCOMPARE(made, want);
}
