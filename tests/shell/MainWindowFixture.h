#pragma once

#include "data/JournalFixture.h"

#include "data/Data4.h"

#include "platform/report/PreviewWindow.h"
#include "platform/report/ReportFixtures.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGrid.h"
#include "shell/FMain.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Chooses an entry of a list box as the user does.
inline void pick(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The main window over the fixture's catalogue, started as the program starts it.
class Window
{
public:
    // With the catalogue the price-catalogue module starts too, as in the program.
    explicit Window(JournalFixture& fixture, bool withCatalogue = false) : f(fixture)
    {
        main = std::make_unique<TMain>();
        f.start();
        if (withCatalogue) {
            dm4 = std::make_unique<TDM4>(*f.dm1);
            dm4->DataModuleCreate();
        }
        main->show();
    }
    ~Window() { stop(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Ends the run without the exit question.
    void stop()
    {
        main.reset();
        dm4.reset();
        f.dm1.reset();
        f.dm2.reset();
    }

    // After a start the list keeps to the current agreement's executor firm;
    // the user widens it to every firm.
    void allFirms() const { pick(main->cbRegFirm, QStringLiteral("Весь список")); }

    TMain* operator->() const { return main.get(); }
    TMain& operator*() const { return *main; }

    Dataset& list() const { return *f.dm1->QbAgreement; }
    // The invoice numbers the grid shows, top to bottom.
    QStringList shown() const
    {
        QStringList numbers;
        const DatasetModel& model = *main->DBGridAgreement->datasetModel();
        for (int row = 0; row < model.rowCount(); ++row)
            numbers.append(model.value(row, QStringLiteral("Score_Num")).toString());
        return numbers;
    }
    int currentKey() const
    {
        return list().FieldByName(QStringLiteral("ID_Agreement")).AsInteger();
    }

    JournalFixture& f;
    std::unique_ptr<TMain> main;
    std::unique_ptr<TDM4> dm4;
};

// A document the user exports from its preview to PDF, read back as its
// reader reads it (pdftotext).
struct PdfExport
{
    QString path; // without the extension the export adds
    QString text() const { return fixtures::pdfText(path + QStringLiteral(".pdf")); }
    // Column by column, as a reader reads parts printed side by side.
    QString readingText() const { return fixtures::pdfText(path + QStringLiteral(".pdf"), false); }
};

// The next preview exports its pages to a PDF file named `name` in `folder`.
inline PdfExport expectPdfExport(DialogScript& dialogs, const QString& folder, const QString& name)
{
    PdfExport pdf{QDir(folder).filePath(name)};
    dialogs->modal([](QDialog& shown) {
        dynamic_cast<report::PreviewWindow&>(shown).exportPdfAction()->trigger();
        return int(QDialog::Accepted);
    });
    dialogs->saveFile(pdf.path);
    return pdf;
}

inline bool havePdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Each of the words stands in the text, and none of the stray ones.
inline void expectTexts(const QString& content, const QStringList& expected,
                        const QStringList& absent = {})
{
    for (const QString& words : expected)
        QVERIFY2(content.contains(words),
                 qPrintable(QStringLiteral("missing: %1\nin: %2").arg(words, content)));
    for (const QString& words : absent)
        QVERIFY2(!content.contains(words),
                 qPrintable(QStringLiteral("stray: %1\nin: %2").arg(words, content)));
}
