/*
 * Checks the journal's quick search: typing a character into a grid opens a find prompt whose
 * caption says what will be searched, and answering it moves the grid's dataset to the match or
 * shows a not-found message with a beep. Every test seeds a fresh journal and opens the main
 * window. It places the cursor away from the expected hit, then queues answers on a DialogScript
 * in the order the dialogs will appear before typing the key that opens them. The outcome is read
 * from the dataset's current record, the beep count and the last text shown.
 */
#include "tst_journalpages.h"

namespace {

// Answers the find prompt with a text, checking its caption and the
// character it was opened with.
void answerPrompt(DialogScript& script, const QString& caption, const QString& typed,
                  const QString& text)
{
    // Queued as the next modal answer: it fails the test if the caption differs or the edit was
    // not prefilled with the typed character, then enters the text and closes with mrOk and an Ok
    // hint.
    script->modal([=](QDialog& form) {
        auto& prompt = static_cast<TForm&>(form);
        auto* edit = prompt.findChild<QLineEdit*>(QStringLiteral("Edit"));
        // QTest::qFail records the failure directly, since QVERIFY would return void from a lambda
        // that must return an int.
        if (prompt.windowTitle() != caption || edit->text() != typed)
            QTest::qFail(
                qPrintable(
                    QStringLiteral("prompt %1 with %2").arg(prompt.windowTitle(), edit->text())),
                __FILE__, __LINE__);
        edit->setText(text);
        prompt.Hint = QStringLiteral("Ok");
        return int(mrOk);
    });
}

} // namespace

// --- quick search ------------------------------------------------------------------------------

void TestJournalPages::quickSearchAgreements_data()
{
    // found is the invoice number the cursor should stand on afterwards, and message is the
    // not-found text, empty when the search succeeds.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("message");
    QTest::newRow("invoice number") << "1"
                                    << "Знайти рахунок/штрих-код"
                                    << "12/5"
                                    << "12/5" << QString();
    // A 4 opens the same prompt as the other digits; the full barcode finds a1's 1/5.
    QTest::newRow("barcode") << "4"
                             << "Знайти рахунок/штрих-код"
                             << "4820000000017"
                             << "1/5" << QString();
    // A leading part of the number is enough: 1/ finds 1/5.
    QTest::newRow("invoice number, its beginning") << "1"
                                                   << "Знайти рахунок/штрих-код"
                                                   << "1/"
                                                   << "1/5" << QString();
    // A Cyrillic letter searches customers, letter case aside: вектор finds 12/5, whose customer
    // is ТОВ Вектор.
    QTest::newRow("customer, Cyrillic") << "в"
                                        << "Знайти замовника"
                                        << "вектор"
                                        << "12/5" << QString();
    // On a miss the cursor stays on 1/5, where the test put it.
    QTest::newRow("no such invoice") << "9"
                                     << "Знайти рахунок/штрих-код"
                                     << "99"
                                     << "1/5"
                                     << "Рахунок номер 99 - не знайдено !";
    QTest::newRow("no such barcode") << "4"
                                     << "Знайти рахунок/штрих-код"
                                     << "4820000000099"
                                     << "1/5"
                                     << "Штрих-код 4820000000099 - не знайдено !";
    QTest::newRow("no such customer") << "Ж"
                                      << "Знайти замовника"
                                      << "Жук"
                                      << "1/5"
                                      << "ЗамовникЖук - не знайдено !";
    // Deleted agreements are not searched without right 170.
    QTest::newRow("deleted customer") << "С"
                                      << "Знайти замовника"
                                      << "стара"
                                      << "1/5"
                                      << "Замовникстара - не знайдено !";
}

void TestJournalPages::quickSearchAgreements()
{
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, found);
    QFETCH(QString, message);
    JournalFixture f;
    Pages p;
    p.seed(f);
    // Right 170 is withheld in every row, which is what keeps the deleted a3 out of the customer
    // search.
    f.keepRights(everyRightBut(170));
    Window w(f);
    w.allFirms();
    // The search starts away from the row it is to find.
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"),
                            found == QLatin1String("1/5") && message.isEmpty() ? p.a2 : p.a1));
    DialogScript script;
    answerPrompt(script, caption, typed, text);
    // The message box comes after the prompt, so its acknowledgement is queued second.
    if (!message.isEmpty())
        script->acknowledge();
    w->DBGridAgreement->setFocus();
    TestSupport::typeText(w->DBGridAgreement, typed);
    // Every queued answer must have been used, so the typed key did open the prompt.
    QVERIFY(script->finished());
    QCOMPARE(w.list().FieldByName(QStringLiteral("Score_Num")).AsString(), found);
    // One beep on a miss, none on a hit.
    QCOMPARE(script->beeps(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(script->shownTexts().last(), message);
}

void TestJournalPages::quickSearchPaymentsAndF3()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    w->PageControl1->setCurrentIndex(1);
    w->sbSortDate2->click();
    Dataset& list = *f.dm1->QbPayment;
    DialogScript script;
    // A Latin letter starts no search.
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("a"));
    // Numbers holding "1": 15 and 16, in the order they were made.
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("1"), QStringLiteral("1"));
    // The earlier a opened no prompt, so this answer is the first one the script hands out.
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("1"));
    QCOMPARE(key(list, "ID_AgrPay"), p.p1);
    // Find next goes on from p1 to p4, then back to p1, because no other number holds a 1.
    w->mFindNext->trigger();
    QCOMPARE(key(list, "ID_AgrPay"), p.p4);
    w->mFindNext->trigger();
    QCOMPARE(key(list, "ID_AgrPay"), p.p1);
    // A payer by a part of the name, letter case aside; an apostrophe is just a letter.
    QVERIFY(list.Locate(QStringLiteral("ID_AgrPay"), p.p3));
    // From p3, o'brien matches the payer written O'Brien Ltd on p1 and p4; the first one met is
    // p1.
    answerPrompt(script, QStringLiteral("Знайти платника"), QStringLiteral("о"),
                 QStringLiteral("o'brien"));
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("о"));
    QCOMPARE(key(list, "ID_AgrPay"), p.p1);
    // Upper-case ВЕКТОР still finds ТОВ Вектор on p3.
    answerPrompt(script, QStringLiteral("Знайти платника"), QStringLiteral("в"),
                 QStringLiteral("ВЕКТОР"));
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("в"));
    QCOMPARE(key(list, "ID_AgrPay"), p.p3);
    // Nothing found: a beep and a word, and the list stays.
    answerPrompt(script, QStringLiteral("Знайти платника"), QStringLiteral("Ж"),
                 QStringLiteral("Жук"));
    // The not-found box follows the prompt, so its acknowledgement is queued after the answer.
    script->acknowledge();
    TestSupport::typeText(w->DBGridPayment, QStringLiteral("Ж"));
    QCOMPARE(key(list, "ID_AgrPay"), p.p3);
    QCOMPARE(script->shownTexts().last(), QStringLiteral("Платник Жук - не знайдено !"));
    QCOMPARE(script->beeps(), 1);
    // A deleted payment order is a hit, but outside the list it is not shown.
    f.keepRights(everyRightBut(171));
    w.stop();
    Window again(f);
    again->PageControl1->setCurrentIndex(1);
    Dataset& shown = *f.dm1->QbPayment;
    // Start on p2; the number 16 belongs only to the deleted p4.
    QVERIFY(shown.Locate(QStringLiteral("ID_AgrPay"), p.p2));
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("1"), QStringLiteral("16"));
    TestSupport::typeText(again->DBGridPayment, QStringLiteral("1"));
    // The cursor does not move, because p4 is not in the shown list.
    QCOMPARE(key(shown, "ID_AgrPay"), p.p2);
    QVERIFY(script->finished());
    // Still 1, as after the Жук miss, and no message box was scripted for this search.
    QCOMPARE(script->beeps(), 1);
}

void TestJournalPages::quickSearchTaxInvoices()
{
    JournalFixture f;
    Pages p;
    p.seed(f);
    Window w(f);
    // Page 2 holds the tax invoices.
    w->PageControl1->setCurrentIndex(2);
    Dataset& list = *f.dm1->QbTaxBlank;
    DialogScript script;
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("2"), QStringLiteral("2"));
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("2"));
    // Only t2 is numbered 2.
    QCOMPARE(key(list, "ID_AgrTax"), p.t2);
    answerPrompt(script, QStringLiteral("Знайти замовника"), QStringLiteral("т"),
                 QStringLiteral("тов"));
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("т"));
    // Letter case aside, тов matches only ТОВ Вектор, customer of t1.
    QCOMPARE(key(list, "ID_AgrTax"), p.t1);
    // The prompt closed without "Ok" does nothing.
    script->modal([](QDialog&) { return int(mrCancel); });
    // The cancelled prompt leaves the cursor on t1.
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("3"));
    QCOMPARE(key(list, "ID_AgrTax"), p.t1);
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("7"), QStringLiteral("77"));
    script->acknowledge();
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("7"));
    // A miss on this page also names the text with the word Платник.
    QCOMPARE(script->shownTexts().last(), QStringLiteral("Платник 77 - не знайдено !"));
    // A percent sign looks for itself, not for every number.
    answerPrompt(script, QStringLiteral("Знайти номер"), QStringLiteral("1"), QStringLiteral("%"));
    script->acknowledge();
    // No number holds a percent sign, so this is a miss rather than a match on every row.
    TestSupport::typeText(w->DBGridTaxBlank, QStringLiteral("1"));
    QCOMPARE(script->shownTexts().last(), QStringLiteral("Платник % - не знайдено !"));
    QVERIFY(script->finished());
}
