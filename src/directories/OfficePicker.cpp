/*
 * Builds custom edit fields that show an office (a firm) or a person by key, with the looked-up
 * name beside the key and a "..." button that picks from the firm or staff list. `office` and
 * `person` each set a builder that makes an OfficeBox, passing a function that names the current
 * value and a pick function that writes the chosen key into the edited row. The box redraws the
 * name whenever the form's DataSource moves, changes or changes state, but only while it is
 * visible. Every pick runs inside `keepingTerritory`, so the territory tables' position is saved
 * before it.
 */
#include "directories/OfficePicker.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/DirectoryForms.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

const QString kFirmList = QStringLiteral("TListFirm");
const QString kStaffList = QStringLiteral("TListWorking");
const QString kIdFirm = QStringLiteral("ID_Firm");
const QString kIdPeople = QStringLiteral("ID_People");

bool seekFirm(const QVariant& firm)
{
    TDM1* dm1 = DM1();
    // A null key or a missing DM1 module counts as not found, without calling SeekFirmId.
    return dm1 && !firm.isNull() && dm1->SeekFirmId(firm.toInt());
}

QString firmName(const QVariant& firm)
{
    // Reads Name_Who from QsFirm, where SeekFirmId leaves the firm it found.
    return seekFirm(firm) ? DM1()->QsFirm->FieldByName(QStringLiteral("Name_Who")).AsString()
                          : QString();
}

// A person's name is looked up only when the office is found.
QString personName(const QVariant& office, const QVariant& person)
{
    // A null person key, or a person the seek does not find, also gives an empty name.
    if (!seekFirm(office) || person.isNull() || !DM1()->SeekPeopleId(person.toInt()))
        return QString();
    return DM1()->QsPeople->FieldByName(QStringLiteral("Family")).AsString();
}

// Runs a pick between keeping and restoring the territory's position.
void keepingTerritory(DirectoryEditForm& form, const QString& levelKey,
                      const std::function<void()>& pick)
{
    TDM2& dm2 = *DM2();
    // The position is saved before the pick, which may move the territory tables. It is restored
    // only when the level key of the edited row ends up with a value other than the one it had
    // before.
    dm2.SaveKuatuPosition();
    const QVariant before = form.dataset().FieldByName(levelKey).Value();
    pick();
    if (form.dataset().FieldByName(levelKey).Value() != before)
        dm2.RestoreKuatuPosition();
}

class OfficeBox : public QWidget
{
public:
    using NameOf = std::function<QString(const Dataset&)>;

    OfficeBox(DirectoryEditForm& form, const EditField& field, NameOf nameOf, QString list,
              std::function<void(DirectoryEditForm&)> pick)
        : m_form(form), m_nameOf(std::move(nameOf)), m_list(std::move(list))
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* key = new DbText;
        key->setObjectName(QStringLiteral("Key_") + field.field);
        key->setDataSource(form.source());
        key->setDataField(field.field);
        // Eight digits wide plus 12 pixels, so a key of up to eight digits fits.
        key->setFixedWidth(key->fontMetrics().horizontalAdvance(u'0') * 8 + 12);
        m_name = new QLineEdit;
        m_name->setObjectName(QStringLiteral("Name_") + field.field);
        m_name->setReadOnly(true);
        m_button = new QToolButton;
        m_button->setObjectName(QStringLiteral("Pick_") + field.field);
        m_button->setText(QStringLiteral("..."));
        m_button->setToolTip(field.label);
        row->addWidget(key);
        row->addWidget(m_name, 1);
        row->addWidget(m_button);
        connect(m_button, &QToolButton::clicked, this,
                [this, pick] { Application::guarded([&] { pick(m_form); }); });
        DataSource* source = form.source();
        for (auto signal : {&DataSource::scrolled, &DataSource::dataChanged})
            connect(source, signal, this, &OfficeBox::refresh);
        connect(source, &DataSource::recordChanged, this, &OfficeBox::refresh);
        connect(source, &DataSource::stateChanged, this, &OfficeBox::refresh);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // The button is enabled only when the list it opens is registered; this is checked each
        // time the box is shown.
        m_button->setEnabled(FormRegistry::hasName(m_list));
        refresh();
    }

private:
    void refresh()
    {
        // A hidden box does nothing; showEvent refreshes it when it appears. Lookups that throw
        // leave the name empty.
        if (!isVisible())
            return;
        QString name;
        Application::guarded([&] {
            if (m_form.dataset().Active())
                name = m_nameOf(m_form.dataset());
        });
        m_name->setText(name);
        // Shows the start of a long name rather than its end.
        m_name->setCursorPosition(0);
    }

    DirectoryEditForm& m_form;
    NameOf m_nameOf;
    QString m_list;
    QLineEdit* m_name;
    QToolButton* m_button;
};

EditField customField(const QString& field, const QString& label)
{
    return Fields::make(field, label, FieldWidget::Custom);
}

} // namespace

namespace OfficePicker {

EditField office(const QString& field, const QString& label, const QString& head,
                 const QString& levelKey)
{
    EditField f = customField(field, label);
    f.build = [field, head, levelKey](DirectoryEditForm& form, const EditField& self) -> QWidget* {
        auto nameOf = [field](const Dataset& d) { return firmName(d.FieldByName(field).Value()); };
        auto pick = [field, head, levelKey](DirectoryEditForm& edited) {
            keepingTerritory(edited, levelKey, [&] {
                TDM1& dm1 = *DM1();
                const QVariant current = edited.dataset().FieldByName(field).Value();
                // Makes the firm list open on the current firm; a null key leaves the list where
                // it was.
                if (!current.isNull())
                    dm1.QbFirm->Locate(kIdFirm, current);
                if (DirectoryForms::show(kFirmList, FormHint::Select) != FormHint::Ok)
                    return;
                // The edited row is put in edit state only after a firm is picked, so a cancelled
                // pick leaves the row untouched.
                edited.ensureEditing();
                Dataset& row = edited.dataset();
                row.FieldByName(field).setValue(dm1.QbFirm->FieldByName(kIdFirm).Value());
                // An office without a head field, such as the land office, stops after storing the
                // firm's key.
                if (head.isEmpty())
                    return;
                // The head is the firm's first employee, by hiring date.
                Dataset& staff = *dm1.TbWorking;
                // Takes the first row of TbWorking, the current firm's staff. Without any staff
                // the head field is cleared, so it never keeps the head of a firm no longer
                // chosen.
                if (staff.Active() && !staff.IsEmpty()) {
                    staff.First();
                    row.FieldByName(head).setValue(staff.FieldByName(kIdPeople).Value());
                } else {
                    row.FieldByName(head).Clear();
                }
            });
        };
        return new OfficeBox(form, self, nameOf, kFirmList, pick);
    };
    return f;
}

EditField person(const QString& field, const QString& label, const QString& officeField,
                 const QString& levelKey)
{
    EditField f = customField(field, label);
    f.build = [field, officeField, levelKey](DirectoryEditForm& form,
                                             const EditField& self) -> QWidget* {
        auto nameOf = [field, officeField](const Dataset& d) {
            return personName(d.FieldByName(officeField).Value(), d.FieldByName(field).Value());
        };
        auto pick = [field, officeField, levelKey](DirectoryEditForm& edited) {
            keepingTerritory(edited, levelKey, [&] {
                TDM1& dm1 = *DM1();
                const QVariant office = edited.dataset().FieldByName(officeField).Value();
                // Picking a person needs a stored office that QbFirm can find; otherwise the staff
                // list is not opened at all.
                if (office.isNull() || !dm1.QbFirm->Locate(kIdFirm, office))
                    return;
                if (DirectoryForms::show(kStaffList, QString()) != FormHint::Ok)
                    return;
                edited.ensureEditing();
                // The person's key comes from the row the staff list leaves current when it
                // answers "Ok".
                edited.dataset().FieldByName(field).setValue(
                    dm1.TbWorking->FieldByName(kIdPeople).Value());
            });
        };
        return new OfficeBox(form, self, nameOf, kStaffList, pick);
    };
    return f;
}

} // namespace OfficePicker
