/*
 * Describes the natural persons' directory. peopleList and peopleEdit fill in descriptions that
 * the generic list and edit forms read, and both reach the shared persons dataset through
 * people(). TNewPeople lays out its rows from these parts. Its buttons write the dative and
 * genitive names and the birth date into the row being edited. onShow refills the
 * issuing-authority combo from the values already stored, and beforePost copies the combo's text
 * back into Pas_Take. registerPeople makes both forms reachable by class name.
 */
#include "directories/People.h"

#include "common/NameDeclension.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/PartyRules.h"
#include "directories/AddressPanel.h"
#include "directories/FormParts.h"
#include "directories/SeekWindows.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kFamily = QStringLiteral("Family");

// The descriptions store this function, not a dataset pointer, so the dataset is looked up each
// time it is needed. It gives null while the first data module does not exist.
Dataset* people()
{
    return DM1() ? DM1()->QbPeople : nullptr;
}

} // namespace

ListDescription peopleList()
{
    ListDescription d;
    d.className = QStringLiteral("TListPeople");
    d.caption = QStringLiteral("Список фізичних осіб");
    d.dataset = &people;
    // The full-name column uses kFamily, the same field that the deletion question, the editor's
    // focus and its required check use.
    d.columns = {{QStringLiteral("Taxcode"), QStringLiteral("Код"), {}, 0},
                 {kFamily, QStringLiteral("ПІБ"), {}, 0},
                 {QStringLiteral("Address"), QStringLiteral("Адреса"), {}, 0}};
    // The deletion confirmation is built from this prefix and the row's Family field.
    d.deletion.prefix = QStringLiteral("Ви впевнені, що бажаєте видалити фізичну особу - ");
    d.deletion.field = kFamily;
    d.doubleClick = DoubleClick::SelectOrChange;
    d.selectChangesInEditMode = true;
    d.clearHintOnShow = false;
    // This must equal the editor's className in peopleEdit and its registered name, or the list
    // cannot open its editor.
    d.editor = QStringLiteral("TNewPeople");
    d.editorOpensRow = true;
    // Each sort has a button name, a hint, a caption and a name passed on to the dataset. Only the
    // last one, by full name, has the final flag set.
    d.sorts = {{QStringLiteral("sbSortCode"),
                QStringLiteral("Сортування за порядком"),
                QStringLiteral("За порядком"),
                QStringLiteral("PR_People"),
                {},
                false},
               {QStringLiteral("sbSortNumber"),
                QStringLiteral("Сортування по идентифікаційному номеру"),
                QStringLiteral("За кодом"),
                QStringLiteral("SE_People_ID"),
                {},
                false},
               {QStringLiteral("sbSortFamily"),
                QStringLiteral("Сортування за ПІБ"),
                QStringLiteral("За ПІБ"),
                QStringLiteral("SE_People_Name"),
                {},
                true}};
    // The refresh command is keyed by ID_People, the same key the search window locates by.
    d.commands = {FormParts::refreshCommand(QStringLiteral("ID_People"))};
    // Find and FindNext go through the TSeekPeople window: they show it, then continue its last
    // search. keySearch locates by tax-code digits or by name.
    d.find = &seekFind<TSeekPeople>;
    d.findNext = &seekFindNext<TSeekPeople>;
    d.keySearch = peopleKeySearch();
    d.toolOrder = {QStringLiteral("ToolButton1"), QStringLiteral("DBNavigator"),
                   QStringLiteral("ToolButton3"), QStringLiteral("ToolButton26"),
                   QStringLiteral("|"),           QStringLiteral("tbSave"),
                   QStringLiteral("|"),           QStringLiteral("tbFind"),
                   QStringLiteral("tbFindNext"),  QStringLiteral("|"),
                   QStringLiteral("ToolButton2")};
    return d;
}

EditDescription peopleEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewPeople");
    d.newCaption = QStringLiteral("Створення нової фізичної особи");
    d.editCaption = QStringLiteral("Зміна параметрів фізичної особи");
    d.dataset = &people;
    d.focusField = kFamily;
    d.required = {kFamily};
    // The required check covers Family only, so a person can be saved with every other field
    // empty.
    d.requiredMessage = QStringLiteral(
        "Перед тем, как сохранить необходимо заполнить поле \"Фамилия Имя Отчество\" !");
    d.closeRule = EditCloseRule::CancelUnanswered;
    d.opensRow = true;
    // cbPas_Take is a plain combo, not bound to the dataset. Its typed or picked text reaches
    // Pas_Take only through this copy; without it, edits made in the combo would be lost on save.
    d.beforePost = [](DirectoryEditForm& form) {
        auto& editor = static_cast<TNewPeople&>(form);
        form.dataset()
            .FieldByName(QStringLiteral("Pas_Take"))
            .setAsString(editor.cbPas_Take->currentText());
    };
    d.onShow = [](DirectoryEditForm& form) {
        auto& editor = static_cast<TNewPeople&>(form);
        // The login label and box are shown only when the user has the login right.
        const bool login = DM1()->RightLogin;
        editor.lbLogin->setVisible(login);
        editor.edLogin->setVisible(login);
        // The list is rebuilt on every show from the distinct Pas_Take values grouped in People.
        // It is cleared first so that values do not pile up across showings. Because the combo is
        // editable, setCurrentText puts the row's own value in the box even when that value is not
        // in the list.
        QStringList taken;
        DM2()->FillListFromSql(QStringLiteral("Select Pas_Take From People Group by Pas_Take"),
                               taken, true, true);
        editor.cbPas_Take->clear();
        editor.cbPas_Take->addItems(taken);
        editor.cbPas_Take->setCurrentText(
            form.dataset().FieldByName(QStringLiteral("Pas_Take")).AsString());
    };
    return d;
}

namespace {

// Builds a pick button with the given hint and replaces its text with the caption.
QPushButton* hinted(const char* name, const QString& caption, const QString& hint)
{
    QPushButton* button = FormParts::pickButton(QString::fromLatin1(name), hint);
    button->setText(caption);
    return button;
}

QLabel* caption(const QString& text)
{
    return new QLabel(text);
}

} // namespace

// Buttons are created and connected before the rows that hold them, so addRow receives ready
// widgets. Rows appear in the order of the addRow calls.
TNewPeople::TNewPeople() : DirectoryEditForm(peopleEdit())
{
    using FormParts::editor;
    using FormParts::lineEdit;
    const QString declension = QStringLiteral("Склонение фамилии");
    DativeButton = hinted("DativeButton", QStringLiteral("..."), declension);
    GenitiveButton = hinted("GenitiveButton", QStringLiteral("..."), declension);
    BirthButton = hinted("BirthButton", QStringLiteral("..."),
                         QStringLiteral("Формирование даты рождения по идентификационному коду"));
    // Each handler runs inside Application::guarded. The boolean passed to declineClick selects
    // the dative (Family2) or the genitive (Family3) target.
    connect(DativeButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { declineClick(true); }); });
    connect(GenitiveButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { declineClick(false); }); });
    connect(BirthButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { birthDateClick(); }); });

    addRow(QStringLiteral("Фамілія Ім'я Побатькові"), {lineEdit(*this, kFamily)});
    addRow(QStringLiteral("кому ?"), {lineEdit(*this, QStringLiteral("Family2")), DativeButton});
    addRow(QStringLiteral("кого ?"), {lineEdit(*this, QStringLiteral("Family3")), GenitiveButton});
    addRow(QStringLiteral("Ідентифікаційний код"),
           {lineEdit(*this, QStringLiteral("Taxcode"), 12),
            caption(QStringLiteral("Дата народження")),
            editor(*this, QStringLiteral("DateBirthes"), FieldWidget::Date, 11), BirthButton});
    // The document-type lookup reads the ID_TypeDoc key and shows the Name column of DM2's
    // TbTypeDoc table beside the code.
    const FieldLookup documents{[] { return DM2()->TbTypeDoc; }, QStringLiteral("ID_TypeDoc"),
                                QStringLiteral("Name")};
    // The document kind and the countries are picked from lists opened without a mode.
    addRow(QStringLiteral("Вид документу"),
           FormParts::pickedCode(*this, QStringLiteral("ID_TypeDoc"), documents,
                                 QStringLiteral("TListTypeDoc"),
                                 QStringLiteral("Список видів документів"), QString()));
    addRow(QStringLiteral("Документ серія/номер"),
           {lineEdit(*this, QStringLiteral("Pas_Serial"), 5),
            lineEdit(*this, QStringLiteral("Pas_Number"), 12),
            caption(QStringLiteral("дата видачі")),
            editor(*this, QStringLiteral("Pas_Date"), FieldWidget::Date, 11)});
    // NoInsert keeps typed text out of the list, so the list only ever holds stored values,
    // refreshed by onShow.
    cbPas_Take = new QComboBox;
    cbPas_Take->setObjectName(QStringLiteral("cbPas_Take"));
    cbPas_Take->setEditable(true);
    cbPas_Take->setInsertPolicy(QComboBox::NoInsert);
    addRow(QStringLiteral("видано"), {cbPas_Take});

    // The street button needs the KUATU code to be filled first, and the address button asks
    // before filling the address. The panel takes a full-width row.
    AddressPanelTexts texts;
    texts.street = true;
    texts.streetHint = QStringLiteral("Список вулиць");
    texts.streetNeedsCode =
        QStringLiteral("Перед тим як обрати вулицю потрібно заполнити поле \"Код КУАТУ\" !");
    texts.addressLabel = QStringLiteral("Адреса");
    texts.addressHint = QStringLiteral("Автоматично заповнити адресу");
    texts.addressQuestion = QStringLiteral("Виконати заповнення поля \"Адреса\" ?");
    Address = new AddressPanel(*this, texts);
    addWideRow(Address);

    // One lookup serves both the country and the citizenship codes, and both are picked from
    // TListCountry.
    const FieldLookup countries{[] { return DM2()->TbCountry; }, QStringLiteral("ID_Country"),
                                QStringLiteral("Name")};
    const QString countryHint = QStringLiteral("Список держав");
    addRow(QStringLiteral("Держва"),
           FormParts::pickedCode(*this, QStringLiteral("ID_Country"), countries,
                                 QStringLiteral("TListCountry"), countryHint, QString()));
    addRow(QStringLiteral("Громодянство"),
           FormParts::pickedCode(*this, QStringLiteral("Citizenship"), countries,
                                 QStringLiteral("TListCountry"), countryHint, QString()));
    addRow(QStringLiteral("Телефон"),
           {lineEdit(*this, QStringLiteral("Phone")), caption(QStringLiteral("Почтовый индекс")),
            lineEdit(*this, QStringLiteral("ID_Index"), 10)});
    addRow(QStringLiteral("e-Mail"), {lineEdit(*this, QStringLiteral("eMail"))});
    // edLogin and the label that addRow returns are kept in members so onShow can hide them both.
    edLogin = lineEdit(*this, QStringLiteral("Login"));
    edLogin->setObjectName(QStringLiteral("edLogin"));
    lbLogin = addRow(QStringLiteral("Логин"), {edLogin});
    lbLogin->setObjectName(QStringLiteral("lbLogin"));
}

// Typing still in the boxes is written to the row first, so that both the target and Family are
// read current. A target that is already filled is left alone; only blanks count as empty. For
// example, Family2 "  " trims to empty and is filled from the declined full name, while "Іванову"
// stays as it is. ensureEditing puts the row into edit mode before it is written.
void TNewPeople::declineClick(bool dative)
{
    writePendingTyping();
    const QString target = dative ? QStringLiteral("Family2") : QStringLiteral("Family3");
    if (!dataset().FieldByName(target).AsString().trimmed().isEmpty())
        return;
    const QString family = dataset().FieldByName(kFamily).AsString().trimmed();
    ensureEditing();
    dataset().FieldByName(target).setAsString(dative ? NamesToDative(family)
                                                     : NameToGenitive(family));
}

// Pending typing is flushed first so Taxcode is read current. The length check counts trimmed
// characters, not digits: "1234" shows the information message and stops, while "12345" goes on.
// An existing date is replaced only after OK in the confirmation; Cancel leaves it untouched. The
// date is stored as midnight UTC, so its time part is zero.
void TNewPeople::birthDateClick()
{
    writePendingTyping();
    const QString taxCode = dataset().FieldByName(QStringLiteral("Taxcode")).AsString().trimmed();
    if (taxCode.size() < 5) {
        Dialogs::current().messageDlg(
            QStringLiteral("Для выполнения операции формирования даты рождения по "
                           "идентификационному коду необходимо ввести значение "
                           "идентификационного кода."),
            MsgType::Information, mbOK);
        return;
    }
    Field& born = dataset().FieldByName(QStringLiteral("DateBirthes"));
    if (!born.IsNull() &&
        Dialogs::current().messageDlg(QStringLiteral("Вы уверены, что хотите выполнить "
                                                     "формирование даты рождения по "
                                                     "идентификационному коду ?"),
                                      MsgType::Confirmation, mbOKCancel) != mrOk)
        return;
    const QDate date = PartyRules::birthDateFromTaxCode(taxCode);
    ensureEditing();
    born.setAsDateTime(date.startOfDay(Qt::UTC));
}

// These names must match the className strings in peopleList and peopleEdit and the list's editor
// name.
void registerPeople()
{
    FormRegistry::registerName<TListPeople>(QStringLiteral("TListPeople"));
    FormRegistry::registerName<TNewPeople>(QStringLiteral("TNewPeople"));
}
