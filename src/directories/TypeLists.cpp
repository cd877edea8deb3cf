/*
 * Describes sixteen simple classifiers as data. buildMembers fills one Member per TypeClassifier,
 * and typeList and typeEdit turn a Member into a list or edit description, adding the few
 * per-classifier cases that the Member fields do not cover. member() builds the table once and
 * indexes it by the enum's value, so the order of appends in buildMembers must follow
 * TypeClassifier from its first value to Task. registerTypeLists walks that range at compile time
 * and registers a list form and an edit form for each classifier, under the Member's class names.
 */
#include "directories/TypeLists.h"

#include "data/Data2.h"
#include "platform/db/Dataset.h"

#include <utility>

namespace {

// Default deletion field and required field for members that keep the common pattern.
const QString kName = QStringLiteral("Name");
const QString kNameMessage =
    QStringLiteral("Перед збереженням необхідно заповнити поле \"Найменування\" !");

// One classifier: its dataset, its two forms and how they differ from the pattern.
struct Member
{
    // Pointer to a TDM2 member, resolved against DM2() each time a form asks for its dataset.
    Dataset* TDM2::*dataset = nullptr;
    QString list, listCaption;
    QString edit, newCaption, editCaption;
    QList<ListColumn> columns;
    QList<EditField> fields;
    QString deletePrefix;
    QString deleteField = kName;
    QStringList required = {kName};
    QString message = kNameMessage;
    // Members keep Refresh unless they switch to Post.
    SaveMode save = SaveMode::Refresh;
    bool clearsHint = true;
    DoubleClick doubleClick = DoubleClick::Select;
    bool listCloses = false; // the list's close handler
    bool editCloses = false; // the edit form's close handler
    QString focusField;
    // When set, typeList shows the list as cards titled "Найменування" and lets Esc close it.
    bool cards = false;
};

// Fills only the six naming fields. Everything else keeps the Member defaults, which each
// classifier then overrides as needed.
Member named(Dataset* TDM2::*dataset, const QString& list, const QString& listCaption,
             const QString& edit, const QString& newCaption, const QString& editCaption)
{
    Member m;
    m.dataset = dataset;
    m.list = list;
    m.listCaption = listCaption;
    m.edit = edit;
    m.newCaption = newCaption;
    m.editCaption = editCaption;
    return m;
}

using Fields::line;
using Fields::memo;
using Fields::shown;

// The registering organ of a decision kind: a list of the organs' names and
// the button that picks one from their list.
EditField typeOrgField()
{
    // Starts as a line and becomes a lookup that shows TbTypeOrg's NAME for the ID_TypeOrg key.
    EditField f = line(QStringLiteral("ID_TypeOrg"), QStringLiteral("Код реєстраційного органу"));
    f.widget = FieldWidget::Lookup;
    f.lookup = {[] { return DM2()->TbTypeOrg; }, QStringLiteral("ID_TypeOrg"),
                QStringLiteral("NAME")};
    // Adds a button built by DirectoryForms::picker from TListTypeOrg and TbTypeOrg's ID_TypeOrg,
    // hinted as the organs' list.
    f.button = DirectoryForms::picker(
        QStringLiteral("TListTypeOrg"), [] { return DM2()->TbTypeOrg; },
        QStringLiteral("ID_TypeOrg"), QStringLiteral("Перелік органів"));
    return f;
}

// Appends in TypeClassifier order, because member() indexes this list by the enum value. Inserting
// or reordering an entry here shifts every classifier after it onto the wrong data.
QList<Member> buildMembers()
{
    // Shared name column, placed last by most members.
    const ListColumn name{kName, QStringLiteral("Найменування"), {}, 0};
    QList<Member> m;

    Member doc = named(&TDM2::TbTypeDoc, QStringLiteral("TListTypeDoc"),
                       QStringLiteral("Виды документів які підтверджують особу"),
                       QStringLiteral("TNewTypeDoc"),
                       QStringLiteral("Створення документу який підтверджує особу"),
                       QStringLiteral("Зміна документу який підтверджує особу"));
    doc.columns = {{QStringLiteral("NameSmall1"), QStringLiteral("Код 1"), {}, 0},
                   {QStringLiteral("NameSmall2"), QStringLiteral("Код 2"), {}, 0},
                   name};
    // Doc keeps the default Name requirement, Refresh save and Select double-click.
    doc.fields = {line(QStringLiteral("ID_TypeDoc"), QStringLiteral("Код запису")),
                  line(QStringLiteral("NameSmall1"), QStringLiteral("Код 1"),
                       QStringLiteral("(для регистраційної картки)")),
                  line(QStringLiteral("NameSmall2"), QStringLiteral("Код 2"),
                       QStringLiteral("(для файлу обміну)")),
                  line(kName, QStringLiteral("Найменування"))};
    doc.deletePrefix = QStringLiteral("Ви впевнені, що бажаєте видалити вид документу ");
    m.append(doc);

    Member working =
        named(&TDM2::TbTypeWorking, QStringLiteral("TListTypeWorking"),
              QStringLiteral("Види посад працівників"), QStringLiteral("TNewTypeWorking"),
              QStringLiteral("Створення виду посади"), QStringLiteral("Зміна виду посади"));
    working.columns = {{QStringLiteral("ID_TypeWorking"), QStringLiteral("Код"), {}, 0}, name};
    working.fields = {line(QStringLiteral("ID_TypeWorking"), QStringLiteral("Код записи")),
                      line(kName, QStringLiteral("Наименование")),
                      line(QStringLiteral("Name2"), QStringLiteral("кому ?")),
                      line(QStringLiteral("Name3"), QStringLiteral("кого ?"))};
    working.deletePrefix = QStringLiteral("Ви впевнені, що бажаєте видалити посаду працівників ");
    working.message =
        QStringLiteral("Перед збереженням необхідно заповнити поля \"Найменування\" !");
    m.append(working);

    Member activity = named(&TDM2::TbTypeActivity, QStringLiteral("TListTypeActivity"),
                            QStringLiteral("База підстав діяльності фізичних осіб"),
                            QStringLiteral("TNewTypeActivity"),
                            QStringLiteral("Створення нової підстави діяльності фізичних осіб"),
                            QStringLiteral("Зміна існуючої підстави діяльності фізичних осіб"));
    activity.columns = {{QStringLiteral("ID_TypeActivity"), QStringLiteral("Код"), {}, 0},
                        {QStringLiteral("Name_Who"), QStringLiteral("Підстава"), {}, 0}};
    // The activity key uses shown rather than line. Name_Who takes Name's place for deletion,
    // requirement and focus.
    activity.fields = {shown(QStringLiteral("ID_TypeActivity"), QStringLiteral("Код підстави")),
                       line(QStringLiteral("Name_Who"), QStringLiteral("Підстава")),
                       line(QStringLiteral("Name_Whom"), QStringLiteral("Підстави"))};
    activity.deletePrefix =
        QStringLiteral("Ви впевнені, що бажаєте видалити підставу діяльності - ");
    activity.deleteField = QStringLiteral("Name_Who");
    activity.required = {QStringLiteral("Name_Who")};
    activity.message =
        QStringLiteral("Перед тим, як зберегти необхідно заповнити поле \"Підстава\" !");
    // Activity keeps the hint on show and uses the edit form's close handler.
    activity.clearsHint = false;
    activity.editCloses = true;
    activity.focusField = QStringLiteral("Name_Who");
    m.append(activity);

    Member firm =
        named(&TDM2::TbTypeFirm, QStringLiteral("TListTypeFirm"),
              QStringLiteral("Види форм власності підприємств"), QStringLiteral("TNewTypeFirm"),
              QStringLiteral("Створення форми власності підприємств"),
              QStringLiteral("Зміна форми власності підприємств"));
    firm.columns = {{QStringLiteral("ID_TypeFirm"), QStringLiteral("Код"), {}, 0}, name};
    firm.fields = {line(QStringLiteral("ID_TypeFirm"), QStringLiteral("Код документу")),
                   line(kName, QStringLiteral("Найменування"))};
    firm.deletePrefix =
        QStringLiteral("Ви впевнені, що бажаєте видалити форму власності підприємств ");
    firm.clearsHint = false;
    // Firm differs from the pattern only in keeping the hint on show and in its SelectOrChange
    // double-click.
    firm.doubleClick = DoubleClick::SelectOrChange;
    m.append(firm);

    Member uses = named(&TDM2::TbTypeUses, QStringLiteral("TListTypeUses"),
                        QStringLiteral("Список цільового використання земель"),
                        QStringLiteral("TNewTypeUses"),
                        QStringLiteral("Створення цільового використання земель"),
                        QStringLiteral("Зміна цільового використання земель"));
    uses.columns = {{QStringLiteral("Number"), QStringLiteral("Код"), {}, 0}, name};
    uses.fields = {shown(QStringLiteral("ID_TypeUses"), QStringLiteral("Код использования")),
                   line(QStringLiteral("Number"), QStringLiteral("Номер")),
                   line(kName, QStringLiteral("Наименование"))};
    uses.deletePrefix =
        QStringLiteral("Ви впевнені, що бажаєте видалити цільове використання земель ");
    // Number is required as well as Name, and saving uses Post; typeEdit also refreshes TsTypeUses
    // after each save of this classifier.
    uses.required = {QStringLiteral("Number"), kName};
    uses.message = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Номер\" та \"Найменування\" !");
    uses.save = SaveMode::Post;
    uses.editCloses = true;
    m.append(uses);

    Member org =
        named(&TDM2::TbTypeOrg, QStringLiteral("TListTypeOrg"),
              QStringLiteral("Список видів реєструючих органів"), QStringLiteral("TNewTypeOrg"),
              QStringLiteral("Створення виду реєструючого органу"),
              QStringLiteral("Зміна виду реєструючого органу"));
    // Org, street and place are the only members that set a column's third value ("000" here, "00"
    // for the other two).
    org.columns = {{QStringLiteral("ID_TypeOrg"), QStringLiteral("Код"), QStringLiteral("000"), 0},
                   name};
    org.fields = {line(QStringLiteral("ID_TypeOrg"), QStringLiteral("Код документу")),
                  line(kName, QStringLiteral("Найменування"))};
    org.deletePrefix = QStringLiteral("Ви впевнені, що бажаєте видалити вид реєструючих органів ");
    m.append(org);

    Member dec =
        named(&TDM2::TbTypeDec, QStringLiteral("TListTypeDec"),
              QStringLiteral("Список видів підстав надання земель"), QStringLiteral("TNewTypeDec"),
              QStringLiteral("Створення виду підстави надання ділянок"),
              QStringLiteral("Зміна виду підстави надання ділянок"));
    dec.columns = {{QStringLiteral("NameSmall1"), QStringLiteral("Код"), {}, 0},
                   {QStringLiteral("NameSmall2"), QStringLiteral("Код2"), {}, 0},
                   {kName, QStringLiteral("Наименование"), {}, 0}};
    dec.fields = {
        line(QStringLiteral("ID_TypeDec"), QStringLiteral("Код документу")),
        line(QStringLiteral("NameSmall1"), QStringLiteral("Код для реєстраційної картки")),
        line(QStringLiteral("NameSmall2"), QStringLiteral("Код для файлу обміну")),
        line(kName, QStringLiteral("Найменування")), typeOrgField()};
    dec.deletePrefix =
        QStringLiteral("Ви впевнені, що бажаєте видалити вид підстави надання земель ");
    dec.required = {kName, QStringLiteral("NameSmall1"), QStringLiteral("ID_TypeOrg")};
    dec.message = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Найменування\", \"Код для реєстраційної "
        "картки\" та \"Код реєстраційного органу\" !");
    m.append(dec);

    Member person = named(&TDM2::TbTypePerson, QStringLiteral("TListTypePerson"),
                          QStringLiteral("Список категорій землекористувачів"),
                          QStringLiteral("TNewTypePerson"),
                          QStringLiteral("Створення категорії землекористувача"),
                          QStringLiteral("Зміна категорії землекористувача"));
    person.columns = {{QStringLiteral("Number"), QStringLiteral("Код"), {}, 0},
                      {QStringLiteral("Groupe"), QStringLiteral("Номер"), {}, 0},
                      name};
    person.fields = {line(QStringLiteral("ID_TypePerson"), QStringLiteral("Код запису")),
                     line(QStringLiteral("Groupe"), QStringLiteral("Код з форми 6-зем")),
                     line(QStringLiteral("Number"), QStringLiteral("Номер")),
                     line(kName, QStringLiteral("Найменування"))};
    person.deletePrefix =
        QStringLiteral("Ви впевнені, що бажаєте видалити категорію землекористувачів ");
    person.required = {QStringLiteral("Number"), kName};
    // Person requires the same two fields as uses and so reuses its message.
    person.message = uses.message;
    person.save = SaveMode::Post;
    person.editCloses = true;
    m.append(person);

    Member work = named(&TDM2::TbTypeWork, QStringLiteral("TListTypeWork"),
                        QStringLiteral("Список видів робіт"), QStringLiteral("TNewTypeWork"),
                        QStringLiteral("Створення виду робіт"), QStringLiteral("Зміна виду робіт"));
    work.columns = {name};
    work.fields = {line(QStringLiteral("ID_TypeWork"), QStringLiteral("Код запису")),
                   line(kName, QStringLiteral("Найменування")),
                   line(QStringLiteral("Name2"), QStringLiteral("кого ?"))};
    work.deletePrefix = QStringLiteral("Ви впевнені, що бажаєте видалити вид робіт ");
    // Work and agreement are the two members shown as cards, and both use the list's close
    // handler.
    work.listCloses = true;
    work.cards = true;
    m.append(work);

    Member agreement = named(
        &TDM2::TbTypeAgreement, QStringLiteral("TListTypeAgreement"),
        QStringLiteral("Список предметів договору"), QStringLiteral("TNewTypeAgreement"),
        QStringLiteral("Створення предмета договору"), QStringLiteral("Зміна предмета договору"));
    agreement.columns = {name};
    // Here Name is a memo, and pSumm and fSumm hold the two costs named by their labels.
    agreement.fields = {
        shown(QStringLiteral("ID_TypeAgreement"), QStringLiteral("Код запису")),
        memo(kName, QStringLiteral("Найменування")),
        line(QStringLiteral("pSumm"), QStringLiteral("Вартість робіт для фізичних осіб (без ПДВ)")),
        line(QStringLiteral("fSumm"),
             QStringLiteral("Вартість робіт для юридичних осіб (без ПДВ)"))};
    // The subjects' question speaks of work kinds, as the firm's program always asked.
    agreement.deletePrefix = work.deletePrefix;
    agreement.listCloses = true;
    agreement.cards = true;
    m.append(agreement);

    Member blank =
        named(&TDM2::TbTypeBlank, QStringLiteral("TListTypeBlank"),
              QStringLiteral("Список видів документу"), QStringLiteral("TNewTypeBlank"),
              QStringLiteral("Створення виду документу"), QStringLiteral("Зміна виду документу"));
    blank.columns = {{QStringLiteral("ID_TypeBlank"), QStringLiteral("Код"), {}, 0}, name};
    blank.fields = {line(QStringLiteral("ID_TypeBlank"), QStringLiteral("Код документу")),
                    line(kName, QStringLiteral("Найменування"))};
    blank.deletePrefix = QStringLiteral("Ви впевнені, що бажаєте видалити вид документу ");
    // Blank differs from the pattern only in its Post save and the edit close handler.
    blank.save = SaveMode::Post;
    blank.editCloses = true;
    m.append(blank);

    Member street =
        named(&TDM2::TbTypeStreet, QStringLiteral("TListTypeStreet"),
              QStringLiteral("Список видів вулиць/проїздів"), QStringLiteral("TNewTypeStreet"),
              QStringLiteral("Створення виду вулиці/проїзду"),
              QStringLiteral("Зміна виду вулиці/проїзду"));
    street.columns = {
        {QStringLiteral("ID_TypeStreet"), QStringLiteral("Код"), QStringLiteral("00"), 0}, name};
    street.fields = {line(QStringLiteral("ID_TypeStreet"), QStringLiteral("Код запису")),
                     line(kName, QStringLiteral("Найменування")),
                     line(QStringLiteral("NameSmall"), QStringLiteral("скорочено"))};
    street.deletePrefix = QStringLiteral("Ви впевнені, що бажаєте видалити вид вулиць/проїздів ");
    // The key is required as well as the name.
    street.required = {QStringLiteral("ID_TypeStreet"), kName};
    street.message = QStringLiteral(
        "Перед збереженням необхідно заповнити поля \"Код запису\" та \"Найменування\" !");
    street.save = SaveMode::Post;
    street.clearsHint = false;
    m.append(street);

    Member place =
        named(&TDM2::TbTypePlace, QStringLiteral("TListTypePlace"),
              QStringLiteral("Список типів населених пунктів"), QStringLiteral("TNewTypePlace"),
              QStringLiteral("Створення виду населеного пункту"),
              QStringLiteral("Зміна виду населеного пункту"));
    place.columns = {
        {QStringLiteral("ID_TypePlace"), QStringLiteral("Код"), QStringLiteral("00"), 0}, name};
    place.fields = {line(QStringLiteral("ID_TypePlace"), QStringLiteral("Код запису")),
                    line(QStringLiteral("NameSmall"), QStringLiteral("Скорочено")),
                    line(kName, QStringLiteral("Найменування"))};
    place.deletePrefix = QStringLiteral("Ви впевнені, що бажаєте видалити тип населеного пункту ");
    // Place requires its short name as well as the key and the name.
    place.required = {QStringLiteral("ID_TypePlace"), QStringLiteral("NameSmall"), kName};
    place.message = QStringLiteral(
        "Перед збереженням необхідно заповнити поле \"Код запису\" та \"Найменування\" !");
    place.save = SaveMode::Post;
    place.clearsHint = false;
    m.append(place);

    Member state =
        named(&TDM2::TbTypeAgrState, QStringLiteral("TListTypeAgrState"),
              QStringLiteral("Список видів стану замовлень"), QStringLiteral("TNewTypeAgrState"),
              QStringLiteral("Створення виду стану замовлень"),
              QStringLiteral("Зміна виду стану замовлень"));
    state.columns = {{QStringLiteral("ID_TypeAgrState"), QStringLiteral("Код"), {}, 0}, name};
    state.fields = {line(QStringLiteral("ID_TypeAgrState"), QStringLiteral("Код запису")),
                    line(kName, QStringLiteral("Найменування"))};
    state.deletePrefix = QStringLiteral("Ви впевнені, що бажаєте видалити вид стану замовлень ");
    // State keeps every default apart from its names, columns, fields and deletion text.
    m.append(state);

    Member unit =
        named(&TDM2::TbTypeUnit, QStringLiteral("TListTypeUnit"),
              QStringLiteral("Список одиниць виміру"), QStringLiteral("TNewTypeUnit"),
              QStringLiteral("Створення одиниці виміру"), QStringLiteral("Зміна одиниці виміру"));
    unit.columns = {name};
    unit.fields = {shown(QStringLiteral("ID_TypeUnit"), QStringLiteral("Код запису")),
                   line(kName, QStringLiteral("Найменування"))};
    unit.deletePrefix = QStringLiteral("Бажаєте видалити запис - ");
    unit.save = SaveMode::Post;
    unit.clearsHint = false;
    // Unit has the most overrides: Post save, kept hint, SelectChangeOrCreate double-click, both
    // close handlers and focus on Name. typeList also renames its four buttons.
    unit.doubleClick = DoubleClick::SelectChangeOrCreate;
    unit.listCloses = true;
    unit.editCloses = true;
    unit.focusField = kName;
    m.append(unit);

    Member task =
        named(&TDM2::TbTypeTask, QStringLiteral("TListTypeTask"),
              QStringLiteral("Список видів завдання"), QStringLiteral("TNewTypeTask"),
              QStringLiteral("Створення виду завдання"), QStringLiteral("Зміна виду завдання"));
    task.columns = {name};
    task.fields = {shown(QStringLiteral("ID_TypeTask"), QStringLiteral("Код запису")),
                   line(kName, QStringLiteral("Найменування"))};
    task.deletePrefix = QStringLiteral("Ви впевнені, що бажаєте видалити вид завдання ");
    // Task must stay the last entry, because allTypeClassifiers and registerTypeLists stop at
    // TypeClassifier::Task.
    m.append(task);
    return m;
}

const Member& member(TypeClassifier classifier)
{
    // A function-local static, built by the first call and kept for the rest of the program; C++11
    // makes its initialisation thread-safe.
    static const QList<Member> members = buildMembers();
    return members.at(static_cast<int>(classifier));
}

} // namespace

QList<TypeClassifier> allTypeClassifiers()
{
    QList<TypeClassifier> all;
    // Casts each integer from 0 through Task's value, so the enum's values must run without gaps
    // from 0 for each one to be a real classifier and a valid index into the Member table.
    for (int i = 0; i <= static_cast<int>(TypeClassifier::Task); ++i)
        all.append(static_cast<TypeClassifier>(i));
    return all;
}

ListDescription typeList(TypeClassifier classifier)
{
    const Member& m = member(classifier);
    ListDescription d;
    d.className = m.list;
    d.caption = m.listCaption;
    const auto dataset = m.dataset;
    // The member pointer is captured by value and resolved against DM2() on each call, giving null
    // while DM2() is null.
    d.dataset = [dataset] { return DM2() ? DM2()->*dataset : nullptr; };
    d.columns = m.columns;
    d.deletion.prefix = m.deletePrefix;
    d.deletion.field = m.deleteField;
    d.doubleClick = m.doubleClick;
    d.clearHintOnShow = m.clearsHint;
    // The close rule is CancelUnlessOk only when listCloses is set; otherwise it is None.
    d.closeRule = m.listCloses ? ListCloseRule::CancelUnlessOk : ListCloseRule::None;
    d.editor = m.edit;
    if (m.cards) {
        d.view = ListView::Cards;
        d.cardsTitle = QStringLiteral("Найменування");
        d.escCloses = true;
    }
    // The only list cases not carried by a Member: Activity's selection hint, and Unit's four
    // button names and Esc close.
    switch (classifier) {
    case TypeClassifier::Activity:
        d.selectHint = QStringLiteral("Вибір запису");
        break;
    case TypeClassifier::Unit:
        d.names = {QStringLiteral("tbDelete"), QStringLiteral("tbAppend"), QStringLiteral("tbEdit"),
                   QStringLiteral("tbSelect")};
        d.escCloses = true;
        break;
    default:
        break;
    }
    return d;
}

EditDescription typeEdit(TypeClassifier classifier)
{
    const Member& m = member(classifier);
    EditDescription d;
    d.className = m.edit;
    d.newCaption = m.newCaption;
    d.editCaption = m.editCaption;
    const auto dataset = m.dataset;
    d.dataset = [dataset] { return DM2() ? DM2()->*dataset : nullptr; };
    d.fields = m.fields;
    d.focusField = m.focusField;
    d.required = m.required;
    d.requiredMessage = m.message;
    d.save = m.save;
    // The close rule is CancelUnanswered only when editCloses is set; otherwise it is None.
    d.closeRule = m.editCloses ? EditCloseRule::CancelUnanswered : EditCloseRule::None;
    // The land-use links name their purposes from a second cursor on the same table.
    if (classifier == TypeClassifier::Uses)
        d.afterSave = [](DirectoryEditForm&) { DM2()->TsTypeUses->Refresh(); };
    return d;
}

namespace {

template <TypeClassifier C> void registerPair()
{
    // Instantiates the list and edit form types for one classifier and registers them under the
    // Member's class names. The first such call builds the Member table.
    FormRegistry::registerName<ListForm<&typeListOf<C>>>(member(C).list);
    FormRegistry::registerName<EditForm<&typeEditOf<C>>>(member(C).edit);
}

// The fold expression expands to one registerPair call per index in the sequence, in ascending
// order.
template <int... I> void registerAll(std::integer_sequence<int, I...>)
{
    (registerPair<static_cast<TypeClassifier>(I)>(), ...);
}

} // namespace

void registerTypeLists()
{
    // The sequence runs from 0 through Task, so each classifier gets both of its forms registered;
    // a value placed after Task would not be registered.
    registerAll(std::make_integer_sequence<int, static_cast<int>(TypeClassifier::Task) + 1>());
}
