/*
 * Tests the documents page of the agreement editor and the prints reachable from it. The areas
 * covered are deleting several selected documents after one question, stamping the take date,
 * opening attached files through QDesktopServices, printing the document acts and estimate forms,
 * and opening templates. Each test seeds an agreement with documents, opens the editor through a
 * DialogScript, and queues answers, modal handlers, file choices and PDF exports in the order the
 * triggered commands raise them. Printed output is checked either by collecting preview page texts
 * or by reading an exported PDF back through pdftotext; the PDF tests skip when that tool is
 * absent. selectRows builds the Ctrl+click multi-selection that deletion and act printing read.
 */
#include "tst_agreement_pages.h"

namespace {

// Ctrl+click on the rows whose key is one of `keys`.
void selectRows(DbGrid* grid, const QString& keyField, const QVariantList& keys)
{
    // Rows are matched by the value of keyField in the grid's model; each match gets one
    // Ctrl+click at the centre of its column-1 cell, adding it to the grid's selection without
    // clearing earlier ones.
    const DatasetModel& model = *grid->datasetModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!keys.contains(model.value(row, keyField)))
            continue;
        const QRect cell = grid->visualRect(model.index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
}

} // namespace

// Documents: several deleted after one question, the date stamped, an
// acceptance colour for issued ones.
void TestAgreementPages::documentCommands()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    QVariantList documents;
    for (int i = 0; i < 4; ++i)
        documents << addDocument(f, id, QStringLiteral("Документ %1").arg(i), i % 2);
    f.start();
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QDateTime stamped;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(9);
        // The first three documents are selected; the fourth stays out of the selection.
        selectRows(editor.DBGridDoc, QStringLiteral("ID_AgrDoc"), documents.mid(0, 3));
        // One OK answers a single question that covers all three selected documents.
        script->answer(mrOk);
        command(editor.PopupDoc, 2)->trigger();
        QCOMPARE(f.count(QStringLiteral("AgrDoc")), 1);
        // The grid's selection is emptied after the deletion, so the next delete falls back to the
        // current row.
        QVERIFY(editor.DBGridDoc->selectedKeys().isEmpty());
        // With no selection the question names the current document by its date, and Cancel keeps
        // it.
        script->answer(mrCancel);
        command(editor.PopupDoc, 2)->trigger();
        // nDocDate stamps DateTake on the current document, which is read back right away from the
        // dataset.
        editor.nDocDate->trigger();
        stamped = DM1()->TbAgrDoc->FieldByName(QStringLiteral("DateTake")).AsDateTime();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QCOMPARE(script->shownTexts().at(1),
             QStringLiteral("Ви впевнені, що бажаєте видалити обрані документи ?"));
    QCOMPARE(script->shownTexts().at(2),
             QStringLiteral("Ви впевнені, що бажаєте видалити документ від 01.02.2024 ?"));
    // Only the unselected fourth document is left.
    QCOMPARE(f.value(QStringLiteral("SELECT ID_AgrDoc FROM AgrDoc")), documents[3]);
    // The stamp is today's date, without a time of day.
    QCOMPARE(stamped, WallClock::today());
    const QDateTime held = f.value(QStringLiteral("SELECT DateTake FROM AgrDoc")).toDateTime();
    QCOMPARE(held.date(), WallClock::today().date());
    // The stored stamp is midnight: the date alone, with no time of day.
    QCOMPARE(held.time(), QTime(0, 0));
}

// An attached file opens through the desktop's handler for its type; a
// missing file or a program is reported and nothing runs.
void TestAgreementPages::documentFiles()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    const QString folder = f.startup.work.path();
    // notes.txt has the same script content as run.sh and is expected to be refused as well, so
    // the refusal does not rest on the file extension alone.
    TestSupport::writeFile(QDir(folder).filePath(QStringLiteral("план.pdf")), "%PDF-1.4\n");
    TestSupport::writeFile(QDir(folder).filePath(QStringLiteral("run.sh")),
                           "#!/bin/sh\ntouch ran\n");
    TestSupport::writeFile(QDir(folder).filePath(QStringLiteral("notes.txt")),
                           "#!/bin/sh\ntouch ran\n");
    // Each document's note and file name are the same; "нема.doc" and "без крапки" are never
    // written, so neither file exists.
    for (const char* file : {"план.pdf", "run.sh", "нема.doc", "notes.txt", "без крапки"})
        addDocument(f, id, QString::fromUtf8(file), 0, QVariant(QMetaType(QMetaType::Int)),
                    QString::fromUtf8(file));
    f.start();
    UrlRecorder recorder;
    // File URLs are routed to the recorder's open slot, so an opened document is only recorded and
    // nothing is launched.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        for (const char* file : {"план.pdf", "run.sh", "нема.doc", "notes.txt", "без крапки"}) {
            QVERIFY(DM1()->TbAgrDoc->Locate(QStringLiteral("NOTE"), QString::fromUtf8(file)));
            // An OK answer is queued only for the three files that produce a message; "без крапки"
            // produces neither a message nor an open.
            if (QByteArray(file) == "run.sh" || QByteArray(file) == "нема.doc" ||
                QByteArray(file) == "notes.txt")
                script->answer(mrOk);
            editor.nDocView->trigger();
        }
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    // The handler is removed before the checks, so a failing check cannot leave it installed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(script->finished());
    QCOMPARE(recorder.urls.size(), 1);
    QCOMPARE(recorder.urls.first().toLocalFile(),
             QFileInfo(QDir(folder).filePath(QStringLiteral("план.pdf"))).absoluteFilePath());
    QCOMPARE(script->shownTexts().mid(1),
             (QStringList{QStringLiteral("Файл не відкрито: це програма або сценарій - run.sh"),
                          QStringLiteral("Файл документу не знайдено - нема.doc"),
                          QStringLiteral("Файл не відкрито: це програма або сценарій - "
                                         "notes.txt")}));
    // The missing "ran" file shows that neither script content was executed.
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("ran"))));
}

// The acts of documents print the selected documents of their kind, the
// estimate prints open their templates, and any template can be opened.
void TestAgreementPages::printCommands()
{
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    QVariantList documents;
    // The kinds are 1, 0, 1, 1; selecting the first three gives two kind-1 documents, which the
    // handed-over act must print while leaving out the unselected fourth.
    documents << addDocument(f, id, QStringLiteral("Кадастровий план"), 1)
              << addDocument(f, id, QStringLiteral("Копія паспорта"), 0)
              << addDocument(f, id, QStringLiteral("Технічна документація"), 1)
              << addDocument(f, id, QStringLiteral("Акт погодження"), 1);
    Window w(f, true);
    w.allFirms();
    QVERIFY(shipTemplates(
        w, {QStringLiteral("Акт передачи документов.fr3"), QStringLiteral("Смета.fr3")}));
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    QStringList handedOver, received, estimate;
    // The factory returns a modal handler that collects the text of every prepared page of the
    // main report into *texts, and rejects any dialog that is not a report preview.
    const auto preview = [](QStringList* texts) {
        return [texts](QDialog& shown) {
            auto* window = dynamic_cast<report::PreviewWindow*>(&shown);
            if (!window)
                return int(QDialog::Rejected);
            for (int page = 0; page < window->pageCount(); ++page)
                *texts << MainRoutines::current().MainReport()->preparedPages().texts(page);
            return int(QDialog::Accepted);
        };
    };
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(9);
        selectRows(editor.DBGridDoc, QStringLiteral("ID_AgrDoc"), documents.mid(0, 3));
        script->modal(preview(&handedOver));
        QTest::mouseClick(editor.SpeedButton12, Qt::LeftButton);
        // The act's query holds the two selected documents of its kind.
        QCOMPARE(DM1()->QuerySQL->RecordCount(), 2);
        // Without a selection the current document; a missing template previews nothing.
        editor.DBGridDoc->clearSelection();
        // With the selection cleared, the received act uses the current document, the single
        // kind-0 one; received stays empty because its template was not shipped.
        DM1()->TbAgrDoc->Locate(QStringLiteral("ID_AgrDoc"), documents[1]);
        script->modal(preview(&received));
        QTest::mouseClick(editor.sbPrintCost, Qt::LeftButton);
        QCOMPARE(DM1()->QuerySQL->RecordCount(), 1);
        script->modal(preview(&estimate));
        editor.nPreView->trigger();
        // tbPrint2 prints estimate form 2, whose template "Смета2.fr3" was not shipped, so its
        // not-found message is acknowledged and checked at the end.
        script->acknowledge();
        editor.tbPrint2->trigger();
        // The next open command is given the path of the shipped estimate template and previews
        // it.
        script->openFile(
            QDir(MainRoutines::current().ReportPath).filePath(QStringLiteral("Смета.fr3")));
        script->modal(preview(&estimate));
        QTest::mouseClick(editor.SpeedButton13, Qt::LeftButton);
        // An empty file choice is queued for the following command.
        script->openFile(QString());
        QTest::mouseClick(editor.SpeedButton14, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    const QString all = handedOver.join(u' ');
    QVERIFY2(all.contains(QStringLiteral("Кадастровий план")) &&
                 all.contains(QStringLiteral("Технічна документація")),
             qPrintable(all));
    QVERIFY(!all.contains(QStringLiteral("Копія паспорта")));
    QVERIFY(!all.contains(QStringLiteral("Акт погодження")));
    QVERIFY(received.isEmpty());
    QVERIFY(!estimate.isEmpty());
    QVERIFY(
        script->shownTexts().contains(QStringLiteral("Не знайдено файл з шаблоном документу - ") +
                                      QDir(w->ReportPath).filePath(QStringLiteral("Смета2.fr3"))));
}

void TestAgreementPages::documentActsPrintDays_data()
{
    // kind selects the act, and time is the time of day put into DateTake; the midnight case makes
    // sure no "0:00" is printed.
    QTest::addColumn<int>("kind"); // 0 received, 1 handed over
    QTest::addColumn<QTime>("time");
    QTest::newRow("received in the afternoon") << 0 << QTime(14, 35);
    QTest::newRow("handed over in the afternoon") << 1 << QTime(14, 35);
    QTest::newRow("handed over at midnight") << 1 << QTime(0, 0);
}

// The acts of documents received and handed over print the day each
// document was taken or given in the date column, never the time of day,
// and no clause around a signer or a contract number the agreement lacks;
// read back from the PDF the user exports.
void TestAgreementPages::documentActsPrintDays()
{
    QFETCH(int, kind);
    QFETCH(QTime, time);
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    Office office;
    office.seed(f);
    const int id = addAgreement(f, office, QStringLiteral("1"));
    const int document = addDocument(f, id, QStringLiteral("Кадастровий план"), kind);
    // DateTake keeps its time of day in the database; the act must print only the day.
    f.db->exec(QStringLiteral("UPDATE AgrDoc SET DateTake = ? WHERE ID_AgrDoc = ?"),
               {QDateTime(QDate(2024, 2, 1), time), document});
    Window w(f, true);
    w.allFirms();
    // Only the act for this kind is shipped, and the matching button prints it.
    QVERIFY(shipTemplates(w, {kind == 0 ? QStringLiteral("Акт приёма документов.fr3")
                                        : QStringLiteral("Акт передачи документов.fr3")}));
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    PdfExport pdf;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentIndex(9);
        // The export is queued into the work folder under the name "act", and its text is read
        // back after the editor closes.
        pdf = expectPdfExport(script, f.startup.work.path(), QStringLiteral("act"));
        QTest::mouseClick(kind == 0 ? editor.sbPrintCost : editor.SpeedButton12, Qt::LeftButton);
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    // The agreement names no signer of the executor and has no contract
    // number: the clauses around them are left out whole.
    const QString parties =
        kind == 0 ? QStringLiteral("Виконавець ТОВ \"Геодезист\" прийняв від Замовника Коваль")
                  : QStringLiteral("Виконавець ТОВ \"Геодезист\" передав Замовнику Коваль");
    // The first list must appear in the PDF text and the second must not: neither the time of day,
    // nor a midnight time, nor the words of the clauses that name a signer or a contract.
    expectTexts(pdf.text().simplified(),
                {QStringLiteral("Кадастровий план"), QStringLiteral("01.02.2024"), parties},
                {QStringLiteral("14:35"), QStringLiteral("0:00"), QStringLiteral("в особі"),
                 QStringLiteral("договором")});
}

// Estimate form 2 prints a value row of a table section as the screen shows
// it (its name with its part of the calculation) with the section's
// calculation and amount as form 1 prints them, not its name alone. The
// estimate is calculated by "Обчислити" and both forms are exported to PDF
// from the editor.
void TestAgreementPages::estimateFormTwoPrintsTableRows()
{
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    JournalFixture f;
    Office office;
    office.seed(f);
    // VAT, land expenses, automatic creation and index are switched off, so the amount is the
    // section's calculation alone.
    for (const char* name : {"UseNDS", "UseExpLnd", "AutoCreate", "UseIndex"})
        StartupFixture::setMachineValue(QString::fromLatin1(name), QStringLiteral("0"));
    const int id = addAgreement(f, office, QStringLiteral("1"));
    estimate::fixture::CatalogueBuilder c(*f.db);
    // The catalogue has one area parameter with a default of 1, one table row with a = 1200 and b
    // = 300, and one note with kof 1.2 whose condition is on that area.
    const estimate::Key area = c.kind(QStringLiteral("Площа, га"), 9, c.unit(QStringLiteral("га")));
    const estimate::Key service = c.service(QStringLiteral("Топографія"));
    const estimate::Key survey =
        c.section(service, {.number = 1, .name = QStringLiteral("Зйомка")});
    c.param(survey, {.kind = area,
                     .column = 4,
                     .number = 1,
                     .defaultValue = 1.0,
                     .name = QStringLiteral("Площа")});
    c.row(survey, {.number = 1, .a = 1200.0, .b = 300.0});
    c.note(survey, {.number = 1,
                    .conditions = {{{.kind = area, .op = 8}}},
                    .typeCalc = 0,
                    .kof = 1.2,
                    .nameTable = QStringLiteral("Складний рельєф")});
    c.collection(id, service, 1);
    const estimate::Key section =
        c.costSection(id, service, survey, 1, 0, QStringLiteral("Зйомка"));
    // The agreement's section gives the area a value of 1, which becomes the "*1" factors in the
    // calculation.
    c.costParam(section, area, 1.0, 1);
    Window w(f, true);
    w.allFirms();
    QVERIFY(shipTemplates(w, {QStringLiteral("Смета.fr3"), QStringLiteral("Смета2.fr3")}));
    QVERIFY(w.list().Locate(QStringLiteral("ID_Agreement"), id));
    DialogScript script;
    PdfExport formOne, formTwo;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentWidget(editor.tsCost);
        // The calculation runs before either print, storing CostLnk.Calculation and
        // CostValue.Description for the section.
        estimatePageOf(editor).tbCalc->trigger();
        formOne = expectPdfExport(script, f.startup.work.path(), QStringLiteral("form 1"));
        editor.tbPrint->trigger();
        formTwo = expectPdfExport(script, f.startup.work.path(), QStringLiteral("form 2"));
        editor.tbPrint2->trigger();
        QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    const QString calculation =
        f.value(QStringLiteral("SELECT Calculation FROM CostLnk WHERE ID_CostLnk = ?"), {section})
            .toString();
    // The calculation is (1200*1 + 300*1) * 1,2 = 1500 * 1.2 = 1800, which form 1 prints as "1
    // 800,00".
    QCOMPARE(calculation, QStringLiteral("(1200*1 +300*1)*1,2"));
    QCOMPARE(f.value(QStringLiteral("SELECT Description FROM CostValue WHERE ID_CostLnk = ? AND "
                                    "ID_TypeValue = 0"),
                     {section})
                 .toString(),
             QStringLiteral("А = 1200*1; В = 300*1"));
    expectTexts(formOne.text().simplified(), {calculation, QStringLiteral("1 800,00")});
    // Form 2 must print the row as "Табл. 1, " followed by the description, then the section's
    // calculation, the note's table name and the same amount as form 1.
    expectTexts(formTwo.text().simplified(),
                {QStringLiteral("Табл. 1, А = 1200*1; В = 300*1"), calculation,
                 QStringLiteral("Складний рельєф"), QStringLiteral("1 800,00")});
}
