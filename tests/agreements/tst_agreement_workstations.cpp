#include "tst_agreement.h"

void TestAgreement::valuesWrittenWhileOpenStay_data()
{
    QTest::addColumn<bool>("markedBefore"); // the record shows the print mark when opened
    // "here", "another workstation", "another workstation unmarks" or "" (none)
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("shown"); // "Віддруковано" down after the write
    QTest::addColumn<int>("clicks"); // clicks on "Віддруковано" before the save
    QTest::addColumn<bool>("markedAfter");
    QTest::newRow("marked here while open") << false << "here" << true << 0 << true;
    QTest::newRow("marked by another workstation while open")
        << false << "another workstation" << true << 0 << true;
    QTest::newRow("unmarked by another workstation while open")
        << true << "another workstation unmarks" << false << 0 << false;
    QTest::newRow("marked here, then the user unmarks it") << false << "here" << true << 1 << false;
    QTest::newRow("marked by another workstation, then the user unmarks it")
        << false << "another workstation" << true << 1 << false;
    QTest::newRow("the user marks it") << false << "" << false << 1 << true;
    QTest::newRow("the user unmarks it") << true << "" << true << 1 << false;
    QTest::newRow("the user unmarks it while another marks it")
        << true << "another workstation" << true << 1 << false;
    QTest::newRow("nobody touches it") << true << "" << true << 0 << true;
}

// What this or another workstation writes into an agreement while its editor
// is open (the print mark of a printed document, a payment's date) stays when
// the editor saves: the save writes back only what the user changed there.
// "Віддруковано" shows the mark this program stored at once, and the mark
// another workstation stored once the user comes back to the editor (after
// a minimise and restore).
void TestAgreement::valuesWrittenWhileOpenStay()
{
    QFETCH(bool, markedBefore);
    QFETCH(QString, writer);
    QFETCH(bool, shown);
    QFETCH(int, clicks);
    QFETCH(bool, markedAfter);
    JournalFixture f;
    Office office;
    office.seed(f);
    const QDateTime paid(QDate(2024, 4, 2), QTime());
    const int id = addAgreement(f, office,
                                {{"Score_Num", QStringLiteral("5")},
                                 {"Cust_TypeUser", 1},
                                 {"Cust_People", office.director},
                                 {"Cust_Name", QStringLiteral("Коваль")},
                                 {"Flag", markedBefore ? QVariant(TDM1::PrintMark()) : nullText()},
                                 {"Sum_Full", 1000.0}});
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    bool shownAtOnce = false;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(0);
        typeSum(editor.dbSum_Full, QStringLiteral("1200"));
        if (writer == QLatin1String("here")) {
            // As printing a document does: the journal's row takes the mark.
            f.dm1->MarkAgreementPrinted(QStringLiteral("Счёт.fr3"));
            f.dm1->WriteAgreementRow(id, [&](Dataset& row) {
                row.FieldByName(QStringLiteral("Payment_Date")).setAsDateTime(paid);
            });
            shownAtOnce = editor.tbPrinted->isChecked();
        } else if (!writer.isEmpty()) {
            const bool unmarks = writer.endsWith(QLatin1String("unmarks"));
            f.db->exec(QStringLiteral("UPDATE Agreement SET Flag = ?, Payment_Date = ? WHERE "
                                      "ID_Agreement = ?"),
                       {unmarks ? nullText() : QVariant(TDM1::PrintMark()), paid, id});
        }
        // The user comes back to the editor: it shows the mark the record holds now.
        TestSupport::minimiseAndRestore(editor);
        QCOMPARE(editor.tbPrinted->isChecked(), shown);
        for (int i = 0; i < clicks; ++i) {
            TestSupport::tabInto(editor.tbPrinted);
            QTest::keyClick(editor.tbPrinted, Qt::Key_Space);
        }
        save(editor);
    });
    QVERIFY(script->finished());
    if (writer == QLatin1String("here"))
        QVERIFY(shownAtOnce);
    QCOMPARE(agreementValue(f, QStringLiteral("Sum_Full"), id).toDouble(), 1200.0);
    QCOMPARE(text(agreementValue(f, QStringLiteral("Flag"), id)) == TDM1::PrintMark(), markedAfter);
    if (!writer.isEmpty())
        QCOMPARE(agreementValue(f, QStringLiteral("Payment_Date"), id).toDateTime(), paid);
}

namespace {

// The program's messages as the desktop shows them over an editor: each is a
// window that takes the activation, and once it is answered the window
// system hands the activation back to the editor. A message that comes back
// at every activation would so come back for ever; past `limit` messages the
// activation is no longer handed back, and the count tells.
class MessageWindows : public ScriptedDialogs
{
public:
    MessageWindows(QWidget& editor, int limit) : m_editor(editor), m_limit(limit) {}

    int messageDlg(const QString& text, MsgType, MsgButtons) override
    {
        texts.append(text);
        QWidget message;
        message.setWindowTitle(text);
        message.show();
        QApplication::setActiveWindow(&message);
        message.hide();
        if (texts.size() < m_limit)
            QApplication::setActiveWindow(&m_editor);
        return mrOk;
    }

    QStringList texts;

private:
    QWidget& m_editor;
    int m_limit;
};

// Counts the times a window becomes the active one.
class Activations : public QObject
{
public:
    explicit Activations(QWidget& window) : m_window(window) { window.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::ActivationChange &&
            m_window.isActiveWindow())
            ++count;
        return false;
    }
    int count = 0;

private:
    QWidget& m_window;
};

} // namespace

// The server cannot be reached while the user works in the editor: coming
// back to it (a minimise and restore) reads no print mark and says nothing,
// every time, and the toggle shows what it showed; once the server answers
// again, the save writes what was typed.
void TestAgreement::printMarkUnreadableLeavesTheEditorAlone()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue cannot lose its server");
    std::unique_ptr<TestSupport::TcpProxy> proxy; // outlives the program's run
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office,
                                {{"Cust_TypeUser", 1},
                                 {"Cust_People", office.director},
                                 {"Cust_Name", QStringLiteral("Коваль")},
                                 {"Sum_Full", 1000.0}});
    proxy = std::make_unique<TestSupport::TcpProxy>(f.params);
    TestSupport::TcpProxy& network = *proxy;
    QVERIFY(network.listening());
    f.connectThrough(network.params());
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script; // the editor alone
    constexpr int restores = 3;
    QStringList messages;
    int activations = 0;
    bool shown = true;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(0);
        typeSum(editor.dbSum_Full, QStringLiteral("1200"));
        f.db->exec(QStringLiteral("UPDATE Agreement SET Flag = ? WHERE ID_Agreement = ?"),
                   {TDM1::PrintMark(), id});
        network.refuse(true);
        f.db->query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                   "datname = current_database() AND pid <> pg_backend_pid()"));
        {
            auto windows = std::make_unique<MessageWindows>(editor, 10);
            MessageWindows& shownWindows = *windows;
            auto outer = Dialogs::install(std::move(windows));
            const auto restoreOuter = qScopeGuard([&outer] { Dialogs::install(std::move(outer)); });
            const Activations counted(editor);
            for (int i = 0; i < restores; ++i)
                TestSupport::minimiseAndRestore(editor);
            messages = shownWindows.texts;
            activations = counted.count;
        }
        shown = editor.tbPrinted->isChecked();
        network.refuse(false);
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shown().size(), 1);
    QVERIFY2(messages.isEmpty(), qPrintable(QStringLiteral("%1 messages, the first: %2")
                                                .arg(messages.size())
                                                .arg(messages.value(0))));
    QCOMPARE(activations, restores);
    QVERIFY(!shown);
    QCOMPARE(agreementValue(f, QStringLiteral("Sum_Full"), id).toDouble(), 1200.0);
    QCOMPARE(text(agreementValue(f, QStringLiteral("Flag"), id)), TDM1::PrintMark());
}

// Two workstations press a numbering button at once and get the same number;
// the one that saves second takes the next free number.
void TestAgreement::twoWorkstationsPressAtOnce()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    addAgreement(f, office, {{"Agreement_Num", QStringLiteral("4")}, {"Number", 4}});
    f.settings->cbCalcNum = false;
    f.settings->cbFormatScore = false;
    f.start();
    DialogScript script;
    QStringList pressed;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        namePerson(editor, QString(), QStringLiteral("Мельник"));
        editor.PageControl1->setCurrentIndex(0);
        retype(editor.dbScore_Num, QStringLiteral("M-1"));
        retype(editor.dbAgreement_Num, QString());
        retype(editor.dbNumber, QString());
        QTest::mouseClick(editor.SpeedButton3, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton7, Qt::LeftButton);
        const Dataset& record = *DM1()->QbAgreement;
        pressed << record.FieldByName(QStringLiteral("Agreement_Num")).AsString()
                << record.FieldByName(QStringLiteral("Number")).AsString();
        {
            // The other workstation pressed too, got the same numbers and saved first.
            auto other = Connection::open(f.params);
            const QString theirs = JournalNumbers::nextDocumentNumber(
                *other, DocumentNumber::Agreement, QStringLiteral("01.03.2024"), *f.settings);
            pressed << theirs;
            other->exec(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Agreement_Num, Number) "
                                       "VALUES (?, ?, ?)"),
                        {office.firm, theirs, 5});
        }
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(pressed, (QStringList{"5", "5", "5"}));
    QCOMPARE(agreementValue(f, QStringLiteral("Agreement_Num"),
                            f.value(QStringLiteral("SELECT ID_Agreement FROM Agreement WHERE "
                                                   "Cust_Name = ?"),
                                    {QStringLiteral("Мельник")})
                                .toInt())
                 .toString(),
             QStringLiteral("6"));
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Number = 5")), 1);
    QCOMPARE(f.count(QStringLiteral("Agreement WHERE Number = 6")), 1);
}

// Another workstation holds the write lock (in a process of its own) while
// the user saves a new agreement: the save is refused with the message in
// words within the wait the settings give, the form stays open with what
// was typed and nothing is written; once the other has committed, the same
// button saves what was typed.
void TestAgreement::saveWaitsForAnotherWorkstation()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    StartupFixture::setMachineValue(QStringLiteral("LockWait"), QStringLiteral("1"));
    f.start();
    const QStringList before = rowCounts(f);
    TestSupport::HolderProcess other(f.params);
    QVERIFY(other.locked());
    DialogScript script;
    QStringList afterRefusal, typed;
    int result = -1;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        namePerson(editor, QStringLiteral("9988776655"), QStringLiteral("Бондар"));
        editor.cbTypeAgreement->setPlainText(QStringLiteral("Поділ"));
        script->answer(mrOk); // the refusal
        save(editor);
        afterRefusal = rowCounts(f);
        result = editor.result();
        typed << editor.edUserCode->text() << editor.cbUserName->text()
              << editor.cbTypeAgreement->toPlainText();
        QCOMPARE(other.command(QStringLiteral("commit")), QStringLiteral("committed"));
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shown().at(1).type, MsgType::Error);
    QVERIFY2(script->shown().at(1).text.startsWith(
                 QStringLiteral("Інша робоча станція саме записує дані в базу й не закінчила за "
                                "1 с. Нічого не записано; спробуйте ще раз.")),
             qPrintable(script->shown().at(1).text));
    QCOMPARE(afterRefusal, before);
    QCOMPARE(result, 0); // the form stayed open
    QCOMPARE(typed, (QStringList{QStringLiteral("9988776655"), QStringLiteral("Бондар"),
                                 QStringLiteral("Поділ")}));
    QCOMPARE(f.count(QStringLiteral("People WHERE Family = ?"), {QStringLiteral("Бондар")}), 1);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_Name")).toString(), QStringLiteral("Бондар"));
}

// The server drops the workstation's connection (an administrator ends the
// session, as a restart does) while the user edits an agreement: the save
// reconnects and writes what was typed, with no message.
void TestAgreement::saveAfterTheServerDroppedTheConnection()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue cannot lose its server");
    JournalFixture f;
    Office office;
    const int id = startOnAgreement(f, office, {{"Sum_Real", 500.0}, {"Cust_TypeUser", 1}});
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        namePerson(editor, QStringLiteral("1112223334"), QStringLiteral("Сидоренко"));
        editor.PageControl1->setCurrentIndex(0);
        typeSum(editor.dbSum_Real, QStringLiteral("700"));
        f.db->query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                   "datname = current_database() AND pid <> pg_backend_pid()"));
        save(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(agreementValue(f, QStringLiteral("Sum_Real"), id).toDouble(), 700.0);
    QCOMPARE(agreementValue(f, QStringLiteral("Cust_Name"), id).toString(),
             QStringLiteral("Сидоренко"));
    QCOMPARE(f.count(QStringLiteral("People WHERE Taxcode = ?"), {QStringLiteral("1112223334")}),
             1);
    QCOMPARE(f.dm2->connection().generation(), quint64(1));
}

// The user saves a new agreement; the server takes long over the COMMIT and
// the connection is cut right after it was sent, so whether it was saved
// cannot be learned within the bound. The user is told so, and the editor
// gives the record up and closes: no "Зберегти" is left to press again once
// the server has finished, and the database holds one agreement and one
// customer.
void TestAgreement::saveWithUnknownOutcomeIsNotRepeated()
{
    if (TestSupport::currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue has no connection to lose");
    std::unique_ptr<TestSupport::TcpProxy> network; // outlives the program's connection
    JournalFixture f;
    Office office;
    office.seed(f);
    network = std::make_unique<TestSupport::TcpProxy>(f.params);
    f.connectThrough(network->params(), 1500);
    f.start();
    TestSupport::CommitGate gate(f.params, QStringLiteral("Agreement"));
    QVERIFY(gate.closed());
    DialogScript script;
    DatasetState afterUnknown = DatasetState::Insert;
    int listedAfterUnknown = -1;
    bool committed = false, openAfterUnknown = true;
    QString answer;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        namePerson(editor, QStringLiteral("9988776655"), QStringLiteral("Бондар"));
        editor.cbTypeAgreement->setPlainText(QStringLiteral("Поділ"));
        network->cutAfter("COMMIT");
        script->answer(mrOk); // whether it was saved is not known
        save(editor);
        afterUnknown = DM1()->QbAgreement->State();
        listedAfterUnknown = DM1()->QbAgreement->RecordCount();
        openAfterUnknown = editor.isVisible();
        answer = editor.Hint;
        gate.open();
        committed = gate.waitFor(QStringLiteral("SELECT COUNT(*) FROM Agreement"), 1);
    });
    QVERIFY(script->finished());
    QVERIFY(network->faultDone());
    QVERIFY(committed);
    QCOMPARE(f.count(QStringLiteral("Agreement")), 1);
    QVERIFY(!openAfterUnknown);
    QCOMPARE(answer, QStringLiteral("Cancel"));
    QCOMPARE(script->shown().size(), 2); // the editor, the message
    QCOMPARE(script->shown().at(1).type, MsgType::Error);
    QVERIFY2(script->shown().at(1).text.contains(
                 QStringLiteral("дізнатися, чи їх записано, не вдалося. Не вводьте їх знову "
                                "наосліп")),
             qPrintable(script->shown().at(1).text));
    QCOMPARE(afterUnknown, DatasetState::Browse);
    // The journal read what the database held then: the commit was not done.
    QCOMPARE(listedAfterUnknown, 0);
    QCOMPARE(f.count(QStringLiteral("People WHERE Taxcode = ?"), {QStringLiteral("9988776655")}),
             1);
}

void TestAgreement::customerAddedAfterStartIsNotDuplicated_data()
{
    QTest::addColumn<bool>("firm");
    QTest::newRow("person by tax code") << false;
    QTest::newRow("firm by its code") << true;
}

// This workstation has started when another saves a customer with code X;
// the user types X (the editor shows the other's person), saves, and the
// agreement points to that row: the directory holds one row with code X.
void TestAgreement::customerAddedAfterStartIsNotDuplicated()
{
    QFETCH(bool, firm);
    JournalFixture f;
    Office office;
    office.seed(f);
    f.start();
    const QString table = firm ? QStringLiteral("Firm") : QStringLiteral("People");
    const QString codeColumn = firm ? QStringLiteral("ID_Code") : QStringLiteral("Taxcode");
    const QString code = firm ? QStringLiteral("40007000") : QStringLiteral("3344556677");
    const QString name = firm ? QStringLiteral("ТОВ \"Обрій\"") : QStringLiteral("Гнатюк Мар'яна");
    const int theirs = f.insert(
        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
            .arg(table, codeColumn, firm ? QStringLiteral("Name_Who") : QStringLiteral("Family")),
        {code, name}, firm ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People"));
    DialogScript script;
    QString shown;
    openEditor(script, QStringLiteral("New"), [&](TNewAgreement& editor) {
        chooseExecutor(editor);
        choose(editor.dbCust_TypeUser,
               firm ? QStringLiteral("Юридична особа") : QStringLiteral("Фізична особа"));
        editor.PageControl1->setCurrentIndex(1);
        retype(editor.edUserCode, code);
        shown = editor.cbUserName->text();
        if (shown.isEmpty())
            retype(editor.cbUserName, name);
        save(editor);
    });
    QVERIFY(script->finished());
    if (!firm)
        QCOMPARE(shown, name);
    QCOMPARE(f.count(QStringLiteral("%1 WHERE %2 = ?").arg(table, codeColumn), {code}), 1);
    QCOMPARE(agreementValue(f, firm ? QStringLiteral("Cust_Firm") : QStringLiteral("Cust_People"))
                 .toInt(),
             theirs);
}
