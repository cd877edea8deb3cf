#include "agreements/EdTaxBlankLnk.h"

#include "agreements/DocumentEditors.h"
#include "agreements/EditorParts.h"
#include "data/Data1.h"
#include "platform/ui/DbLookupComboBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EditorParts;
using namespace DocumentEditors;

namespace {

Dataset& link()
{
    return *DM1()->TbTaxBlankLnk;
}

} // namespace

TNewTaxBlankLnk::TNewTaxBlankLnk(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("NewTaxBlankLnk"));
    resize(560, 260);
    DBLookupComboBox1 = new DbLookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setDataField(QStringLiteral("ID_AgrPay"));
    DBLookupComboBox1->setKeyField(QStringLiteral("ID_AgrPay"));
    DBLookupComboBox1->setListField(QStringLiteral("ListName"));
    DBEdit3 = dbEdit(this, "DBEdit3", QStringLiteral("DateExecution"));
    DBEdit1 = dbEdit(this, "DBEdit1", QStringLiteral("ID_AgrPay"));
    DBEdit2 = dbEdit(this, "DBEdit2", QStringLiteral("Score_Date"));
    DBEdit4 = dbEdit(this, "DBEdit4", QStringLiteral("Score_Num"));
    DBEdit5 = dbEdit(this, "DBEdit5", QStringLiteral("Summ"));
    DBEdit6 = dbEdit(this, "DBEdit6", QStringLiteral("Cust_Name"));
    auto* grid = new QGridLayout;
    row(grid, 0, QStringLiteral("Платіжне доручення"), {DBLookupComboBox1});
    row(grid, 1, QStringLiteral("Дата виконання"), {DBEdit3});
    row(grid, 2, QStringLiteral("Код доручення"), {DBEdit1});
    row(grid, 3, QStringLiteral("Рахунок №"), {DBEdit4});
    row(grid, 4, QStringLiteral("Дата рахунку"), {DBEdit2});
    row(grid, 5, QStringLiteral("Сума"), {DBEdit5});
    row(grid, 6, QStringLiteral("Замовник"), {DBEdit6});
    for (DbEdit* shown : {DBEdit1, DBEdit2, DBEdit4, DBEdit5, DBEdit6})
        shown->setReadOnly(true);
    SpeedButton1 = new QPushButton(QStringLiteral("Зберегти"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Відмінити"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {SpeedButton1, SpeedButton2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this,
            guarded(this, &TNewTaxBlankLnk::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            guarded(this, &TNewTaxBlankLnk::SpeedButton2Click));
}

void TNewTaxBlankLnk::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    FormShow();
}

void TNewTaxBlankLnk::hideEvent(QHideEvent* event)
{
    if (DM1())
        cancelUnanswered(*this, link());
    TForm::hideEvent(event);
}

void TNewTaxBlankLnk::FormShow()
{
    TDM1& dm1 = *DM1();
    DBLookupComboBox1->setDataSource(dm1.DbTaxBlankLnk);
    DBLookupComboBox1->setListSource(dm1.DtPayment);
    DBEdit3->setDataSource(dm1.DbTaxBlankLnk);
    for (DbEdit* shown : {DBEdit1, DBEdit2, DBEdit4, DBEdit5, DBEdit6})
        shown->setDataSource(dm1.DtPaymentLnk);
    DBLookupComboBox1->setFocus();
    const QString what =
        linkWord(QStringLiteral("зв")) + QStringLiteral("ку з платіжним дорученням");
    if (Hint == QLatin1String("New"))
        setWindowTitle(QStringLiteral("Створення нового ") + what);
    else if (Hint == QLatin1String("Edit"))
        setWindowTitle(QStringLiteral("Зміна існуючого ") + what);
}

// Saving the link brings the invoice's total up to date (the data module's rule).
void TNewTaxBlankLnk::SpeedButton1Click()
{
    commitTyping(*this, *SpeedButton1);
    const QVariant payment = link().FieldByName(QStringLiteral("ID_AgrPay")).Value();
    if (link().FieldByName(QStringLiteral("DateExecution")).DisplayText().trimmed().isEmpty() ||
        payment.toInt() == 0) {
        refuse(QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Платіжне "
                              "доручення\" та \"Дата виконання\" !"));
        return;
    }
    link().Refresh();
    link().Locate(QStringLiteral("ID_AgrPay"), payment);
    Hint = QStringLiteral("Ok");
    setModalResult(mrOk);
}

void TNewTaxBlankLnk::SpeedButton2Click()
{
    Hint = QStringLiteral("Cancel");
    if (pending(link()))
        link().Cancel();
    setModalResult(mrCancel);
}

TNewTaxBlankLnk& NewTaxBlankLnk()
{
    return FormRegistry::get<TNewTaxBlankLnk>();
}
