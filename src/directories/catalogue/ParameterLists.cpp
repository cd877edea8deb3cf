/*
 * Describes the list and editor of the parameter kinds over TbTypeParameter and those of a
 * subsection's parameters over TbSrvParam, and registers the four resulting form types under their
 * names. The kind editor stores a value-format code and the parameter editor a table-column code,
 * each taken from a fixed caption/code table. A parameter's kind is chosen through
 * parameterKindField, and before a parameter row is posted its Name is overwritten with the
 * caption the kind field shows.
 */
#include "directories/catalogue/ParameterLists.h"

#include "directories/catalogue/CatalogueForms.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbLookupComboBox.h"

using namespace CatalogueForms;

namespace {

const QString kName = QStringLiteral("Name");
const QString kKind = QStringLiteral("ID_TypeParameter");
// Shown when either of the parameter editor's required fields, Number or ID_TypeParameter, is
// empty.
const QString kKindMessage =
    QStringLiteral("Перед збереженням необхідно заповнити поля \"Номер\" та \"Вид параметру\" !");

} // namespace

// Built once on the first call and returned by reference. The offered order is not code order:
// відсоток (16) comes after грошове (3), площа, млн.га (13) comes after площа, тис.га (10), and
// the perimeters (11, 12) come after that. Stored rows hold the code, so captions may be reordered
// but a code may not be changed.
const QList<RadioChoice>& valueFormatChoices()
{
    static const QList<RadioChoice> choices = {
        {QStringLiteral("дробне"), 0},
        {QStringLiteral("ціле"), 1},
        {QStringLiteral("логічне"), 2},
        {QStringLiteral("грошове"), 3},
        {QStringLiteral("відсоток"), 16},
        {QStringLiteral("категорія"), 4},
        {QStringLiteral("масштаб"), 5},
        {QStringLiteral("клас точності"), 6},
        {QStringLiteral("точність ходу"), 7},
        {QStringLiteral("площа, кв.м"), 8},
        {QStringLiteral("площа, га"), 9},
        {QStringLiteral("площа, тис.га"), 10},
        {QStringLiteral("площа, млн.га"), 13},
        {QStringLiteral("периметр, м"), 11},
        {QStringLiteral("периметр, км"), 12},
        {QStringLiteral("кількість ділянок"), 14},
        {QStringLiteral("кількість точок"), 15},
        {QStringLiteral("сума польових"), 17},
        {QStringLiteral("сума камеральних"), 18},
        {QStringLiteral("сума кошторису"), 19},
    };
    return choices;
}

const QList<RadioChoice>& tableColumnChoices()
{
    // Each code from 0 to 9 appears once. Parameter 1 (від) is 9 while its (до) is 1, and 6 stands
    // for both costs together, so the code, not the position, decides the column.
    static const QList<RadioChoice> choices = {
        {QStringLiteral("категорія"), 0},       {QStringLiteral("параметр 1 (від)"), 9},
        {QStringLiteral("параметр 1 (до)"), 1}, {QStringLiteral("параметр 2 (від)"), 2},
        {QStringLiteral("параметр 2 (до)"), 3}, {QStringLiteral("параметр 3 (від)"), 7},
        {QStringLiteral("параметр 3 (до)"), 8}, {QStringLiteral("вартість А"), 4},
        {QStringLiteral("вартість В"), 5},      {QStringLiteral("вартість А та В"), 6},
    };
    return choices;
}

EditField parameterKindField(const QString& field, const QString& label)
{
    // A lookup over TbTypeParameter keyed by ID_TypeParameter that shows Name and is stored into
    // the given field.
    EditField f = Fields::lookup(field, label, {dm2<&TDM2::TbTypeParameter>(), kKind, kName});
    f.button.caption = QStringLiteral("...");
    f.button.hint = QStringLiteral("Список видів параметру");
    // The button reads self.field rather than ID_TypeParameter, so the same field serves editors
    // whose kind column has another name.
    f.button.run = [](DirectoryEditForm& form, const EditField& self) {
        Dataset& kinds = *DM2()->TbTypeParameter;
        const QVariant kind = form.dataset().FieldByName(self.field).Value();
        // A null or zero kind leaves the kinds list where it stands; otherwise the list is
        // positioned on the row's kind before it opens.
        if (!kind.isNull() && kind.toInt() != 0)
            kinds.Locate(kKind, kind);
        // Opens the kinds list for selection, given the kinds dataset with its key field, together
        // with the editor's dataset and field.
        DirectoryForms::pick(QStringLiteral("TListTypeParameter"), FormHint::Select, kinds, kKind,
                             form.dataset(), self.field);
    };
    return f;
}

ListDescription typeParameterList()
{
    ListDescription d = list(QStringLiteral("TListTypeParameter"),
                             QStringLiteral("Види параметрів"), dm2<&TDM2::TbTypeParameter>(),
                             {{kKind, QStringLiteral("Код"), {}, 0, {}},
                              {kName, QStringLiteral("Найменування"), {}, 0, {}}},
                             QStringLiteral("Ви впевнені, що бажаєте видалити вид параметру - "),
                             QStringLiteral("TNewTypeParameter"));
    // Two sort buttons, by code and by name; down is set only on the name sort.
    ListSort byCode;
    byCode.name = QStringLiteral("sbSortID");
    byCode.hint = QStringLiteral("Сортування по номеру");
    byCode.fieldNames = kKind;
    ListSort byName;
    byName.name = QStringLiteral("sbSortScore");
    byName.hint = QStringLiteral("Сортування по найменуванню");
    byName.fieldNames = kName;
    byName.down = true;
    d.sorts = {byCode, byName};
    return d;
}

EditDescription typeParameterEdit()
{
    // Only Name is required; the record code is shown, not edited.
    return edit(QStringLiteral("TNewTypeParameter"),
                QStringLiteral("Створення нового виду параметра"),
                QStringLiteral("Зміна виду параметра"), dm2<&TDM2::TbTypeParameter>(),
                {Fields::line(kName, QStringLiteral("Найменування")),
                 Fields::radio(QStringLiteral("ID_TypeValue"), QStringLiteral("Формат параметру"),
                               valueFormatChoices(), 4),
                 Fields::lookup(QStringLiteral("ID_TypeUnit"), QStringLiteral("Одиниця виміру"),
                                {dm2<&TDM2::TbTypeUnit>(), QStringLiteral("ID_TypeUnit"), kName}),
                 Fields::shown(kKind, QStringLiteral("Код запису"))},
                {kName},
                QStringLiteral("Перед збереженням необхідно заповнити поле "
                               "\"Найменування\" !"));
}

ListDescription srvParamList()
{
    return list(QStringLiteral("TListSrvParam"), QStringLiteral("Список параметрів розділу"),
                dm4<&TDM4::TbSrvParam>(),
                {{QStringLiteral("Number"), QStringLiteral("Номер"), {}, 0, {}},
                 {kName, QStringLiteral("Найменування"), {}, 0, {}}},
                QStringLiteral("Бажаєте видалити параметер - "), QStringLiteral("TNewSrvParam"));
}

EditDescription srvParamEdit()
{
    // Order matters: fields[5] below is the ListParam memo, so inserting a field before it moves
    // the note onto another field.
    QList<EditField> fields = {
        Fields::line(QStringLiteral("Number"), QStringLiteral("Номер параметру")),
        parameterKindField(kKind, QStringLiteral("Вид параметру")),
        Fields::radio(QStringLiteral("ID_TypeValue"), QStringLiteral("Поле в таблиці"),
                      tableColumnChoices(), 4),
        Fields::line(QStringLiteral("Default"), QStringLiteral("За умовчанням")),
        Fields::combo(QStringLiteral("Divisor"), QStringLiteral("Делитель для параметру"),
                      {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                       QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("100000"),
                       QStringLiteral("1000000")}),
        Fields::memo(QStringLiteral("ListParam"), QStringLiteral("Значення для парамеру")),
        Fields::line(QStringLiteral("ID_Unit"), QStringLiteral("Номер вимірника"))};
    fields[5].note = QStringLiteral("(кожна строка повинна починатися з номеру значення)");
    EditDescription d = edit(
        QStringLiteral("TNewSrvParam"), QStringLiteral("Створення нового параметра для розділу"),
        QStringLiteral("Зміна параметра для розділу"), dm4<&TDM4::TbSrvParam>(),
        fields + Fields::stamps(), {QStringLiteral("Number"), kKind}, kKindMessage);
    // The estimate shows the kind's name as the parameter's.
    d.beforePost = [](DirectoryEditForm& form) {
        // If the kind editor is not a DbLookupComboBox, the cast yields null and Name is set to an
        // empty string.
        const auto* kind = qobject_cast<DbLookupComboBox*>(form.editorOf(kKind));
        // The row is put into editing before Name is written.
        form.ensureEditing();
        form.dataset().FieldByName(kName).setAsString(kind ? kind->currentText() : QString());
    };
    return d;
}

void registerParameterLists()
{
    // These names are the ones DirectoryForms::pick, the lists' editor names and the open commands
    // use to reach the forms, so they must match exactly.
    FormRegistry::registerName<TListTypeParameter>(QStringLiteral("TListTypeParameter"));
    FormRegistry::registerName<TNewTypeParameter>(QStringLiteral("TNewTypeParameter"));
    FormRegistry::registerName<TListSrvParam>(QStringLiteral("TListSrvParam"));
    FormRegistry::registerName<TNewSrvParam>(QStringLiteral("TNewSrvParam"));
}
