#pragma once

#include "data/JournalFixture.h"

#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGrid.h"
#include "shell/FMain.h"

#include <QComboBox>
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
    explicit Window(JournalFixture& fixture) : f(fixture)
    {
        main = std::make_unique<TMain>();
        f.start();
        main->show();
    }
    ~Window() { stop(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Ends the run without the exit question.
    void stop()
    {
        main.reset();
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
};
