/*
 * Builds the descriptions of the country list and editor and of the four territory levels' lists
 * and editors, which the ListForm and EditForm aliases turn into forms. Each level shares one list
 * shape from `level` and one editor shape from `levelEdit`, and then adds its own answer rule,
 * commands, parent boxes, fields and required fields. Every dataset is reached through a getter
 * over a TDM2 member, so a description can be built before the data module exists.
 * `registerGeography` registers every class name and installs one GeographyForms, which maps a
 * GeographyLists level to its list form for the address-code picker.
 */
#include "directories/Geography.h"

#include "data/Data2.h"
#include "data/GeographyLists.h"
#include "directories/OfficePicker.h"
#include "directories/Streets.h"
#include "platform/db/Dataset.h"

namespace {

const QString kName = QStringLiteral("Name");
const QString kIdArea = QStringLiteral("ID_Area");
const QString kIdRegion = QStringLiteral("ID_Region");
const QString kIdAdvice = QStringLiteral("ID_Advice");
const QString kIdPlace = QStringLiteral("ID_Place");

// Turns a TDM2 member into a getter that is read each time a form needs its rows. The getter gives
// null while DM2() has no module, so a description holds no dataset pointer that could go stale.
DatasetGetter reference(Dataset* TDM2::*dataset)
{
    return [dataset] { return DM2() ? DM2()->*dataset : nullptr; };
}

// True when the member's dataset is open and has at least one row. The answer rules use it on the
// level below the current row. DM2() must already exist here, since it is dereferenced without a
// check.
bool hasRows(Dataset* TDM2::*dataset)
{
    const Dataset* rows = DM2()->*dataset;
    return rows->Active() && !rows->IsEmpty();
}

// Two columns, the level's own code field and the shared "Name"; the `{}` and 0 are passed through
// unchanged to ListColumn.
QList<ListColumn> codeAndName(const QString& code)
{
    return {{code, QStringLiteral("Код"), {}, 0}, {kName, QStringLiteral("Найменування"), {}, 0}};
}

// Each parent box reads the code and name of the current row of its level's table, so the panel
// follows whatever row that level's list last made current.
ParentBox areaBox()
{
    return {QStringLiteral("Область"), reference(&TDM2::TbArea), {kIdArea, kName}};
}
ParentBox regionBox()
{
    return {QStringLiteral("Район"), reference(&TDM2::TbRegion), {kIdRegion, kName}};
}
ParentBox adviceBox()
{
    return {QStringLiteral("Рада"), reference(&TDM2::TbAdvice), {kIdAdvice, kName}};
}

// A level's list as the four share it: the empty list creates, the Hint is
// kept, closing without a pick answers "Cancel", the editor opens its row.
ListDescription level(const QString& className, const QString& caption, Dataset* TDM2::*dataset,
                      const QString& code, const QString& what, const QString& editor)
{
    // The deletion text gets only a prefix; the suffix stays at its default, unlike the country
    // list, which sets both.
    ListDescription d;
    d.className = className;
    d.caption = caption;
    d.dataset = reference(dataset);
    d.columns = codeAndName(code);
    d.deletion.prefix =
        QStringLiteral("Ви впевнені, що бажаєте видалити ") + what + QStringLiteral(" - ");
    d.clearHintOnShow = false;
    // A level list opened with no pick made answers "Cancel" unless its answer was "Ok" or
    // "Selected"; placeList narrows this to "Ok" only.
    d.closeRule = ListCloseRule::CancelUnlessOkOrSelected;
    d.editor = editor;
    d.editorOpensRow = true;
    return d;
}

// "Вибір": the current row without going down.
ListCommand choose()
{
    // Answers "Selected" on the current row and closes, whatever rows lie below it. The picker
    // therefore stops at this level instead of going down.
    return {QStringLiteral("ToolButton5"),
            QStringLiteral("Вибір"),
            QStringLiteral("Вибір"),
            {},
            [](DirectoryListForm& list) { list.answerAndClose(FormHint::Selected); },
            {}};
}

// A button that shows a parent level's list to move to another parent; its answer is not read.
ListCommand parentList(const QString& name, const QString& caption, const QString& list,
                       const QString& mode)
{
    // The chosen list is shown modally and its answer is dropped. Any row change it makes reaches
    // this list only through the data module's links. The region list passes an empty mode; the
    // council and settlement lists pass Select.
    return {name,
            caption,
            caption,
            {},
            [list, mode](DirectoryListForm&) { DirectoryForms::show(list, mode); },
            {}};
}

using Fields::line;

// The record key "ID_Code" is shown but cannot be typed into, beside the level's own code.
EditField shownKey()
{
    EditField f = line(QStringLiteral("ID_Code"), QStringLiteral("Код запису"));
    f.widget = FieldWidget::ReadOnly;
    return f;
}

// A drop-down over TbTypePlace that shows NameSmall and stores the type's key into ID_TypePlace;
// "Name" is the third part of the lookup.
EditField placeKind()
{
    EditField f = line(QStringLiteral("ID_TypePlace"), QStringLiteral("Тип"));
    f.widget = FieldWidget::Lookup;
    f.lookup = {reference(&TDM2::TbTypePlace), QStringLiteral("NameSmall"), kName};
    return f;
}

// The state administration and the land-resources office of a region or district.
QList<EditField> administrations(const QString& levelKey)
{
    // Each office field is paired with the person field it fills or reads, and both keep the
    // territory's position around a pick by watching `levelKey` (see OfficePicker).
    const QString rdaFirm = QStringLiteral("Rda_Firm"), rdaPeople = QStringLiteral("Rda_People");
    const QString lndFirm = QStringLiteral("Lnd_Firm"), lndPeople = QStringLiteral("Lnd_People");
    return {OfficePicker::office(rdaFirm, QStringLiteral("Рада"), rdaPeople, levelKey),
            OfficePicker::person(rdaPeople, QStringLiteral("голова"), rdaFirm, levelKey),
            OfficePicker::office(lndFirm, QStringLiteral("Земельні ресурси"), lndPeople, levelKey),
            OfficePicker::person(lndPeople, QStringLiteral("начальник"), lndFirm, levelKey)};
}

// A level's editor: it opens its own row and always answers "Cancel" when it closes.
EditDescription levelEdit(const QString& className, const QString& newCaption,
                          const QString& editCaption, Dataset* TDM2::*dataset)
{
    EditDescription d;
    d.className = className;
    d.newCaption = newCaption;
    d.editCaption = editCaption;
    d.dataset = reference(dataset);
    // `opensRow` and AlwaysCancel are set for every level editor, so a caller never learns from
    // the answer whether a row was saved.
    d.opensRow = true;
    d.closeRule = EditCloseRule::AlwaysCancel;
    return d;
}

class GeographyForms : public GeographyLists
{
public:
    // Turns the picker's level into the registered list class and returns that list's answer
    // unchanged. A value outside the four cases falls past the switch and gives "Cancel".
    QString showList(Level level, const QString& mode) override
    {
        switch (level) {
        case Level::Area:
            return DirectoryForms::show(QStringLiteral("TListArea"), mode);
        case Level::Region:
            return DirectoryForms::show(QStringLiteral("TListRegion"), mode);
        case Level::Advice:
            return DirectoryForms::show(QStringLiteral("TListAdvice"), mode);
        case Level::Place:
            return DirectoryForms::show(QStringLiteral("TListPlace"), mode);
        }
        return FormHint::Cancel;
    }
};

} // namespace

ListDescription countryList()
{
    ListDescription d;
    d.className = QStringLiteral("TListCountry");
    d.caption = QStringLiteral("Список держав");
    d.dataset = reference(&TDM2::TbCountry);
    d.columns = codeAndName(QStringLiteral("ID_Country"));
    d.deletion.prefix = QStringLiteral("Ви впевнені, що бажаєте видалити державу ");
    d.deletion.suffix = QStringLiteral(" з списку ?");
    // SelectOrChange is set here and on the council and settlement lists; the area and district
    // lists keep the default double-click.
    d.doubleClick = DoubleClick::SelectOrChange;
    // Unlike the level lists, an empty country list does not start a new row by itself.
    d.createWhenEmpty = false;
    d.editor = QStringLiteral("TNewCountry");
    return d;
}

EditDescription countryEdit()
{
    EditDescription d;
    d.className = QStringLiteral("TNewCountry");
    d.newCaption = QStringLiteral("Створення держави");
    d.editCaption = QStringLiteral("Зміна параметрів держави");
    d.dataset = reference(&TDM2::TbCountry);
    d.fields = {line(QStringLiteral("ID_Country"), QStringLiteral("Код держави")),
                line(kName, QStringLiteral("Найменування"))};
    d.required = {kName, QStringLiteral("ID_Country")};
    d.requiredMessage = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Код держави\" и \"Найменування\" !");
    d.closeRule = EditCloseRule::AlwaysCancel;
    return d;
}

ListDescription areaList()
{
    ListDescription d =
        level(QStringLiteral("TListArea"), QStringLiteral("Список областей"), &TDM2::TbArea,
              kIdArea, QStringLiteral("область"), QStringLiteral("TNewArea"));
    // Example: an area whose districts list shows rows gives "Ok", so the picker goes on to
    // districts; an area with none gives "Selected" and the picker stops there.
    d.answer = [](DirectoryListForm&) {
        return hasRows(&TDM2::TbRegion) ? FormHint::Ok : FormHint::Selected;
    };
    // Only the area list sets this hint text; the other lists keep the default one.
    d.changeHint = QStringLiteral("Знінити");
    d.commands = {choose()};
    return d;
}

EditDescription areaEdit()
{
    EditDescription d = levelEdit(QStringLiteral("TNewArea"), QStringLiteral("Створення області"),
                                  QStringLiteral("Зміна параметрів области"), &TDM2::TbArea);
    d.fields = {line(kIdArea, QStringLiteral("Код області")),
                line(kName, QStringLiteral("Назва області"))};
    // The administrations follow the code and name, and they are keyed on ID_Area.
    d.fields += administrations(kIdArea);
    d.required = {kName, kIdArea};
    d.requiredMessage = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Код області\" и \"Назва області\" !");
    return d;
}

ListDescription regionList()
{
    ListDescription d =
        level(QStringLiteral("TListRegion"), QStringLiteral("Список районів"), &TDM2::TbRegion,
              kIdRegion, QStringLiteral("район"), QStringLiteral("TNewRegion"));
    // Same rule one level down: "Ok" when the current district has councils, otherwise "Selected".
    d.answer = [](DirectoryListForm&) {
        return hasRows(&TDM2::TbAdvice) ? FormHint::Ok : FormHint::Selected;
    };
    d.commands = {choose(), parentList(QStringLiteral("sbArea"), QStringLiteral("Області"),
                                       QStringLiteral("TListArea"), QString())};
    d.parents = {areaBox()};
    return d;
}

EditDescription regionEdit()
{
    EditDescription d = levelEdit(QStringLiteral("TNewRegion"), QStringLiteral("Створення району"),
                                  QStringLiteral("Зміна параметрів району"), &TDM2::TbRegion);
    d.parents = {areaBox()};
    d.fields = {line(kIdRegion, QStringLiteral("Код району")),
                line(kName, QStringLiteral("Найменування району"))};
    d.fields += administrations(kIdRegion);
    // ID_Area is required, though the editor has no line of its own for it; the row must already
    // carry the area key.
    d.required = {kName, kIdRegion, kIdArea};
    d.requiredMessage = QStringLiteral("Перед збереженням потрібно заповнити поля \"Код області\", "
                                       "\"Код району\" и \"Найменування району\" !");
    return d;
}

ListDescription adviceList()
{
    ListDescription d =
        level(QStringLiteral("TListAdvice"), QStringLiteral("Список рад"), &TDM2::TbAdvice,
              kIdAdvice, QStringLiteral("раду"), QStringLiteral("TNewAdvice"));
    // A council with the code 0 or without settlements is chosen as it is.
    d.answer = [](DirectoryListForm& list) {
        // Example: a council with ID_Advice 0 gives "Selected" even when settlements are listed;
        // one with code 12 and settlements gives "Ok"; one with code 12 and none gives "Selected".
        return list.dataset().FieldByName(kIdAdvice).AsInteger() != 0 && hasRows(&TDM2::TbPlace)
                   ? FormHint::Ok
                   : FormHint::Selected;
    };
    d.doubleClick = DoubleClick::SelectOrChange;
    d.commands = {choose(),
                  parentList(QStringLiteral("sbArea"), QStringLiteral("Області"),
                             QStringLiteral("TListArea"), FormHint::Select),
                  parentList(QStringLiteral("sbRegion"), QStringLiteral("Райони"),
                             QStringLiteral("TListRegion"), FormHint::Select)};
    d.parents = {areaBox(), regionBox()};
    return d;
}

EditDescription adviceEdit()
{
    EditDescription d = levelEdit(QStringLiteral("TNewAdvice"), QStringLiteral("Створення ради"),
                                  QStringLiteral("Зміна параметрів ради"), &TDM2::TbAdvice);
    const QString rdaFirm = QStringLiteral("Rda_Firm"), rdaPeople = QStringLiteral("Rda_People");
    d.parents = {areaBox(), regionBox()};
    // The land surveyor (Lnd_People) is looked up among the staff of the council's own office
    // (Rda_Firm), since there is no separate land office at this level.
    d.fields = {shownKey(),
                line(kIdAdvice, QStringLiteral("Код ради")),
                line(kName, QStringLiteral("Найменування ради")),
                placeKind(),
                OfficePicker::office(rdaFirm, QStringLiteral("Рада"), rdaPeople, kIdAdvice),
                OfficePicker::person(rdaPeople, QStringLiteral("голова"), rdaFirm, kIdAdvice),
                OfficePicker::person(QStringLiteral("Lnd_People"), QStringLiteral("землевпорядник"),
                                     rdaFirm, kIdAdvice)};
    // ID_Region and ID_Area are required but are not fields here; they must reach the row from the
    // current district and area.
    d.required = {kName, kIdAdvice, kIdRegion, kIdArea};
    d.requiredMessage = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Код області\", \"Код району\", \"Код "
        "ради\" і \"Найменування ради\" !");
    return d;
}

ListDescription placeList()
{
    ListDescription d = level(QStringLiteral("TListPlace"),
                              QStringLiteral("Список населених пунктів"), &TDM2::TbPlace, kIdPlace,
                              QStringLiteral("населений пункт"), QStringLiteral("TNewPlace"));
    // No "Вибір" command and no answer rule: a settlement is the bottom level, so the list answers
    // "Cancel" unless it is closed with "Ok".
    d.closeRule = ListCloseRule::CancelUnlessOk;
    d.doubleClick = DoubleClick::SelectOrChange;
    d.commands = {parentList(QStringLiteral("sbArea"), QStringLiteral("Області"),
                             QStringLiteral("TListArea"), FormHint::Select),
                  parentList(QStringLiteral("sbRegion"), QStringLiteral("Райони"),
                             QStringLiteral("TListRegion"), FormHint::Select),
                  parentList(QStringLiteral("sbAdvice"), QStringLiteral("Ради"),
                             QStringLiteral("TListAdvice"), FormHint::Select)};
    d.parents = {areaBox(), regionBox(), adviceBox()};
    return d;
}

EditDescription placeEdit()
{
    EditDescription d =
        levelEdit(QStringLiteral("TNewPlace"), QStringLiteral("Створення населеного пункту"),
                  QStringLiteral("Зміна населеного пункту"), &TDM2::TbPlace);
    const QString rdaFirm = QStringLiteral("Rda_Firm"), rdaPeople = QStringLiteral("Rda_People");
    d.parents = {areaBox(), regionBox(), adviceBox()};
    d.fields = {shownKey(),
                line(kIdPlace, QStringLiteral("Код населеного пункту")),
                line(kName, QStringLiteral("Найменування населеного пункту")),
                placeKind(),
                OfficePicker::office(rdaFirm, QStringLiteral("Рада"), rdaPeople, kIdPlace),
                OfficePicker::person(rdaPeople, QStringLiteral("голова"), rdaFirm, kIdPlace)};
    // ID_Advice is not in the required list, though the message names the council's code.
    d.required = {kName, kIdPlace, kIdRegion, kIdArea};
    d.requiredMessage = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Код району\", \"Код області\", \"Код "
        "ради\", \"Код населеного пункту\" та \"Найменування населеного пункту\" !");
    // The council link gives the council's key; the region and district come from the council.
    d.onNewRow = [](Dataset& place) {
        // Reads the current council row, which is the council the settlement list was filtered by.
        // With the council table closed or empty, the new row is left without area and region.
        const Dataset& council = *DM2()->TbAdvice;
        if (!council.Active() || council.IsEmpty())
            return;
        place.FieldByName(kIdArea).setValue(council.FieldByName(kIdArea).Value());
        place.FieldByName(kIdRegion).setValue(council.FieldByName(kIdRegion).Value());
    };
    return d;
}

void registerGeography()
{
    // The twelve names include the streets' list and editor, whose aliases come from Streets.h;
    // each name must match the className its description sets.
    FormRegistry::registerName<TListCountry>(QStringLiteral("TListCountry"));
    FormRegistry::registerName<TNewCountry>(QStringLiteral("TNewCountry"));
    FormRegistry::registerName<TListArea>(QStringLiteral("TListArea"));
    FormRegistry::registerName<TNewArea>(QStringLiteral("TNewArea"));
    FormRegistry::registerName<TListRegion>(QStringLiteral("TListRegion"));
    FormRegistry::registerName<TNewRegion>(QStringLiteral("TNewRegion"));
    FormRegistry::registerName<TListAdvice>(QStringLiteral("TListAdvice"));
    FormRegistry::registerName<TNewAdvice>(QStringLiteral("TNewAdvice"));
    FormRegistry::registerName<TListPlace>(QStringLiteral("TListPlace"));
    FormRegistry::registerName<TNewPlace>(QStringLiteral("TNewPlace"));
    FormRegistry::registerName<TListStreet>(QStringLiteral("TListStreet"));
    FormRegistry::registerName<TNewStreet>(QStringLiteral("TNewStreet"));
    // One instance for the program's lifetime, built on the first call; each call installs the
    // same pointer again.
    static GeographyForms forms;
    GeographyLists::install(&forms);
}
