/*
 * Translates a top-level form's texts from a language file that the machine settings name.
 * LoadFormLanguage finds the form by object name and reads that form's section of the Windows-1251
 * file through a UTF-8 temporary copy. It then walks every descendant object and chooses a
 * translator by exact class name. Each translator builds keys from the object name, such as
 * Name.Caption, Name.Hint or Name.Tabs[i], and sets a text only when the section holds that key. A
 * missing key leaves the built-in text as it is.
 */
#include "common/FormLanguage.h"

#include "common/StringSettings.h"
#include "platform/settings/IniFile.h"
#include "platform/text/CodePage.h"
#include "platform/ui/TForm.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

const QString kSettingsKey = QStringLiteral("\\SOFTWARE\\Pelora 2");

// The language file the settings choose, or empty when the texts stay.
QString languageFilePath()
{
    // The language defaults to rus, which keeps the built-in texts; any other value is lower-cased
    // and names the file.
    const QString language = ReadRegString(Registry::Root::LocalMachine, kSettingsKey,
                                           QStringLiteral("Language"), QStringLiteral("rus"))
                                 .toLower();
    if (language == QLatin1String("rus"))
        return QString();
    QString folder = ReadRegString(Registry::Root::LocalMachine, kSettingsKey,
                                   QStringLiteral("ProgramDirectory"), QString());
    // A trailing separator is cut so the folder joins the file name with exactly one.
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString path = folder + QStringLiteral("/Pelora2_") + language + QStringLiteral(".lng");
    // A language whose file is absent behaves like rus.
    return QFileInfo::exists(path) ? path : QString();
}

// One form's section of a Windows-1251 language file, read through a UTF-8
// copy so that the profile rules of IniFile apply unchanged.
class LanguageSection
{
public:
    LanguageSection(const QString& path, QString section) : m_section(std::move(section))
    {
        QString text;
        // A read or temporary-file failure leaves m_ini null, so every find returns nothing and no
        // text changes.
        if (!CodePage::readFile1251(path, text) || !m_copy.open())
            return;
        // Closed before IniFile opens it by name; the temporary file lives on as a member, so the
        // copy exists as long as the section.
        m_copy.write(text.toUtf8());
        m_copy.close();
        m_ini = std::make_unique<IniFile>(m_copy.fileName());
    }

    std::optional<QString> find(const QString& key) const
    {
        // Tested with valueExists so that a key present with an empty value still applies, as an
        // empty text.
        if (!m_ini || !m_ini->valueExists(m_section, key))
            return std::nullopt;
        return m_ini->readString(m_section, key, QString());
    }

private:
    QString m_section;
    QTemporaryFile m_copy;
    std::unique_ptr<IniFile> m_ini;
};

template <class Apply> void applyKey(const LanguageSection& texts, const QString& key, Apply apply)
{
    if (const std::optional<QString> text = texts.find(key))
        apply(*text);
}

QString indexedKey(const QString& name, const char* list, qsizetype index, const char* tail = "")
{
    // For name Grid, list Columns, index 2 and tail .Title.Caption this gives
    // Grid.Columns[2].Title.Caption.
    return QStringLiteral("%1.%2[%3]%4")
        .arg(name, QLatin1String(list), QString::number(index), QLatin1String(tail));
}

// Sets one text of a component from its key.
template <class Component>
void setText(const LanguageSection& texts, const QString& key, QObject* object,
             void (Component::*setter)(const QString&))
{
    // The object is cast to the class that owns the setter; the translator table pairs each class
    // name with a matching setter.
    applyKey(texts, key, [&](const QString& t) { (static_cast<Component*>(object)->*setter)(t); });
}

QString caption(const QString& name)
{
    return name + QStringLiteral(".Caption");
}

// A tool button on a tool bar carries a hint only; a free one is a speed
// button with a hint and a caption.
void translateToolButton(QObject* object, const QString& name, const LanguageSection& texts)
{
    setText(texts, name + QStringLiteral(".Hint"), object, &QWidget::setToolTip);
    // A button whose parent is a tool bar keeps its caption; only its hint is translated.
    if (!qobject_cast<QToolBar*>(object->parent()))
        setText(texts, caption(name), object, &QAbstractButton::setText);
}

void translateTabBar(QObject* object, const QString& name, const LanguageSection& texts)
{
    auto* tabs = static_cast<QTabBar*>(object);
    // Tabs are keyed Name.Tabs[i] by position, counting from 0.
    for (int i = 0; i < tabs->count(); ++i)
        applyKey(texts, indexedKey(name, "Tabs", i),
                 [&](const QString& t) { tabs->setTabText(i, t); });
}

// Panels of a status bar are the labels placed on it, in order.
void translateStatusBar(QObject* object, const QString& name, const LanguageSection& texts)
{
    // Only QLabel objects that are direct children count, in child order, keyed
    // Name.Panels[i].Text.
    const QList<QLabel*> panels = object->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < panels.size(); ++i)
        applyKey(texts, indexedKey(name, "Panels", i, ".Text"),
                 [&](const QString& t) { panels.at(i)->setText(t); });
}

void translateGrid(QObject* object, const QString& name, const LanguageSection& texts)
{
    QAbstractItemModel* model = static_cast<QTableView*>(object)->model();
    // A grid without a model has no columns to title.
    if (!model)
        return;
    for (int i = 0; i < model->columnCount(); ++i)
        applyKey(texts, indexedKey(name, "Columns", i, ".Title.Caption"),
                 [&](const QString& t) { model->setHeaderData(i, Qt::Horizontal, t); });
}

// A group of radio buttons: its items are the buttons, in order.
void translateRadioGroup(QObject* object, const QString& name, const LanguageSection& texts)
{
    // Searches all descendants, not only direct children, numbering the buttons as Name.Items[i].
    const QList<QRadioButton*> items = object->findChildren<QRadioButton*>();
    for (qsizetype i = 0; i < items.size(); ++i)
        applyKey(texts, indexedKey(name, "Items", i),
                 [&](const QString& t) { items.at(i)->setText(t); });
}

// A page of a tab widget is a tab sheet; its caption is the tab's text.
void translateTabPage(QObject* object, const QString& name, const LanguageSection& texts)
{
    auto* page = static_cast<QWidget*>(object);
    // Expects the page's parent to be a QStackedWidget held by a QTabWidget; any other plain
    // QWidget fails the check and is left alone.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return;
    applyKey(texts, caption(name),
             [&](const QString& t) { tabs->setTabText(tabs->indexOf(page), t); });
}

using Translator = void (*)(QObject*, const QString&, const LanguageSection&);

// Translators by exact class name: a descendant class is left as it is.
const QHash<QString, Translator>& translators()
{
    // Lookup is by exact class name, so the QWidget entry reaches only plain QWidget objects such
    // as tab pages; DbGrid needs its own entry even though it shares the grid translator.
    static const QHash<QString, Translator> table = {
        {QStringLiteral("QLabel"),
         [](QObject* o, const QString& n, const LanguageSection& t) {
             setText(t, caption(n), o, &QLabel::setText);
         }},
        {QStringLiteral("QPushButton"),
         [](QObject* o, const QString& n, const LanguageSection& t) {
             setText(t, caption(n), o, &QAbstractButton::setText);
         }},
        {QStringLiteral("QLineEdit"),
         [](QObject* o, const QString& n, const LanguageSection& t) {
             setText(t, n + QStringLiteral(".Text"), o, &QLineEdit::setText);
         }},
        {QStringLiteral("QAction"),
         [](QObject* o, const QString& n, const LanguageSection& t) {
             setText(t, caption(n), o, &QAction::setText);
         }},
        {QStringLiteral("QMenu"),
         [](QObject* o, const QString& n, const LanguageSection& t) {
             setText(t, caption(n), o, &QMenu::setTitle);
         }},
        {QStringLiteral("QToolButton"), translateToolButton},
        {QStringLiteral("QTabBar"), translateTabBar},
        {QStringLiteral("QStatusBar"), translateStatusBar},
        {QStringLiteral("QTableView"), translateGrid},
        {QStringLiteral("DbGrid"), translateGrid},
        {QStringLiteral("QGroupBox"), translateRadioGroup},
        {QStringLiteral("QWidget"), translateTabPage},
    };
    return table;
}

QWidget* findForm(const QString& formName)
{
    // Takes the first top-level widget whose object name equals the form name; with none, the
    // caller translates nothing.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->objectName() == formName)
            return window;
    return nullptr;
}

} // namespace

void LoadFormLanguage(const QString& formName)
{
    const QString path = languageFilePath();
    if (path.isEmpty())
        return;
    QWidget* form = findForm(formName);
    if (!form)
        return;
    const LanguageSection texts(path, formName);
    // The window title is set only for a form whose direct base class is TForm.
    if (form->metaObject()->superClass() == &TForm::staticMetaObject)
        applyKey(texts, QStringLiteral("Caption"),
                 [&](const QString& t) { form->setWindowTitle(t); });
    // findChildren is recursive, so nested components are translated too.
    const QList<QObject*> components = form->findChildren<QObject*>();
    for (QObject* component : components) {
        const QString name = component->objectName();
        const Translator translate =
            translators().value(QLatin1String(component->metaObject()->className()));
        // Objects without a name are skipped, because no key can be built for them.
        if (!name.isEmpty() && translate)
            translate(component, name, texts);
    }
}
