// The estimate page of the agreement editor and the parameter editor, driven
// offscreen as the user drives them: sections from a template and from the
// catalogue, marks, deletes, the parameter editor's grid and toggles, the
// exchange file through the page, on every engine.
#include "AgreementFixture.h"
#include "CatalogueBuilder.h"

#include "support/TestDatabase.h"

#include "agreements/EdAgreementEstimate.h"
#include "agreements/EdParam.h"
#include "data/Data4.h"
#include "data/FSetup.h"
#include "data/MainRoutines.h"
#include "data/StartLinks.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbText.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace AgreementTest;
using namespace estimate::fixture;

namespace {

// The journal with a priced catalogue: collection "Топографія" with a
// section "Зйомка" priced by area (1000 a hectare, 1.2 by a note), and a
// section "Межі" whose subsection "Межі ділянки" costs 500 a hectare; a
// template holding "Зйомка"; an agreement of 1.5 ha with a plot.
struct Catalogue
{
    JournalFixture f;
    Office office;
    std::unique_ptr<TDM4> dm4;
    Key area = 0, scale = 0, service = 0, survey = 0, bounds = 0, boundsPlot = 0;
    int agreement = 0, other = 0, templ = 0;

    Catalogue()
    {
        office.seed(f);
        for (const char* name : {"UseNDS", "UseExpLnd", "AutoCreate", "UseIndex"})
            StartupFixture::setMachineValue(QString::fromLatin1(name), QStringLiteral("0"));
        CatalogueBuilder c(*f.db);
        const Key hectare = c.unit(QStringLiteral("га"));
        area = c.kind(QStringLiteral("Площа, га"), 9, hectare);
        scale = c.kind(QStringLiteral("Масштаб"), 5);
        service = c.service(QStringLiteral("Топографія"));
        survey = c.section(service, {.number = 1, .name = QStringLiteral("Зйомка")});
        c.param(survey, {.kind = area,
                         .column = 4,
                         .number = 1,
                         .defaultValue = 1.0,
                         .name = QStringLiteral("Площа")});
        c.param(survey, {.kind = scale,
                         .column = 9,
                         .number = 2,
                         .defaultValue = 500.0,
                         .name = QStringLiteral("Масштаб")});
        c.row(survey, {.number = 1, .bounds = {500.0}, .a = 1000.0});
        c.row(survey, {.number = 2, .bounds = {2000.0}, .a = 1000.0});
        c.note(survey,
               {.number = 1, .conditions = {{{.kind = area, .op = 8}}}, .typeCalc = 1, .kof = 1.2});
        bounds = c.section(service, {.number = 2, .name = QStringLiteral("Межі")});
        boundsPlot = c.section(
            service, {.parent = bounds, .number = 1, .name = QStringLiteral("Межі ділянки")});
        c.param(boundsPlot, {.kind = area,
                             .column = 4,
                             .number = 1,
                             .defaultValue = 1.0,
                             .name = QStringLiteral("Площа")});
        c.row(boundsPlot, {.number = 1, .a = 500.0});
        templ = f.insert(QStringLiteral("INSERT INTO ListService (Name) VALUES (?)"),
                         {QStringLiteral("Зйомка ділянки")}, QStringLiteral("ID_ListService"));
        f.db->exec(QStringLiteral("INSERT INTO ListServiceLnk (ID_ListService, Number, ID_Service, "
                                  "ID_ServiceList, ID_ServiceType, Name, Note) VALUES "
                                  "(?, 1, ?, ?, 0, ?, ?)"),
                   {templ, service, survey, QStringLiteral("Зйомка"), QStringLiteral("план")});
        for (int* key : {&agreement, &other}) {
            *key = f.insert(QStringLiteral("INSERT INTO Agreement (Reg_Firm, Score_Num, Area) "
                                           "VALUES (?, ?, ?)"),
                            {office.firm, QStringLiteral("К-1"), 15000.0},
                            QStringLiteral("ID_Agreement"));
            f.db->exec(
                QStringLiteral("INSERT INTO AgrObject (ID_Agreement, Address) VALUES (?, ?)"),
                {*key, QStringLiteral("вул. Садова, 1")});
        }
        f.start();
        dm4 = std::make_unique<TDM4>(*f.dm1);
        dm4->DataModuleCreate();
        goTo(agreement);
    }
    ~Catalogue() { dm4.reset(); }

    // A collection of two sections, "Перший" from "Зйомка" and "Другий"
    // from the catalogue section given, each with an area.
    // One collection of the agreement with its one survey section of 1 ha.
    Key oneSection()
    {
        CatalogueBuilder b(*f.db);
        b.collection(agreement, service, 1);
        const Key one = b.costSection(agreement, service, survey, 1, 0, QStringLiteral("Перший"));
        b.costParam(one, area, 1.0, 1);
        dm4->TbCostSrv->Refresh();
        return one;
    }
    std::pair<Key, Key> twoSections(Key second)
    {
        CatalogueBuilder b(*f.db);
        b.collection(agreement, service, 1);
        const Key one = b.costSection(agreement, service, survey, 1, 0, QStringLiteral("Перший"));
        const Key two = b.costSection(agreement, service, second, 2, 0, QStringLiteral("Другий"));
        b.costParam(one, area, 1.5, 1);
        b.costParam(two, area, 2.5, 1);
        dm4->TbCostSrv->Refresh();
        return {one, two};
    }
    void setArea(double squareMetres)
    {
        f.db->exec(QStringLiteral("UPDATE Agreement SET Area = ? WHERE ID_Agreement = ?"),
                   {squareMetres, agreement});
        f.dm1->QbAgreement->Refresh();
        goTo(agreement);
    }

    void goTo(int key) { QVERIFY(f.dm1->QbAgreement->Locate(QStringLiteral("ID_Agreement"), key)); }
    QVariant sum(int key = 0)
    {
        return f.value(QStringLiteral("SELECT Sum_Full FROM Agreement WHERE ID_Agreement = ?"),
                       {key ? key : agreement});
    }
    QStringList sectionNames(int key = 0)
    {
        QStringList names;
        QSqlQuery q = f.db->query(QStringLiteral("SELECT Name FROM CostLnk WHERE ID_Agreement = ? "
                                                 "ORDER BY ID_Service, Number"),
                                  {key ? key : agreement});
        while (q.next())
            names.append(q.value(0).toString());
        return names;
    }
};

// A list that answers "Ok" on the row with the key, as the user picks it.
std::function<int(QDialog&)> pick(Dataset* TDM4::*list, const char* field, QVariant key,
                                  TDM4* module)
{
    return pickRow([=] { QVERIFY((module->*list)->Locate(QString::fromLatin1(field), key)); });
}

// The parameter editor, closed after `drive` has run.
std::function<int(QDialog&)> inEditor(const std::function<void(TEditParam&)>& drive)
{
    return [drive](QDialog& form) {
        auto& editor = static_cast<TEditParam&>(form);
        drive(editor);
        editor.reject();
        return int(mrCancel);
    };
}

// Types a value into the grid's value cell of a row, as the user edits it.
void typeValue(TEditParam& editor, int row, const QString& text)
{
    editor.ListEdit->setCurrentCell(row, 1);
    editor.ListEdit->item(row, 1)->setText(text);
}

// Types into the value cell of a row with the keys, as the user does: the
// cell's box opens and keeps the text until the cell is left.
void typeIntoCell(TEditParam& editor, int row, const QString& text)
{
    editor.ListEdit->setCurrentCell(row, 1);
    editor.ListEdit->editItem(editor.ListEdit->item(row, 1));
    auto* box = editor.ListEdit->findChild<QComboBox*>();
    QVERIFY(box && box->lineEdit());
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(box->lineEdit(), text);
}

int rowOf(TEditParam& editor, const QString& name)
{
    for (int i = 0; i < editor.ListEdit->rowCount(); ++i)
        if (editor.ListEdit->item(i, 0)->text() == name)
            return i;
    return -1;
}

// "Відмінити": the commands of the page have written what they write.
void close(TNewAgreement& editor)
{
    QTest::mouseClick(editor.SpeedButton2, Qt::LeftButton);
}

} // namespace

class TestEstimatePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerStandIns();
        FormRegistry::registerName<StandIn<40>>(QStringLiteral("TListSrv"));
        FormRegistry::registerName<StandIn<41>>(QStringLiteral("TListService"));
        FormRegistry::registerName<StandIn<42>>(QStringLiteral("TListServiceLst"));
        FormRegistry::registerName<StandIn<43>>(QStringLiteral("TListServiceLnk"));
        FormRegistry::registerName<StandIn<44>>(QStringLiteral("TNewSrv"));
    }
    void cleanupTestCase() { JournalTemplate::drop(); }

    void sectionsFromTemplateAndCatalogue();
    void presentTemplateSectionIsAsked();
    void marksAndDeletes();
    void parameterEditorStoresAndSwitches();
    void parameterEditorHeaderAndToggles();
    void settingsCommandReplacesTheFlags();
    void parameterEditorDeletesAnEmptiedCollection();
    void parameterEditorLeftAndEnteredAgain();
    void exchangeFileThroughThePage();
    void amountsShownAsAmounts();
};

// A template's section enters the estimate, the parameter editor opens on
// it and the calculation follows; then the catalogue drill-down appends a
// subsection: a section with children opens their list.
void TestEstimatePage::sectionsFromTemplateAndCatalogue()
{
    Catalogue c;
    DialogScript script;
    QStringList treeShown;
    QString scaleOffers;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        EstimatePage& page = estimatePageOf(editor);
        editor.PageControl1->setCurrentWidget(editor.tsCost);
        script->modal(pick(&TDM4::TbListService, "ID_ListService", c.templ, c.dm4.get()))
            .modal(inEditor([&](TEditParam& params) {
                for (int i = 0; i < params.TreeView1->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* root = params.TreeView1->topLevelItem(i);
                    treeShown.append(root->text(0));
                    for (int j = 0; j < root->childCount(); ++j)
                        treeShown.append(QStringLiteral("  ") + root->child(j)->text(0));
                }
                const int scaleRow = rowOf(params, QStringLiteral("Масштаб"));
                QVERIFY(scaleRow >= 0);
                params.ListEdit->setCurrentCell(scaleRow, 1);
                params.BuildPickList();
                scaleOffers = params.ListEdit->item(scaleRow, 1)
                                  ->data(Qt::UserRole + 1)
                                  .toStringList()
                                  .join(u'|');
                typeValue(params, scaleRow, QStringLiteral("1:2000"));
            }));
        page.nTemplate->trigger();
        QCOMPARE(c.sectionNames(), QStringList{QStringLiteral("Зйомка")});
        // 1.5 ha at 1000 with the note's 1.2.
        QCOMPARE(c.sum().toDouble(), 1800.0);
        QCOMPARE(page.dbSumFull->text(), editor.dbSum_Full->text());
        QCOMPARE(
            c.f.value(QStringLiteral("SELECT PValue FROM CostParam WHERE ID_TypeParameter = ?"),
                      {c.scale})
                .toDouble(),
            2000.0);

        // Collections, "Межі" (has children), "Межі ділянки" (none): appended.
        script->modal(pick(&TDM4::TbService, "ID_Service", c.service, c.dm4.get()))
            .modal(pick(&TDM4::TbServiceLst, "ID_ServiceList", c.bounds, c.dm4.get()))
            .modal(pick(&TDM4::TbServiceLnk, "ID_ServiceList", c.boundsPlot, c.dm4.get()));
        page.nCostAppend->trigger();
        QVERIFY(script->finished());
        QCOMPARE(c.sectionNames(),
                 (QStringList{QStringLiteral("Зйомка"), QStringLiteral("Межі ділянки")}));
        QCOMPARE(c.sum().toDouble(), 1800.0 + 750.0);
        // The grids show the new section, the last one added.
        QCOMPARE(c.dm4->TbCostLnk->FieldByName(QStringLiteral("Name")).AsString(),
                 QStringLiteral("Межі ділянки"));
        QCOMPARE(c.dm4->TbCostLnk->FieldByName(QStringLiteral("Number")).AsInteger(), 2);
        QVERIFY(page.DBGridCostLnk->isVisible());
        QCOMPARE(page.DBGridCostLnk->model()->rowCount(), 2);

        // The rebuild keeps the section the user stands on.
        QVERIFY(c.dm4->TbCostLnk->Locate(QStringLiteral("Name"), QStringLiteral("Зйомка")));
        page.tbCalc->trigger();
        QCOMPARE(c.dm4->TbCostLnk->FieldByName(QStringLiteral("Name")).AsString(),
                 QStringLiteral("Зйомка"));
        close(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(treeShown, (QStringList{QStringLiteral("Топографія"), QStringLiteral("  Зйомка")}));
    QVERIFY2(scaleOffers.startsWith(QStringLiteral("500|2000|1:500|1:1000|1:2000")),
             qPrintable(scaleOffers));
}

// A template section already in the collection is asked about; "Yes"
// skips it, yet the parameter editor still opens.
void TestEstimatePage::presentTemplateSectionIsAsked()
{
    Catalogue c;
    CatalogueBuilder(*c.f.db).collection(c.agreement, c.service, 1);
    c.f.db->exec(QStringLiteral("INSERT INTO CostLnk (ID_Agreement, Number, ID_Service, "
                                "ID_ServiceList, Name) VALUES (?, 1, ?, ?, ?)"),
                 {c.agreement, c.service, c.survey, QStringLiteral("Зйомка")});
    c.dm4->TbCostSrv->Refresh();
    DialogScript script;
    bool editorOpened = false;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        script->modal(pick(&TDM4::TbListService, "ID_ListService", c.templ, c.dm4.get()))
            .answer(mrYes)
            .modal(inEditor([&](TEditParam&) { editorOpened = true; }));
        estimatePageOf(editor).nTemplate->trigger();
        close(editor);
    });
    QVERIFY(script->finished());
    QVERIFY(editorOpened);
    QVERIFY(script->shownTexts().contains(
        QStringLiteral("В смете уже присутствует пункт - Зйомка, пропустить ?")));
    QCOMPARE(c.sectionNames(), QStringList{QStringLiteral("Зйомка")});
}

// Ctrl+M marks a section and moves on; on the last one it stores in place.
// A section goes at once, a collection after its question, with their rows.
void TestEstimatePage::marksAndDeletes()
{
    Catalogue c;
    const auto [first, second] = c.twoSections(c.survey);
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        EstimatePage& page = estimatePageOf(editor);
        editor.PageControl1->setCurrentWidget(editor.tsCost);
        Dataset& sections = *c.dm4->TbCostLnk;
        sections.First();
        QCOMPARE(page.N8->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
        page.N8->trigger();
        QCOMPARE(sections.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Другий"));
        page.N8->trigger();
        QCOMPARE(sections.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Другий"));
        QCOMPARE(
            c.f.value(QStringLiteral("SELECT Count(*) FROM CostLnk WHERE fActive = 1")).toInt(), 2);
        page.N8->trigger(); // unmarks the last one
        QCOMPARE(
            c.f.value(QStringLiteral("SELECT fActive FROM CostLnk WHERE ID_CostLnk = ?"), {second})
                .toInt(),
            0);
        // A marked row is drawn grey.
        for (int row : {0, 1}) {
            DbCellStyle style;
            page.DBGridCostLnk->styleHook()(DbGridCell{*page.DBGridCostLnk->datasetModel(), row, 1,
                                                       QStringLiteral("Name"), false},
                                            style);
            QCOMPARE(style.foreground, row == 0 ? page.DBGridCostLnk->palette().color(
                                                      QPalette::Disabled, QPalette::Text)
                                                : QColor());
        }

        sections.First();
        page.nCostDelete->trigger();
        QCOMPARE(c.sectionNames(), QStringList{QStringLiteral("Другий")});
        QCOMPARE(c.f.count(QStringLiteral("CostParam WHERE ID_CostLnk = ?"), {first}), 0);
        script->answer(mrCancel);
        page.N26->trigger();
        QCOMPARE(c.f.count(QStringLiteral("CostSrv")), 1);
        script->answer(mrOk);
        page.N26->trigger();
        close(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(c.f.count(QStringLiteral("CostSrv")), 0);
    QCOMPARE(c.f.count(QStringLiteral("CostLnk")), 0);
    QCOMPARE(c.f.count(QStringLiteral("CostParam")), 0);
    QVERIFY(script->shownTexts().contains(QStringLiteral("Бажаєте видалити розділи кошторису ?")));
}

// Values typed into one section are stored before another is shown; each
// format is shown and read back by its rule.
void TestEstimatePage::parameterEditorStoresAndSwitches()
{
    Catalogue c;
    const auto [first, second] = c.twoSections(c.boundsPlot);
    CatalogueBuilder(*c.f.db).costParam(first, c.scale, 2000.0, 2);
    // The plots' area fills both sections' areas when the editor opens.
    c.setArea(12345.6);
    DialogScript script;
    QStringList shown;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        EstimatePage& page = estimatePageOf(editor);
        script->modal(inEditor([&](TEditParam& params) {
            QCOMPARE(params.windowTitle(), QStringLiteral("Параметри кошторису"));
            QCOMPARE(params.CurrentCostLnk, int(first));
            for (int i = 0; i < params.ListEdit->rowCount(); ++i)
                shown.append(params.ListEdit->item(i, 0)->text() + u'=' +
                             params.ListEdit->item(i, 1)->text());
            typeValue(params, 0, QStringLiteral("3 описание"));
            typeValue(params, 1, QStringLiteral("1:500"));
            // Choose the second section in the tree.
            QTreeWidgetItem* node = params.TreeView1->topLevelItem(0)->child(1);
            params.TreeView1->setCurrentItem(node);
            QCOMPARE(params.CurrentCostLnk, int(second));
            QCOMPARE(c.f.value(QStringLiteral("SELECT PValue FROM CostParam WHERE ID_CostLnk = ? "
                                              "AND ID_TypeParameter = ?"),
                               {first, c.scale})
                         .toDouble(),
                     500.0);
            QCOMPARE(params.ListEdit->item(0, 1)->text(), QStringLiteral("1,2346"));
            typeValue(params, 0, QStringLiteral("4"));
        }));
        page.nEditParam->trigger();
        close(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(shown,
             (QStringList{QStringLiteral("Площа, га=1,2346"), QStringLiteral("Масштаб=2000")}));
    QCOMPARE(c.f.value(QStringLiteral("SELECT PValue FROM CostParam WHERE ID_CostLnk = ? AND "
                                      "ID_TypeParameter = ?"),
                       {first, c.area})
                 .toDouble(),
             3.0);
    // Closing stored the second section's value; the calculation followed.
    QCOMPARE(
        c.f.value(QStringLiteral("SELECT PValue FROM CostParam WHERE ID_CostLnk = ?"), {second})
            .toDouble(),
        4.0);
    QCOMPARE(c.sum().toDouble(), 3 * 1000 * 1.2 + 4 * 500.0);
}

// The price is stored without a calculation; an area refills the plot
// parameters and recalculates. The toggles follow the stored settings
// (single tax off by default) and set the agreement's flags.
void TestEstimatePage::parameterEditorHeaderAndToggles()
{
    Catalogue c;
    Registry(Registry::Root::LocalMachine)
        .deleteValue(QStringLiteral("\\SOFTWARE\\Vorn2"), QStringLiteral("UseEDP"));
    CatalogueBuilder b(*c.f.db);
    b.collection(c.agreement, c.service, 1);
    const Key first =
        b.costSection(c.agreement, c.service, c.survey, 1, 0, QStringLiteral("Перший"));
    b.costParam(first, c.area, 1.0, 1);
    c.dm4->TbCostSrv->Refresh();
    DialogScript script;
    QList<bool> toggles;
    QStringList prices;
    QVariant sumAfterPrice;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        script->modal(inEditor([&](TEditParam& params) {
            for (QAction* t : {params.tbPDV, params.tbEDP, params.tbExpert, params.tbIndex})
                toggles.append(t->isChecked());
            params.cbSum_Real->setEditText(QStringLiteral("1500"));
            params.ApplyHeaderValue(1);
            sumAfterPrice = c.sum();
            params.cbArea->setEditText(QStringLiteral("25000"));
            params.ApplyHeaderValue(2);
            for (int i = 0; i < params.cbSum_Real->count(); ++i)
                prices.append(params.cbSum_Real->itemText(i));
            params.tbPDV->trigger(); // VAT on for this agreement
        }));
        estimatePageOf(editor).nEditParam->trigger();
        close(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(toggles, (QList<bool>{false, false, false, false}));
    QCOMPARE(c.f.value(QStringLiteral("SELECT Sum_Real FROM Agreement WHERE ID_Agreement = ?"),
                       {c.agreement})
                 .toDouble(),
             1500.0);
    QVERIFY(sumAfterPrice.isNull()); // the price alone calculates nothing
    QCOMPARE(c.f.value(QStringLiteral("SELECT PValue FROM CostParam")).toDouble(), 2.5);
    QCOMPARE(prices.first(), QStringLiteral("3000,00"));
    QCOMPARE(c.f.value(QStringLiteral("SELECT fPDV FROM Agreement WHERE ID_Agreement = ?"),
                       {c.agreement})
                 .toInt(),
             1);
    QCOMPARE(c.f.value(QStringLiteral("SELECT fEDP FROM Agreement WHERE ID_Agreement = ?"),
                       {c.agreement})
                 .toInt(),
             0);
    QCOMPARE(c.sum().toDouble(), 3000 * 1.2);
    QVERIFY(Setup().cbNDS->isChecked());
}

// "Установки програми" answered "Зберегти": the stored settings become the
// toggles and the agreement's flags, and the estimate is calculated with them.
void TestEstimatePage::settingsCommandReplacesTheFlags()
{
    Catalogue c;
    c.oneSection();
    c.f.db->exec(QStringLiteral("UPDATE Agreement SET fPDV = 0 WHERE ID_Agreement = ?"),
                 {c.agreement});
    c.f.dm1->QbAgreement->Refresh();
    c.goTo(c.agreement);
    c.dm4->TbCostSrv->Refresh();
    DialogScript script;
    bool before = true, after = false;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        script->modal(inEditor([&](TEditParam& params) {
            before = params.tbPDV->isChecked();
            script->modal([](QDialog& form) {
                auto& setup = static_cast<TSetup&>(form);
                setup.cbNDS->setChecked(true);
                setup.cbEDP->setChecked(false);
                setup.BitBtn1->click();
                return int(mrOk);
            });
            params.tbSetup->trigger();
            after = params.tbPDV->isChecked();
        }));
        estimatePageOf(editor).nEditParam->trigger();
        close(editor);
    });
    QVERIFY(script->finished());
    QVERIFY(!before);
    QVERIFY(after);
    QCOMPARE(c.f.value(QStringLiteral("SELECT fPDV FROM Agreement WHERE ID_Agreement = ?"),
                       {c.agreement})
                 .toInt(),
             1);
    // The agreement's 1.5 ha at 1000 with the note's 1.2, and VAT on top.
    QCOMPARE(c.sum().toDouble(), 1000 * 1.5 * 1.2 * 1.2);
}

// "Видалити розділ" takes the sections of a collection one by one, then the
// emptied collection itself.
void TestEstimatePage::parameterEditorDeletesAnEmptiedCollection()
{
    Catalogue c;
    c.oneSection();
    DialogScript script;
    QList<bool> enabled;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        script->modal(inEditor([&](TEditParam& params) {
            enabled.append(params.tbDelete->isEnabled());
            params.tbDelete->trigger(); // the selected section
            QCOMPARE(c.f.count(QStringLiteral("CostLnk")), 0);
            QCOMPARE(params.TreeView1->topLevelItemCount(), 1);
            params.TreeView1->setCurrentItem(params.TreeView1->topLevelItem(0));
            enabled.append(params.tbDelete->isEnabled());
            params.tbDelete->trigger(); // the emptied collection
            QCOMPARE(params.TreeView1->topLevelItemCount(), 0);
        }));
        estimatePageOf(editor).nEditParam->trigger();
        close(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(enabled, (QList<bool>{true, true}));
    QCOMPARE(c.f.count(QStringLiteral("CostSrv")), 0);
}

// "Експорт кошторису" writes the file the other agreement's "Імпорт
// кошторису" reads back; the flags wait in the record until it is saved.
void TestEstimatePage::exchangeFileThroughThePage()
{
    Catalogue c;
    CatalogueBuilder b(*c.f.db);
    b.collection(c.agreement, c.service, 1);
    const Key first = b.costSection(c.agreement, c.service, c.survey, 1, 0,
                                    QStringLiteral("Зйомка п'ята <межі>\nрядок"));
    b.costParam(first, c.area, 12.5, 1);
    c.f.db->exec(QStringLiteral("UPDATE Agreement SET fPDV = 1 WHERE ID_Agreement = ?"),
                 {c.agreement});
    c.f.dm1->QbAgreement->Refresh();
    c.goTo(c.agreement);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("кошторис"));
    DialogScript script;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        script->saveFile(path);
        estimatePageOf(editor).nExport->trigger();
        close(editor);
    });
    QVERIFY(QFile::exists(path + QStringLiteral(".xml")));
    c.goTo(c.other);
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        script->openFile(path + QStringLiteral(".xml"));
        estimatePageOf(editor).nImport->trigger();
        QCOMPARE(c.f.dm1->QbAgreement->State(), DatasetState::Edit);
        QVERIFY(editor.PageControl1->count() > 0);
        QCOMPARE(c.dm4->TbCostSrv->RecordCount(), 1);
        QCOMPARE(c.dm4->TbCostLnk->FieldByName(QStringLiteral("Name")).AsString(),
                 QStringLiteral("Зйомка п'ята <межі>\nрядок"));
        c.f.dm1->QbAgreement->Post(); // as the save does
        close(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(c.sectionNames(c.other), (QStringList{QStringLiteral("Зйомка п'ята <межі>\nрядок")}));
    QCOMPARE(
        c.f.value(QStringLiteral("SELECT fPDV FROM Agreement WHERE ID_Agreement = ?"), {c.other})
            .toInt(),
        1);
    QCOMPARE(c.f.value(QStringLiteral("SELECT P.PValue FROM CostParam P, CostLnk L WHERE "
                                      "P.ID_CostLnk = L.ID_CostLnk AND L.ID_Agreement = ?"),
                       {c.other})
                 .toDouble(),
             12.5);
}

// A print preview that reads the value the estimate holds when it opens.
class PrintingRoutines : public MainRoutines
{
public:
    std::function<void()> onOpen;
    void OpenReportTemplate(const QString&, int) override { onOpen(); }
};

// Leaving the parameter editor for a print preview stores the value still
// being typed into the grid first; coming back from the catalogue lists, the
// tree shows the estimate as they left it.
void TestEstimatePage::parameterEditorLeftAndEnteredAgain()
{
    Catalogue c;
    const Key first = c.oneSection();
    PrintingRoutines routines;
    QVariant printed;
    routines.onOpen = [&] {
        printed =
            c.f.value(QStringLiteral("SELECT PValue FROM CostParam WHERE ID_CostLnk = ?"), {first});
    };
    LinkRegistration<MainRoutines> installed(&routines);
    // The main window's list of estimate templates: while it is open, a section
    // joins the estimate.
    QWidget mainWindow;
    auto* templates = new QAction(&mainWindow);
    templates->setObjectName(QStringLiteral("mListSrv"));
    mainWindow.addAction(templates);
    QObject::connect(templates, &QAction::triggered, [&] {
        CatalogueBuilder(*c.f.db).costSection(c.agreement, c.service, c.bounds, 2, 0,
                                              QStringLiteral("Другий"));
    });
    DialogScript script;
    QStringList shownAfterPrint, sections;
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        script->modal(inEditor([&](TEditParam& params) {
            typeIntoCell(params, 0, QStringLiteral("3"));
            params.tbPrint->trigger();
            shownAfterPrint << params.ListEdit->item(0, 1)->text();
            params.tbListTemplate->trigger();
            for (int i = 0; i < params.TreeView1->topLevelItem(0)->childCount(); ++i)
                sections << params.TreeView1->topLevelItem(0)->child(i)->text(0);
            shownAfterPrint << params.ListEdit->item(0, 1)->text();
        }));
        estimatePageOf(editor).nEditParam->trigger();
        close(editor);
    });
    QVERIFY(script->finished());
    QCOMPARE(printed.toDouble(), 3.0);
    QCOMPARE(shownAfterPrint, (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
    QCOMPARE(sections, (QStringList{QStringLiteral("Перший"), QStringLiteral("Другий")}));
}

// The user types an area and a price into the parameter editor's header and
// calculates: its bold total, the price box, the page's bold total and its
// collections' grid show the amounts as amounts are shown everywhere.
void TestEstimatePage::amountsShownAsAmounts()
{
    Catalogue c;
    c.oneSection();
    DialogScript script;
    QString total, price, pageTotal, collection;
    const auto retypeHeader = [](QComboBox* box, const QString& text) {
        QLineEdit* line = box->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    };
    openEditor(script, QStringLiteral("Edit"), [&](TNewAgreement& editor) {
        editor.PageControl1->setCurrentWidget(editor.tsCost);
        EstimatePage& page = estimatePageOf(editor);
        script->modal(inEditor([&](TEditParam& params) {
            retypeHeader(params.cbArea, QStringLiteral("25000")); // 2.5 ha: 2500 by 1.2
            retypeHeader(params.cbSum_Real, QStringLiteral("3050,5"));
            params.tbCalc->trigger();
            total = params.lbSumFull->text();
            price = params.cbSum_Real->currentText();
        }));
        page.nEditParam->trigger();
        pageTotal = page.dbSumFull->text();
        const DatasetModel& model = *page.DBGridCostSrv->datasetModel();
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.fieldAt(column) && model.fieldAt(column)->FieldName() == u"Summ")
                collection = model.index(0, column).data().toString();
        close(editor);
    });
    QVERIFY(script->finished());
    const QString nbsp(QChar(0x00A0));
    QCOMPARE(total, "3" + nbsp + "000,00");
    QCOMPARE(pageTotal, "3" + nbsp + "000,00");
    QCOMPARE(collection, "3" + nbsp + "000,00");
    QCOMPARE(price, QStringLiteral("3050,50")); // typed into, so not grouped
}

VORN_DB_TEST_MAIN(TestEstimatePage)
#include "tst_estimate_page.moc"
