/*
 * Describes the lists and editors of the collections (TbService), their indexing coefficients
 * (TbSrvKof), sections (TbServiceLst), subsections (TbServiceLnk) and categories (TbSrvCat), and
 * registers them by name. Three kinds of field are built here as custom widgets: the unbound
 * coefficient state box, grey bound code boxes, and a two-by-two grid of work shares. The state
 * box is loaded by onShow through stateShown and read back by beforePost, so both depend on
 * stateBox finding it. The collection list opens the coefficients and the section search, the
 * subsection list opens its detail lists, and rereadCatalogue refreshes the open catalogue
 * datasets.
 */
#include "directories/catalogue/PriceLists.h"

#include "directories/catalogue/CatalogueForms.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

using namespace CatalogueForms;

namespace {

const QString kName = QStringLiteral("Name");
const QString kNameMessage =
    QStringLiteral("Перед збереженням необхідно заповнити поле \"Найменування\" !");
// Name column shared by all five lists here.
const ListColumn kNameColumn{kName, QStringLiteral("Найменування"), {}, 0, {}};

// The coefficient editor's state: not bound, it shows and sets fPassive.
const QString kState = QStringLiteral("fPassive");

// Returns null when the editor of fPassive is not a QComboBox; stateShown and beforePost
// dereference the result, so the form must contain stateField.
QComboBox* stateBox(DirectoryEditForm& form)
{
    return qobject_cast<QComboBox*>(form.editorOf(kState));
}

// Item 0 means active and item 1 passive; the box has no data source, so it shows only what
// stateShown sets.
EditField stateField()
{
    EditField f = Fields::make(kState, QStringLiteral("Стан коефіцієнту"), FieldWidget::Custom);
    f.build = [](DirectoryEditForm&, const EditField&) -> QWidget* {
        auto* box = new QComboBox;
        box->addItems({QStringLiteral("активно (діє)"), QStringLiteral("пасивно (не діє)")});
        return box;
    };
    return f;
}

// A code box drawn grey: it may be changed, but rarely should be.
EditField greyCode(const QString& field, const QString& label)
{
    // Still bound through the form's source, so edits are stored like any other field.
    EditField f = Fields::make(field, label, FieldWidget::Custom);
    f.build = [](DirectoryEditForm& form, const EditField& self) -> QWidget* {
        auto* edit = new DbEdit;
        edit->setDataSource(form.source());
        edit->setDataField(self.field);
        QPalette grey = edit->palette();
        // The Base colour, the background of the text area, takes the Window colour, so the box
        // blends into the form.
        grey.setColor(QPalette::Base, grey.color(QPalette::Window));
        edit->setPalette(grey);
        return edit;
    };
    return f;
}

// Shares of field and office work in costs A and B, in percent.
EditField workShares()
{
    // The field name Per_Field labels the custom entry, but the panel binds all four share fields
    // itself.
    EditField f = Fields::make(QStringLiteral("Per_Field"), QStringLiteral("Відсоток робіт"),
                               FieldWidget::Custom);
    f.build = [](DirectoryEditForm& form, const EditField&) -> QWidget* {
        auto* panel = new QWidget;
        auto* grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("польові")), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("камеральні")), 0, 2);
        const QStringList rows = {QStringLiteral("A"), QStringLiteral("B")};
        const QStringList fields = {QStringLiteral("Per_Field"), QStringLiteral("Per_Cameral"),
                                    QStringLiteral("Per_Field2"), QStringLiteral("Per_Cameral2")};
        // Row 0 is cost A and row 1 is cost B, and the field is fields[row * 2 + column]: for
        // example, row 1, column 0 gives Per_Field2 and row 1, column 1 gives Per_Cameral2. Grid
        // row 0 and grid column 0 hold the headings, so each edit is placed one row and one column
        // further on.
        for (int row = 0; row < 2; ++row) {
            grid->addWidget(new QLabel(rows[row]), row + 1, 0);
            for (int column = 0; column < 2; ++column) {
                auto* edit = new DbEdit;
                const QString& name = fields[row * 2 + column];
                // Object names of the form Ed_<field> make each edit findable by name.
                edit->setObjectName(QStringLiteral("Ed_") + name);
                edit->setDataSource(form.source());
                edit->setDataField(name);
                grid->addWidget(edit, row + 1, column + 1);
            }
        }
        return panel;
    };
    return f;
}

void stateShown(DirectoryEditForm& form)
{
    // A true fPassive selects item 1 (passive) and a false one selects item 0; AsBoolean decides
    // how a null reads.
    stateBox(form)->setCurrentIndex(form.dataset().FieldByName(kState).AsBoolean() ? 1 : 0);
}

} // namespace

ListDescription serviceList()
{
    ListDescription d = list(QStringLiteral("TListService"), QStringLiteral("Список збірників цін"),
                             dm4<&TDM4::TbService>(),
                             {{QStringLiteral("Date"), QStringLiteral("Дата"),
                               QStringLiteral("dd.mm.yyyy"), 0, Qt::AlignCenter},
                              kNameColumn},
                             QStringLiteral("Ви впевнені, що бажаєте видалити сбірник цін - "),
                             QStringLiteral("TNewService"));
    ListCommand coefficients;
    coefficients.name = QStringLiteral("ToolButton5");
    coefficients.caption = QStringLiteral("Коефіцієнти індексації");
    // The coefficients open only when the collections list is active and has rows.
    coefficients.run = [](DirectoryListForm& form) {
        if (form.dataset().Active() && !form.dataset().IsEmpty())
            DirectoryForms::show(QStringLiteral("TListSrvKof"), FormHint::Edit);
    };
    ListCommand search;
    search.name = QStringLiteral("ToolButton7");
    search.caption = QStringLiteral("Пошук розділів");
    // The search opens with an empty hint, whereas the coefficients open with FormHint::Edit.
    search.run = [](DirectoryListForm&) {
        DirectoryForms::show(QStringLiteral("TSeekService"), {});
    };
    d.commands = {coefficients, search};
    return d;
}

EditDescription serviceEdit()
{
    QList<EditField> fields = {
        Fields::date(QStringLiteral("Date"), QStringLiteral("Дата збірника")),
        Fields::memo(kName, QStringLiteral("Найменування"))};
    // Both the date and the name are required.
    return edit(QStringLiteral("TNewService"), QStringLiteral("Створення нового збірника цін"),
                QStringLiteral("Зміна збірника цін"), dm4<&TDM4::TbService>(),
                fields + Fields::stamps(), {QStringLiteral("Date"), kName},
                QStringLiteral("Перед збереженням необхідно заповнити поля \"Дата збірника\" та "
                               "\"Найменування\" !"));
}

ListDescription srvKofList()
{
    ListDescription d = list(
        QStringLiteral("TListSrvKof"), QStringLiteral("Список коефіцієнтів індексації"),
        dm4<&TDM4::TbSrvKof>(),
        {{QStringLiteral("DateKof"), QStringLiteral("Дата"), QStringLiteral("dd.mm.yyyy"), 0, {}},
         kNameColumn,
         {QStringLiteral("Formula"), QStringLiteral("Формула"), {}, 0, {}},
         {QStringLiteral("Kof"), QStringLiteral("Коефіцієнт"), {}, 0, {}}},
        QStringLiteral("Бажаєте видалити запис - "), QStringLiteral("TNewSrvKof"));
    // A passive coefficient stays listed in the grey of text that does not apply.
    d.cellStyle = [](const DbGridCell& cell, DbCellStyle& style) {
        // A null fPassive counts as active, and a highlighted cell keeps its selection colours
        // even when the coefficient is passive.
        const QVariant passive = cell.value(kState);
        if (!passive.isNull() && passive.toInt() != 0 && !cell.highlighted)
            style.foreground = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    };
    return d;
}

EditDescription srvKofEdit()
{
    // The same caption serves both creating and changing a coefficient.
    const QString caption = QStringLiteral("Зміна коефіцієнту індексації");
    QList<EditField> fields = {
        Fields::date(QStringLiteral("DateKof"), QStringLiteral("Дата")),
        Fields::memo(kName, QStringLiteral("Найменування")),
        Fields::line(QStringLiteral("Kof"), QStringLiteral("Коефіцієнт")),
        Fields::line(QStringLiteral("Formula"), QStringLiteral("Формула")),
        Fields::memo(QStringLiteral("Description"), QStringLiteral("Підстава")),
        stateField()};
    EditDescription d =
        edit(QStringLiteral("TNewSrvKof"), caption, caption, dm4<&TDM4::TbSrvKof>(),
             fields + Fields::stamps(), {QStringLiteral("DateKof"), kName},
             QStringLiteral(
                 "Перед збереженням необхідно заповнити поля \"Дата\" та \"Найменування\" !"));
    // The box is not bound, so onShow loads it from the row and beforePost writes it back; any
    // index other than 0 stores true (passive).
    d.onShow = &stateShown;
    d.beforePost = [](DirectoryEditForm& form) {
        form.ensureEditing();
        form.dataset().FieldByName(kState).setAsBoolean(stateBox(form)->currentIndex() != 0);
    };
    return d;
}

ListDescription serviceLstList()
{
    ListDescription d =
        list(QStringLiteral("TListServiceLst"), QStringLiteral("Список розділів збірника цін"),
             dm4<&TDM4::TbServiceLst>(), {numberColumn(), kNameColumn},
             QStringLiteral("Бажаєте видалити підрозділ збірника цін - "),
             QStringLiteral("TNewServiceLst"));
    d.memo = {QStringLiteral("Note"), false, true};
    return d;
}

EditDescription serviceLstEdit()
{
    QList<EditField> fields = {Fields::line(QStringLiteral("Number"), QStringLiteral("Номер")),
                               Fields::memo(kName, QStringLiteral("Найменування")),
                               Fields::memo(QStringLiteral("Note"), QStringLiteral("Коментарі")),
                               Fields::line(QStringLiteral("Small"), QStringLiteral("Пункт"))};
    // Only Name is required here, although Number is offered.
    return edit(QStringLiteral("TNewServiceLst"),
                QStringLiteral("Створення разділу в збірнику цін"),
                QStringLiteral("Зміна розділу в збірнику цін"), dm4<&TDM4::TbServiceLst>(),
                fields + Fields::stamps(), {kName}, kNameMessage);
}

ListDescription serviceLnkList()
{
    ListDescription d =
        list(QStringLiteral("TListServiceLnk"), QStringLiteral("Список підрозділів збірника цін"),
             dm4<&TDM4::TbServiceLnk>(),
             {numberColumn(),
              kNameColumn,
              {QStringLiteral("Table"), QStringLiteral("Таблиця"), {}, 0, {}}},
             QStringLiteral("Бажаєте видалити розділ збірника цін - "),
             QStringLiteral("TNewServiceLnk"));
    d.memo = {QStringLiteral("Note"), false, true};
    // Labelled Зберегти, this command only calls rereadCatalogue.
    ListCommand reread;
    reread.name = QStringLiteral("ToolButton10");
    reread.caption = QStringLiteral("Зберегти");
    reread.run = [](DirectoryListForm&) { rereadCatalogue(); };
    // Each detail command opens one of the subsection's lists: categories, parameters, the value
    // table and the notes.
    d.commands = {openDetail(QStringLiteral("ToolButton8"), QStringLiteral("Категорії"),
                             QStringLiteral("TListSrvCat")),
                  openDetail(QStringLiteral("ToolButton6"), QStringLiteral("Параметри"),
                             QStringLiteral("TListSrvParam")),
                  openDetail(QStringLiteral("ToolButton5"), QStringLiteral("Таблиця значень"),
                             QStringLiteral("TListSrvTable")),
                  openDetail(QStringLiteral("ToolButton9"), QStringLiteral("Примітки"),
                             QStringLiteral("TListSrvNote")),
                  reread};
    return d;
}

EditDescription serviceLnkEdit()
{
    QList<EditField> fields = {
        Fields::line(QStringLiteral("Number"), QStringLiteral("Номер")),
        Fields::memo(kName, QStringLiteral("Найменування")),
        Fields::line(QStringLiteral("Small"), QStringLiteral("Пункт")),
        Fields::line(QStringLiteral("Table"), QStringLiteral("Таблиця")),
        Fields::memo(QStringLiteral("Note"), QStringLiteral("Коментарі")),
        Fields::radio(QStringLiteral("ID_ServiceType"), QStringLiteral("Вид розділу"),
                      {{QStringLiteral("сума для розділу"), 0},
                       {QStringLiteral("відсоток до кошторису"), 1},
                       {QStringLiteral("відсоток до розділу"), 2}},
                      1),
        greyCode(QStringLiteral("ID_Service"), QStringLiteral("Код збірника")),
        greyCode(QStringLiteral("ID_ServiceList"), QStringLiteral("Код запису")),
        greyCode(QStringLiteral("ID_ServiceLnk"), QStringLiteral("Код пункту")),
        workShares()};
    // Only Name is required; the three code boxes stay editable but are drawn grey.
    return edit(QStringLiteral("TNewServiceLnk"),
                QStringLiteral("Створення розділу в збірнику цін"),
                QStringLiteral("Зміна розділу в збірнику цін"), dm4<&TDM4::TbServiceLnk>(),
                fields + Fields::stamps(), {kName}, kNameMessage);
}

ListDescription srvCatList()
{
    ListDescription d = list(
        QStringLiteral("TListSrvCat"), QStringLiteral("Список категорій розділу"),
        dm4<&TDM4::TbSrvCat>(),
        {{QStringLiteral("Number"), QStringLiteral("Номер"), {}, 0, {}}, kNameColumn},
        QStringLiteral("Ви впевнені, що бажаєте видалити розділ - "), QStringLiteral("TNewSrvCat"));
    d.memo = {kName, true, false};
    return d;
}

EditDescription srvCatEdit()
{
    QList<EditField> fields = {Fields::line(QStringLiteral("Number"), QStringLiteral("Номер")),
                               Fields::memo(kName, QStringLiteral("Найменування"))};
    // Both Number and Name are required.
    return edit(QStringLiteral("TNewSrvCat"),
                QStringLiteral("Створення нової категорії для розділу"),
                QStringLiteral("Зміна категорії для розділу"), dm4<&TDM4::TbSrvCat>(),
                fields + Fields::stamps(), {QStringLiteral("Number"), kName},
                QStringLiteral("Перед збереженням необхідно заповнити поля \"Номер\" и "
                               "\"Найменування\" !"));
}

// Each dataset is read again where it stands, so the levels the user has
// walked down keep their rows.
void rereadCatalogue()
{
    TDM4* dm4 = DM4();
    // Without DM4 there is nothing to refresh; DM2's two kind tables are added only when DM2
    // exists.
    if (!dm4)
        return;
    QList<Dataset*> datasets = {dm4->TbService,  dm4->TbServiceLst, dm4->TbServiceLnk,
                                dm4->TbSrvKof,   dm4->TbSrvCat,     dm4->TbSrvParam,
                                dm4->TbSrvTable, dm4->TbSrvNote};
    if (TDM2* dm2 = DM2())
        datasets += {dm2->TbTypeParameter, dm2->TbTypeUnit};
    // Closed datasets are skipped, so a level that was never opened stays closed.
    for (Dataset* dataset : datasets)
        if (dataset->Active())
            dataset->Refresh();
}

void registerPriceLists()
{
    // Each list and editor is registered under the name its description uses, which is the name
    // the commands open it by.
    FormRegistry::registerName<TListService>(QStringLiteral("TListService"));
    FormRegistry::registerName<TNewService>(QStringLiteral("TNewService"));
    FormRegistry::registerName<TListSrvKof>(QStringLiteral("TListSrvKof"));
    FormRegistry::registerName<TNewSrvKof>(QStringLiteral("TNewSrvKof"));
    FormRegistry::registerName<TListServiceLst>(QStringLiteral("TListServiceLst"));
    FormRegistry::registerName<TNewServiceLst>(QStringLiteral("TNewServiceLst"));
    FormRegistry::registerName<TListServiceLnk>(QStringLiteral("TListServiceLnk"));
    FormRegistry::registerName<TNewServiceLnk>(QStringLiteral("TNewServiceLnk"));
    FormRegistry::registerName<TListSrvCat>(QStringLiteral("TListSrvCat"));
    FormRegistry::registerName<TNewSrvCat>(QStringLiteral("TNewSrvCat"));
}
