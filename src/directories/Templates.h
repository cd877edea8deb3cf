#pragma once

#include "directories/DirectoryForms.h"

class QPlainTextEdit;

// Work-schedule and document templates: a named list of work kinds with their
// terms (ListWork, ListWorkLnk) or of document kinds (ListDoc, ListDocLnk),
// each for an agreement subject and a customer kind. The agreement editor
// picks them to fill an agreement and creates them from one.
enum class TemplateKind
{
    Work,
    Doc,
};

ListDescription templateList(TemplateKind kind);
ListDescription templateLinesList(TemplateKind kind);
EditDescription templateEdit(TemplateKind kind);

template <TemplateKind K> ListDescription templateListOf()
{
    return templateList(K);
}
template <TemplateKind K> ListDescription templateLinesOf()
{
    return templateLinesList(K);
}
template <TemplateKind K> EditDescription templateEditOf()
{
    return templateEdit(K);
}

// A template's header: its subject typed or picked (a subject not yet known
// is added to the subjects when saving), its customer kind and its name.
class TemplateHeaderForm : public DirectoryEditForm
{
    Q_OBJECT
public:
    explicit TemplateHeaderForm(EditDescription description);

    QPlainTextEdit* cbTypeAgreement; // the subject's name, not bound

    // The subject of the text: the one of that name, letter case aside, or a
    // new one; its key goes into the template.
    void resolveSubject();
};

template <TemplateKind K> class TemplateHeader : public TemplateHeaderForm
{
public:
    TemplateHeader() : TemplateHeaderForm(templateEdit(K)) {}
};

using TListWork = ListForm<&templateListOf<TemplateKind::Work>>;
using TListDoc = ListForm<&templateListOf<TemplateKind::Doc>>;
using TListWorkLnk = ListForm<&templateLinesOf<TemplateKind::Work>>;
using TListDocLnk = ListForm<&templateLinesOf<TemplateKind::Doc>>;
using TNewWork = TemplateHeader<TemplateKind::Work>;
using TNewDoc = TemplateHeader<TemplateKind::Doc>;

void registerTemplates();
