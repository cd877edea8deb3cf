#pragma once

#include "DirectoryFixture.h"

#include "data/IknAddress.h"
#include "data/MainRoutines.h"
#include "directories/AddressPanel.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

// The main window's look-up of an administrative code's names, which the
// address panels assemble addresses from.
class AddressRoutines : public MainRoutines
{
public:
    AddressRoutines() { MainRoutines::install(this); }
    ~AddressRoutines() override { MainRoutines::install(nullptr); }
    QString SeekIKN(const QString& IKN, bool) override
    {
        const IknAddress found = SeekIknAddress(*DM2(), IKN);
        SeekArea = found.area;
        SeekRegion = found.region;
        SeekAdvice = found.advice;
        SeekPlace = found.place;
        return found.result;
    }
};

// Region 32, district 224, the council 81000 with its village 81002, a street
// there, two document kinds and Ukraine, written by another workstation and
// read again.
inline void seedTerritory(JournalFixture& f)
{
    Connection& db = *f.db;
    db.exec(QStringLiteral("INSERT INTO TypePlace (ID_TypePlace, NameSmall, Name) VALUES (1, 'с', "
                           "'село')"));
    db.exec(QStringLiteral("INSERT INTO Area (ID_Area, Name) VALUES (32, 'Київська область')"));
    db.exec(QStringLiteral("INSERT INTO Region (ID_Area, ID_Region, Name) VALUES (32, 224, "
                           "'Бориспільський район')"));
    db.exec(
        QStringLiteral("INSERT INTO Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, "
                       "ID_TypePlace) VALUES (1, 32, 224, 81000, 'Велика Олександрівка', 'с')"));
    db.exec(QStringLiteral("INSERT INTO Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, "
                           "Name, ID_TypePlace) VALUES (1, 32, 224, 1, 81002, 'Кучаків', 'с')"));
    db.exec(QStringLiteral("INSERT INTO TypeStreet (ID_TypeStreet, Name, NameSmall) VALUES (1, "
                           "'вулиця', 'вул.')"));
    db.exec(QStringLiteral("INSERT INTO Street (ID_Kuatu, ID_TypeStreet, NameStreet) VALUES "
                           "('3222481002', 1, 'Лісова')"));
    db.exec(QStringLiteral("INSERT INTO Street (ID_Kuatu, ID_TypeStreet, NameStreet) VALUES "
                           "('3222400000', 1, 'Інша')"));
    db.exec(QStringLiteral("INSERT INTO TypeDoc (ID_TypeDoc, Name) VALUES (1, 'Паспорт')"));
    db.exec(QStringLiteral("INSERT INTO TypeDoc (ID_TypeDoc, Name) VALUES (2, 'Свідоцтво')"));
    db.exec(QStringLiteral("INSERT INTO Country (ID_Country, Name) VALUES (804, 'Україна')"));
    TDM2& dm2 = *f.dm2;
    for (Dataset* d : {dm2.TbTypePlace, dm2.TbArea, dm2.TbTypeStreet, dm2.TbStreet, dm2.TbTypeDoc,
                       dm2.TbCountry})
        d->Refresh();
}

// A grid entered as a user enters it (a click or Tab gives it the focus).
inline void enter(QWidget* grid)
{
    grid->setFocus(Qt::MouseFocusReason);
    if (!grid->hasFocus()) {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(grid, &in);
    }
}

inline QStringList names(const AddressPanel& panel)
{
    return {panel.EditArea->text(), panel.EditRegion->text(), panel.EditAdvice->text(),
            panel.EditPlace->text()};
}

// Picks the row of `key` in a list shown by a pick button, as the user does
// with "Обрати".
inline std::function<int(QDialog&)> pickRow(const QString& list, const QString& keyField,
                                            const QVariant& key,
                                            const QString& mode = QStringLiteral("Select"))
{
    return drive([=](QDialog& dialog) {
        QCOMPARE(dialog.objectName(), list);
        auto& form = static_cast<DirectoryListForm&>(dialog);
        QCOMPARE(form.Hint, mode);
        QVERIFY(form.dataset().Locate(keyField, key));
        form.ToolButton2Click();
    });
}
