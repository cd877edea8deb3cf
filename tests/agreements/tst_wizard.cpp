// The new-agreement wizard driven offscreen: the look-ups by a customer's
// code and by a cadastral number, the proposed price, the VAT part, and the
// save that writes the agreement with its customer, plots, right holder and
// category at once, or nothing at all, on every engine.
#include "DetailsFixture.h"

#include "agreements/EdAgreement.h"
#include "agreements/FstAgreement.h"
#include "common/NameDeclension.h"
#include "data/WizardRules.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"
#include "shell/FSelExport.h"
#include "shell/MainWindowFixture.h"

#include "support/TestDatabase.h"

#include <QLabel>
#include <QListWidget>

using namespace AgreementTest;

namespace {

const QString kPersonCode = QStringLiteral("2233445566");
const QString kFirmCode = QStringLiteral("40112233");
const QString kNumber = QStringLiteral("3222486200:03:001:0015");
const QString kOtherNumber = QStringLiteral("3222486200:03:001:0016");

// The journal with the office's agreement, a person and a firm customer of
// the land registry: the person holds two plots (the newer one 25000 m²
// shown in hectares, held by a council decision), the firm one.
struct WizardFixture
{
    // Declared before f, so it is built first and f can bind to its journal; moving f above d
    // would bind the reference to an unbuilt member.
    DetailsFixture d;
    JournalFixture& f = d.f;
    // Keys of the rows the constructor inserts; they stay zero until it has run.
    int person = 0;
    int firm = 0;
    int firmStaff = 0;
    int firmAccount = 0;
    int olderPlot = 0;
    int newerPlot = 0;
    int firmPlot = 0;

    // Seeds every row the tests look up, then refreshes the cached lists so the wizard sees these
    // rows rather than what the lists held before.
    WizardFixture()
    {
        // The three name columns hold the name and two declined forms; the passport series and
        // number are what codeLookup expects as "СН 123456".
        person = f.insert(QStringLiteral("INSERT INTO People (Family, Family2, Family3, Taxcode, "
                                         "Address, Pas_Serial, Pas_Number, Pas_Take) VALUES (?, "
                                         "?, ?, ?, ?, ?, ?, ?)"),
                          {QStringLiteral("Дем'янчук Олена"), QStringLiteral("Дем'янчук Олені"),
                           QStringLiteral("Дем'янчук Олени"), kPersonCode,
                           QStringLiteral("м. Бровари, вул. Київська, 5"), QStringLiteral("СН"),
                           QStringLiteral("123456"), QStringLiteral("Броварським РВ")},
                          QStringLiteral("ID_People"));
        // Found by codeLookup through its eight-character code kFirmCode.
        firm = f.insert(QStringLiteral("INSERT INTO Firm (Name_Who, ID_Code, Address) VALUES (?, "
                                       "?, ?)"),
                        {QStringLiteral("ТОВ \"Нива\""), kFirmCode,
                         QStringLiteral("с. Гатне, вул. Польова, 3")},
                        QStringLiteral("ID_Firm"));
        // Working ties this person to the firm, and codeLookup expects the surname "Гнатюк" as the
        // firm's representative.
        firmStaff = f.addPerson(QStringLiteral("Гнатюк"));
        f.db->exec(
            QStringLiteral("INSERT INTO Working (ID_People, ID_Firm, DateIn) VALUES (?, ?, ?)"),
            {firmStaff, firm, QDate(2015, 1, 1)});
        // An account of the firm at the office's bank; codeLookup expects this key in the new
        // row's Cust_BankScore.
        firmAccount = f.insert(
            QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) "
                           "VALUES (?, ?, ?)"),
            {firm, d.office.bank, QStringLiteral("26002000222")}, QStringLiteral("ID_BankScore"));
        // Only the newer plot's holder gets this land use, so a lookup that shows it proves the
        // newer plot was picked.
        const int uses =
            f.insert(QStringLiteral("INSERT INTO Uses (Name) VALUES (?)"),
                     {QStringLiteral("Для ведення садівництва")}, QStringLiteral("ID_Uses"));
        // Also only on the newer plot; numberLookup expects the VAT mode "сума без ПДВ" once this
        // plot is found.
        const int decision = f.insert(QStringLiteral("INSERT INTO Decision (Name) VALUES (?)"),
                                      {QStringLiteral("РІШЕННЯ сесії сільської ради")},
                                      QStringLiteral("ID_Decision"));
        // First keys 1, 50 and 100 keep the polygon and point keys apart: points get 10–14,
        // 500–504 and 1000–1004.
        olderPlot = addObject(kOtherNumber, QStringLiteral("с. Гатне, ділянка 1"), 1200, 0, 1);
        // Area type 1 makes the wizard show these 25000 m² as 2.5 ha. It is inserted after
        // olderPlot, and the lookups list it first and ticked.
        newerPlot = addObject(kNumber, QStringLiteral("с. Гатне, ділянка 2"), 25000, 1, 50);
        firmPlot = addObject(QStringLiteral("3222486200:03:001:0099"),
                             QStringLiteral("с. Гатне, ферма"), 40000, 0, 100);
        // Owner type 1 with a person holder for both of her plots; the firm's plot gets owner type
        // 4 and a firm holder.
        addHolder(1, olderPlot, 1, person, 0, 0, 0);
        addHolder(2, newerPlot, 1, person, 0, uses, decision);
        addHolder(3, firmPlot, 4, 0, firm, 0, 0);
        // pSumm serves persons and fSumm firms: two objects for a person give 2 × 1000 = 2000, and
        // one object for a firm with VAT 20 gives 1500 × 1.2 = 1800.
        f.db->exec(
            QStringLiteral("INSERT INTO TypeAgreement (ID_TypeAgreement, Name, pSumm, fSumm) "
                           "VALUES (?, ?, ?, ?)"),
            {1, QStringLiteral("Технічна документація"), 1000.0, 1500.0});
        // A top-level category (ID_Primary 0) whose apostrophe pickedCategoryWithApostropheIsFound
        // relies on.
        f.db->exec(QStringLiteral("INSERT INTO AgrTree (ID_Primary, Name) VALUES (?, ?)"),
                   {0, QStringLiteral("Кадастр'ові роботи")});
        // Only these four lists are refreshed; TbUses and TbTypeWork keep whatever they held
        // before.
        DM2()->TbTypeAgreement->Refresh();
        DM1()->QbPeople->Refresh();
        DM1()->QbFirm->Refresh();
        DM1()->TbAgrTree->Refresh();
    }

    // An object with one polygon of five points (its count is four).
    int addObject(const QString& ikn, const QString& address, double area, int areaType,
                  int firstKey)
    {
        // Returns the generated ID_Object; the polygon and its points hang off it.
        const int object =
            f.insert(QStringLiteral(
                         "INSERT INTO Object (IKN, Address, Area, Area_Type) VALUES (?, ?, ?, ?)"),
                     {ikn, address, area, areaType}, QStringLiteral("ID_Object"));
        // The polygon key is set explicitly from firstKey, so callers must pass keys that no other
        // object uses.
        f.db->exec(QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object) VALUES (?, ?)"),
                   {firstKey, object});
        // Point keys are firstKey * 10 + i, e.g. 500 to 504 for firstKey 50.
        for (int i = 0; i < 5; ++i)
            f.db->exec(QStringLiteral("INSERT INTO Point (ID_Point, ID_Polygon) VALUES (?, ?)"),
                       {firstKey * 10 + i, firstKey});
        return object;
    }

    // A zero person, firm, land use or decision is written as NULL through nullInt(), so 0 means
    // "none". ID_Type is always 1.
    void addHolder(int user, int object, int owner, int holderPerson, int holderFirm, int uses,
                   int decision)
    {
        f.db->exec(QStringLiteral("INSERT INTO UserRec (ID_User, ID_Object, ID_Type, ID_TypeOwner, "
                                  "ID_People, ID_Firm, ID_Uses, ID_Decision) VALUES (?, ?, ?, ?, "
                                  "?, ?, ?, ?)"),
                   {user, object, 1, owner, holderPerson ? QVariant(holderPerson) : nullInt(),
                    holderFirm ? QVariant(holderFirm) : nullInt(),
                    uses ? QVariant(uses) : nullInt(), decision ? QVariant(decision) : nullInt()});
    }

    // Counts rows of the named table through the journal fixture.
    int count(const char* table) { return f.count(QString::fromLatin1(table)); }
    // Reads one column of the agreement with the highest key, which is the one the last save
    // wrote. The column name is spliced into the query text as given.
    QVariant newest(const char* column)
    {
        return f.value(QStringLiteral("SELECT %1 FROM Agreement WHERE ID_Agreement = (SELECT "
                                      "MAX(ID_Agreement) FROM Agreement)")
                           .arg(QString::fromLatin1(column)));
    }
};

using DriveWizard = std::function<void(TFirstAgreement&)>;

// The wizard over a new row of the journal, as the main window starts it.
void openWizard(DialogScript& script, int kind, const DriveWizard& drive)
{
    // The handler is queued before ShowModal below, which runs it once the wizard is shown. It
    // drives the wizard and returns its result as the dialog's outcome.
    script->modal([drive](QDialog& form) {
        auto& wizard = static_cast<TFirstAgreement&>(form);
        drive(wizard);
        return wizard.result();
    });
    // The wizard edits a row appended to the journal's own dataset, as the main window does. The
    // kind (1 person, 3 firm) is set before the wizard opens, because the wizard reads it from
    // that row.
    Dataset& list = *DM1()->QbAgreement;
    list.Append();
    list.FieldByName(QStringLiteral("Cust_TypeUser")).setAsInteger(kind);
    TFirstAgreement& wizard = FirstAgreement();
    // Cleared so a test can see what the wizard leaves in Hint; a successful save leaves "Cancel"
    // and a refused one leaves it empty.
    wizard.Hint = QString();
    wizard.ShowModal();
}

// Each item's text, with "+" added when it is ticked; for example, codeLookup expects kNumber +
// "+" for the ticked newer plot.
QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked
                                                  ? QStringLiteral("+")
                                                  : QString()));
    return texts;
}

// A text put into a box at once, as a paste does.
void paste(QLineEdit* box, const QString& text)
{
    // Focused first so the insert lands as a user's paste would, as one edit of the focused box.
    box->setFocus();
    box->insert(text);
}

void saveWizard(TFirstAgreement& wizard)
{
    // The wizard saves on its Next button.
    QTest::mouseClick(wizard.sbNext, Qt::LeftButton);
}

// A plot number taken under a unique index: a plot saved with it cannot be written.
QString takenPlotNumber(WizardFixture& w)
{
    // The row goes in under the fixture's own agreement before the index exists; creating a unique
    // index over duplicate rows would fail.
    const QString taken = QStringLiteral("3222486200:03:002:0002");
    w.f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN) VALUES (?, ?)"),
                 {w.d.agreement, taken});
    w.f.db->exec(QStringLiteral("CREATE UNIQUE INDEX wizard_taken_ikn ON AgrObject (IKN)"));
    return taken;
}

// The rows of the tables a wizard's save writes.
const QStringList kSavedTables{"Agreement", "AgrObject", "People", "AgrTree", "Uses", "TypeWork"};

// One count per table in kSavedTables, in that order, so two such lists compare table by table.
QList<int> savedRows(WizardFixture& w)
{
    QList<int> rows;
    for (const QString& table : kSavedTables)
        rows.append(w.f.count(table));
    return rows;
}

// The VAT settings as the settings form saves them.
void setVat(bool payer, const QString& rate)
{
    // Stored as the settings form stores them: "1" or "0", and the rate as text, so its decimal
    // separator matters ("8,15" as against "8.15").
    StartupFixture::setMachineValue(QStringLiteral("UseNDS"),
                                    payer ? QStringLiteral("1") : QStringLiteral("0"));
    StartupFixture::setMachineValue(QStringLiteral("PercentNDS"), rate);
}

} // namespace

class TestWizard : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before any test.
    void initTestCase() { registerStandIns(); }
    // Runs once, after the last test.
    void cleanupTestCase() { JournalTemplate::drop(); }
    // Runs after each test function and each data row, so the next FirstAgreement() builds a fresh
    // wizard with no state left from the previous run.
    void cleanup() { FormRegistry::destroyAll(); }

    void codeLookup_data();
    void codeLookup();
    void numberLookupFillsPlotAndCustomer();
    void proposedPrice_data();
    void proposedPrice();
    void vatPart_data();
    void vatPart();
    void saveWritesTheAgreementWithItsRows();
    void refusedOrFailedSaveWritesNothing_data();
    void refusedOrFailedSaveWritesNothing();
    void failedSaveLeavesTheListsAsTheDatabase();
    void namesAnotherWorkstationAddedAreFoundOnSave();
    void pickedCategoryWithApostropheIsFound();
    void personFoundOnSave_data();
    void personFoundOnSave();
    void typedPlotTotalsWithoutAPlotRow();
    void declension_data();
    void declension();
    void mainWindowCommand();
};

void TestWizard::codeLookup_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typedName"); // in the name box before the code
    QTest::addColumn<QString>("name");      // the name box afterwards
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("plot");    // the cadastral number box
    QTest::addColumn<QString>("objects"); // the objects box
    // Newest first and only the newest ticked.
    const QStringList both{kNumber + QLatin1Char('+'), kOtherNumber};
    QTest::newRow("person, 10 characters")
        << 1 << kPersonCode << QString() << QStringLiteral("Дем'янчук Олена") << both << kNumber
        << QStringLiteral("1");
    // Nine and eleven characters are not a code length, so nothing is looked up and every box
    // stays empty.
    QTest::newRow("person, 9 characters") << 1 << kPersonCode.left(9) << QString() << QString()
                                          << QStringList() << QString() << QString();
    QTest::newRow("person, 11 characters") << 1 << kPersonCode + QLatin1Char('7') << QString()
                                           << QString() << QStringList() << QString() << QString();
    // A name already typed stops the lookup: the name stays and no plots are listed.
    QTest::newRow("person, a name typed first")
        << 1 << kPersonCode << QStringLiteral("Інший") << QStringLiteral("Інший") << QStringList()
        << QString() << QString();
    QTest::newRow("firm, 8 characters")
        << 3 << kFirmCode << QString() << QStringLiteral("ТОВ \"Нива\"") << QStringList()
        << QStringLiteral("3222486200:03:001:0099") << QStringLiteral("1");
    // Ten characters with kind 3 are looked up as no firm, so nothing is filled.
    QTest::newRow("firm, 10 characters of no firm")
        << 3 << QStringLiteral("4011223344") << QString() << QString() << QStringList() << QString()
        << QString();
}

// A code of 8 or 10 characters typed while the name box is empty finds the
// customer and fills the plot from its newest registry plot; a person's
// plots are listed newest first, the newest ticked.
void TestWizard::codeLookup()
{
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QString, typedName);
    QFETCH(QString, name);
    QFETCH(QStringList, list);
    QFETCH(QString, plot);
    QFETCH(QString, objects);
    // A fresh fixture for each data row.
    WizardFixture w;
    DialogScript script;
    QString shownName, shownPlot, shownObjects, passport, representative, account;
    QStringList shownList;
    openWizard(script, kind, [&](TFirstAgreement& wizard) {
        if (!typedName.isEmpty())
            paste(wizard.cbUserName, typedName);
        paste(wizard.edUserCode, code);
        shownName = wizard.cbUserName->text();
        shownList = listTexts(wizard.clbObjects);
        shownPlot = wizard.edObjectIKN->text();
        shownObjects = wizard.edObjectsCount->text();
        passport = wizard.edPas_Serial->text() + QLatin1Char(' ') + wizard.edPas_Number->text();
        representative = wizard.edPeopleFamily->text();
        account = DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_BankScore")).AsString();
        // Cancelled so the appended row is not posted.
        QTest::mouseClick(wizard.sbCancel, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(shownName, name);
    QCOMPARE(shownList, list);
    QCOMPARE(shownPlot, plot);
    QCOMPARE(shownObjects, objects);
    // The passport is only checked when the person was found by her code, not when a typed name
    // blocked the lookup.
    if (kind == 1 && !name.isEmpty() && typedName.isEmpty())
        QCOMPARE(passport, QStringLiteral("СН 123456"));
    // A found firm also fills its staff member as representative and its bank account into the
    // row.
    if (kind == 3 && !name.isEmpty()) {
        QCOMPARE(representative, QStringLiteral("Гнатюк"));
        QCOMPARE(account, QString::number(w.firmAccount));
    }
    // Only the fixture's own agreement remains.
    QCOMPARE(w.count("Agreement"), 1); // cancelled
}

// A 22-character number fills the plot (the number as typed), the area in
// hectares, the points, the land use, the VAT mode of a council decision and,
// with no name typed, the customer with her code.
void TestWizard::numberLookupFillsPlotAndCustomer()
{
    WizardFixture w;
    // VAT payer at 20 %, so the VAT combo's mode matters here.
    setVat(true, QStringLiteral("20"));
    DialogScript script;
    QString name, code, area, unit, points, uses, vat, plot;
    QStringList list;
    openWizard(script, 1, [&](TFirstAgreement& wizard) {
        // Index 1 is chosen first so that the lookup's switch to the no-VAT mode shows in the
        // result.
        wizard.cbPDV->setCurrentIndex(1);
        // Two leading spaces and lower case still find the plot; the box keeps the text exactly as
        // typed, as the comparison below shows.
        type(wizard.edObjectIKN, QStringLiteral("  ") + kNumber.toLower());
        plot = wizard.edObjectIKN->text();
        name = wizard.cbUserName->text();
        code = wizard.edUserCode->text();
        area = wizard.edObjectArea->text();
        unit = wizard.edObjectTypeArea->currentText();
        points = wizard.edObjectPointsCount->text();
        uses = wizard.cbUses->currentText();
        vat = wizard.cbPDV->currentText();
        list = listTexts(wizard.clbObjects);
        QTest::mouseClick(wizard.sbCancel, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(plot, QStringLiteral("  ") + kNumber.toLower());
    QCOMPARE(name, QStringLiteral("Дем'янчук Олена"));
    QCOMPARE(code, kPersonCode); // saved back with her, not erased
    // 25000 m² with Area_Type 1 shown as 2.5 ha, formatted as DelphiFormat formats floats.
    QCOMPARE(area, DelphiFormat::floatToStr(2.5));
    QCOMPARE(unit, QStringLiteral("га"));
    // Four, from the five points seeded for the plot.
    QCOMPARE(points, QStringLiteral("4"));
    QCOMPARE(uses, QStringLiteral("Для ведення садівництва"));
    QCOMPARE(vat, QStringLiteral("сума без ПДВ"));
    // The number lookup lists only the plot it found, not the customer's older one.
    QCOMPARE(list, QStringList{kNumber + QLatin1Char('+')});
}

// The price is the subject's price for the kind, times the whole number of objects, plus VAT when
// chosen. For example, 3 × 1000 × 1.0815 = 3244.5, shown with grouping.
void TestWizard::proposedPrice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("objects");
    QTest::addColumn<bool>("withVat");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("locale"); // the workstation's; empty for a Ukrainian one
    QTest::newRow("person, 2 objects")
        << 1 << QStringLiteral("2") << false << QStringLiteral("20") << 2000.0 << QString();
    QTest::newRow("person, 2 objects, VAT 20")
        << 1 << QStringLiteral("2") << true << QStringLiteral("20") << 2400.0 << QString();
    QTest::newRow("person, VAT 0")
        << 1 << QStringLiteral("2") << true << QStringLiteral("0") << 2000.0 << QString();
    // An empty count counts as one: 1 × 1000.
    QTest::newRow("empty objects count as one")
        << 1 << QString() << false << QStringLiteral("20") << 1000.0 << QString();
    // "2,5" gives 2 objects: 2 × 1000 = 2000.
    QTest::newRow("2.5 objects round to 2")
        << 1 << QStringLiteral("2,5") << false << QStringLiteral("20") << 2000.0 << QString();
    QTest::newRow("firm, 1 object, VAT 20")
        << 3 << QStringLiteral("1") << true << QStringLiteral("20") << 1800.0 << QString();
    QTest::newRow("kopecks, grouped")
        << 1 << QStringLiteral("3") << true << QStringLiteral("8,15") << 3244.5 << QString();
    // With a US workstation the rate is typed with a point, and money shows grouped by commas.
    QTest::newRow("kopecks, grouped by commas")
        << 1 << QStringLiteral("3") << true << QStringLiteral("8.15") << 3244.5
        << QStringLiteral("en_US");
    // 3 × 1000 × 1.157545 = 3472.635, which becomes 3472.64.
    QTest::newRow("a fraction of a kopeck")
        << 1 << QStringLiteral("3") << true << QStringLiteral("15,7545") << 3472.64 << QString();
}

// The subject picked from its list proposes its price for the customer's
// kind, shown as money is shown everywhere, and saved as the amount shown.
void TestWizard::proposedPrice()
{
    QFETCH(int, kind);
    QFETCH(QString, objects);
    QFETCH(bool, withVat);
    QFETCH(QString, rate);
    QFETCH(double, sum);
    QFETCH(QString, locale);
    // Set before the fixture and held for the whole test, so both the rate's parsing and the money
    // text follow this locale.
    const ScopedWorkstationLocale workstation(locale.isEmpty()
                                                  ? WorkstationLocale::ukrainian()
                                                  : WorkstationLocale::fromLocale(QLocale(locale)));
    WizardFixture w;
    // The payer flag is off; whether VAT is added follows the combo chosen below.
    setVat(false, rate);
    DialogScript script;
    QString proposed, subject;
    // Kinds below 3 take the person's price.
    const bool person = kind < 3;
    openWizard(script, kind, [&](TFirstAgreement& wizard) {
        // The count and VAT mode are set before the subject is picked, since picking computes the
        // price from them.
        wizard.edObjectsCount->setText(objects);
        wizard.cbPDV->setCurrentIndex(withVat ? 1 : 0);
        // Queued before the click that opens the subject list; the handler locates subject 1 in
        // it.
        script->modal(pickRow([] {
            QVERIFY(DM2()->TbTypeAgreement->Locate(QStringLiteral("ID_TypeAgreement"), 1));
        }));
        QTest::mouseClick(wizard.SpeedButton2, Qt::LeftButton);
        proposed = wizard.edSum_Before->text();
        subject = wizard.cbTypeAgreement->toPlainText();
        // Only the person's run saves, and a save needs a customer's name or it is refused.
        if (person) {
            paste(wizard.cbUserName, QStringLiteral("Ґудзь Мар'яна"));
            saveWizard(wizard);
        } else {
            QTest::mouseClick(wizard.sbCancel, Qt::LeftButton);
        }
    });
    QVERIFY(script->finished());
    QCOMPARE(subject, QStringLiteral("Технічна документація"));
    QCOMPARE(proposed, Money::text(sum));
    // The saved amount is the one shown, e.g. 3472.64, not 3472.635.
    if (person)
        QCOMPARE(w.newest("Sum_Real").toDouble(), sum);
}

// The VAT part held in a gross sum. The rows fit sum × rate / (100 + rate), rounded to the kopeck:
// 1200 × 20 / 120 = 200, and 1070 × 7 / 107 = 70.
void TestWizard::vatPart_data()
{
    QTest::addColumn<double>("sum");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("vat");
    QTest::newRow("rate 20") << 1200.0 << 20.0 << 200.0;
    QTest::newRow("rate 0") << 1200.0 << 0.0 << 0.0;
    QTest::newRow("rate 7") << 1070.0 << 7.0 << 70.0;
    // A rate of -100, where that ratio's divisor would be zero, yields 0.
    QTest::newRow("rate -100") << 1200.0 << -100.0 << 0.0;
    // 2575 × 20 / 120 = 429.1666…, rounded to 429.17.
    QTest::newRow("a sixth, to the kopeck") << 2575.0 << 20.0 << 429.17;
    // 0.33 × 20 / 120 = 0.055, half a kopeck, which becomes 0.06.
    QTest::newRow("half a kopeck") << 0.33 << 20.0 << 0.06;
}

void TestWizard::vatPart()
{
    QFETCH(double, sum);
    QFETCH(double, rate);
    QFETCH(double, vat);
    // Seventeen significant digits make the comparison exact, so a result of 429.1666… or a value
    // only near 429.17 fails.
    QCOMPARE(QString::number(WizardRules::vatPart(sum, rate), 'g', 17),
             QString::number(vat, 'g', 17)); // exactly the kopecks
}

// A person found by the tax code, her newest registry plot and a second
// plot added by hand, a typed category and sub-category, the subject, the
// sum with VAT: one agreement with exactly its rows.
void TestWizard::saveWritesTheAgreementWithItsRows()
{
    WizardFixture w;
    JournalFixture& f = w.f;
    setVat(true, QStringLiteral("20"));
    // The person is found by her code, so the save must not add a People row.
    const int peopleBefore = w.count("People");
    DialogScript script;
    QString answer;
    openWizard(script, 1, [&](TFirstAgreement& wizard) {
        // Fills the customer and lists both plots, the newer ticked.
        type(wizard.edUserCode, kPersonCode);
        // The older plot is not wanted; one is added by hand.
        wizard.clbObjects->item(1)->setCheckState(Qt::Unchecked);
        retype(wizard.edObjectIKN, QStringLiteral("3222486200:03:002:0001"));
        retype(wizard.edObjectAddress, QStringLiteral("с. Гатне, город"));
        retype(wizard.edObjectArea, QStringLiteral("600"));
        wizard.edObjectTypeArea->setCurrentIndex(0);
        retype(wizard.edObjectPointsCount, QStringLiteral("4"));
        wizard.cbUses->setEditText(QStringLiteral("Для городництва"));
        // Appends the typed plot as a second plot of the agreement.
        QTest::mouseClick(wizard.tbAppend, Qt::LeftButton);
        // A new category; the sub-category below is created under it.
        wizard.cbAgrTree->setEditText(QStringLiteral("Земле'устрій"));
        wizard.cbSubAgrTree->setEditText(QStringLiteral("Межі"));
        wizard.cbTypeAgreement->setPlainText(QStringLiteral("Технічна документація"));
        wizard.cbTypeWork->setPlainText(QStringLiteral("Польові роботи"));
        // A gross 1200 with the VAT mode at index 1 gives Sum_PDV 200, as in vatPart's first row.
        retype(wizard.edSum_Before, QStringLiteral("1200"));
        wizard.cbPDV->setCurrentIndex(1);
        retype(wizard.edTermin, QStringLiteral("30"));
        saveWizard(wizard);
        answer = wizard.Hint;
    });
    QVERIFY(script->finished());
    // A clean save shows no message box.
    QCOMPARE(messages(script), QStringList());
    QCOMPARE(answer, QStringLiteral("Cancel")); // closing always leaves "Cancel"
    // The wizard closed with mrOk.
    QCOMPARE(FirstAgreement().result(), int(mrOk));
    QCOMPARE(w.count("Agreement"), 2);
    QCOMPARE(w.count("People"), peopleBefore);
    const int id = w.newest("ID_Agreement").toInt();
    QCOMPARE(w.newest("Cust_People").toInt(), w.person);
    QCOMPARE(w.newest("Cust_TypeUser").toInt(), 1);
    QCOMPARE(w.newest("Cust_Name").toString(), QStringLiteral("Дем'янчук Олена"));
    QCOMPARE(w.newest("Reg_Firm").toInt(), w.d.office.firm);
    QCOMPARE(w.newest("Sum_Real").toDouble(), 1200.0);
    QCOMPARE(w.newest("Sum_PDV").toDouble(), 200.0);
    QCOMPARE(w.newest("Termin").toInt(), 30);
    // 25000 for the newer plot plus 600 for the typed one.
    QCOMPARE(w.newest("Area").toDouble(), 25600.0);
    QCOMPARE(w.newest("CountObjects").toInt(), 2);
    // Four points for each of the two plots.
    QCOMPARE(w.newest("CountPoints").toInt(), 8);
    const QString score = w.newest("Score_Num").toString();
    QVERIFY(!score.isEmpty());
    // The list name starts with the invoice number the save assigned.
    QVERIFY2(w.newest("ListName")
                 .toString()
                 .startsWith(QStringLiteral("Рахунок № ") + score + QStringLiteral(" від ")),
             qPrintable(w.newest("ListName").toString()));
    // The registry plot keeps its ID_Object and land use; the typed plot has no object key and the
    // new land use.
    QCOMPARE(
        w.d.rows(QStringLiteral("SELECT O.ID_Object, O.IKN, O.Area, O.PointsCount, U.Name "
                                "FROM AgrObject O LEFT JOIN Uses U ON U.ID_Uses = O.ID_Uses "
                                "WHERE O.ID_Agreement = ? ORDER BY O.ID_AgrObject"),
                 {id}),
        (QStringList{
            QStringLiteral("%1|%2|25000|4|Для ведення садівництва").arg(w.newerPlot).arg(kNumber),
            QStringLiteral("|3222486200:03:002:0001|600|4|Для городництва")}));
    // One right holder: the person, with her name and owner type 1.
    QCOMPARE(w.d.rows(QStringLiteral("SELECT ID_People, NameUser, ID_TypeOwner FROM AgrUser WHERE "
                                     "ID_Agreement = ?"),
                      {id}),
             QStringList{QStringLiteral("%1|Дем'янчук Олена|1").arg(w.person)});
    // The right holder's date is today's, without a time of day.
    const QVariant first =
        f.value(QStringLiteral("SELECT DateFirst FROM AgrUser WHERE ID_Agreement = ?"), {id});
    // Depending on the engine, DateFirst comes back either as a date-time or as stored text; both
    // are decoded before the date is compared.
    const QDateTime held = first.typeId() == QMetaType::QDateTime
                               ? first.toDateTime()
                               : WallClock::fromStoredText(first.toString());
    QCOMPARE(held.date(), WallClock::now().date());
    QCOMPARE(held.time(), QTime(0, 0));
    // The agreement points at the sub-category, whose parent is the typed category.
    const int category = w.newest("ID_AgrTree").toInt();
    QCOMPARE(w.d.rows(QStringLiteral("SELECT T.Name, P.Name FROM AgrTree T, AgrTree P WHERE "
                                     "T.ID_AgrTree = ? AND P.ID_AgrTree = T.ID_Primary"),
                      {category}),
             QStringList{QStringLiteral("Межі|Земле'устрій")});
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM TypeWork WHERE ID_TypeWork = ?"),
                     {w.newest("ID_TypeWork")})
                 .toString(),
             QStringLiteral("Польові роботи"));
    // The subject typed as text resolves to the existing subject 1.
    QCOMPARE(w.newest("ID_TypeAgreement").toInt(), 1);
}

void TestWizard::refusedOrFailedSaveWritesNothing_data()
{
    QTest::addColumn<bool>("named");  // a customer's name typed
    QTest::addColumn<bool>("broken"); // the plot's number is taken under a unique index
    // With no name the save is refused with the "Виконавець"/"Замовник" message.
    QTest::newRow("no customer") << false << false;
    // A customer is named, but the plot's number hits the unique index, so the write fails.
    QTest::newRow("plot cannot be written") << true << true;
}

// A refused save shows its message; a failing one its error: neither
// leaves a row behind, and the wizard stays open on an unsaved row.
void TestWizard::refusedOrFailedSaveWritesNothing()
{
    QFETCH(bool, named);
    QFETCH(bool, broken);
    WizardFixture w;
    // In the refused case the same number is used, but with no index on it.
    const QString taken = broken ? takenPlotNumber(w) : QStringLiteral("3222486200:03:002:0002");
    // Taken after takenPlotNumber, so its own AgrObject row is part of the baseline.
    const QList<int> before = savedRows(w);
    DialogScript script;
    QString answer;
    bool unsaved = false;
    openWizard(script, 1, [&](TFirstAgreement& wizard) {
        if (named)
            type(wizard.cbUserName, QStringLiteral("Новий Замовник"));
        retype(wizard.edObjectIKN, taken);
        wizard.cbUses->setEditText(QStringLiteral("Нове використання"));
        wizard.cbAgrTree->setEditText(QStringLiteral("Нова категорія"));
        wizard.cbTypeWork->setPlainText(QStringLiteral("Новий вид"));
        // Queued answer to the single message box the save shows.
        script->answer(mrOk);
        saveWizard(wizard);
        answer = wizard.Hint;
        // Still in Insert state means the row was never posted, or was put back to unsaved after
        // the failure.
        unsaved = DM1()->QbAgreement->State() == DatasetState::Insert;
        // Cancelled so the test ends with the wizard closed.
        QTest::mouseClick(wizard.sbCancel, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // Neither a refused nor a failed save leaves "Cancel" in Hint.
    QCOMPARE(answer, QString());
    // On failure this prints the messages shown, joined by "/".
    QVERIFY2(unsaved, qPrintable(messages(script).join(u'/')));
    QCOMPARE(savedRows(w), before);
    const QStringList shown = messages(script);
    QCOMPARE(shown.size(), 1);
    // Only the refusal's text is fixed; the failure's error text depends on the engine.
    if (!broken)
        QCOMPARE(shown.first(), QStringLiteral("Перед тим, як зберегти необхідно заповнити поле "
                                               "\"Виконавець\" та \"Замовник\" !"));
}

// A save that fails on its plot after it posted the agreement and added the
// customer, category, land use and kind of work: the lists show none of
// them, the agreement is unsaved again with no key the rollback took back,
// and the save, once the plot's number is free, writes each of them once.
void TestWizard::failedSaveLeavesTheListsAsTheDatabase()
{
    WizardFixture w;
    const QString taken = takenPlotNumber(w);
    const QList<int> before = savedRows(w);
    // Looks up each new name in its cached list and returns the names found, in a fixed order.
    const auto names = [] {
        TDM1& dm1 = *DM1();
        QStringList found;
        const auto seek = [&found](Dataset* list, const char* field, const QString& name) {
            // An inactive list counts as "not found".
            if (list->Active() && list->Locate(QString::fromLatin1(field), name))
                found.append(name);
        };
        seek(dm1.QbPeople, "Family", QStringLiteral("Новий Замовник"));
        seek(dm1.TbAgrTree, "Name", QStringLiteral("Нова категорія"));
        seek(DM2()->TbUses, "Name", QStringLiteral("Нове використання"));
        seek(DM2()->TbTypeWork, "Name", QStringLiteral("Новий вид"));
        return found;
    };
    DialogScript script;
    QStringList afterFailure, afterSave;
    QString recordBefore, recordAfter;
    // The row's state, key, customer and category as one string, so a key or customer left over
    // from the rolled-back save would show as a difference.
    const auto record = [] {
        const Dataset& agreement = *DM1()->QbAgreement;
        return QStringLiteral("%1 %2 %3 %4")
            .arg(int(agreement.State()))
            .arg(agreement.FieldByName(QStringLiteral("ID_Agreement")).AsString(),
                 agreement.FieldByName(QStringLiteral("Cust_People")).AsString(),
                 agreement.FieldByName(QStringLiteral("ID_AgrTree")).AsString());
    };
    openWizard(script, 1, [&](TFirstAgreement& wizard) {
        type(wizard.cbUserName, QStringLiteral("Новий Замовник"));
        retype(wizard.edObjectIKN, taken);
        wizard.cbUses->setEditText(QStringLiteral("Нове використання"));
        wizard.cbAgrTree->setEditText(QStringLiteral("Нова категорія"));
        wizard.cbTypeWork->setPlainText(QStringLiteral("Новий вид"));
        // Taken before the first save, while nothing has been assigned.
        recordBefore = record();
        // Queued for the error box of the failing save.
        script->answer(mrOk); // the error
        saveWizard(wizard);
        afterFailure = names();
        recordAfter = record();
        // A free number, so the second save can succeed.
        retype(wizard.edObjectIKN, QStringLiteral("3222486200:03:002:0009"));
        saveWizard(wizard);
        afterSave = names();
    });
    QVERIFY(script->finished());
    QCOMPARE(afterFailure, QStringList());
    QCOMPARE(recordAfter, recordBefore);
    // The Insert state followed by two spaces means an empty ID_Agreement.
    QVERIFY(recordBefore.startsWith(QStringLiteral("%1  ").arg(int(DatasetState::Insert))));
    QCOMPARE(FirstAgreement().result(), int(mrOk));
    // One box, the first save's error; the second save shows none.
    QCOMPARE(messages(script).size(), 1);
    // All four new names are in the lists after the successful save.
    QCOMPARE(afterSave.size(), 4);
    const QList<int> after = savedRows(w);
    // Exactly one more row in each of the six tables, so nothing from the failed attempt was left
    // behind and nothing was written twice.
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(after[i], before[i] + 1);
}

// A category picked from the list is the one of that name, apostrophe and
// all; the same name typed makes a new one.
// A land use and a kind of work that another workstation added after this
// one read its lists are found by the save (in another letter case too),
// not added a second time.
void TestWizard::namesAnotherWorkstationAddedAreFoundOnSave()
{
    WizardFixture w;
    JournalFixture& f = w.f;
    // Written straight into the database after the fixture set up the lists.
    const int use = f.insert(QStringLiteral("INSERT INTO Uses (Name) VALUES (?)"),
                             {QStringLiteral("Для городництва")}, QStringLiteral("ID_Uses"));
    // The kind of work is given an explicit key of max + 1; Coalesce makes it 1 on an empty table.
    f.db->exec(QStringLiteral("INSERT INTO TypeWork (ID_TypeWork, Name) VALUES (?, ?)"),
               {f.value(QStringLiteral("SELECT Coalesce(Max(ID_TypeWork), 0) + 1 FROM TypeWork")),
                QStringLiteral("Польові роботи")});
    // Counts taken after both inserts; the save must leave them unchanged.
    const int uses = f.count(QStringLiteral("Uses"));
    const int kinds = f.count(QStringLiteral("TypeWork"));
    DialogScript script;
    openWizard(script, 1, [&](TFirstAgreement& wizard) {
        type(wizard.edUserCode, kPersonCode);
        // Both registry plots are unticked, so the only plot saved is the typed one and its land
        // use is the one checked below.
        wizard.clbObjects->item(0)->setCheckState(Qt::Unchecked);
        wizard.clbObjects->item(1)->setCheckState(Qt::Unchecked);
        retype(wizard.edObjectIKN, QStringLiteral("3222486200:03:002:0001"));
        retype(wizard.edObjectAddress, QStringLiteral("с. Гатне, город"));
        retype(wizard.edObjectArea, QStringLiteral("600"));
        // Upper case, yet the save matches the existing "Для городництва".
        wizard.cbUses->setEditText(QStringLiteral("ДЛЯ ГОРОДНИЦТВА"));
        QTest::mouseClick(wizard.tbAppend, Qt::LeftButton);
        // Lower case, yet the save matches the existing "Польові роботи".
        wizard.cbTypeWork->setPlainText(QStringLiteral("польові роботи"));
        saveWizard(wizard);
    });
    QVERIFY(script->finished());
    QCOMPARE(messages(script), QStringList());
    QCOMPARE(f.count(QStringLiteral("Uses")), uses);
    QCOMPARE(f.count(QStringLiteral("TypeWork")), kinds);
    const int id = w.newest("ID_Agreement").toInt();
    // The plot points at the row inserted above, not at a new one.
    QCOMPARE(f.value(QStringLiteral("SELECT ID_Uses FROM AgrObject WHERE ID_Agreement = ?"), {id})
                 .toInt(),
             use);
}

void TestWizard::pickedCategoryWithApostropheIsFound()
{
    WizardFixture w;
    const int existing = w.f.value(QStringLiteral("SELECT ID_AgrTree FROM AgrTree WHERE Name = ?"),
                                   {QStringLiteral("Кадастр'ові роботи")})
                             .toInt();
    // Both rounds share one fixture: the first picks from the list, the second types the same name
    // in lower case.
    for (bool pick : {true, false}) {
        DialogScript script;
        openWizard(script, 1, [&](TFirstAgreement& wizard) {
            type(wizard.edUserCode, kPersonCode);
            if (pick)
                choose(wizard.cbAgrTree, QStringLiteral("Кадастр'ові роботи"));
            else
                wizard.cbAgrTree->setEditText(QStringLiteral("кадастр'ові роботи"));
            saveWizard(wizard);
        });
        QVERIFY(script->finished());
        const int category = w.newest("ID_AgrTree").toInt();
        if (pick)
            QCOMPARE(category, existing);
        else
            QVERIFY(category != existing && category > 0);
    }
    // The fixture's category plus the one the typed round created.
    QCOMPARE(w.f.count(QStringLiteral("AgrTree")), 2);
}

void TestWizard::personFoundOnSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("known");        // the customer is the registry's person
    QTest::addColumn<QString>("family");    // that person's surname afterwards
    QTest::addColumn<QString>("knownCode"); // and her tax code
    const QString family = QStringLiteral("Дем'янчук Олена");
    QTest::newRow("same name and code") << family << kPersonCode << true << family << kPersonCode;
    QTest::newRow("another name, known code")
        << QStringLiteral("Коваль Олена") << kPersonCode << true << QStringLiteral("Коваль Олена")
        << kPersonCode;
    // An unknown name and code add a person; the registry person stays as seeded.
    QTest::newRow("new name and code")
        << QStringLiteral("Нова Особа") << QStringLiteral("1112223334") << false << family
        << kPersonCode;
    // Her name with another code is a different person, so a new row is added.
    QTest::newRow("known name, another code")
        << family << QStringLiteral("1112223334") << false << family << kPersonCode;
}

// The save edits the person the name or the tax code names, renaming her
// when the code is hers; a name with another person's code is someone else.
void TestWizard::personFoundOnSave()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(bool, known);
    QFETCH(QString, family);
    QFETCH(QString, knownCode);
    WizardFixture w;
    // People count before the save, compared after it.
    const int before = w.count("People");
    DialogScript script;
    openWizard(script, 1, [&](TFirstAgreement& wizard) {
        paste(wizard.cbUserName, name);
        paste(wizard.edUserCode, code);
        saveWizard(wizard);
    });
    QVERIFY(script->finished());
    // A known person adds no row; an unknown one adds exactly one.
    QCOMPARE(w.count("People"), before + (known ? 0 : 1));
    const int customer = w.newest("Cust_People").toInt();
    QCOMPARE(customer == w.person, known);
    // The registry person after the save: renamed when her code was given, otherwise unchanged.
    QCOMPARE(w.d.rows(QStringLiteral("SELECT Family, Taxcode FROM People WHERE ID_People = ?"),
                      {w.person}),
             QStringList{family + QLatin1Char('|') + knownCode});
    // Whoever the customer is, their surname is the name typed.
    QCOMPARE(w.f.value(QStringLiteral("SELECT Family FROM People WHERE ID_People = ?"), {customer})
                 .toString(),
             name);
}

// An area and points typed without a cadastral number or an address write no
// plot row; the agreement keeps them as one plot's totals.
void TestWizard::typedPlotTotalsWithoutAPlotRow()
{
    WizardFixture w;
    const int plotsBefore = w.count("AgrObject");
    DialogScript script;
    openWizard(script, 1, [&](TFirstAgreement& wizard) {
        paste(wizard.cbUserName, QStringLiteral("Ґудзь Мар'яна"));
        retype(wizard.edObjectArea, QStringLiteral("600"));
        wizard.edObjectTypeArea->setCurrentIndex(0);
        retype(wizard.edObjectPointsCount, QStringLiteral("4"));
        saveWizard(wizard);
    });
    QVERIFY(script->finished());
    // Without a number or an address no plot row is written.
    QCOMPARE(w.count("AgrObject"), plotsBefore);
    QCOMPARE(w.newest("Area").toDouble(), 600.0);
    QCOMPARE(w.newest("CountPoints").toInt(), 4);
    // The typed totals count as one plot.
    QCOMPARE(w.newest("CountObjects").toInt(), 1);
}

// On an empty journal the command opens the editor; otherwise the customer's
// kind is asked first, and a firm starts the wizard with kind 3, whose
// agreement the journal then shows.
void TestWizard::declension_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dative"); // typed into the dative box first
    QTest::addColumn<QString>("wantDative");
    QTest::addColumn<QString>("wantGenitive");
    const QString person = QStringLiteral("Петренко Іван Петрович");
    // Expected values come from the same declension functions the wizard is expected to apply.
    QTest::newRow("person") << 1 << person << QString() << NamesToDative(person)
                            << NameToGenitive(person);
    // A filled dative box keeps its text, while the empty genitive box is still filled.
    QTest::newRow("a filled box stays")
        << 1 << person << QStringLiteral("Петренку І.П.") << QStringLiteral("Петренку І.П.")
        << NameToGenitive(person);
    // A firm's name is only trimmed, not declined.
    QTest::newRow("firm: the name as it stands")
        << 3 << QStringLiteral("  ТОВ Нива ") << QString() << QStringLiteral("ТОВ Нива")
        << QStringLiteral("ТОВ Нива");
}

// The "Ab" buttons fill an empty box with the customer's name declined, a
// firm's as it stands; a box already filled stays. A firm's representative
// is a person: the name is declined.
void TestWizard::declension()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, dative);
    QFETCH(QString, wantDative);
    QFETCH(QString, wantGenitive);
    WizardFixture w;
    DialogScript script;
    const QString representative = QStringLiteral("Коваленко Петро Іванович");
    QStringList got, gotRepresentative;
    openWizard(script, kind, [&](TFirstAgreement& wizard) {
        paste(wizard.cbUserName, name);
        // An empty dative leaves the box empty, so the button fills it.
        paste(wizard.edFamily2, dative);
        // Clicked only after both boxes hold their text, so the buttons see the name and the
        // dative box as the row gives them.
        QTest::mouseClick(wizard.SpeedButton60, Qt::LeftButton);
        QTest::mouseClick(wizard.SpeedButton61, Qt::LeftButton);
        got << wizard.edFamily2->text() << wizard.edFamily3->text();
        // For a firm, the representative's name is declined as a person's.
        if (kind == 3) {
            paste(wizard.edPeopleFamily, representative);
            QTest::mouseClick(wizard.SpeedButton5, Qt::LeftButton);
            QTest::mouseClick(wizard.SpeedButton9, Qt::LeftButton);
            gotRepresentative << wizard.edPeopleFamily2->text() << wizard.edPeopleFamily3->text();
        }
        QTest::mouseClick(wizard.sbCancel, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(got, (QStringList{wantDative, wantGenitive}));
    if (kind == 3)
        QCOMPARE(gotRepresentative,
                 (QStringList{NamesToDative(representative), NameToGenitive(representative)}));
}

void TestWizard::mainWindowCommand()
{
    // A journal with only the office seeded and no agreements.
    JournalFixture f;
    Office office;
    office.seed(f);
    {
        // Scoped so this window is destroyed before the second window is built on a journal that
        // has an agreement.
        Window w(f);
        w->mScoreClick(); // the menu about to show: offered on the empty journal too
        QVERIFY(w->command(QStringLiteral("mAppendFirst"))->isEnabled());
        QVERIFY(w->command(QStringLiteral("nAppendFirst"))->isEnabled());
        DialogScript script;
        QString opened;
        // Records the class of the dialog shown, then calls its SpeedButton2Click and returns its
        // result.
        script->modal([&opened](QDialog& form) {
            opened = QString::fromLatin1(form.metaObject()->className());
            static_cast<TNewAgreement&>(form).SpeedButton2Click();
            return form.result();
        });
        w->sbAppendFirstClick();
        QVERIFY(script->finished());
        // On the empty journal the command opens the editor, not the wizard.
        QCOMPARE(opened, QStringLiteral("TNewAgreement"));
    }
    // One agreement makes the journal non-empty, so the command asks for the customer's kind
    // first.
    f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num) VALUES (?, ?)"),
             {office.firm, QStringLiteral("7/24")}, QStringLiteral("ID_Agreement"));
    f.addFirm(QStringLiteral("ТОВ \"Нива\""), kFirmCode);
    Window w(f);
    // Shows the agreements of all firms, so both rows count in shown() below.
    w.allFirms();
    DialogScript script;
    int kind = 0;
    // Handlers run in the order they are queued: first the kind chooser, where choice 2 is the
    // firm, then the wizard.
    script->modal([](QDialog& form) {
        static_cast<TSelExport&>(form).SpeedButtonClick(2);
        return form.result();
    });
    script->modal([&kind](QDialog& form) {
        auto& wizard = static_cast<TFirstAgreement&>(form);
        kind = DM1()->QbAgreement->FieldByName(QStringLiteral("Cust_TypeUser")).AsInteger();
        // The eight-character code finds the firm added above, so the save has its customer.
        paste(wizard.edUserCode, kFirmCode);
        saveWizard(wizard);
        return wizard.result();
    });
    w->sbAppendFirstClick();
    QVERIFY(script->finished());
    QCOMPARE(kind, 3);
    // The WHERE clause rides on the table name that count() is given.
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Cust_TypeUser = 3")), 1);
    // The earlier agreement and the new one.
    QCOMPARE(w.shown().size(), 2);
}

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
VORN_DB_TEST_MAIN(TestWizard)
#include "tst_wizard.moc"
