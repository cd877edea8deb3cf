/*
 * Builds the three form descriptions for work-schedule and document templates from one set of
 * names per TemplateKind: the templates' list, the list of one template's lines, and the header
 * editor. Apart from a few extra columns for Work, names() is where the two kinds differ, and
 * every builder starts from it. Lines are not typed in but picked from a classifier list through
 * pickLine. The header's agreement subject is a free-text box that resolveSubject turns into a
 * TbTypeAgreement key just before posting, adding a new subject when no name matches.
 * registerTemplates binds the six class names to their form types.
 */
#include "directories/Templates.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/Dataset.h"
#include "platform/ui/MemoBox.h"

#include <QPlainTextEdit>

namespace {

// Key of the agreement subject, used both in the template header and in TbTypeAgreement.
const QString kSubject = QStringLiteral("ID_TypeAgreement");

// What tells a work-schedule template from a document template.
struct TemplateNames
{
    QString list, lines, editor;     // form classes
    QString caption, deletePrefix;   // the templates' list
    QString newCaption, editCaption; // the header's editor
    QString classifier;              // the list lines are picked from
    QString lineKey, lineName;       // a line's key and name of the picked kind
    QString kindKey;                 // the key in the classifier
    // Accessors rather than pointers, so each form looks up its dataset when it needs it. The
    // templates and lines accessors yield null whenever DM1() does.
    std::function<Dataset*()> templates, templateLines, kinds;
};

// Every kind other than Work gets the document names.
TemplateNames names(TemplateKind kind)
{
    if (kind == TemplateKind::Work)
        return {QStringLiteral("TListWork"),
                QStringLiteral("TListWorkLnk"),
                QStringLiteral("TNewWork"),
                QStringLiteral("Заготовки графіку робіт"),
                QStringLiteral("Вы впевнені, що бажаєте видалити заготовку графіку робіт - "),
                QStringLiteral("Створення заготовки графіку робіт"),
                QStringLiteral("Зміна заготовки графіка робіт"),
                QStringLiteral("TListTypeWork"),
                QStringLiteral("ID_TypeWork"),
                QStringLiteral("NameWork"),
                QStringLiteral("ID_TypeWork"),
                [] { return DM1() ? DM1()->QbListWork : nullptr; },
                [] { return DM1() ? DM1()->TbListWorkLnk : nullptr; },
                [] { return DM2()->TbTypeWork; }};
    return {QStringLiteral("TListDoc"),
            QStringLiteral("TListDocLnk"),
            QStringLiteral("TNewDoc"),
            QStringLiteral("Заготовки документів"),
            QStringLiteral("Вы впевнені, що бажаєте видалити заготовку документів - "),
            QStringLiteral("Створення заготовки документів"),
            QStringLiteral("Зміна заготовки документів"),
            QStringLiteral("TListTypeBlank"),
            QStringLiteral("ID_TypeBlank"),
            QStringLiteral("NameBlank"),
            QStringLiteral("ID_TypeBlank"),
            [] { return DM1() ? DM1()->QbListDoc : nullptr; },
            [] { return DM1() ? DM1()->TbListDocLnk : nullptr; },
            [] { return DM2()->TbTypeBlank; }};
}

// False for a closed or empty dataset. It decides whether the lines list may open and which branch
// a double-click takes.
bool hasRows(DirectoryListForm& list)
{
    return list.dataset().Active() && !list.dataset().IsEmpty();
}

// A line takes the key and the name of the kind picked from the classifier;
// nothing changes unless a kind was picked.
void pickLine(DirectoryListForm& list, const TemplateNames& n, bool newLine)
{
    Dataset& kinds = *n.kinds();
    Dataset& lines = list.dataset();
    // A line being changed starts from its own kind.
    if (!newLine)
        kinds.Locate(n.kindKey, lines.FieldByName(n.lineKey).Value());
    // Returns before touching the lines, so a cancelled pick leaves no row appended or put into
    // edit.
    if (DirectoryForms::show(n.classifier, FormHint::Select) != FormHint::Ok)
        return;
    // Append is used for a new line and Edit for the current one. Either way, the fields below are
    // copied from the kinds row that the picker left current.
    newLine ? lines.Append() : lines.Edit();
    lines.FieldByName(n.lineKey).setValue(kinds.FieldByName(n.kindKey).Value());
    // The line's name field (NameWork or NameBlank, per names()) copies the classifier's Name.
    lines.FieldByName(n.lineName).setValue(kinds.FieldByName(QStringLiteral("Name")).Value());
    DirectoryForms::postOrCancel(lines);
}

} // namespace

ListDescription templateList(TemplateKind kind)
{
    const TemplateNames n = names(kind);
    ListDescription d;
    d.className = n.list;
    d.caption = n.caption;
    d.dataset = n.templates;
    // Work templates show their ID_ListWork code before the name; document templates show only the
    // name.
    if (kind == TemplateKind::Work)
        d.columns.append({QStringLiteral("ID_ListWork"), QStringLiteral("Код"), {}, 0});
    d.columns.append({QStringLiteral("Name"), QStringLiteral("Найменування"), {}, 0});
    d.deletion.prefix = n.deletePrefix;
    d.editor = n.editor;
    d.changeCaption = QStringLiteral("Змінмити");
    d.changeHint = QStringLiteral("Знінити");
    // The select button is named ToolButton5. The name ToolButton2 goes to the lines command
    // below, which the double-click handler finds through action("ToolButton2").
    d.names.select = QStringLiteral("ToolButton5");
    d.clearHintOnShow = false;
    d.closeRule = ListCloseRule::CancelUnlessOkOrSelected;
    ListCommand lines;
    lines.name = QStringLiteral("ToolButton2");
    lines.caption = lines.hint = QStringLiteral("Документи");
    lines.place = CommandPlace::ToolBar;
    // Copied out of n so that the lambda captures only the lines list's class name.
    const QString linesList = n.lines;
    lines.run = [linesList](DirectoryListForm& list) {
        // Opens the lines list with an empty hint, and only when there is a current template whose
        // lines can be shown.
        if (hasRows(list))
            DirectoryForms::show(linesList, QString());
    };
    d.commands = {lines};
    // Empty: a new template; "Select": the template is picked; else its lines.
    d.onDoubleClick = [](DirectoryListForm& list) {
        if (!hasRows(list))
            list.ToolButton3Click();
        else if (list.Hint == FormHint::Select)
            list.ToolButton2Click();
        else
            list.action(QStringLiteral("ToolButton2"))->trigger();
    };
    return d;
}

ListDescription templateLinesList(TemplateKind kind)
{
    const TemplateNames n = names(kind);
    ListDescription d;
    d.className = n.lines;
    d.caption = QStringLiteral("Перелік документів");
    d.dataset = n.templateLines;
    // The parent panel shows the Name of the current template in the templates dataset, which is
    // the template whose lines these are.
    d.parents = {{QStringLiteral("Список"), n.templates, {QStringLiteral("Name")}}};
    d.columns = {{QStringLiteral("Number"), QStringLiteral("Номер"), {}, 0}};
    // Work lines add a Termin column, labelled as a term in days, between the number and the name.
    if (kind == TemplateKind::Work)
        d.columns.append({QStringLiteral("Termin"), QStringLiteral("Строк, діб"), {}, 0});
    d.columns.append({n.lineName, QStringLiteral("Найменування"), {}, 0});
    // Lines are deleted without asking.
    d.deletion.ask = false;
    // Create and change open a classifier pick instead of an editor. n is captured by value, so
    // its names and dataset accessors travel with the lambdas.
    d.create = [n](DirectoryListForm& list) { pickLine(list, n, true); };
    d.change = [n](DirectoryListForm& list) { pickLine(list, n, false); };
    d.clearHintOnShow = false;
    d.closeRule = ListCloseRule::CancelUnlessOkOrSelected;
    return d;
}

EditDescription templateEdit(TemplateKind kind)
{
    const TemplateNames n = names(kind);
    EditDescription d;
    d.className = n.editor;
    d.newCaption = n.newCaption;
    d.editCaption = n.editCaption;
    d.dataset = n.templates;
    // The subject is a custom field: a three-line MemoBox with a "..." button next to it.
    EditField subject =
        Fields::make(kSubject, QStringLiteral("Предмет договору"), FieldWidget::Custom);
    subject.build = [](DirectoryEditForm&, const EditField&) -> QWidget* {
        auto* text = new MemoBox;
        // Three text lines plus 12 pixels; for example, a 16-pixel line height gives a height of
        // 60.
        text->setFixedHeight(text->fontMetrics().height() * 3 + 12);
        return text;
    };
    subject.button.caption = QStringLiteral("...");
    subject.button.hint = QStringLiteral("Список предметів договору");
    // The button only writes the picked subject's Name into the box; the key is set later by
    // resolveSubject when saving.
    subject.button.run = [](DirectoryEditForm& form, const EditField&) {
        if (DirectoryForms::show(QStringLiteral("TListTypeAgreement"), FormHint::Select) ==
            FormHint::Ok)
            static_cast<TemplateHeaderForm&>(form).cbTypeAgreement->setPlainText(
                DM2()->TbTypeAgreement->FieldByName(QStringLiteral("Name")).AsString());
    };
    // The fields from Fields::stamps() come first, followed by the subject, the customer kind and
    // the name.
    d.fields = Fields::stamps();
    d.fields << subject
             << Fields::lookup(QStringLiteral("ID_TypeUser"), QStringLiteral("Особа"),
                               {[] { return DM2()->TbTypeUser; }, QStringLiteral("ID_TypeUser"),
                                QStringLiteral("Name")})
             << Fields::memo(QStringLiteral("Name"), QStringLiteral("Назва"));
    d.focusField = kSubject;
    // The subject box is not bound to a field, so it is checked here rather than through required.
    // Text made only of whitespace fails the check.
    d.valid = [](DirectoryEditForm& form) {
        return !static_cast<TemplateHeaderForm&>(form)
                    .cbTypeAgreement->toPlainText()
                    .trimmed()
                    .isEmpty();
    };
    d.required = {QStringLiteral("ID_TypeUser"), QStringLiteral("Name")};
    d.requiredMessage = QStringLiteral("Перед збереженням необхідно заповнити поля \"Предмет "
                                       "договору\", \"Особа\" та \"Назва\" !");
    d.closeRule = EditCloseRule::CancelUnanswered;
    // The key is resolved only as the record is about to post, so a subject that is typed but
    // never saved adds nothing to the subjects.
    d.beforePost = [](DirectoryEditForm& form) {
        static_cast<TemplateHeaderForm&>(form).resolveSubject();
    };
    // The subject's name, when the template has a subject that exists.
    d.onShow = [](DirectoryEditForm& form) {
        Dataset& subjects = *DM2()->TbTypeAgreement;
        // A null key, as a template without a subject has, leaves the box empty without searching
        // the subjects.
        const QVariant key = form.dataset().FieldByName(kSubject).Value();
        static_cast<TemplateHeaderForm&>(form).cbTypeAgreement->setPlainText(
            !key.isNull() && subjects.Locate(kSubject, key)
                ? subjects.FieldByName(QStringLiteral("Name")).AsString()
                : QString());
    };
    return d;
}

TemplateHeaderForm::TemplateHeaderForm(EditDescription description)
    : DirectoryEditForm(std::move(description))
{
    // Relies on the widget built for kSubject by the custom build being a QPlainTextEdit.
    cbTypeAgreement = static_cast<QPlainTextEdit*>(editorOf(kSubject));
    cbTypeAgreement->setObjectName(QStringLiteral("cbTypeAgreement"));
}

void TemplateHeaderForm::resolveSubject()
{
    Dataset& subjects = *DM2()->TbTypeAgreement;
    const QString text = cbTypeAgreement->toPlainText().trimmed();
    // Matches Name against the trimmed text with the first option set, which ignores letter case;
    // for example, "land lease" finds "Land Lease" and reuses its key.
    if (!subjects.Locate(QStringLiteral("Name"), text, LocateOptions{true, false})) {
        // When nothing matches, the text is appended as a new subject and posted, leaving that row
        // current.
        subjects.Append();
        subjects.FieldByName(QStringLiteral("Name")).setAsString(text);
        DirectoryForms::postOrCancel(subjects);
    }
    // Takes the key of whichever subject row is now current, whether it was found or just added.
    dataset().FieldByName(kSubject).setValue(subjects.FieldByName(kSubject).Value());
}

// Each name must equal the className in its description, because DirectoryForms::show opens forms
// by these names.
void registerTemplates()
{
    FormRegistry::registerName<TListWork>(QStringLiteral("TListWork"));
    FormRegistry::registerName<TListDoc>(QStringLiteral("TListDoc"));
    FormRegistry::registerName<TListWorkLnk>(QStringLiteral("TListWorkLnk"));
    FormRegistry::registerName<TListDocLnk>(QStringLiteral("TListDocLnk"));
    FormRegistry::registerName<TNewWork>(QStringLiteral("TNewWork"));
    FormRegistry::registerName<TNewDoc>(QStringLiteral("TNewDoc"));
}
