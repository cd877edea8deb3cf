/*
 * Edits the name of one agreement category in the journal module's category query, which the
 * caller has already put into insert or edit state. The form only posts or cancels that query.
 * Save needs a non-blank name; it posts, refreshes the category table and closes with Ok. Cancel,
 * and any close while a change is still pending, rolls the change back.
 */
#include "agreements/EdAgrTree.h"

#include "data/Data1.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each caller reads the query through DM1 at the moment of use; no pointer to it is kept.
Dataset* category()
{
    return DM1()->QbAgrTree;
}

// True only while a change is unposted, so FormClose after a save or a cancel leaves the dataset
// alone.
bool pending()
{
    const DatasetState state = category()->State();
    return state == DatasetState::Insert || state == DatasetState::Edit;
}

} // namespace

TNewAgrTree::TNewAgrTree(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("NewAgrTree"));
    resize(400, 160);
    DBMemo1 = new DbMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataField(QStringLiteral("Name"));
    SpeedButton1 = new QPushButton(QStringLiteral("Зберегти"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton2 = new QPushButton(QStringLiteral("Відмінити"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);
    // A failure is shown here, not carried out through the button's own event handling.
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { SpeedButton2Click(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Найменування")));
    layout->addWidget(DBMemo1, 1);
    layout->addLayout(buttons);
}

void TNewAgrTree::FormClose()
{
    if (pending())
        category()->Cancel();
}

void TNewAgrTree::FormShow()
{
    // The memo is bound on each show, so it edits whatever row the caller has just put into insert
    // or edit.
    DBMemo1->setDataSource(DM1()->DbAgrTree);
    DBMemo1->setFocus();
    // A Hint other than New or Edit keeps the previous title.
    if (Hint == QLatin1String("New"))
        setWindowTitle(QStringLiteral("Створення категорії"));
    else if (Hint == QLatin1String("Edit"))
        setWindowTitle(QStringLiteral("Зміна категорії"));
}

void TNewAgrTree::SpeedButton1Click()
{
    // The name being typed reaches the field first.
    SpeedButton1->setFocus();
    // Focus goes back to the memo, so the user can keep typing if the check below fails.
    DBMemo1->setFocus();
    // A name of only spaces counts as empty, and the query keeps its state so the user can correct
    // it.
    if (category()->FieldByName(QStringLiteral("Name")).AsString().trimmed().isEmpty()) {
        Dialogs::current().messageDlg(
            QStringLiteral("Перед збереженням необхідно заповнити поле \"Найменування\" !"),
            MsgType::Error, mbOK);
        return;
    }
    category()->Post();
    // After the query's post, the category table is refreshed so it shows the new or changed name.
    DM1()->TbAgrTree->Refresh();
    // Hint Ok tells the caller that the category was saved.
    Hint = QStringLiteral("Ok");
    setModalResult(mrOk);
}

void TNewAgrTree::SpeedButton2Click()
{
    Hint = QStringLiteral("Cancel");
    category()->Cancel();
    setModalResult(mrCancel);
}

Dataset* TNewAgrTree::editedDataset() const
{
    // Null while the data module does not exist, so the base form gets no dataset then.
    return DM1() ? category() : nullptr;
}

TNewAgrTree& NewAgrTree()
{
    return FormRegistry::get<TNewAgrTree>();
}
