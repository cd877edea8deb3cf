// The journal grids' colours and their quick search: typing a digit or a
// letter into a grid asks for the text and moves the list to the first hit.

#include "shell/FMain.h"

#include "data/Data1.h"
#include "data/JournalSearch.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"
#include "shell/JournalStyle.h"

#include <QLineEdit>

namespace {

JournalStyle::RowValue rowOf(const DbGridCell& cell)
{
    return [&cell](const QString& field) { return cell.value(field); };
}

bool isDigit(QChar typed)
{
    return typed >= u'0' && typed <= u'9';
}

} // namespace

void TMain::bindGridStyles()
{
    for (DbGrid* grid : {DBGridAgreement, DBGridPayment, DBGridTaxBlank, DBGridTask}) {
        QPalette palette = grid->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, JournalStyle::kHighlight);
            palette.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        grid->setPalette(palette);
    }
    DBGridAgreement->setStyleHook([this](const DbGridCell& cell, DbCellStyle& style) {
        JournalStyle::agreement(rowOf(cell), cell.column, cell.highlighted,
                                Now ? Now() : QDateTime::currentDateTime(), style);
    });
    DBGridPayment->setStyleHook([](const DbGridCell& cell, DbCellStyle& style) {
        JournalStyle::payment(rowOf(cell), cell.column, cell.highlighted, style);
    });
    DBGridTaxBlank->setStyleHook([](const DbGridCell& cell, DbCellStyle& style) {
        JournalStyle::taxInvoice(rowOf(cell), cell.column, cell.highlighted, style);
    });
    DBGridTask->setStyleHook(
        [](const DbGridCell& cell, DbCellStyle& style) { JournalStyle::task(rowOf(cell), style); });
    DBGridAgreement->setSearchHook([this](QChar typed) { DBGridAgreementKeyPress(typed); });
    DBGridPayment->setSearchHook([this](QChar typed) { DBGridPaymentKeyPress(typed); });
    DBGridTaxBlank->setSearchHook([this](QChar typed) { DBGridTaxBlankKeyPress(typed); });
}

// The find prompt, opened with the character typed; false unless confirmed.
bool TMain::askFindText(const QString& caption, QChar typed, QString& text)
{
    text = QString(typed);
    return askText(caption, text);
}

bool TMain::askText(const QString& caption, QString& text)
{
    TForm* prompt = FormRegistry::byName(QStringLiteral("TNewForAll"));
    if (!prompt)
        return Dialogs::current().inputQuery(caption, caption, text);
    auto* edit = prompt->findChild<QLineEdit*>(QStringLiteral("Edit"));
    prompt->setWindowTitle(caption);
    if (edit)
        edit->setText(text);
    prompt->Hint.clear();
    prompt->ShowModal();
    if (prompt->Hint != QLatin1String("Ok"))
        return false;
    if (edit)
        text = edit->text();
    return true;
}

void TMain::reportNotFound(const QString& text)
{
    Dialogs::current().beep();
    Dialogs::current().showMessage(text);
}

// A digit looks for an invoice number (a barcode from 13 digits on) in the
// list; a letter for a customer in the whole journal.
void TMain::DBGridAgreementKeyPress(QChar typed)
{
    const bool digit = isDigit(typed);
    QString text;
    if (!askFindText(digit ? QStringLiteral("Знайти рахунок/штрих-код")
                           : QStringLiteral("Знайти замовника"),
                     typed, text))
        return;
    TDM1& dm1 = *DM1();
    if (!digit) {
        if (!dm1.Seek->FindAgreementsByCustomer(text))
            reportNotFound(QStringLiteral("Замовник") + text + QStringLiteral(" - не знайдено !"));
        return;
    }
    const bool barcode = text.size() >= 13;
    if (!dm1.QbAgreement->Locate(barcode ? QStringLiteral("BarCode") : QStringLiteral("Score_Num"),
                                 text, LocateOptions{true, true}))
        reportNotFound((barcode ? QStringLiteral("Штрих-код ") : QStringLiteral("Рахунок номер ")) +
                       text + QStringLiteral(" - не знайдено !"));
}

// A digit looks for a number, a letter for a name, in the whole table.
void TMain::searchPaymentList(QChar typed, const QString& nameCaption,
                              bool (JournalSearch::*find)(bool, const QString&))
{
    const bool digit = isDigit(typed);
    QString text;
    if (askFindText(digit ? QStringLiteral("Знайти номер") : nameCaption, typed, text) &&
        !(DM1()->Seek->*find)(digit, text))
        reportNotFound(QStringLiteral("Платник ") + text + QStringLiteral(" - не знайдено !"));
}

void TMain::DBGridPaymentKeyPress(QChar typed)
{
    searchPaymentList(typed, QStringLiteral("Знайти платника"), &JournalSearch::FindPayments);
}

void TMain::DBGridTaxBlankKeyPress(QChar typed)
{
    searchPaymentList(typed, QStringLiteral("Знайти замовника"), &JournalSearch::FindTaxInvoices);
}

// The agreement search window, once it is built.
void TMain::mFindClick()
{
    showEditor(QStringLiteral("TSeekScore"), QString());
}

// The next hit of the last search, back to the first after the last.
void TMain::mFindNextClick()
{
    if (TDM1* dm1 = DM1(); dm1 && dm1->Seek->IsOpen())
        dm1->Seek->NextHit();
}
