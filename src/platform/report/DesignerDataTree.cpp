/*
 * Builds the designer's side panel that lists what a report expression can name: a tree of items
 * over a read-only label. Each insertable item stores its expression, its description and, for
 * functions, a cursor offset in custom data roles. The constructor wires the panel up: choosing an
 * item shows its description in the label, and a double-click or Enter emits insertRequested with
 * the current item's expression and offset. reload clears the tree and rebuilds the headings in a
 * fixed order: datasets, variables, then functions.
 */
#include "platform/report/DesignerDataTree.h"

#include "platform/report/MemoText.h"
#include "platform/report/Report.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace report {

namespace {

// Roles start at Qt::UserRole so they stay clear of Qt's own roles; an item with no CursorBackRole
// set reads 0 through toInt.
enum Role
{
    ExpressionRole = Qt::UserRole,
    DescriptionRole,
    CursorBackRole,
};

// A heading has no role data, so expressionOf gives it an empty expression and the insert handler
// ignores it.
QTreeWidgetItem* heading(QTreeWidget* tree, const QString& text)
{
    auto* item = new QTreeWidgetItem(tree, {text});
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    return item;
}

// The description doubles as the tooltip; passing an empty expression makes a grouping node (a
// dataset or a category) that cannot be inserted.
QTreeWidgetItem* entry(QTreeWidgetItem* parent, const QString& text, const QString& expression,
                       const QString& description)
{
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, ExpressionRole, expression);
    item->setData(0, DescriptionRole, description);
    item->setToolTip(0, description);
    return item;
}

// Enter on an item inserts it, as a double-click does.
class EnterFilter : public QObject
{
public:
    using QObject::QObject;
    // This must be set before the first key press reaches the filter, since calling an empty
    // std::function throws std::bad_function_call.
    std::function<void()> onEnter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onEnter();
                // Returning true consumes the key, so the tree does not process Return or Enter
                // itself.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

DesignerDataTree::DesignerDataTree(const Report& report, QWidget* parent)
    : QWidget(parent), m_report(report)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("dataTree"));
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description->setMinimumHeight(60);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_description);

    // The slot takes only the new current item; Qt lets it ignore the signal's second argument,
    // the previous item.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { showDescription(item); });
    // Double-click and Enter share this handler and both insert the current item; an item with an
    // empty expression emits nothing.
    const auto insert = [this] {
        const QTreeWidgetItem* item = m_tree->currentItem();
        if (!expressionOf(item).isEmpty())
            emit insertRequested(expressionOf(item), cursorBackOf(item));
    };
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, insert);
    // The filter is parented to this widget, so it is destroyed along with the panel.
    auto* filter = new EnterFilter(this);
    filter->onEnter = insert;
    m_tree->installEventFilter(filter);
    reload();
}

void DesignerDataTree::reload()
{
    m_tree->clear();
    addDatasets();
    addVariables();
    addFunctions();
    // Nothing is chosen right after a rebuild, so the label is emptied.
    showDescription(nullptr);
}

void DesignerDataTree::addDatasets()
{
    // For a dataset named Orders with a field Total, the field item inserts Orders."Total", and
    // the same text serves as its description.
    QTreeWidgetItem* top = heading(m_tree, QStringLiteral("Дані"));
    for (const QString& name : m_report.datasetNames()) {
        // This relies on m_report.dataset returning a dataset for every name that datasetNames
        // lists; the result is dereferenced without a check.
        const ReportDataset* dataset = m_report.dataset(name);
        QTreeWidgetItem* node = entry(top, name, QString(), QString());
        for (const QString& field : dataset->fieldNames()) {
            const QString expression = QStringLiteral("%1.\"%2\"").arg(name, field);
            entry(node, field, expression, expression);
        }
    }
    top->setExpanded(true);
}

void DesignerDataTree::addVariables()
{
    QTreeWidgetItem* top = heading(m_tree, QStringLiteral("Змінні"));
    // A template variable inserts as its bare name; its description shows the expression it is
    // defined by.
    for (const ReportVariable& variable : m_report.reportTemplate().variables)
        entry(top, variable.name, variable.name,
              QStringLiteral("%1 = %2").arg(variable.name, variable.expression));
    top->setExpanded(true);

    QTreeWidgetItem* script = heading(m_tree, QStringLiteral("Змінні скрипту"));
    const ScriptVariables& variables = m_report.scriptVariables();
    // Script variables are sorted case-insensitively; the description reads "name: type", or just
    // the name when the type is empty.
    QStringList names = variables.names();
    names.sort(Qt::CaseInsensitive);
    for (const QString& name : names) {
        const QString type = variables.type(name);
        entry(script, name, name, type.isEmpty() ? name : QStringLiteral("%1: %2").arg(name, type));
    }

    QTreeWidgetItem* system = heading(m_tree, QStringLiteral("Системні змінні"));
    entry(system, systemNames::page, systemNames::page, QStringLiteral("Номер сторінки"));
    entry(system, systemNames::totalPages, systemNames::totalPages,
          QStringLiteral("Кількість сторінок"));
    entry(system, systemNames::line, systemNames::line,
          QStringLiteral("Номер рядка в бенді даних"));
    entry(system, QStringLiteral("Date"), QStringLiteral("Date"), QStringLiteral("Поточна дата"));
}

void DesignerDataTree::addFunctions()
{
    QTreeWidgetItem* top = heading(m_tree, QStringLiteral("Функції"));
    // Category nodes are created on first use under their title, and an empty category falls under
    // a shared fallback title.
    QHash<QString, QTreeWidgetItem*> categories;
    const auto categoryItem = [&](const QString& category) {
        const QString title = category.isEmpty() ? QStringLiteral("Інші") : category;
        QTreeWidgetItem*& item = categories[title];
        if (!item)
            item = entry(top, title, QString(), QString());
        return item;
    };
    // Creating every listed category first fixes the node order to that list; a function whose
    // category is not listed gets its node appended when that function is reached.
    for (const QString& category : m_report.functions().categories())
        categoryItem(category);
    for (const ReportFunction& function : m_report.functions().functions()) {
        QString description = function.declaration;
        // The description is appended on a new line only when the declaration has no "//" in it;
        // otherwise the declaration is shown alone.
        if (!function.description.isEmpty() && !function.declaration.contains(QStringLiteral("//")))
            description += QLatin1Char('\n') + function.description;
        QTreeWidgetItem* item = entry(categoryItem(function.category), function.name,
                                      function.name + QStringLiteral("()"), description);
        // A function with parameters inserts as "name()" with offset 1, which puts the cursor
        // between the brackets; one without parameters leaves the cursor after ")".
        item->setData(0, CursorBackRole, function.parameters.empty() ? 0 : 1);
    }
}

void DesignerDataTree::showDescription(const QTreeWidgetItem* item)
{
    m_description->setText(item ? item->data(0, DescriptionRole).toString() : QString());
}

QString DesignerDataTree::expressionOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, ExpressionRole).toString() : QString();
}

int DesignerDataTree::cursorBackOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, CursorBackRole).toInt() : 0;
}

} // namespace report
