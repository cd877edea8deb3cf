#pragma once

#include "platform/ui/ModalResult.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <typeindex>
#include <utility>
#include <vector>

class Dataset;

// Base of every form of the program. `Hint` carries the caller's mode
// ("New", "Edit", "Select", "ShowAll", ...) in and the form's answer ("Ok",
// "Selected", "Cancel", ...) out.
//
// A form's life is its opening and its closing, not its visibility: FormShow
// runs once when the form is shown after a real close (or for the first
// time), FormClose once on a real close (a command, the close box, Esc, a
// hide by the program). A minimise, "show desktop", another virtual desktop
// and the restore after them hide and show the window without either: the
// form keeps its row and what its boxes hold.
//
// A form that edits a record names its dataset (editedDataset). When a save
// ends with its outcome unknown, the dataset gives the record up (it may be
// in the database or not): the form then has nothing of its own left to save,
// and its boxes would show and edit whatever row the list now stands on. So,
// once the user has read why, every open form whose record was given up
// closes as its close box closes it, answering "Cancel": no "Зберегти" is left
// to save the record again blind or to write into another row.
// A save may commit a record of its own before the form's (a person, then
// the right holder): when that commit's outcome is unknown, the form's
// record would go on naming what the database may or may not hold, so the
// newest open form, the one whose command ran, closes the same way when it
// edits a record.
class TForm : public QDialog
{
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    QString Hint;

    // Shows the form modally through the Dialogs service; returns the modal result.
    int ShowModal();
    // Closes a modal form with a result (mrOk, mrCancel, ...).
    void setModalResult(int result);
    int modalResult() const { return result(); }
    // Between FormShow and FormClose.
    bool isOpen() const { return m_open; }

    void done(int result) override;

    // Closes each open form whose record was given up since it opened,
    // newest first, and after an error that left a commit's outcome unknown
    // the newest open form when it edits a record. The program's error
    // display calls it after each error it has shown.
    static void closeFormsAfterError(bool commitInDoubt);

protected:
    // The dataset whose current record the form edits; none by default.
    virtual Dataset* editedDataset() const { return nullptr; }

    // Once per opening, after the window is shown.
    virtual void FormShow() {}
    // Once per opening, on the real close, before the window is hidden.
    virtual void FormClose() {}
    // What a shared base of several forms does right before their FormShow
    // and FormClose (puts its row into the state the mode asks for, cancels
    // a row left without an answer).
    virtual void beforeFormShow() {}
    virtual void beforeFormClose() {}

    void showEvent(QShowEvent* event) final;
    void hideEvent(QHideEvent* event) final;

private:
    void closeOpening();
    bool recordGivenUp() const;
    bool editsRecord() const;
    static QList<QPointer<TForm>>& openForms();

    bool m_open = false;
    // The edited dataset as the form opened, and how many records it had
    // given up then.
    QPointer<Dataset> m_edited;
    quint64 m_givenUpAtOpening = 0;
};

// The program's long-lived forms: each is created on first use and kept until
// the application ends, as the journal's global form variables are.
class FormRegistry
{
public:
    template <class F> static F& get()
    {
        for (auto& [type, form] : entries())
            if (type == std::type_index(typeid(F)) && form)
                return static_cast<F&>(*form);
        F* form = new F();
        entries().emplace_back(std::type_index(typeid(F)), form);
        return *form;
    }

    template <class F> static bool exists()
    {
        for (auto& [type, form] : entries())
            if (type == std::type_index(typeid(F)) && form)
                return true;
        return false;
    }

    // Makes the kept form of class F reachable by its class name, so a
    // caller that links no header of F (a menu, a test) opens it by name.
    template <class F> static void registerName(const QString& className)
    {
        factories().emplace_back(className, []() -> TForm* { return &get<F>(); });
    }
    // The kept form registered under the class name, created on first use;
    // nullptr when no form has that name.
    static TForm* byName(const QString& className);
    static bool hasName(const QString& className);
    // Every class name registered, each once, in the order of registration.
    static QStringList names();
    // The form of that class name shown modally with the mode in its Hint;
    // nullptr (and nothing shown) when no form has that name.
    static TForm* showByName(const QString& className, const QString& hint);

    // Destroys every kept form, newest first; called before the application ends.
    static void destroyAll();

private:
    static std::vector<std::pair<std::type_index, QPointer<QWidget>>>& entries();
    static std::vector<std::pair<QString, std::function<TForm*()>>>& factories();
};
