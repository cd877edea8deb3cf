#pragma once

#include "data/JournalFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include "agreements/AgreementForms.h"
#include "agreements/EdAgreement.h"
#include "data/FSetup.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

// A form that stands in for a list or editor other parts of the program
// build: the test's script drives it as the user would drive the real one
// (puts the shared dataset on a row and answers). One type per class name.
template <int Tag> class StandIn : public TForm
{
};

namespace AgreementTest {

using Drive = std::function<void(TNewAgreement&)>;

inline QVariant nullInt()
{
    return QVariant(QMetaType(QMetaType::Int));
}

// The executor firm with two staff members and a bank account, as the
// journal holds them before the user starts.
struct Office
{
    int firm = 0;
    int director = 0;   // Коваль, hired first
    int accountant = 0; // Дем'яненко
    int account = 0;
    int bank = 300001;

    void seed(JournalFixture& f, bool paysVat = true)
    {
        firm = f.insert(QStringLiteral("INSERT INTO Firm (Name_Who, Name_Small, ID_Code, PDV) "
                                       "VALUES (?, ?, ?, ?)"),
                        {QStringLiteral("ТОВ \"Геодезист\""), QStringLiteral("Геодезист"),
                         QStringLiteral("32100456"), paysVat ? 1 : 0},
                        QStringLiteral("ID_Firm"));
        director = f.addPerson(QStringLiteral("Коваль"));
        accountant = f.addPerson(QStringLiteral("Дем'яненко"));
        for (const auto& [person, hired] :
             {std::pair{director, QDate(2010, 1, 1)}, std::pair{accountant, QDate(2012, 1, 1)}})
            f.db->exec(QStringLiteral("INSERT INTO Working (ID_People, ID_Firm, DateIn) VALUES "
                                      "(?, ?, ?)"),
                       {person, firm, hired});
        f.db->exec(QStringLiteral("INSERT INTO Bank (ID_Bank, Name) VALUES (?, ?)"),
                   {bank, QStringLiteral("ПриватБанк")});
        account =
            f.insert(QStringLiteral("INSERT INTO BankScore (ID_Firm, ID_Bank, CountNumber) "
                                    "VALUES (?, ?, ?)"),
                     {firm, bank, QStringLiteral("26001000111")}, QStringLiteral("ID_BankScore"));
    }
};

// Numbers made from the internal key in the three-part layout (the running
// number, the month of the document's date, department 07), the newest key 41.
inline void numberByKey(JournalFixture& f, const Office& office)
{
    f.insert(QStringLiteral("INSERT INTO Agreement (ID_Agreement, Reg_Firm) VALUES (41, ?)"),
             {office.firm}, QStringLiteral("ID_Agreement"));
    f.settings->cbCalcNum = true;
    f.settings->cbFormatScore = true;
    f.settings->edUniqueCode = QStringLiteral("07");
}

// Registers the stand-ins under the class names of the forms this editor
// opens that other parts of the program build; the newest registration wins.
inline void registerStandIns()
{
    registerAgreementForms();
    FormRegistry::registerName<StandIn<1>>(QStringLiteral("TListPeople"));
    FormRegistry::registerName<StandIn<2>>(QStringLiteral("TListFirm"));
    FormRegistry::registerName<StandIn<3>>(QStringLiteral("TListBank"));
    FormRegistry::registerName<StandIn<4>>(QStringLiteral("TListTypeAgreement"));
    FormRegistry::registerName<StandIn<5>>(QStringLiteral("TListTypeWork"));
    FormRegistry::registerName<StandIn<6>>(QStringLiteral("TNewAgrObject"));
    FormRegistry::registerName<StandIn<7>>(QStringLiteral("TNewAgrUser"));
    FormRegistry::registerName<StandIn<8>>(QStringLiteral("TNewAgrTask"));
    FormRegistry::registerName<StandIn<9>>(QStringLiteral("TNewAgrService"));
    FormRegistry::registerName<StandIn<10>>(QStringLiteral("TNewAgrDoc"));
    FormRegistry::registerName<StandIn<11>>(QStringLiteral("TNewAgrVisit"));
    FormRegistry::registerName<StandIn<12>>(QStringLiteral("TListDoc"));
    FormRegistry::registerName<StandIn<13>>(QStringLiteral("TNewDoc"));
    FormRegistry::registerName<StandIn<14>>(QStringLiteral("TListWork"));
    FormRegistry::registerName<StandIn<15>>(QStringLiteral("TNewWork"));
    FormRegistry::registerName<StandIn<16>>(QStringLiteral("TNewPayment"));
}

// Types into a box as the user does: the box has the focus of its form.
inline void type(QWidget* box, const QString& text)
{
    box->setFocus();
    TestSupport::typeText(box, text);
}

// Replaces what a bound or plain box holds by typing.
inline void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    TestSupport::typeText(box, text);
}

inline void choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setFocus();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The list answers "Ok" with its dataset on the row `choose` puts it on.
inline std::function<int(QDialog&)> pickRow(const std::function<void()>& chooseRow,
                                            QString* mode = nullptr)
{
    return [=](QDialog& form) {
        auto& list = static_cast<TForm&>(form);
        if (mode)
            *mode = list.Hint;
        chooseRow();
        list.Hint = QStringLiteral("Ok");
        return int(mrOk);
    };
}

// The list closed without a pick.
inline std::function<int(QDialog&)> closeList()
{
    return [](QDialog& form) {
        static_cast<TForm&>(form).Hint = QStringLiteral("Cancel");
        return int(mrCancel);
    };
}

// The editor over the journal's record, opened as the main window opens it,
// driven by `drive` while it is shown. The drive may add the answers of the
// messages it expects to the script.
inline void openEditor(DialogScript& script, const QString& mode, const Drive& drive)
{
    script->modal([drive](QDialog& form) {
        auto& editor = static_cast<TNewAgreement&>(form);
        drive(editor);
        return editor.result();
    });
    Dataset& list = *DM1()->QbAgreement;
    if (mode == QLatin1String("New"))
        list.Append();
    else
        list.Edit();
    TNewAgreement& editor = NewAgreement();
    editor.Hint = mode;
    editor.ShowModal();
}

inline void save(TNewAgreement& editor)
{
    QTest::mouseClick(editor.SpeedButton1, Qt::LeftButton);
}

// The person customer named in the editor's customer page.
inline void namePerson(TNewAgreement& editor, const QString& code, const QString& name,
                       const QString& address = {})
{
    choose(editor.dbCust_TypeUser, QStringLiteral("Фізична особа"));
    editor.PageControl1->setCurrentIndex(1);
    retype(editor.edUserCode, code);
    retype(editor.cbUserName, name);
    retype(editor.edUserAddress, address);
}

inline void chooseExecutor(TNewAgreement& editor, const QString& shortName = {})
{
    choose(editor.dbReg_Firm, shortName.isEmpty() ? QStringLiteral("Геодезист") : shortName);
}

} // namespace AgreementTest
