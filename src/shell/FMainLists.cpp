// The "Списки" menu: the directories' lists, opened by their class names.

#include "shell/FMain.h"

#include "data/Data4.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/TForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

const QString kOk = QStringLiteral("Ok");
const QString kSelect = QStringLiteral("Select");
const QString kEdit = QStringLiteral("Edit");

// One command: its menu item, caption, the forms it opens and the mode it writes.
struct ListsCommand
{
    const char* item;
    const char* caption;
    QStringList forms; // the first is the list it opens; all must be there
    const char* hint;  // nullptr: the list keeps the Hint it had
    bool separatorAfter = false;
};

const QList<ListsCommand>& listsCommands()
{
    static const QList<ListsCommand> commands = {
        {"mListService",
         "Збірників цін",
         {"TListService", "TListServiceLst", "TListServiceLnk"},
         "Select"},
        {"N47", "Параметрів", {"TListTypeParameter"}, "Edit"},
        {"N52", "Одиниць виміру", {"TListTypeUnit"}, "Edit", true},
        {"N1", "Держав", {"TListCountry"}, "Edit"},
        {"N2", "Областей", {"TListArea"}, "Edit"},
        {"N5", "Районів", {"TListRegion"}, "Edit"},
        {"N13", "Рад", {"TListAdvice"}, "Edit"},
        {"N21", "Населених пунктів", {"TListPlace"}, "Edit"},
        {"N22", "Вулиць", {"TListStreet"}, "ShowAll", true},
        {"N3", "Юридичних осіб", {"TListFirm"}, "Edit"},
        {"N7", "Фізичних осіб", {"TListPeople"}, "Edit"},
        {"N70", "Відділів", {"TListDepartment"}, "Edit"},
        {"N23", "Працівників", {"TListWorking"}, nullptr},
        {"N24", "Банковських рахунків", {"TListBankscores"}, nullptr, true},
        {"mListSrv", "Заготовки кошторисів", {"TListSrv", "TListSrvLnk"}, "Select"},
        {"N38", "Заготовки документів", {"TListDoc"}, "Edit"},
        {"N40", "Заготовки графіків робіт", {"TListWork"}, "Edit"},
        {"N77", "Заготовки календарного плану", {"TListPlan"}, "Edit", true},
        {"N10", "Банків", {"TListBank"}, "Edit"},
        {"N65", "Категорій", {"TListAgrTree"}, "Edit"},
        {"N32", "Видів робіт", {"TListTypeWork"}, "Edit"},
        {"N26", "Видів проїзду", {"TListTypeStreet"}, "Edit"},
        {"N69", "Видів завдань", {"TListTypeTask"}, "Edit"},
        {"N71", "Предметів договору", {"TListTypeAgreement"}, "Edit"},
        {"N27", "Видів населених пунктів", {"TListTypePlace"}, "Edit"},
        {"N8", "Видів посад працівників", {"TListTypeWorking"}, "Edit"},
        {"N9", "Видів підстав діяльності", {"TListTypeActivity"}, "Edit"},
        {"N39", "Видів стану договорів", {"TListTypeAgrState"}, "Edit"},
        {"N25", "Видів форм власності підприємств", {"TListTypeFirm"}, "Edit"},
        {"N29", "Видів документів які засвідчують особу", {"TListTypeDoc"}, "Edit"},
    };
    return commands;
}

// Shows a kept form by name with a mode and returns its answer; "Cancel" when it is not there.
QString showWithMode(const QString& className, const QString& mode)
{
    TForm* form = FormRegistry::byName(className);
    if (!form)
        return QStringLiteral("Cancel");
    form->Hint = mode;
    form->ShowModal();
    return form->Hint;
}

} // namespace

void TMain::buildListsMenu()
{
    mLists = new QMenu(QStringLiteral("Списки"), this);
    mLists->setObjectName(QStringLiteral("mLists"));
    menuBar()->addMenu(mLists);
    for (const ListsCommand& command : listsCommands()) {
        QAction* action = mLists->addAction(QString::fromUtf8(command.caption));
        action->setObjectName(QString::fromLatin1(command.item));
        const QString item = action->objectName();
        const QString form = command.forms.first();
        const QString hint = command.hint ? QString::fromLatin1(command.hint) : QString();
        connect(action, &QAction::triggered, this, [this, item, form, hint] {
            Application::guarded([&] {
                if (item == QLatin1String("mListService"))
                    mListServiceClick();
                else if (item == QLatin1String("mListSrv"))
                    mListSrvClick();
                else if (item == QLatin1String("N65"))
                    N65Click(); // the category list walks its levels and rebuilds the tree
                else
                    openDirectory(form, hint);
            });
        });
        if (command.separatorAfter)
            mLists->addSeparator();
    }
    connect(mLists, &QMenu::aboutToShow, this, &TMain::updateListsMenu);
    updateListsMenu();
}

void TMain::updateListsMenu()
{
    for (const ListsCommand& command : listsCommands()) {
        bool built = true;
        for (const QString& form : command.forms)
            built = built && FormRegistry::hasName(form);
        if (QAction* action = mLists->findChild<QAction*>(QString::fromLatin1(command.item)))
            action->setEnabled(built);
    }
}

void TMain::openDirectory(const QString& className, const QString& hint)
{
    TForm* form = FormRegistry::byName(className);
    if (!form)
        return;
    if (!hint.isEmpty())
        form->Hint = hint;
    form->ShowModal();
}

// Each level is shown until it answers anything but "Ok"; "Ok" goes one level down.
void TMain::mListServiceClick()
{
    TDM4* dm4 = DM4();
    if (!dm4)
        return;
    while (showWithMode(QStringLiteral("TListService"), kSelect) == kOk)
        while (showWithMode(QStringLiteral("TListServiceLst"), kSelect) == kOk)
            browseSubsections(
                dm4->TbServiceLst->FieldByName(QStringLiteral("ID_ServiceList")).AsInteger(), 0);
}

// A level of subsections under `parent`: the list opens on the row entered
// last time at this level; at the fourth level "Ok" shows the level again.
void TMain::browseSubsections(int parent, int level)
{
    Dataset& subsections = *DM4()->TbServiceLnk;
    const QString key = QStringLiteral("ID_ServiceList");
    for (;;) {
        subsections.Close();
        subsections.setParamValue(QStringLiteral("idServiceList"), parent);
        subsections.Open();
        if (m_lastSubsection[level] != 0)
            subsections.Locate(key, m_lastSubsection[level]);
        if (showWithMode(QStringLiteral("TListServiceLnk"), kSelect) != kOk)
            return;
        const int chosen = subsections.FieldByName(key).AsInteger();
        m_lastSubsection[level] = chosen;
        if (level + 1 < 4)
            browseSubsections(chosen, level + 1);
    }
}

void TMain::mListSrvClick()
{
    while (showWithMode(QStringLiteral("TListSrv"), kSelect) == kOk)
        showWithMode(QStringLiteral("TListSrvLnk"), kEdit);
}
