#include "FormSweep.h"

#include "support/UserInput.h"

#include "FormSweepBoxes.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/SqlDialect.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbRadioGroup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeySequence>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QWindow>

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

// --- the walk ------------------------------------------------------------------------------

// How a box was reached.
enum class Reach
{
    Tab,
    Click,
};

QWidget* focusedBox()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? boxOf(focused) : nullptr;
}

// A widget Tab stops at, in the form and on its shown page.
bool tabStop(const QWidget* widget, const QWidget& form)
{
    return widget->isVisible() && widget->isEnabled() && form.isAncestorOf(widget) &&
           (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// A box on the shown page that takes input, however it is reached.
bool shownBox(QWidget* widget, const QWidget& form)
{
    return widget->isVisible() && widget->isEnabled() && form.isAncestorOf(widget) &&
           boxOf(widget) == widget && takesInput(widget);
}

// The buttons of the radio group a radio button is one of: Tab enters the
// group at one button and the arrows move within it.
QList<QWidget*> radioGroupOf(QWidget* box)
{
    auto* radio = qobject_cast<QRadioButton*>(box);
    if (!radio)
        return {box};
    QList<QWidget*> buttons;
    if (radio->group()) {
        for (QAbstractButton* button : radio->group()->buttons())
            buttons.append(button);
    } else if (radio->autoExclusive() && radio->parentWidget()) {
        for (QRadioButton* sibling : radio->parentWidget()->findChildren<QRadioButton*>(
                 QString(), Qt::FindDirectChildrenOnly))
            if (sibling->autoExclusive())
                buttons.append(sibling);
    }
    return buttons.isEmpty() ? QList<QWidget*>{box} : buttons;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The code a radio button of a bound group stores.
QVariant codeOf(const DbRadioGroup& group, const QAbstractButton* radio)
{
    for (int i = 0; i < group.choices().size(); ++i)
        if (group.button(i) == radio)
            return group.choices()[i].code;
    return {};
}

// One input into one box: text typed over, a key pressed, a click.
struct Visit
{
    QPointer<QWidget> box;
    QString name;
    BoxKind kind = BoxKind::Other;
    bool fixed = false; // meant to take no input
    QString before;     // shown when reached
    QString input;      // what was done, as the problems say it
    QString expected;   // shown once done
    bool shownChecked = false;
    bool faulted = false; // a fixed box that took an input, reported
    StoredAt stored;
    QVariant storedBefore;
    // What its column holds after the save had the box taken the input;
    // null where that is not known beforehand.
    QString wanted;
};

class Walk
{
public:
    Walk(Context& context, TForm& form, const Rule& rule)
        : m_context(context), m_form(form), m_rule(rule)
    {}

    // Tab round every page typing over each box, Backtab round, then a
    // click into every box of every page.
    void run()
    {
        QApplication::setActiveWindow(&m_form);
        QCoreApplication::processEvents();
        for (QRadioButton* radio : m_form.findChildren<QRadioButton*>())
            if (radio->isChecked())
                m_downBefore.insert(radio);
        onEveryPage([this] { round(); });
        backRound();
        onEveryPage([this] { clickRound(); });
        leaveLastBox();
    }

    void finish()
    {
        if (m_rule.kind == Kind::Editor)
            save();
        else
            close();
    }

    // The database read back after the save: a column an editable box took
    // input for holds what the last such input made of it; a column only
    // fixed boxes show holds what it held.
    void checkStored()
    {
        QSet<QString> changed; // fixed boxes whose column changed, reported once
        for (const Visit& visit : m_visits) {
            if (!visit.stored.valid())
                continue;
            const QVariant now = db().scalar(visit.stored.sql(db().dialect()), keyAfterSave(visit));
            const QString stored = storedText(visit.stored, now);
            const QString key = visit.stored.id();
            const bool workedOut = m_rule.writtenBySave.contains(key) ||
                                   visit.stored.column == QLatin1String("Edited");
            const Visit* writer = lastWriter(key);
            if (!visit.fixed) {
                if (writer == &visit && stored != visit.wanted && !workedOut)
                    problem(QStringLiteral("%1 (%2): %3, stored \"%4\"")
                                .arg(visit.name, key, visit.input, stored));
            } else if (writer) {
                continue; // an editable box wrote the column
            } else if (workedOut) {
                if (!visit.wanted.isNull() && stored == visit.wanted)
                    problem(QStringLiteral("%1 (%2) is read-only, yet stores what it took: %3")
                                .arg(visit.name, key, visit.input));
            } else if (!changed.contains(visit.name)) {
                const QString before = storedText(visit.stored, visit.storedBefore);
                if (stored == before)
                    continue;
                changed.insert(visit.name);
                problem(QStringLiteral("%1 (%2) is read-only, yet went from \"%3\" to \"%4\" (%5)")
                            .arg(visit.name, key, before, stored, visit.input));
            }
        }
    }

    int visitCount() const { return int(m_visits.size()); }
    // What the sweep went through: the stops reached, the inputs tried and
    // how many of them into fixed boxes.
    QString summary() const
    {
        const auto fixed = std::count_if(m_visits.cbegin(), m_visits.cend(),
                                         [](const Visit& visit) { return visit.fixed; });
        QStringList names;
        for (const Visit& visit : m_visits)
            names.append(visit.fixed ? visit.name + QLatin1Char('*') : visit.name);
        return QStringLiteral("%1 stops reached by Tab, %2 inputs tried (%3 into fixed boxes*): %4")
            .arg(m_reached.size())
            .arg(m_visits.size())
            .arg(fixed)
            .arg(names.join(u' '));
    }
    QStringList problems;

private:
    void problem(const QString& text)
    {
        if (!problems.contains(text))
            problems.append(text);
    }
    Connection& db() const { return *m_context.f().db; }

    // Runs `work` on the page shown first and then on every page of every
    // tab widget.
    void onEveryPage(const std::function<void()>& work)
    {
        const QList<QTabWidget*> pages = m_form.findChildren<QTabWidget*>();
        work();
        for (QTabWidget* tabs : pages)
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isVisible() || !tabs->isTabEnabled(page))
                    continue;
                tabs->setCurrentIndex(page);
                QCoreApplication::processEvents();
                work();
            }
    }

    // The last input of an editable box into a column: what the column holds.
    const Visit* lastWriter(const QString& column) const
    {
        for (auto it = m_visits.crbegin(); it != m_visits.crend(); ++it)
            if (!it->fixed && it->stored.valid() && !it->wanted.isNull() &&
                it->stored.id() == column)
                return &*it;
        return nullptr;
    }

    // The record's key once saved: a key typed over or picked (a
    // directory's code) is the new one.
    QVariantList keyAfterSave(const Visit& visit) const
    {
        QVariantList key = visit.stored.key;
        for (int at = 0; at < visit.stored.keyColumns.size(); ++at) {
            const Visit* writer =
                lastWriter(visit.stored.table + QLatin1Char('.') + visit.stored.keyColumns[at]);
            if (writer)
                key[at] = writer->stored.type == ColumnType::Integer
                              ? QVariant(writer->wanted.toLongLong())
                              : QVariant(writer->wanted);
        }
        return key;
    }

    // The widgets on the shown page Tab stops at, and those that take input.
    QList<QWidget*> widgets(bool (*test)(QWidget*, const QWidget&)) const
    {
        QList<QWidget*> found;
        for (QWidget* widget : m_form.findChildren<QWidget*>())
            if (test(widget, m_form))
                found.append(widget);
        return found;
    }
    QList<QWidget*> tabStops() const
    {
        return widgets([](QWidget* widget, const QWidget& form) { return tabStop(widget, form); });
    }

    // Tab from the focused widget round the shown page back to where it
    // started, trying every box reached the first time; then every box Tab
    // stops at must have been reached.
    void round()
    {
        for (QWidget* box :
             widgets([](QWidget*widget, const QWidget&form) { return shownBox(widget, form); }))
            m_shownToTab.insert(box);
        const QList<QWidget*> stops = tabStops();
        if (stops.size() == 1) {
            // Tab has nowhere to go: the one box holds the focus from the start.
            stops.first()->setFocus(Qt::TabFocusReason);
            reach(stops.first());
            return;
        }
        circle(Qt::Key_Tab, [this](QWidget* box) { reach(box); });
        // A box an input on the way disabled or hid (a date whose tick was
        // taken off) is no stop any more.
        for (QWidget* widget : stops)
            if (tabStop(widget, m_form) && takesInput(widget) && !reachedByTab(widget))
                problem(QStringLiteral("%1 is never reached by Tab").arg(nameOf(widget)));
    }

    // Tab reached the box, or a button of its radio group.
    bool reachedByTab(QWidget* box) const
    {
        const QList<QWidget*> group = radioGroupOf(box);
        return std::any_of(group.cbegin(), group.cend(),
                           [this](QWidget* button) { return m_reached.contains(button); });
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
        if (!takesInput(box) || m_tried.contains(box))
            return;
        m_tried.insert(box);
        if (takesText(box) && !wholeTextSelected(box))
            problem(QStringLiteral("%1 entered by Tab does not select its text \"%2\"")
                        .arg(nameOf(box), shownText(box)));
        tryBox(box, Reach::Tab);
    }

    // A click into every box of the shown page. A box Tab did not reach is
    // tried now; a fixed box is tried again, the click placing the cursor
    // where Tab selected the text; a check box or radio button takes the
    // click itself as its input.
    void clickRound()
    {
        const QList<QWidget*> boxes =
            widgets([](QWidget* widget, const QWidget& form) { return shownBox(widget, form); });
        for (QWidget* box : boxes) {
            if (!shownBox(box, m_form))
                continue; // an input before hid it
            const bool fixed = meantFixed(box, storedAt(boundField(box)), m_rule.fixed);
            if (!fixed && m_shownToTab.contains(box) && !reachedByTab(box) &&
                !(box->focusPolicy() & Qt::TabFocus))
                problem(
                    QStringLiteral("%1 takes input, yet is never reached by Tab").arg(nameOf(box)));
            const BoxKind kind = kindOf(box);
            if (kind == BoxKind::Check || kind == BoxKind::Radio) {
                tryBox(box, Reach::Click);
                continue;
            }
            click(box);
            closeList(box, fixed, QStringLiteral("a click"));
            if (focusedBox() != box) {
                if (!fixed)
                    problem(QStringLiteral("%1 takes input, yet a click does not enter it")
                                .arg(nameOf(box)));
                continue;
            }
            if (fixed || !m_tried.contains(box)) {
                m_tried.insert(box);
                tryBox(box, Reach::Click);
            }
        }
    }

    // A click where the user clicks into the box, sent to the window so that
    // it lands on whatever widget is there.
    void click(QWidget* box)
    {
        // The user scrolls a box into sight before clicking it.
        for (QWidget* up = box->parentWidget(); up && up != &m_form; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                area->ensureWidgetVisible(box);
        QCoreApplication::processEvents();
        const QPoint at = clickPoint(box);
        QWidget* window = box->window();
        if (QWindow* handle = window->windowHandle())
            QTest::mouseClick(handle, Qt::LeftButton, {}, box->mapTo(window, at));
        else
            QTest::mouseClick(box, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        checkLeftBox();
    }

    // A combo box's list that an input opened is closed again; a fixed box
    // must not open it.
    void closeList(QWidget* box, bool fixed, const QString& input)
    {
        QCoreApplication::processEvents();
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        if (fixed)
            problem(
                QStringLiteral("%1 is read-only, yet %2 opens its list").arg(nameOf(box), input));
        if (auto* combo = qobject_cast<QComboBox*>(box))
            combo->hidePopup();
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        QCoreApplication::processEvents();
    }

    // One input into the focused box by its kind, and what it shows after.
    void tryBox(QWidget* box, Reach how)
    {
        Visit visit;
        visit.box = box;
        visit.name = nameOf(box);
        visit.kind = kindOf(box);
        visit.stored = storedAt(boundField(box));
        visit.fixed = meantFixed(box, visit.stored, m_rule.fixed);
        visit.before = shownText(box);
        if (visit.stored.valid()) {
            // A key typed over before is not yet in the database: the row is
            // read at the key it had when the walk began.
            const QVariantList key = m_keyAtStart.value(visit.stored.table, visit.stored.key);
            m_keyAtStart.insert(visit.stored.table, key);
            visit.stored.key = key;
            visit.storedBefore = db().scalar(visit.stored.sql(db().dialect()), key);
        }
        switch (visit.kind) {
        case BoxKind::List:
            pick(visit);
            break;
        case BoxKind::Check:
        case BoxKind::Radio:
            tick(visit, how);
            break;
        default:
            typeOver(visit, how);
            break;
        }
        QCoreApplication::processEvents();
        m_visits.append(visit);
        // A date box reads the typed text when it is left; the others show it at once.
        if (visit.kind != BoxKind::Date)
            checkShown(m_visits.last());
    }

    // Types the box's value over its text (selected as Tab selects it, or
    // by Ctrl+A after a click); a fixed box is given the keys that edit as
    // well.
    void typeOver(Visit& visit, Reach how)
    {
        const QString typed =
            m_rule.typed.value(visit.name, valueFor(visit.box, int(m_visits.size()) + 1));
        visit.input = QStringLiteral("%1 was typed over %2%3")
                          .arg(quoted(typed), quoted(visit.before),
                               how == Reach::Click ? QStringLiteral(" after a click") : QString());
        if (how == Reach::Click && visit.kind != BoxKind::Date)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        if (!visit.fixed) {
            TestSupport::typeKeys(QApplication::focusWidget(), typed);
            visit.expected = shownAfterTyping(visit.box, typed);
        } else {
            visit.expected = visit.before;
            fixedStep(visit, quoted(typed) + QStringLiteral(" was typed"),
                      [&] { TestSupport::typeKeys(QApplication::focusWidget(), typed); });
            pressKeys(visit, {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Up, Qt::Key_Down});
            fixedStep(visit, QStringLiteral("%1 was pasted").arg(quoted(typed)),
                      [&] { TestSupport::pasteInto(QApplication::focusWidget(), typed); });
            visit.input += QStringLiteral(", edited by keys and pasted over");
        }
        if (visit.stored.valid())
            visit.wanted = expectedStored(visit.stored, typed);
    }

    // Moves a look-up or choice to the next row of its list (the one before
    // at its end) and back: each step shows in the box and in the field of
    // a bound one, and the record keeps its value, so that a save the form
    // refuses for another choice (a payer of another kind) does not stop
    // the sweep. A box showing no row keeps the one it moved to. A fixed
    // box is given every key that moves or opens it.
    void pick(Visit& visit)
    {
        auto* combo = static_cast<QComboBox*>(visit.box.data());
        visit.expected = visit.before;
        if (visit.fixed) {
            visit.input = QStringLiteral("the arrow, paging and opening keys were pressed on %1")
                              .arg(quoted(visit.before));
            pressKeys(visit, {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp,
                              Qt::Key_End, Qt::Key_Home, Qt::Key_Space, Qt::Key_F4});
            return;
        }
        const int at = combo->currentIndex();
        const bool down = at + 1 < combo->count();
        const int next = down ? at + 1 : at - 1;
        if (next < 0 || next >= combo->count()) {
            visit.input = QStringLiteral("nothing to pick from");
            return;
        }
        const Qt::Key there = down ? Qt::Key_Down : Qt::Key_Up;
        const Qt::Key back = down ? Qt::Key_Up : Qt::Key_Down;
        visit.input =
            QStringLiteral("%1 was pressed on %2")
                .arg(QKeySequence(QKeyCombination(there)).toString(), quoted(visit.before));
        pressKeys(visit, {there});
        checkStep(visit, combo->itemText(next));
        if (at < 0) {
            visit.expected = combo->itemText(next);
            if (const auto* lookup = qobject_cast<DbLookupComboBox*>(boundWidget(combo));
                lookup && visit.stored.valid())
                visit.wanted = storedText(visit.stored, lookup->keyValue());
            return;
        }
        visit.input +=
            QStringLiteral(", then %1").arg(QKeySequence(QKeyCombination(back)).toString());
        pressKeys(visit, {back});
    }

    // Space on a check box or radio button reached by Tab, a click on one
    // by the click round. An editable check box turns over and back, a
    // radio button goes down and the one down before is pressed again, each
    // step shown in the box and in the field of a bound one; a fixed one
    // stays as it was.
    void tick(Visit& visit, Reach how)
    {
        auto* button = static_cast<QAbstractButton*>(visit.box.data());
        const QString press =
            how == Reach::Tab ? QStringLiteral("Space was pressed") : QStringLiteral("a click");
        visit.input = QStringLiteral("%1 on it while it was %2").arg(press, visit.before);
        visit.expected = visit.before;
        const bool was = button->isChecked();
        if (visit.fixed) {
            fixedStep(visit, press, [&] { pressButton(button, how); });
            return;
        }
        pressButton(button, how);
        if (visit.kind == BoxKind::Check) {
            checkStep(visit, was ? QStringLiteral("clear") : QStringLiteral("ticked"));
            visit.input += QStringLiteral(" twice");
            pressButton(button, how);
            return;
        }
        checkStep(visit, QStringLiteral("ticked"));
        QAbstractButton* downBefore = nullptr;
        for (QWidget* other : radioGroupOf(button))
            if (other != button && m_downBefore.contains(other))
                downBefore = static_cast<QAbstractButton*>(other);
        if (was || !downBefore) {
            visit.expected = QStringLiteral("ticked");
            if (auto* group = qobject_cast<DbRadioGroup*>(boundWidget(button));
                group && visit.stored.valid())
                visit.wanted = storedText(visit.stored, codeOf(*group, button));
            return;
        }
        visit.input += QStringLiteral(", then on %1").arg(nameOf(downBefore));
        visit.expected = QStringLiteral("clear");
        click(downBefore);
        if (how == Reach::Tab)
            button->setFocus(Qt::TabFocusReason);
    }

    void pressButton(QAbstractButton* button, Reach how)
    {
        if (how == Reach::Tab) {
            QTest::keyClick(button, Qt::Key_Space);
            QCoreApplication::processEvents();
        } else {
            click(button);
        }
    }

    // One step of an input into an editable box: what the box shows, and
    // that the field of a bound one holds what the box shows.
    void checkStep(const Visit& visit, const QString& expected)
    {
        const QString after = shownText(visit.box);
        if (after != expected) {
            problem(QStringLiteral("%1 shows \"%2\" after %3").arg(visit.name, after, visit.input));
            return;
        }
        const Field* field = boundField(visit.box);
        QWidget* bound = boundWidget(visit.box);
        QVariant meant;
        if (const auto* lookup = qobject_cast<DbLookupComboBox*>(bound))
            meant = lookup->keyValue();
        else if (const auto* check = qobject_cast<DbCheckBox*>(bound))
            meant =
                after == QLatin1String("ticked") ? check->valueChecked() : check->valueUnchecked();
        else if (const auto* group = qobject_cast<DbRadioGroup*>(bound))
            meant = codeOf(*group, static_cast<QAbstractButton*>(visit.box.data()));
        if (field && !meant.isNull() && field->Value().toString() != meant.toString() &&
            field->Value().toDouble() != meant.toDouble())
            problem(QStringLiteral("%1 shows \"%2\", yet its field holds \"%3\" after %4")
                        .arg(visit.name, after, field->Value().toString(), visit.input));
    }

    // Presses keys into the focused box while it holds the focus; a list
    // one of them opened is closed again. A fixed box is looked at after
    // each key, so that keys undoing each other (End, Home) hide nothing.
    void pressKeys(Visit& visit, std::initializer_list<Qt::Key> keys)
    {
        for (Qt::Key key : keys) {
            if (focusedBox() != visit.box)
                return;
            const QString keyName = QKeySequence(QKeyCombination(key)).toString();
            const auto press = [&] {
                QTest::keyClick(QApplication::focusWidget(), key);
                closeList(visit.box, visit.fixed, keyName);
            };
            if (visit.fixed)
                fixedStep(visit, keyName + QStringLiteral(" was pressed"), press);
            else
                press();
        }
    }

    // One input into a fixed box, looked at at once, so that inputs undoing
    // each other (End, Home) hide nothing; the first that changes what the
    // box shows is reported.
    void fixedStep(Visit& visit, const QString& input, const std::function<void()>& act)
    {
        const QString prior = visit.box ? shownText(visit.box) : QString();
        act();
        QCoreApplication::processEvents();
        if (visit.faulted || !visit.box)
            return;
        const QString shown = shownText(visit.box);
        if (shown == prior)
            return;
        visit.faulted = true;
        problem(QStringLiteral("%1 is read-only, yet shows \"%2\" after %3 on \"%4\"")
                    .arg(visit.name, shown, input, prior));
    }

    // What the box shows once it took the input (a date box: once left).
    void checkShown(Visit& visit)
    {
        visit.shownChecked = true;
        if (!visit.box || visit.faulted)
            return;
        const QString after = shownText(visit.box);
        if (after != visit.expected)
            problem(QStringLiteral("%1 %2 \"%3\" after %4")
                        .arg(visit.name,
                             visit.fixed ? QStringLiteral("is read-only, yet shows")
                                         : QStringLiteral("shows"),
                             after, visit.input));
    }

    // The box tried last, once the focus has left it.
    void checkLeftBox()
    {
        if (m_visits.isEmpty())
            return;
        Visit& last = m_visits.last();
        if (!last.shownChecked && last.box && !last.box->hasFocus() &&
            !last.box->isAncestorOf(QApplication::focusWidget()))
            checkShown(last);
    }

    // Tab out of the box tried last, so that a date box reads what it took.
    void leaveLastBox()
    {
        if (m_visits.isEmpty() || m_visits.last().shownChecked)
            return;
        if (QWidget* focused = QApplication::focusWidget()) {
            QTest::keyClick(focused, Qt::Key_Tab);
            QCoreApplication::processEvents();
            checkLeftBox();
        }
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
    QSet<QWidget*> m_reached, m_tried;
    QSet<QWidget*> m_shownToTab; // the boxes shown while Tab went round
    QList<Visit> m_visits;
    QHash<QString, QVariantList> m_keyAtStart; // by table
    QSet<QWidget*> m_downBefore;               // radio buttons down when the walk began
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
