#pragma once

#include "data/JournalFixture.h"
#include "support/ScriptedDialogs.h"

#include "directories/DirectoryForms.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"

#include <QPushButton>
#include <QTest>

#include <functional>

// The program's data modules on a fresh catalogue, with the directory forms
// registered as at start-up. The kept forms work on the modules' datasets,
// so they go before the modules do.
class DirectoryFixture
{
public:
    DirectoryFixture() : DirectoryFixture([](JournalFixture&) {}) {}
    // `prepare` runs on the catalogue before the modules start.
    explicit DirectoryFixture(const std::function<void(JournalFixture&)>& prepare)
    {
        registerOnce();
        prepare(f);
        f.start();
    }
    ~DirectoryFixture() { FormRegistry::destroyAll(); }
    DirectoryFixture(const DirectoryFixture&) = delete;
    DirectoryFixture& operator=(const DirectoryFixture&) = delete;

    static void registerOnce()
    {
        static bool registered = false;
        if (!registered)
            registerDirectoryForms();
        registered = true;
    }

    JournalFixture f;
};

// A modal form's driver for the dialog script; the checks inside may stop it early.
template <class Body> std::function<int(QDialog&)> drive(Body body)
{
    return [body](QDialog& dialog) mutable {
        body(dialog);
        return 0;
    };
}

// A kept form by class name, as the form registry gives it.
template <class Form> Form& formNamed(const QString& className)
{
    TForm* form = FormRegistry::byName(className);
    if (!form)
        qFatal("no form %s", qPrintable(className));
    return *static_cast<Form*>(form);
}

// Types a value into a field's box as a user does: text into a line or memo
// box, a list entry chosen by its text.
inline void fill(DirectoryEditForm& form, const QString& field, const QString& text)
{
    QWidget* editor = form.editorOf(field);
    QVERIFY2(editor, qPrintable(field));
    if (auto* combo = qobject_cast<DbLookupComboBox*>(editor)) {
        const int index = combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        return;
    }
    editor->setFocus();
    if (auto* edit = qobject_cast<DbEdit*>(editor)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    } else if (auto* memo = qobject_cast<DbMemo*>(editor)) {
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
    }
    TestSupport::typeText(editor, text);
}

inline void save(DirectoryEditForm& form)
{
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
}
