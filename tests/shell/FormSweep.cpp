#include "FormSweep.h"

#include "support/UserInput.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/SqlDialect.h"
#include "platform/ui/BoundComboBox.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/FieldLink.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace FormSweep {

Context::Context() : details(std::make_unique<DetailsFixture>())
{
    dm4 = std::make_unique<TDM4>(*f().dm1);
    dm4->DataModuleCreate();
    script->backOutOfUnexpected = true;
    script->onUnexpected = [this](const QString& text) { unexpected.append(text); };
}

Context::~Context()
{
    // The kept forms are bound to the modules' datasets: they go first.
    FormRegistry::destroyAll();
    dm4.reset();
}

namespace {

// --- the database as text ----------------------------------------------------------

// Every row of every table, each as its values joined, sorted: what a form
// that writes nothing must leave as it found it.
QStringList databaseRows(Connection& db)
{
    QStringList rows;
    for (const TableMeta& table : Schema::tables()) {
        QSqlQuery q =
            db.query(QStringLiteral("SELECT * FROM %1").arg(db.dialect().quoteName(table.name)));
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < q.record().count(); ++c)
                values.append(JournalFixture::text(q.value(c)));
            rows.append(table.name + QLatin1Char(':') + values.join(u'|'));
        }
    }
    rows.sort();
    return rows;
}

// --- what a widget is ------------------------------------------------------------------

// The box a focused widget belongs to: a date, spin or combo box owns its
// line edit.
QWidget* boxOf(QWidget* widget)
{
    for (QWidget* up = widget; up; up = up->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up))
            return up;
    return widget;
}

QWidget* focusedBox()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? boxOf(focused) : nullptr;
}

enum class BoxKind
{
    Line,
    Memo,
    Date,
    Spin,
    EditableCombo,
    Other, // a choice, a button, a list: passed through, nothing typed
};

BoxKind kindOf(QWidget* box)
{
    if (qobject_cast<DateBox*>(box))
        return BoxKind::Date;
    if (qobject_cast<QAbstractSpinBox*>(box))
        return BoxKind::Spin;
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->isEditable() ? BoxKind::EditableCombo : BoxKind::Other;
    if (qobject_cast<QLineEdit*>(box))
        return BoxKind::Line;
    if (qobject_cast<QPlainTextEdit*>(box) ||
        (qobject_cast<QTextEdit*>(box) && !qobject_cast<QTextEdit*>(box)->isReadOnly()))
        return BoxKind::Memo;
    return BoxKind::Other;
}

bool takesText(QWidget* box)
{
    return kindOf(box) != BoxKind::Other;
}

QString shownText(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        return memo->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return rich->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        return spin->text();
    return {};
}

bool readOnly(QWidget* box)
{
    if (auto* bound = qobject_cast<BoundComboBox*>(box))
        return bound->isReadOnly();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->lineEdit() && combo->lineEdit()->isReadOnly();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->isReadOnly();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        return memo->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return rich->isReadOnly();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        return spin->isReadOnly();
    return true;
}

// The whole text is selected, so that typing replaces it.
bool wholeTextSelected(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text().isEmpty() || line->selectedText() == line->text();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return !combo->lineEdit() || wholeTextSelected(combo->lineEdit());
    QTextCursor cursor;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        cursor = memo->textCursor();
    else if (auto* rich = qobject_cast<QTextEdit*>(box))
        cursor = rich->textCursor();
    else
        return true; // a date box replaces its date as a whole when typed into
    const int end = cursor.document()->characterCount() - 1;
    return end == 0 || (cursor.selectionStart() == 0 && cursor.selectionEnd() == end);
}

// The field a bound widget shows; nullptr for a box of the form's own.
Field* boundField(QWidget* box)
{
    if (auto* edit = qobject_cast<DbEdit*>(box))
        return edit->field();
    if (auto* memo = qobject_cast<DbMemo*>(box))
        return memo->field();
    if (auto* date = qobject_cast<DbDateEdit*>(box))
        return date->field();
    if (auto* combo = qobject_cast<BoundComboBox*>(box))
        return combo->field();
    return nullptr;
}

// The widget's object name, as the problems name it.
QString nameOf(const QWidget* box)
{
    const QString name = box->objectName();
    return name.isEmpty() ? QStringLiteral("<%1 without a name>")
                                .arg(QString::fromLatin1(box->metaObject()->className()))
                          : name;
}

// A widget Tab stops at, in the form and on its shown page.
bool tabStop(const QWidget* widget, const QWidget& form)
{
    return widget->isVisible() && widget->isEnabled() && form.isAncestorOf(widget) &&
           (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// --- one box reached and typed over ---------------------------------------------------------

// Where a bound box's value is kept: a column of its dataset's update table,
// at the key of the record the form edits.
struct StoredAt
{
    QString table, column;
    QStringList keyColumns;
    QVariantList key;
    ColumnType type = ColumnType::Varchar;

    bool valid() const { return !table.isEmpty(); }
    QString sql(const SqlDialect& dialect) const
    {
        QStringList where;
        for (const QString& k : keyColumns)
            where.append(dialect.quoteName(k) + QStringLiteral(" = ?"));
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(dialect.quoteName(column), dialect.quoteName(table),
                 where.join(QStringLiteral(" AND ")));
    }
};

StoredAt storedAt(const Field* field)
{
    StoredAt at;
    if (!field || field->Calculated())
        return at;
    const Dataset& set = field->dataset();
    const QString table = set.UpdateTable().isEmpty() ? set.TableName() : set.UpdateTable();
    const TableMeta* meta = Schema::find(table);
    const ColumnMeta* column = meta ? meta->column(field->FieldName()) : nullptr;
    if (!column || set.KeyFields().isEmpty())
        return at;
    for (const QString& key : set.KeyFields()) {
        const Field* keyField = set.FindField(key);
        if (!keyField || keyField->IsNull())
            return at;
        at.keyColumns.append(key);
        at.key.append(keyField->Value());
    }
    at.table = meta->name;
    at.column = column->name;
    at.type = column->type;
    return at;
}

// Whether a box is meant to take no typing: a plain box as its form made
// it; a bound box unless both its form and its binding allow a change (what
// its field link says), and always where it shows a key the database gives
// or a record's time stamps, which no user types.
bool meantReadOnly(QWidget* box, const StoredAt& stored)
{
    const auto* link = box->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly);
    if (!link)
        return readOnly(box);
    if (!link->canModify())
        return true;
    if (!stored.valid())
        return false;
    const ColumnMeta* column = Schema::find(stored.table)->column(stored.column);
    return column->key == KeyKind::Identity || column->name == QLatin1String("Created") ||
           column->name == QLatin1String("Edited");
}

struct Visit
{
    QPointer<QWidget> box;
    QString name;
    bool fixed = false; // meant to be read-only
    QString before;     // shown when reached
    QString typed;
    QString expected; // shown once typed over
    bool shownChecked = false;
    StoredAt stored;
    QVariant storedBefore;
};

// The value the sweep types into a box: text for text, digits for a number,
// a date for a date; unique per box, so that what is read back names its box.
QString valueFor(QWidget* box, int n)
{
    switch (kindOf(box)) {
    case BoxKind::Date:
        return QStringLiteral("150508");
    case BoxKind::Spin:
        return QString::number(2 + n % 7);
    default:
        break;
    }
    if (const Field* field = boundField(box)) {
        switch (field->DataType()) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::AutoInc:
            return QString::number(700 + n);
        case FieldType::Float:
            return QStringLiteral("%1,25").arg(10 + n);
        case FieldType::DateTime:
            return QStringLiteral("15.05.2008");
        default:
            break;
        }
    }
    const auto* line = qobject_cast<QLineEdit*>(box);
    if (line && line->validator())
        return QString::number(700 + n);
    return QStringLiteral("Нов%1").arg(n);
}

// What a box shows after the value was typed over its text.
QString shownAfterTyping(QWidget* box, const QString& typed)
{
    if (kindOf(box) == BoxKind::Date)
        return QDate(2008, 5, 15).toString(static_cast<DateBox*>(box)->displayFormat());
    const auto* line = qobject_cast<QLineEdit*>(box);
    if (!line)
        if (auto* combo = qobject_cast<QComboBox*>(box))
            line = combo->lineEdit();
    return line ? typed.left(line->maxLength()) : typed;
}

// The stored value as text the way the typed one reads: numbers compared as
// numbers, dates as dates.
QString storedText(const StoredAt& at, const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (at.type) {
    case ColumnType::Float:
        return QString::number(value.toDouble(), 'f', 2);
    case ColumnType::Integer:
    case ColumnType::Bit:
        return QString::number(value.toLongLong());
    case ColumnType::DateTime: {
        QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            moment = QDateTime::fromString(value.toString(), Qt::ISODate);
        return moment.date().toString(Qt::ISODate);
    }
    default:
        return value.toString();
    }
}

QString expectedStored(const StoredAt& at, const QString& typed, int size)
{
    switch (at.type) {
    case ColumnType::Float:
        return QString::number(QString(typed).replace(u',', u'.').toDouble(), 'f', 2);
    case ColumnType::Integer:
    case ColumnType::Bit:
        return QString::number(typed.toLongLong());
    case ColumnType::DateTime:
        return QDate(2008, 5, 15).toString(Qt::ISODate);
    default:
        return size > 0 ? typed.left(size) : typed;
    }
}

// --- the walk ------------------------------------------------------------------------------

class Walk
{
public:
    Walk(Context& context, TForm& form, const Rule& rule)
        : m_context(context), m_form(form), m_rule(rule)
    {}

    void run()
    {
        QApplication::setActiveWindow(&m_form);
        QCoreApplication::processEvents();
        const QList<QTabWidget*> pages = m_form.findChildren<QTabWidget*>();
        round();
        for (QTabWidget* tabs : pages)
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isVisible() || !tabs->isTabEnabled(page))
                    continue;
                tabs->setCurrentIndex(page);
                QCoreApplication::processEvents();
                round();
            }
        backRound();
    }

    void finish()
    {
        if (m_rule.kind == Kind::Editor)
            save();
        else
            close();
    }

    // The database read back after the save: an editable box's column holds
    // what was typed; a read-only box's what it held.
    void checkStored()
    {
        for (const Visit& visit : m_visits) {
            if (!visit.stored.valid())
                continue;
            const QVariant now = db().scalar(visit.stored.sql(db().dialect()), keyAfterSave(visit));
            const QString stored = storedText(visit.stored, now);
            const QString key = visit.stored.table + QLatin1Char('.') + visit.stored.column;
            const bool workedOut = m_rule.writtenBySave.contains(key) ||
                                   visit.stored.column == QLatin1String("Edited");
            if (!visit.fixed) {
                const QString expected =
                    expectedStored(visit.stored, visit.typed, fieldSize(visit.stored));
                if (stored != expected && !workedOut)
                    problem(QStringLiteral("%1 (%2): typed \"%3\", stored \"%4\"")
                                .arg(visit.name, key, visit.typed, stored));
            } else if (workedOut) {
                if (stored == expectedStored(visit.stored, visit.typed, fieldSize(visit.stored)))
                    problem(QStringLiteral("%1 (%2) is read-only, yet stores the typed \"%3\"")
                                .arg(visit.name, key, visit.typed));
            } else {
                const QString before = storedText(visit.stored, visit.storedBefore);
                if (stored != before)
                    problem(QStringLiteral("%1 (%2) is read-only, yet went from \"%3\" to \"%4\"")
                                .arg(visit.name, key, before, stored));
            }
        }
    }

    int visitCount() const { return int(m_visits.size()); }
    // What the sweep went through: the stops reached, the boxes typed over
    // and how many of them were read-only.
    QString summary() const
    {
        const auto fixed = std::count_if(m_visits.cbegin(), m_visits.cend(),
                                         [](const Visit& visit) { return visit.fixed; });
        QStringList names;
        for (const Visit& visit : m_visits)
            names.append(visit.fixed ? visit.name + QLatin1Char('*') : visit.name);
        return QStringLiteral("%1 stops reached, %2 boxes typed over (%3 read-only*): %4")
            .arg(m_reached.size())
            .arg(m_visits.size())
            .arg(fixed)
            .arg(names.join(u' '));
    }
    QStringList problems;

private:
    void problem(const QString& text) { problems.append(text); }
    Connection& db() const { return *m_context.f().db; }

    // The record's key once saved: a key typed over (a directory's code) is
    // the typed one.
    QVariantList keyAfterSave(const Visit& visit) const
    {
        QVariantList key = visit.stored.key;
        for (const Visit& typed : m_visits)
            if (!typed.fixed && typed.stored.valid() && typed.stored.table == visit.stored.table) {
                const auto at = visit.stored.keyColumns.indexOf(typed.stored.column);
                if (at < 0)
                    continue;
                const QString text =
                    expectedStored(typed.stored, typed.typed, fieldSize(typed.stored));
                key[at] = typed.stored.type == ColumnType::Integer ? QVariant(text.toLongLong())
                                                                   : QVariant(text);
            }
        return key;
    }

    static int fieldSize(const StoredAt& at)
    {
        const TableMeta* meta = Schema::find(at.table);
        const ColumnMeta* column = meta ? meta->column(at.column) : nullptr;
        return column ? column->size : 0;
    }

    // The widgets Tab stops at on the shown page.
    QList<QWidget*> tabStops() const
    {
        QList<QWidget*> stops;
        for (QWidget* widget : m_form.findChildren<QWidget*>())
            if (tabStop(widget, m_form))
                stops.append(widget);
        return stops;
    }

    // Tab from the focused widget round the shown page back to where it
    // started, typing over every box reached the first time; then every
    // box Tab stops at must have been reached.
    void round()
    {
        const QList<QWidget*> stops = tabStops();
        if (stops.size() == 1) {
            // Tab has nowhere to go: the one box holds the focus from the start.
            stops.first()->setFocus(Qt::TabFocusReason);
            reach(stops.first());
            return;
        }
        circle(Qt::Key_Tab, [this](QWidget* box) { reach(box); });
        for (QWidget* widget : stops)
            if (takesText(widget) && !m_reached.contains(widget))
                problem(QStringLiteral("%1 is never reached by Tab").arg(nameOf(widget)));
    }

    // Backtab round the shown page: it leaves every box, and a box it enters
    // has its whole text selected.
    void backRound()
    {
        if (tabStops().size() < 2)
            return;
        circle(Qt::Key_Backtab, [this](QWidget* box) {
            if (takesText(box) && !wholeTextSelected(box))
                problem(QStringLiteral("%1 entered by Backtab does not select its text \"%2\"")
                            .arg(nameOf(box), shownText(box)));
        });
    }

    // Presses `key` (Tab or Backtab) from widget to widget until the focus
    // comes back to the first one it reached, calling `entered` on each box
    // the first time; a box the key does not leave ends the round.
    void circle(Qt::Key key, const std::function<void(QWidget*)>& entered)
    {
        const QString keyName =
            key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Backtab");
        QWidget* first = nullptr;
        QSet<QWidget*> seen;
        for (int press = 0; press < 500; ++press) {
            QWidget* from = focusedBox();
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target ? target : &m_form, key);
            QCoreApplication::processEvents();
            checkLeftBox();
            QWidget* now = focusedBox();
            if (!now || !m_form.isAncestorOf(now)) {
                problem(QStringLiteral("%1 from %2 left the form")
                            .arg(keyName, from ? nameOf(from) : QStringLiteral("nothing")));
                return;
            }
            if (now == from) {
                problem(QStringLiteral("%1 stays in %2").arg(keyName, nameOf(now)));
                return;
            }
            if (!first)
                first = now;
            else if (now == first)
                return;
            if (!seen.contains(now)) {
                seen.insert(now);
                entered(now);
            }
        }
    }

    void reach(QWidget* box)
    {
        m_reached.insert(box);
        if (!takesText(box) || m_typed.contains(box))
            return;
        m_typed.insert(box);
        const QString name = nameOf(box);
        Visit visit;
        visit.box = box;
        visit.name = name;
        visit.stored = storedAt(boundField(box));
        visit.fixed = m_rule.shownOnly.contains(name) || meantReadOnly(box, visit.stored);
        visit.before = shownText(box);
        visit.typed = m_rule.typed.value(name, valueFor(box, int(m_visits.size()) + 1));
        if (visit.stored.valid())
            visit.storedBefore = db().scalar(visit.stored.sql(db().dialect()), visit.stored.key);
        if (!wholeTextSelected(box))
            problem(QStringLiteral("%1 entered by Tab does not select its text \"%2\"")
                        .arg(name, visit.before));
        visit.expected = visit.fixed ? visit.before : shownAfterTyping(box, visit.typed);
        TestSupport::typeKeys(QApplication::focusWidget(), visit.typed);
        QCoreApplication::processEvents();
        m_visits.append(visit);
        // A date box reads the typed text when it is left; the others show it at once.
        if (kindOf(box) != BoxKind::Date)
            checkShown(m_visits.last());
    }

    // What the box shows once typed over (a date box: once left).
    void checkShown(Visit& visit)
    {
        visit.shownChecked = true;
        const QString after = shownText(visit.box);
        if (after != visit.expected)
            problem(QStringLiteral("%1 %2 \"%3\" after \"%4\" was typed over \"%5\"")
                        .arg(visit.name,
                             visit.fixed ? QStringLiteral("is read-only, yet shows")
                                         : QStringLiteral("shows"),
                             after, visit.typed, visit.before));
    }

    // The box typed last, once the focus has left it.
    void checkLeftBox()
    {
        if (m_visits.isEmpty())
            return;
        Visit& last = m_visits.last();
        if (!last.shownChecked && last.box && !last.box->hasFocus())
            checkShown(last);
    }

    QPushButton* command() const
    {
        return m_rule.command.isEmpty() ? nullptr : m_form.findChild<QPushButton*>(m_rule.command);
    }

    void save()
    {
        QPushButton* button = command();
        if (!button) {
            problem(QStringLiteral("no save command %1").arg(m_rule.command));
            m_form.reject();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        if (m_form.isVisible()) {
            problem(QStringLiteral("the save left the form open"));
            m_form.close();
        }
    }

    void close()
    {
        if (QPushButton* button = command())
            QTest::mouseClick(button, Qt::LeftButton);
        if (m_form.isVisible())
            m_form.close();
    }

    Context& m_context;
    TForm& m_form;
    const Rule& m_rule;
    QSet<QWidget*> m_reached, m_typed;
    QList<Visit> m_visits;
};

QStringList messagesShown(ScriptedDialogs& dialogs)
{
    QStringList texts;
    for (const ScriptedDialogs::Shown& shown : dialogs.shown())
        if (shown.kind == ScriptedDialogs::Kind::Message ||
            shown.kind == ScriptedDialogs::Kind::ShowMessage)
            texts.append(shown.text);
    return texts;
}

} // namespace

QStringList sweep(Context& context, TForm& form, const Rule& rule)
{
    try {
        if (rule.open)
            rule.open(context, form);
    } catch (const std::exception& error) {
        return {QStringLiteral("the record could not be prepared: ") +
                QString::fromUtf8(error.what())};
    }
    if (QTest::currentTestFailed())
        return {QStringLiteral("the record could not be prepared")};
    const QStringList before =
        rule.kind == Kind::Editor ? QStringList() : databaseRows(*context.f().db);
    const qsizetype messagesBefore = messagesShown(*context.script).size();
    Walk walk(context, form, rule);
    context.script->modal([&](QDialog&) {
        walk.run();
        walk.finish();
        return form.result();
    });
    form.Hint = rule.mode;
    form.ShowModal();
    if (rule.kind == Kind::Editor)
        walk.checkStored();
    QStringList problems = walk.problems;
    if (rule.kind != Kind::Editor && databaseRows(*context.f().db) != before)
        problems.append(QStringLiteral("the database changed, yet the form writes nothing"));
    const QStringList messages = messagesShown(*context.script).mid(messagesBefore);
    for (const QString& text : messages)
        problems.append(QStringLiteral("message: ") + text);
    for (const QString& text : context.unexpected)
        problems.append(QStringLiteral("unexpected: ") + text);
    if (rule.kind != Kind::List && walk.visitCount() == 0)
        problems.append(QStringLiteral("no box was typed into"));
    qInfo("%s", qPrintable(walk.summary()));
    return problems;
}

namespace Seed {

namespace {

QString whereKey(const SqlDialect& dialect, const Row& row)
{
    QStringList where;
    for (auto it = row.key.cbegin(); it != row.key.cend(); ++it)
        where.append(dialect.quoteName(it.key()) + QStringLiteral(" = ?"));
    return where.join(QStringLiteral(" AND "));
}

} // namespace

void fillEmptyColumns(Context& context, const Row& row, const QStringList& keep)
{
    Connection& db = *context.f().db;
    const SqlDialect& dialect = db.dialect();
    const TableMeta* meta = Schema::find(row.table);
    QVERIFY2(meta, qPrintable(row.table));
    const QString table = dialect.quoteName(meta->name);
    const QString where = whereKey(dialect, row);
    const QVariantList key = row.key.values();
    QSqlQuery stored = db.query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), key);
    QVERIFY2(stored.next(), qPrintable(row.table));
    for (const ColumnMeta& column : meta->columns) {
        if (column.key != KeyKind::None || keep.contains(column.name, Qt::CaseInsensitive) ||
            !stored.value(column.name).isNull())
            continue;
        QVariant value;
        if (column.type == ColumnType::Varchar)
            value = QStringLiteral("Старе").left(column.size);
        else if (column.type == ColumnType::Memo)
            value = QStringLiteral("Старе");
        else if (column.type == ColumnType::DateTime)
            value = QDateTime(QDate(2001, 1, 1), QTime());
        else
            continue;
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                    .arg(table, dialect.quoteName(column.name), where),
                QVariantList{value} + key);
    }
}

void makeCurrent(Dataset& dataset, const Row& row)
{
    if (dataset.Active())
        dataset.Refresh();
    else
        dataset.Open();
    const QStringList columns = row.key.keys();
    const QVariantList values = row.key.values();
    const bool found = columns.size() == 1 ? dataset.Locate(columns.first(), values.first())
                                           : dataset.Locate(columns.join(u';'), QVariant(values));
    QVERIFY2(found, qPrintable(dataset.objectName()));
}

} // namespace Seed

} // namespace FormSweep
