// One sweep over every form the program registers, driven as a user drives
// it: each form is opened as its caller opens it, on a record that holds
// values; Tab goes round every widget of every page, typing goes over each
// text box it reaches, arrow keys move each look-up and choice, Space turns
// each check box; then a click goes into every box of every page, trying
// again each fixed box and each one Tab did not reach; the form saves through
// its own command, and the database is read back. What one generic driver cannot find out about a
// form (where its record comes from, how its caller readies it, a value its save checks) is the
// form's rule in FormSweepRules.cpp; a registered form without a rule fails, so a form added later
// is swept too.
#pragma once

#include "agreements/DetailsFixture.h"

#include "data/Data4.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace FormSweep {

// How the sweep treats a form.
enum class Kind
{
    // Edits a record and saves it: every box takes input, the form saves,
    // and the database holds what was put into every editable box and what
    // it held in every fixed one.
    Editor,
    // Takes typed criteria or a new record's parts but writes nothing until a
    // later step the sweep leaves alone (a search, the new-record wizard):
    // every box takes input and must show it; the form is closed unsaved
    // and the database stays as it was.
    Typing,
    // Shows rows to look at and pick from: Tab goes through it, its text
    // boxes (a filter) are typed over and its grids are not (a key there
    // searches or picks); it is closed and the database stays as it was.
    List,
};

// The journal's catalogue with the three data modules started, the office
// and one agreement current in the journal (DetailsFixture), and the
// scripted dialogs; what a rule seeds, it seeds here.
struct Context
{
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    JournalFixture& f() { return details->f; }
    int agreement() const { return details->agreement; }
    // A row inserted with its key read back.
    int insert(const QString& sql, const QVariantList& binds, const QString& key)
    {
        return f().insert(sql, binds, key);
    }
    void exec(const QString& sql, const QVariantList& binds = {}) { f().db->exec(sql, binds); }

    std::unique_ptr<DetailsFixture> details;
    std::unique_ptr<TDM4> dm4;
    DialogScript script;
    QStringList unexpected; // dialogs the script did not expect
};

// The sweep's rule for one form.
struct Rule
{
    Kind kind = Kind::Editor;
    // The mode written into the form's Hint before it is shown.
    QString mode = QStringLiteral("Edit");
    // Puts a record holding values where the form finds it and readies it as
    // the form's caller does (made current, an edit started). Runs before
    // the form is shown; may add the answers of questions to the script.
    std::function<void(Context&, TForm&)> open;
    // The command that saves (an Editor) or closes (the others): a button's
    // object name; empty closes the form as its close box does.
    QString command = QStringLiteral("SpeedButton1");
    // What to type into a box, by object name, where the generic value would
    // be refused for a reason of the form's own (a code of fixed length).
    QHash<QString, QString> typed;
    // Boxes the form fixes, by object name: what its own code says of them
    // (its setReadOnly on a key it shows, a name filled in from a directory,
    // a total worked out from other rows). The sweep takes the form's word
    // from here and never from the binding it tests; besides these, a box
    // is fixed when the data layer keeps its field or dataset read-only, it
    // shows a key the database gives or a record's time stamp, it is of a
    // kind that only shows (DbText), or it is a plain box the form made
    // read-only or disabled. A box named here that takes input fails, and
    // so does one left out that refuses it.
    QSet<QString> fixed;
    // Columns the save works out itself, by "Table.Column" (a total from
    // its parts, a name from the directory): an editable box bound to one is
    // not checked against what was typed, a read-only one only not to hold
    // it. Every table's "Edited" stamp is such a column.
    QSet<QString> writtenBySave;
};

// The rule of a registered form (the form is created, not shown); nothing
// when no rule covers it.
std::optional<Rule> ruleFor(const QString& className, TForm& form);

// Sweeps one form by its rule; the problems found, each naming the widget.
QStringList sweep(Context& context, TForm& form, const Rule& rule);

// Helpers the rules share.
namespace Seed {

// One row of a table, by its key columns.
struct Row
{
    QString table;
    QVariantMap key;
};

// A value for every empty text, memo and date column of the row, so that a
// box appending to its old text, or skipped, shows in what is read back.
void fillEmptyColumns(Context& context, const Row& row, const QStringList& keep = {});
// Makes the row current in a dataset read again.
void makeCurrent(Dataset& dataset, const Row& row);

} // namespace Seed

} // namespace FormSweep
