// The land-plot editor and the land registry driven offscreen: a new plot's
// defaults, the agreement's totals, the duplicate-number question, the
// address check, the registry list with its code filter and search, the
// points of a picked object and its holder, on every engine.
#include "DetailsFixture.h"

#include "agreements/EdAgrObject.h"
#include "agreements/LstObjUser.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbGrid.h"

#include "support/TestDatabase.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

using namespace AgreementTest;

namespace {

// A plot of the current agreement in its editor, as the plots page opens it.
void openPlot(DialogScript& script, const QString& mode,
              const std::function<void(TNewAgrObject&)>& drive)
{
    Dataset& plots = *DM1()->TbAgrObject;
    if (mode == QLatin1String("New"))
        plots.Append();
    else
        plots.Edit();
    showForm<TNewAgrObject>(script, mode, drive);
}

void saveForm(DetailEditor& form)
{
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
}

// A registered object with its polygons and their points, keyed from `firstKey`.
int addRegistryObject(JournalFixture& f, const QString& ikn, const QString& address,
                      const QList<int>& polygonPoints, int firstKey)
{
    const int object =
        f.insert(QStringLiteral("INSERT INTO Object (IKN, Address, Area) VALUES (?, ?, ?)"),
                 {ikn, address, 2500.0}, QStringLiteral("ID_Object"));
    int point = firstKey;
    int polygon = firstKey;
    for (int points : polygonPoints) {
        f.db->exec(QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object) VALUES (?, ?)"),
                   {++polygon, object});
        for (int i = 0; i < points; ++i)
            f.db->exec(QStringLiteral("INSERT INTO Point (ID_Point, ID_Polygon) VALUES (?, ?)"),
                       {++point, polygon});
    }
    return object;
}

void addHolder(JournalFixture& f, int user, int object, int type, const QString& name, int person,
               int decision = 0)
{
    f.db->exec(QStringLiteral("INSERT INTO UserRec (ID_User, ID_Object, ID_Type, ID_TypeOwner, "
                              "NameUser, ID_People, ID_Decision, DateFirst, Part) VALUES (?, ?, "
                              "?, ?, ?, ?, ?, ?, ?)"),
               {user, object, type, 1, name, person, decision,
                QDateTime(QDate(2005, 1, 1), QTime()), QStringLiteral("1/2")});
}

// Two registry objects, in Kyiv and in Hatne, each with its holder; the key
// of the one in Hatne.
int seedTwoRegistryObjects(JournalFixture& f)
{
    const int kyiv = addRegistryObject(f, QStringLiteral("8000000000:01:001:0001"),
                                       QStringLiteral("м. Київ, вул. Хрещатик, 1"), {4}, 100);
    const int hatne = addRegistryObject(f, QStringLiteral("3222486200:03:001:0015"),
                                        QStringLiteral("с. Гатне, вул. Польова, 3"), {4}, 200);
    addHolder(f, 1, kyiv, 1, QStringLiteral("Коваленко"), 0);
    addHolder(f, 2, hatne, 1, QStringLiteral("Дем'яненко"), 0);
    return hatne;
}

// The holders the registry list shows, in its order.
QStringList listedNames()
{
    QStringList names;
    Dataset& list = *DM1()->QbObjUser;
    for (list.First(); !list.Eof(); list.Next())
        names.append(list.FieldByName(QStringLiteral("NameUser")).AsString());
    return names;
}

} // namespace

class TestPlots : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { JournalTemplate::drop(); }

    void defaultsAndTotals();
    void totalsLeaveTheAgreementsPendingEdits();
    void duplicateNumberNoKeepsTheEditorOpen();
    void missingAddressIsRefused();
    void registryCodeFilterAndSearch();
    void registryCodeBoxReloadsOnEnter_data();
    void registryCodeBoxReloadsOnEnter();
    void registryPickCountsPointsAndCreatesTheHolder_data();
    void registryPickCountsPointsAndCreatesTheHolder();
};

// The first plot of a firm's agreement starts with the agreement's sum and
// the firm's address; the second with the first plot's number, address and
// sum. Each save sums the plots into the agreement; a new land use is added.
void TestPlots::defaultsAndTotals()
{
    DetailsFixture d;
    JournalFixture& f = d.f;
    const int firm =
        f.insert(QStringLiteral("INSERT INTO Firm (Name_Who, Address) VALUES (?, ?)"),
                 {QStringLiteral("ТОВ \"Нива\""), QStringLiteral("с. Гатне, вул. Польова, 3")},
                 QStringLiteral("ID_Firm"));
    f.db->exec(QStringLiteral("UPDATE Agreement SET Cust_TypeUser = 3, Cust_Firm = ?, Sum_Full = "
                              "1200 WHERE ID_Agreement = ?"),
               {firm, d.agreement});
    DetailsFixture::journalOn(d.agreement);
    DialogScript script;
    QString firstAddress, firstSum, warning;
    openPlot(script, QStringLiteral("New"), [&](TNewAgrObject& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Створення нового об`єкту"));
        firstAddress = form.cbAddress->currentText();
        firstSum = DM1()->TbAgrObject->FieldByName(QStringLiteral("Summ")).AsString();
        warning =
            form.lbAreaWarning->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown");
        retype(form.dbIKN, QStringLiteral("3222486200:03:001:0015"));
        retype(form.dbArea, QStringLiteral("2500"));
        QVERIFY(form.lbAreaWarning->isHidden());
        form.cbUses->setEditText(QStringLiteral("Для ведення садівництва"));
        saveForm(form);
    });
    QVERIFY(script->finished());
    QCOMPARE(firstAddress, QStringLiteral("с. Гатне, вул. Польова, 3"));
    QCOMPARE(firstSum, QStringLiteral("1200"));
    QCOMPARE(warning, QStringLiteral("shown"));
    QCOMPARE(d.rows(QStringLiteral("SELECT Name FROM Uses")),
             QStringList{QStringLiteral("Для ведення садівництва")});

    QString secondNumber;
    openPlot(script, QStringLiteral("New"), [&](TNewAgrObject& form) {
        script->answer(mrYes); // the number is the first plot's
        secondNumber = form.dbIKN->text();
        QCOMPARE(form.cbAddress->currentText(), QStringLiteral("с. Гатне, вул. Польова, 3"));
        retype(form.dbArea, QStringLiteral("1500"));
        saveForm(form);
    });
    QVERIFY(script->finished());
    QCOMPARE(secondNumber, QStringLiteral("3222486200:03:001:0015"));
    QVERIFY(messages(script).last().startsWith(
        QStringLiteral("Земельна ділянка з кадастровим номером 3222486200:03:001:0015 знайдено")));
    QCOMPARE(d.rows(QStringLiteral("SELECT Area, CountObjects, CountPoints FROM Agreement WHERE "
                                   "ID_Agreement = ?"),
                    {d.agreement}),
             QStringList{QStringLiteral("4000|2|8")});
    QCOMPARE(f.count(QStringLiteral("AgrObject WHERE Summ = 1200")), 2);
    QCOMPARE(f.count(QStringLiteral("AgrObject WHERE ID_Uses IS NOT NULL")), 1);
}

// The agreement editor holds a changed sum while a plot is saved: the plot
// totals reach the agreement's row through their own cursor, the editor's
// record takes them in and keeps its own change unsaved, also after a cancel.
void TestPlots::totalsLeaveTheAgreementsPendingEdits()
{
    DetailsFixture d({{QStringLiteral("Sum_Full"), 500.0}});
    DetailsFixture::journalOn(d.agreement);
    Dataset& agreement = *DM1()->QbAgreement;
    agreement.Edit();
    agreement.FieldByName(QStringLiteral("Sum_Full")).setAsFloat(777);
    DialogScript script;
    openPlot(script, QStringLiteral("New"), [&](TNewAgrObject& form) {
        retype(form.dbIKN, QStringLiteral("3222486200:03:001:0015"));
        retype(form.dbArea, QStringLiteral("2500"));
        retype(form.cbAddress->lineEdit(), QStringLiteral("с. Гатне, вул. Польова, 3"));
        saveForm(form);
    });
    QVERIFY(script->finished());
    const QVariantList key{d.agreement};
    QCOMPARE(d.rows(QStringLiteral("SELECT Sum_Full, Area, CountObjects FROM Agreement WHERE "
                                   "ID_Agreement = ?"),
                    key),
             QStringList{QStringLiteral("500|2500|1")});
    QCOMPARE(agreement.State(), DatasetState::Edit);
    QCOMPARE(agreement.FieldByName(QStringLiteral("Sum_Full")).AsFloat(), 777.0);
    QCOMPARE(agreement.FieldByName(QStringLiteral("Area")).AsFloat(), 2500.0);
    agreement.Cancel();
    QCOMPARE(agreement.FieldByName(QStringLiteral("Sum_Full")).AsFloat(), 500.0);
    QCOMPARE(agreement.FieldByName(QStringLiteral("Area")).AsFloat(), 2500.0);
    QCOMPARE(d.text(QStringLiteral("SELECT Sum_Full FROM Agreement WHERE ID_Agreement = ?"), key),
             QStringLiteral("500"));
}

// A number another agreement's plot holds (an apostrophe in it, letter case
// aside) asks; No keeps the editor open with nothing written.
void TestPlots::duplicateNumberNoKeepsTheEditorOpen()
{
    DetailsFixture d;
    JournalFixture& f = d.f;
    const int other = f.addAgreement(QStringLiteral("8/24"), d.office.firm);
    f.db->exec(QStringLiteral("INSERT INTO AgrObject (ID_Agreement, IKN, Address) VALUES (?, ?, "
                              "?)"),
               {other, QStringLiteral("Ділянка Д'ЯЧЕНКА"), QStringLiteral("вул. Лісова, 2")});
    DialogScript script;
    bool openAfter = false;
    openPlot(script, QStringLiteral("New"), [&](TNewAgrObject& form) {
        script->answer(mrNo);
        retype(form.dbIKN, QStringLiteral("ділянка д'яченка"));
        retype(form.cbAddress->lineEdit(), QStringLiteral("вул. Лісова, 2а"));
        saveForm(form);
        openAfter = form.isVisible();
        QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    });
    QVERIFY(script->finished());
    QVERIFY(openAfter);
    QCOMPARE(messages(script).first(),
             QStringLiteral("Земельна ділянка з кадастровим номером ділянка д'яченка знайдено в "
                            "базі (Ділянка Д'ЯЧЕНКА, вул. Лісова, 2), створити/змінити даний "
                            "запис ?"));
    QCOMPARE(f.count(QStringLiteral("AgrObject")), 1);
    QCOMPARE(FormRegistry::get<TNewAgrObject>().Hint, QStringLiteral("Cancel"));
}

// A number of 9 characters fills no address; the save stops with the message.
void TestPlots::missingAddressIsRefused()
{
    DetailsFixture d;
    DialogScript script;
    openPlot(script, QStringLiteral("New"), [&](TNewAgrObject& form) {
        script->answer(mrOk);
        retype(form.dbIKN, QStringLiteral("322248620"));
        saveForm(form);
        QVERIFY(form.isVisible());
        form.close();
    });
    QVERIFY(script->finished());
    QCOMPARE(messages(script),
             QStringList{QStringLiteral("Перед тим, як зберегти необхідно заповнити поле "
                                        "\"Адреса земельної ділянки\" !")});
    QCOMPARE(d.f.count(QStringLiteral("AgrObject")), 0);
    QCOMPARE(DM1()->TbAgrObject->State(), DatasetState::Browse);
}

// The code box lists only the objects whose number starts with it, taken
// literally; the search finds a holder by a name with an apostrophe and
// moves the list to that holder's row.
void TestPlots::registryCodeFilterAndSearch()
{
    DetailsFixture d;
    JournalFixture& f = d.f;
    const int hatne = seedTwoRegistryObjects(f);
    addHolder(f, 3, hatne, 4, QStringLiteral("Не показаний"), 0);
    DialogScript script;
    QStringList listed;
    script->modal([&](QDialog& dialog) {
        auto& list = static_cast<TListObjUser&>(dialog);
        listed.append(listedNames().join(u','));
        for (const char* code : {"3222", "32%", "8000000000"}) {
            list.EditKuatu->setText(QString::fromLatin1(code));
            list.ReloadObjectList();
            listed.append(listedNames().join(u','));
        }
        list.EditKuatu->clear();
        list.ReloadObjectList();
        TSeekObject& seek = FormRegistry::get<TSeekObject>();
        seek.Edit1->setText(QStringLiteral("м'ЯНЕН"));
        seek.sbFindClick();
        listed.append(QString::number(seek.hits()));
        listed.append(DM1()->QbObjUser->FieldByName(QStringLiteral("NameUser")).AsString());
        seek.rbNumber->setChecked(true);
        seek.Edit5->setText(QStringLiteral("_"));
        seek.sbFindClick();
        listed.append(QString::number(seek.hits()));
        list.reject();
        return int(mrCancel);
    });
    TListObjUser& list = FormRegistry::get<TListObjUser>();
    list.Hint = QStringLiteral("Select");
    list.ShowModal();
    QVERIFY(script->finished());
    QCOMPARE(listed,
             (QStringList{QStringLiteral("Дем'яненко,Коваленко"), QStringLiteral("Дем'яненко"),
                          QString(), QStringLiteral("Коваленко"), QStringLiteral("1"),
                          QStringLiteral("Дем'яненко"), QStringLiteral("0")}));
    QCOMPARE(list.Hint, QStringLiteral("Cancel"));
}

void TestPlots::registryCodeBoxReloadsOnEnter_data()
{
    QTest::addColumn<QString>("held"); // the code the box holds before typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed");
    QTest::newRow("empty box") << ""
                               << "3222"
                               << "Дем'яненко";
    QTest::newRow("over another code") << "8000000000"
                                       << "3222"
                                       << "Дем'яненко";
    QTest::newRow("emptied") << "3222"
                             << ""
                             << "Дем'яненко,Коваленко";
}

// Enter in the "Код КУАТУ" box reloads the list by the typed code and keeps
// the list open; Enter picks a row only in the grid.
void TestPlots::registryCodeBoxReloadsOnEnter()
{
    QFETCH(QString, held);
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    DetailsFixture d;
    JournalFixture& f = d.f;
    seedTwoRegistryObjects(f);
    DialogScript script;
    QStringList names;
    bool stillOpen = false;
    script->modal([&](QDialog& dialog) {
        auto& list = static_cast<TListObjUser&>(dialog);
        list.activateWindow();
        (void)QTest::qWaitForWindowActive(&list);
        list.EditKuatu->setText(held);
        list.EditKuatu->setFocus();
        list.EditKuatu->selectAll();
        QTest::keyClick(list.EditKuatu, Qt::Key_Delete);
        QTest::keyClicks(list.EditKuatu, typed);
        QTest::keyClick(list.EditKuatu, Qt::Key_Return);
        stillOpen = list.isVisible() && list.result() == 0;
        names = listedNames();
        list.reject();
        return int(mrCancel);
    });
    TListObjUser& list = FormRegistry::get<TListObjUser>();
    list.Hint = QStringLiteral("Select");
    list.ShowModal();
    QVERIFY(script->finished());
    QVERIFY(stillOpen);
    QCOMPARE(names.join(u','), listed);
    QCOMPARE(list.Hint, QStringLiteral("Cancel"));
}

void TestPlots::registryPickCountsPointsAndCreatesTheHolder_data()
{
    QTest::addColumn<QString>("pick");
    QTest::newRow("\"Обрати\" button") << QStringLiteral("button");
    QTest::newRow("Enter on the grid") << QStringLiteral("enter");
    QTest::newRow("double click") << QStringLiteral("double click");
    QTest::newRow("pop-up menu") << QStringLiteral("menu");
}

// Picking an object with polygons of 5 and 4 points gives 7 points; the
// holder question saves the new plot at once with its holder and decision.
// The list picks by its button, Enter, a double click and its pop-up menu alike.
void TestPlots::registryPickCountsPointsAndCreatesTheHolder()
{
    QFETCH(QString, pick);
    DetailsFixture d;
    JournalFixture& f = d.f;
    const int object = addRegistryObject(f, QStringLiteral("3222486200:03:001:0015"),
                                         QStringLiteral("с. Гатне, вул. Польова, 3"), {5, 4}, 10);
    const int person = f.addPerson(QStringLiteral("Дем'яненко"));
    const int decision =
        f.insert(QStringLiteral("INSERT INTO Decision (Name, Dec_Num, Dec_Date) VALUES (?, ?, ?)"),
                 {QStringLiteral("Рішення сесії"), QStringLiteral("12"),
                  QDateTime(QDate(2004, 3, 5), QTime())},
                 QStringLiteral("ID_Decision"));
    DM1()->QbDecision->Refresh();
    addHolder(f, 1, object, 1, QStringLiteral("Дем'яненко"), person, decision);
    DialogScript script;
    QString shownAddress;
    bool menuShowsEnter = pick != QLatin1String("menu");
    openPlot(script, QStringLiteral("New"), [&](TNewAgrObject& form) {
        script->modal([pick, &menuShowsEnter](QDialog& dialog) {
            auto& list = static_cast<TListObjUser&>(dialog);
            if (pick == QLatin1String("button")) {
                QTest::mouseClick(list.ToolButton2, Qt::LeftButton);
            } else if (pick == QLatin1String("enter")) {
                list.activateWindow();
                (void)QTest::qWaitForWindowActive(&list);
                list.DBGrid1->setFocus();
                QTest::keyClick(list.DBGrid1, Qt::Key_Return);
            } else if (pick == QLatin1String("double click")) {
                const QPoint cell =
                    list.DBGrid1->visualRect(list.DBGrid1->model()->index(0, 0)).center();
                QTest::mouseDClick(list.DBGrid1->viewport(), Qt::LeftButton, {}, cell);
            } else {
                menuShowsEnter = list.PopupMenu1->actions().value(0) == list.N1 &&
                                 list.N1->shortcut() == QKeySequence(Qt::Key_Return);
                list.N1->trigger();
            }
            return list.result();
        });
        script->answer(mrOk); // create the owner
        QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
        shownAddress = form.edObject->text();
        QTest::mouseClick(form.SpeedButton2, Qt::LeftButton); // the plot stays saved
    });
    QVERIFY(script->finished());
    QVERIFY(menuShowsEnter);
    QCOMPARE(shownAddress, QStringLiteral("с. Гатне, вул. Польова, 3"));
    QCOMPARE(d.rows(QStringLiteral("SELECT ID_Object, PointsCount, IKN FROM AgrObject")),
             QStringList{QStringLiteral("%1|7|3222486200:03:001:0015").arg(object)});
    QCOMPARE(
        d.rows(QStringLiteral("SELECT U.NameUser, U.ID_People, U.Part, U.NameDec FROM "
                              "AgrUser U, AgrObject O WHERE U.ID_AgrObject = "
                              "O.ID_AgrObject")),
        QStringList{
            QStringLiteral("Дем'яненко|%1|1/2|Рішення сесії № 12 від 05.03.2004").arg(person)});
}

VORN_DB_TEST_MAIN(TestPlots)
#include "tst_plots.moc"
