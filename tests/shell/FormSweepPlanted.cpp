/*
 * Builds the planted cases the sweep is checked against, each a PlantedForm on the journal's
 * current payment holding a sound box and one faulty box of the same kind. A case also carries the
 * object names its rule fixes, an optional prepare step, the faulty box's name and a fragment of
 * the report expected about it. ruleOf turns the payment editor's rule into one that carries only
 * the case's word on its boxes. Each fault subclass skips one layer of the bound class so that a
 * Qt behaviour bypasses the binding.
 */
#include "FormSweepPlanted.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace FormSweep::Planted {

namespace {

// --- the faults ------------------------------------------------------------------------

// A binding that forgets what the form said: its setReadOnly goes nowhere.
class ForgetfulEdit : public DbEdit
{
public:
    // Hides DbEdit's setReadOnly. fixedBox calls it on the static type ForgetfulEdit, so this
    // empty body runs and the box stays editable.
    void setReadOnly(bool) {}
};

// A combo box that takes every key, whatever the form or the binding says.
template <class Combo> class KeyedCombo : public Combo
{
protected:
    // Calls QComboBox's handler directly, skipping whatever the bound combo class does in between,
    // so keys reach a fixed combo.
    void keyPressEvent(QKeyEvent* event) override { QComboBox::keyPressEvent(event); }
};

// A look-up that opens its list on a click, fixed or not.
class OpenLookup : public DbLookupComboBox
{
public:
    // Goes straight to QComboBox::showPopup, passing over the look-up's own override, so the list
    // opens whatever the box's state.
    void showPopup() override { QComboBox::showPopup(); }
};

// A check box that turns over on a click or Space without asking its field.
class LooseCheck : public DbCheckBox
{
protected:
    // Turns the box over through QCheckBox alone, so the bound class never gets to refuse.
    void nextCheckState() override { QCheckBox::nextCheckState(); }
};

// --- the form ----------------------------------------------------------------------------

// The payment current in the journal, a box for its number that Tab
// reaches, the boxes a case adds, and a save that posts the record.
class PlantedForm : public TForm
{
public:
    // The data source is parented to the form and goes with it. QbPayment is shared, so the form
    // edits whichever payment the rule made current.
    PlantedForm() : m_source(new DataSource(DM1()->QbPayment, this)), m_rows(new QFormLayout)
    {
        setObjectName(QStringLiteral("PlantedForm"));
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(m_rows);
        auto* save = new QPushButton(QStringLiteral("Зберегти"));
        save->setObjectName(QStringLiteral("SpeedButton1"));
        save->setAutoDefault(false);
        layout->addWidget(save);
        // Posts only while the dataset is in Edit or Insert state, then closes with mrOk; both run
        // inside Application::guarded.
        connect(save, &QPushButton::clicked, this, [this] {
            Application::guarded([this] {
                Dataset& rows = *DM1()->QbPayment;
                if (rows.State() == DatasetState::Edit || rows.State() == DatasetState::Insert)
                    rows.Post();
                done(mrOk);
            });
        });
        // A plain editable box that Tab reaches. It is present in every case beside the boxes the
        // case adds.
        add(new DbEdit, "edNumber", "Number");
    }

    // The name serves as both object name and row label, so a case's `faulty` string matches what
    // the sweep reports for the box.
    template <class Box> Box* add(Box* box, const char* name, const char* field)
    {
        box->setObjectName(QString::fromLatin1(name));
        box->setDataSource(m_source);
        box->setDataField(QString::fromLatin1(field));
        m_rows->addRow(QString::fromLatin1(name), box);
        return box;
    }

    // Fills the list from DbTypeUser, keyed by ID_TypeUser and showing Name, before binding like
    // any other box.
    template <class Box> Box* addLookup(Box* box, const char* name, const char* field)
    {
        box->setListSource(DM2()->DbTypeUser);
        box->setKeyField(QStringLiteral("ID_TypeUser"));
        box->setListField(QStringLiteral("Name"));
        return add(box, name, field);
    }

    // Three fixed items, so the arrow keys have values to move between.
    template <class Box> Box* addChoice(Box* box, const char* name, const char* field)
    {
        box->setItems({QStringLiteral("Готівка"), QStringLiteral("Безготівковий"),
                       QStringLiteral("Взаємозалік")});
        return add(box, name, field);
    }

private:
    DataSource* m_source;
    QFormLayout* m_rows;
};

// Reached only by a click.
template <class Box> Box* clickOnly(Box* box)
{
    // With ClickFocus, Tab passes the box by and only a click focuses it.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

template <class Box> Box* fixedBox(Box* box)
{
    box->setReadOnly(true);
    return box;
}

// Marks fields of the shared payment dataset read-only. It runs from a case's prepare, after the
// record is current.
void fieldsReadOnly(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        DM1()->QbPayment->FieldByName(QString::fromLatin1(name)).setReadOnly(true);
}

QSet<QString> names(std::initializer_list<const char*> list)
{
    QSet<QString> set;
    for (const char* name : list)
        set.insert(QString::fromLatin1(name));
    return set;
}

} // namespace

QList<Case> cases()
{
    // The report fragment shared by every case whose fixed box still takes input.
    const QString fixedTakes = QStringLiteral("is read-only, yet");
    return {
        {"a binding that forgets the form's read-only",
         [] {
             auto* form = new PlantedForm;
             form->add(fixedBox(new DbEdit), "soundFixed", "Note");
             form->add(fixedBox(new ForgetfulEdit), "forgetful", "Firm_Name");
             return form;
         },
         names({"soundFixed", "forgetful"}),
         {},
         QStringLiteral("forgetful"),
         fixedTakes},
        // No fault of the form: the sweep's rule is what is wrong. A sweep
        // that asked the binding would agree with the box and pass.
        {"a box the form fixes and the rule leaves out",
         [] {
             auto* form = new PlantedForm;
             // The fixed set stays empty, so the sweep expects typing to change the box, and the
             // report quotes the text it still shows.
             form->add(fixedBox(new DbEdit), "unnamedFixed", "Note");
             return form;
         },
         {},
         {},
         QStringLiteral("unnamedFixed"),
         QStringLiteral("shows \"Старе\" after")},
        {"an editable box only a click reaches",
         [] {
             auto* form = new PlantedForm;
             form->add(new DbEdit, "soundEditable", "Note");
             // Left editable, with no name in the fixed set: the fault is only that Tab never
             // reaches it.
             form->add(clickOnly(new DbEdit), "clickOnly", "Firm_Name");
             return form;
         },
         {},
         {},
         QStringLiteral("clickOnly"),
         QStringLiteral("is never reached by Tab")},
        {"a fixed box only a click reaches takes typing",
         [] {
             auto* form = new PlantedForm;
             // fixedBox runs first and clickOnly wraps its result, since both return the box they
             // were given.
             form->add(clickOnly(fixedBox(new DbEdit)), "soundClickFixed", "Note");
             form->add(clickOnly(fixedBox(new ForgetfulEdit)), "forgetfulClickOnly", "Firm_Name");
             return form;
         },
         names({"soundClickFixed", "forgetfulClickOnly"}),
         {},
         QStringLiteral("forgetfulClickOnly"),
         fixedTakes},
        {"a fixed look-up takes arrow keys",
         [] {
             auto* form = new PlantedForm;
             form->addLookup(fixedBox(new DbLookupComboBox), "soundLookup", "ID_TypePayment");
             form->addLookup(fixedBox(new KeyedCombo<DbLookupComboBox>), "keyedLookup",
                             "ID_TypeUser");
             return form;
         },
         names({"soundLookup", "keyedLookup"}),
         {},
         QStringLiteral("keyedLookup"),
         fixedTakes},
        {"a fixed look-up opens its list on a click",
         [] {
             auto* form = new PlantedForm;
             form->addLookup(fixedBox(new DbLookupComboBox), "soundLookup", "ID_TypePayment");
             form->addLookup(fixedBox(new OpenLookup), "openLookup", "ID_TypeUser");
             return form;
         },
         names({"soundLookup", "openLookup"}),
         {},
         QStringLiteral("openLookup"),
         QStringLiteral("a click opens its list")},
        {"a fixed combo box takes arrow keys",
         [] {
             auto* form = new PlantedForm;
             form->addChoice(fixedBox(new DbComboBox), "soundChoice", "Note");
             form->addChoice(fixedBox(new KeyedCombo<DbComboBox>), "keyedChoice", "Firm_Name");
             return form;
         },
         names({"soundChoice", "keyedChoice"}),
         {},
         QStringLiteral("keyedChoice"),
         fixedTakes},
        {"a check box on a read-only field turns over",
         [] {
             auto* form = new PlantedForm;
             // No names are fixed here. The read-only state comes from the fields through prepare,
             // so meantFixed must learn it from the data layer.
             form->add(new DbCheckBox, "soundCheck", "ID_TypeOrder");
             form->add(new LooseCheck, "looseCheck", "fDelete");
             return form;
         },
         {},
         [] {
             fieldsReadOnly({"ID_TypeOrder", "fDelete"});
         },
         QStringLiteral("looseCheck"),
         fixedTakes},
    };
}

Rule ruleOf(const Case& planted, TForm& form)
{
    // TNewPayment is registered by name in the rules, so the optional holds a value. Its fixed
    // set, typed values and save-written columns are replaced or dropped so that only the case's
    // word counts.
    Rule rule = *ruleFor(QStringLiteral("TNewPayment"), form);
    rule.fixed = planted.fixed;
    rule.typed.clear();
    rule.writtenBySave.clear();
    if (planted.prepare)
        rule.open = [open = rule.open, prepare = planted.prepare](Context& c, TForm& f) {
            open(c, f);
            prepare();
        };
    return rule;
}

} // namespace FormSweep::Planted
