/*
 * Tests the print menu: parsing of the "reports.lst" lines into menu items, building the menu from
 * that file in either encoding, opening templates from list items, and the report variables the
 * window sets before printing. Each test builds a fixture, often seeds it with a print journal,
 * opens a print window and drives menu commands while a dialog script answers the preview,
 * designer, file and message dialogs. Later tests check the printed-mark flag, the audit rows,
 * copy counts, the open and design modes, and that missing rights disable printing and its
 * shortcuts.
 */
#include "tst_printing.h"

using Items = QList<ReportsListItem>;

namespace {

// Ctrl+click on grid rows, as the user picks several agreements.
void selectRows(DbGrid* grid, const QList<int>& keys)
{
    // Rows are found by their ID_Agreement value, so the helper works whatever order the grid
    // shows them in.
    const DatasetModel& model = *grid->datasetModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!keys.contains(model.value(row, QStringLiteral("ID_Agreement")).toInt()))
            continue;
        // Column 1 is clicked so the click lands on a visible data cell of the row.
        const QRect cell = grid->visualRect(model.index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
}

QStringList menuCaptions(const QMenu* menu, qsizetype from)
{
    QStringList captions;
    const QList<QAction*> actions = menu->actions();
    // Separators come out as "|" so a caption list can show where the menu is split.
    for (qsizetype i = from; i < actions.size(); ++i)
        captions << (actions[i]->isSeparator() ? QStringLiteral("|") : actions[i]->text());
    return captions;
}

} // namespace

void TestPrinting::reportsListLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Items>("items");
    const ReportsListItem help{QStringLiteral("Довідка"), QStringLiteral("Довідка.fr3"),
                               QStringLiteral("Ctrl+D")};
    // The three recognised keys fill caption, document and shortcut in that order.
    QTest::newRow("example") << QStringList{"caption=Довідка;document=Довідка.fr3;shortcut=Ctrl+D"}
                             << Items{help};
    QTest::newRow("blanks around pieces")
        << QStringList{"  caption = Довідка ;  document= Довідка.fr3 ; shortcut =Ctrl+D  "}
        << Items{help};
    QTest::newRow("keys in any case")
        << QStringList{"CAPTION=Довідка;Document=Довідка.fr3;ShortCut=Ctrl+D"} << Items{help};
    // A caption of "-" gives an item with empty document and shortcut, later shown as a separator.
    QTest::newRow("separator") << QStringList{"caption=-"} << Items{{"-", "", ""}};
    QTest::newRow("comment and empty lines")
        << QStringList{"// all comment", "", "   ", "   // indented comment"} << Items{};
    QTest::newRow("comment after the entry")
        << QStringList{"caption=Акт;document=Акт.fr3 // the act"} << Items{{"Акт", "Акт.fr3", ""}};
    // Quotes around the caption are dropped and its comma kept; in "a"b" only the opening quote is
    // dropped, giving a"b".
    QTest::newRow("quotes") << QStringList{"caption=\"Акт, 2 прим.\";document=\"a\"b\""}
                            << Items{{"Акт, 2 прим.", "a\"b\"", ""}};
    // A lone trailing quote is dropped, so the caption is just the text before it.
    QTest::newRow("trailing quote only") << QStringList{"caption=Акт\""} << Items{{"Акт", "", ""}};
    QTest::newRow("value keeps its equals signs")
        << QStringList{"caption=a=b;document=x.fr3"} << Items{{"a=b", "x.fr3", ""}};
    QTest::newRow("later key wins, others ignored")
        << QStringList{"caption=A;caption=B;colour=red;nonsense;document=x.fr3"}
        << Items{{"B", "x.fr3", ""}};
    // A line with no key still yields one item with every field empty.
    QTest::newRow("malformed line still adds an item") << QStringList{"just text"} << Items{{}};
    QTest::newRow("two lines keep their order")
        << QStringList{"caption=A;document=a.fr3", "caption=B;document=b.fr3"}
        << Items{{"A", "a.fr3", ""}, {"B", "b.fr3", ""}};
}

void TestPrinting::reportsListLines()
{
    QFETCH(QStringList, lines);
    QFETCH(Items, items);
    QCOMPARE(ReportsList::parse(lines), items);
}

void TestPrinting::printMenuTakesTheList_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::newRow("Windows-1251") << false;
    QTest::newRow("UTF-8") << true;
}

void TestPrinting::printMenuTakesTheList()
{
    QFETCH(bool, utf8);
    JournalFixture f;
    // The same list is written in both encodings, and the menu must read the Cyrillic captions
    // either way.
    f.writeWorkFile(QStringLiteral("reports.lst"),
                    QStringLiteral("// the firm's own documents\r\n"
                                   "caption=Довідка;document=Довідка.fr3;shortcut=Ctrl+D\r\n"
                                   "caption=-\r\n"
                                   "caption=Витяг;document=Витяг.fr3\r\n"),
                    utf8);
    PrintWindow w(f);
    const QList<QAction*> actions = w->mPrint->actions();
    // Counting from mPrintAll: one separator, three fixed items, another separator, so the first
    // list item sits six places later.
    const qsizetype fixed = actions.indexOf(w->mPrintAll) + 6; // three items between two separators
    QCOMPARE(menuCaptions(w->mPrint, fixed), (QStringList{"Довідка", "|", "Витяг"}));
    // The list's shortcut text becomes the action's key sequence.
    QCOMPARE(actions[fixed]->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    // The template file name is shown as the action's status tip.
    QCOMPARE(actions[fixed]->statusTip(), QStringLiteral("Довідка.fr3"));
    // The fixed items stand first, with their shortcuts.
    QCOMPARE(actions.first()->text(), QStringLiteral("Відкрити шаблон"));
    QCOMPARE(w->mPrintAll->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(w->mEditReport->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
}

// A list item opens its template from the report folder or as a path; the
// ending is compared without case, the file opened as written.
void TestPrinting::listItemOpensItsTemplate()
{
    JournalFixture f;
    f.writeWorkFile(QStringLiteral("reports.lst"),
                    QStringLiteral("caption=Рахунок зі списку;document=Счёт.FR3\r\n"
                                   "caption=Не шаблон;document=Счёт.fr3.bak\r\n"
                                   "caption=Немає;document=Немає.fr3\r\n"));
    PrintWindow w(f);
    // The template is shipped, then renamed to an upper-case ending so the lookup must ignore case
    // while opening the file under its written name.
    w.shipTemplate(QStringLiteral("Счёт.fr3"));
    QFile::rename(QDir(w->ReportPath).filePath(QStringLiteral("Счёт.fr3")),
                  QDir(w->ReportPath).filePath(QStringLiteral("Счёт.FR3")));
    const QList<QAction*> actions = w->mPrint->actions();
    auto item = [&](const QString& caption) {
        for (QAction* action : actions)
            if (action->text() == caption)
                return action;
        return static_cast<QAction*>(nullptr);
    };
    DialogScript dialogs;
    QStringList texts;
    // The preview is declined, so nothing prints, and its page texts are collected into texts.
    expectPreview(dialogs, false, &texts);
    item(QStringLiteral("Рахунок зі списку"))->trigger();
    QVERIFY(dialogs->finished());
    QVERIFY2(texts.join(u' ').contains(QStringLiteral("РАХУНОК-ФАКТУРА")),
             qPrintable(texts.join(u' ')));
    QCOMPARE(w->frxReport->fileName(), QDir(w->ReportPath).filePath(QStringLiteral("Счёт.FR3")));

    // A document ending in ".fr3.bak" is not treated as a template, so no dialog follows.
    item(QStringLiteral("Не шаблон"))->trigger(); // nothing at all
    // Only the preview from the first item has been shown.
    QVERIFY(dialogs->shown().size() == 1);

    // The next dialog, the missing-file message, is answered with OK.
    dialogs->acknowledge();
    item(QStringLiteral("Немає"))->trigger();
    QCOMPARE(dialogs->shown().last().text,
             QStringLiteral("Не знайдено файл з шаблоном документу - ") +
                 QDir(w->ReportPath).filePath(QStringLiteral("Немає.fr3")));
}

void TestPrinting::selectedAgreements()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    {
        PrintWindow w(f);
        w.goTo(journal.person);
        // With nothing selected, SelAgreements holds just the current agreement's key.
        w->SetReportVariables();
        QCOMPARE(w.variable(QStringLiteral("SelAgreements")).toString(),
                 QString::number(journal.person));

        // Ctrl+clicking three rows selects them alongside any current row.
        selectRows(w->DBGridAgreement, {journal.person, journal.company, journal.withVat});
        w->SetReportVariables();
        const QStringList keys = {QString::number(journal.person), QString::number(journal.company),
                                  QString::number(journal.withVat)};
        QStringList selected =
            w.variable(QStringLiteral("SelAgreements")).toString().split(QStringLiteral(", "));
        // The three keys come back as one string joined by ", ".
        QCOMPARE(selected.size(), 3);
        // The list ends on the last of them in the grid's order.
        QCOMPARE(QString::number(w.currentKey()), selected.last());
        selected.sort();
        QStringList expected = keys;
        expected.sort();
        QCOMPARE(selected, expected);
    }
    // With the table empty there is no current row, and SelAgreements becomes an empty string.
    f.db->exec(QStringLiteral("DELETE FROM Agreement"));
    PrintWindow empty(f);
    empty->SetReportVariables();
    QCOMPARE(empty.variable(QStringLiteral("SelAgreements")).toString(), QString());
}

void TestPrinting::percentVariables_data()
{
    QTest::addColumn<QString>("which"); // the agreement
    QTest::addColumn<bool>("ticked");   // the settings' VAT box
    QTest::addColumn<QVariant>("percent");
    // A Null flag follows the settings box: ticked gives the rate as the string "20", cleared
    // gives the integer 0.
    QTest::newRow("flag Null, box ticked") << "person" << true << QVariant(QStringLiteral("20"));
    QTest::newRow("flag Null, box clear") << "person" << false << QVariant(0);
    // A flag that is off gives 0 even when the box is ticked, and a flag that is on gives "20"
    // even when it is cleared.
    QTest::newRow("flag off, box ticked") << "company" << true << QVariant(0);
    QTest::newRow("flag on, box clear") << "withVat" << false << QVariant(QStringLiteral("20"));
}

void TestPrinting::percentVariables()
{
    QFETCH(QString, which);
    QFETCH(bool, ticked);
    QFETCH(QVariant, percent);
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    PrintWindow w(f);
    TSetup& setup = Setup();
    // The VAT controls are changed between the LoadOrSave(1) and LoadOrSave(2) calls.
    setup.LoadOrSave(1);
    setup.edNDS->setCurrentText(QStringLiteral("20"));
    setup.cbNDS->setChecked(ticked);
    setup.LoadOrSave(2);
    w.goTo(which == QLatin1String("person")    ? journal.person
           : which == QLatin1String("company") ? journal.company
                                               : journal.withVat);
    w->SetReportVariables();
    const QVariant value = w.variable(QStringLiteral("PercentNDS"));
    QCOMPARE(value.toString(), percent.toString());
    // Besides the text, the type must match: the rate is a string, the zero an integer.
    QCOMPARE(value.typeId() == QMetaType::QString, percent.typeId() == QMetaType::QString);
    QCOMPARE(w.variable(QStringLiteral("StartPath")).toString(), w->StartPath);
    QCOMPARE(w.variable(QStringLiteral("ReportPath")).toString(), w->ReportPath);
}

// Printing the same invoice twice marks the agreement once and logs both prints.
void TestPrinting::markSetOnceAuditedPerPrint()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Счёт.fr3"));
    w.goTo(journal.person);
    // The date is read as the dataset displays it, because the audit row records it in that form.
    const QString dateShown = w.list().FieldByName(QStringLiteral("Score_Date")).DisplayText();

    DialogScript dialogs;
    // A declined preview is not a print, so the flag and audit stay empty.
    expectPreview(dialogs, false); // a preview alone marks nothing
    w->mPrintScoreClick();
    QCOMPARE(f.value(QStringLiteral("SELECT Flag FROM Agreement WHERE ID_Agreement = ?"),
                     {journal.person})
                 .toString(),
             QString());
    // Event type 4 is the print event the later prints add.
    QCOMPARE(f.count(QStringLiteral("EventEdit WHERE ID_TypeEvent = 4")), 0);

    expectPreview(dialogs, true);
    w->mPrintScoreClick();
    expectPreview(dialogs, true);
    w->mPrintScoreClick();
    QVERIFY(dialogs->finished());
    // The stub printer received both accepted previews.
    QCOMPARE(w.printer->printed.size(), 2);

    // After two prints the flag holds the mark once.
    QCOMPARE(f.value(QStringLiteral("SELECT Flag FROM Agreement WHERE ID_Agreement = ?"),
                     {journal.person})
                 .toString(),
             QStringLiteral("ь"));
    // Each audit row holds the event type, the agreement key and number, the displayed date and
    // the template name.
    const QString row =
        QStringLiteral("score 4 %1 12/25 | %2 | Счёт.fr3").arg(journal.person).arg(dateShown);
    // Two prints give two equal rows, with no extra row for setting the mark.
    QCOMPARE(f.events(), (QStringList{row, row})); // the mark itself is no change
    QCOMPARE(w.currentKey(), journal.person);
}

// The tax invoice prints without the mark; "reports.lst" items keep the
// previous command's choice; the act goes out in two copies, then one again.
void TestPrinting::unmarkedAndUnprintedDocuments()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Налоговая накладная.fr3"));
    w.shipTemplate(QStringLiteral("Акт сдачи выполненных работ для юридических лиц.fr3"));
    w.goTo(journal.company);
    DialogScript dialogs;
    // The tax invoice preview is accepted and printed.
    expectPreview(dialogs, true);
    w->mPrintTaxBlankClick();
    // The tax invoice leaves MarkPrinted clear, so it adds no event and no flag.
    QVERIFY(!w->MarkPrinted);
    QCOMPARE(w.printer->printed.size(), 1);
    QCOMPARE(f.count(QStringLiteral("EventEdit")), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT Flag FROM Agreement WHERE ID_Agreement = ?"),
                     {journal.company})
                 .toString(),
             QString());

    // The handler records the copy count the preview sees, then prints from the preview.
    int copiesShown = 0;
    dialogs->modal([&](QDialog& shown) {
        copiesShown = w->frxReport->copies();
        // The cast throws if the shown dialog is not a preview, which fails the test.
        auto& preview = dynamic_cast<report::PreviewWindow&>(shown);
        preview.printAction()->trigger();
        return int(QDialog::Accepted);
    });
    w->mPrintAktClick(); // a firm's act
    QCOMPARE(copiesShown, 2);
    // The report's copy count goes back to 1 after the act, while the printer was preset to 2.
    QCOMPARE(w->frxReport->copies(), 1);
    QCOMPARE(w.printer->presetCopies, 2);
    QCOMPARE(QFileInfo(w->frxReport->fileName()).fileName(),
             QStringLiteral("Акт сдачи выполненных работ для юридических лиц.fr3"));
    // Printing the act adds one print event.
    QCOMPARE(f.count(QStringLiteral("EventEdit WHERE ID_TypeEvent = 4")), 1);

    // A missing fixed template previews an empty report without a message.
    expectPreview(dialogs, false);
    // The template for this command was not shipped, so the preview opens on an empty report.
    w->mPrintListObjectsClick();
    QVERIFY(dialogs->finished());
    QVERIFY(w->frxReport->preparedPages().pages.empty() ||
            w->frxReport->preparedPages().texts(0).isEmpty());
}

void TestPrinting::openTemplateModes()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    PrintWindow w(f);
    w.shipTemplate(QStringLiteral("Счёт.fr3"));
    const QString invoice = QDir(w->ReportPath).filePath(QStringLiteral("Счёт.fr3"));
    DialogScript dialogs;

    // The open command starts in the report folder with the template filter.
    dialogs->openFile(invoice);
    // The preview for the opened template is declined, so nothing prints.
    expectPreview(dialogs, false);
    w->mOpenReportClick();
    QVERIFY(dialogs->finished());
    // Opening a template from a file leaves MarkPrinted clear.
    QVERIFY(!w->MarkPrinted);

    // Prepared pages are saved and shown again as they were.
    const QString prepared = QDir(w->ReportPath).filePath(QStringLiteral("готовий.fp3"));
    // The pages prepared from the invoice are saved as an .fp3 file in the report folder.
    w->frxReport->savePreparedPages(prepared);
    const QStringList before = w->frxReport->preparedPages().texts(0);
    QStringList texts;
    expectPreview(dialogs, false, &texts);
    // Mode 1 on a prepared-pages file goes straight to the preview, showing the saved texts.
    w->OpenReportTemplate(prepared, 1); // the designer is not offered for prepared pages
    QCOMPARE(texts, before);
    QCOMPARE(w->frxReport->fileName(), prepared);

    // Design an existing template, and a new one.
    QString designed;
    dialogs->openFile(invoice);
    // The designer is closed with Rejected after its title is read, so no template is saved.
    dialogs->modal([&](QDialog& shown) {
        designed = dynamic_cast<report::DesignerWindow&>(shown).windowTitle();
        return int(QDialog::Rejected);
    });
    w->mEditReportClick();
    QVERIFY2(designed.contains(QStringLiteral("Счёт")), qPrintable(designed));
    bool newDesigned = false;
    dialogs->modal([&](QDialog& shown) {
        newDesigned = dynamic_cast<report::DesignerWindow*>(&shown) != nullptr;
        return int(QDialog::Rejected);
    });
    // Designing a new report opens the designer on a template with at most one page.
    w->N33Click();
    QVERIFY(newDesigned);
    QVERIFY(w->frxReport->reportTemplate().pages.size() <= 1);

    // Cancelling the open dialog does nothing; an unknown type shows nothing.
    dialogs->openFile(QString());
    // The file dialog returns an empty path, as when the user cancels.
    w->mOpenReportClick();
    const QString other = QDir(w->ReportPath).filePath(QStringLiteral("notes.txt"));
    TestSupport::writeFile(other, QByteArray("x"));
    // A .txt file opens neither a preview nor a designer, so the dialog script stays finished.
    w->OpenReportTemplate(other, 0);
    QVERIFY(dialogs->finished());
    QCOMPARE(w.variable(QStringLiteral("ReportPath")).toString(), w->ReportPath);

    // A missing file: the message, and the variables stay as they were.
    w->SetReportVariable(QStringLiteral("ReportPath"), QStringLiteral("untouched"));
    dialogs->acknowledge();
    // A path that does not exist gives the missing-template message with the full path.
    w->OpenReportTemplate(QStringLiteral("/nowhere/Счёт.fr3"), 0);
    QCOMPARE(dialogs->shownTexts().last(),
             QStringLiteral("Не знайдено файл з шаблоном документу - /nowhere/Счёт.fr3"));
    QCOMPARE(w.variable(QStringLiteral("ReportPath")).toString(), QStringLiteral("untouched"));
}

// Without the print right neither the menu nor its items' shortcuts print.
void TestPrinting::printRightGuardsShortcuts()
{
    JournalFixture f;
    PrintJournal journal;
    journal.seed(f);
    // Only right 70 is kept, and the print menu and its commands are disabled.
    f.keepRights({70});
    PrintWindow w(f);
    QVERIFY(!w->mPrint->menuAction()->isEnabled());
    QVERIFY(!w->command(QStringLiteral("sbPrintScore"))->isEnabled());
    // Shortcuts reach the window only when it is active, so the test waits for that before
    // pressing keys.
    QApplication::setActiveWindow(&*w);
    QVERIFY(QTest::qWaitForWindowActive(&*w));
    DialogScript dialogs; // any preview or file dialog would fail the script
    // F2 is the print-all shortcut; with the menu disabled it must open no preview.
    QTest::keyClick(w->DBGridAgreement, Qt::Key_F2);
    QTest::keyClick(w->DBGridAgreement, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(dialogs->shown().isEmpty());
}

VORN_DB_TEST_MAIN(TestPrinting)
