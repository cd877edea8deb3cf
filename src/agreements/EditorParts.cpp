/*
 * Helpers shared by the agreement editors: they wire the declension buttons, build the floating
 * suggestion panel, refill combo boxes from SQL and show a firm's representative.
 * showRepresentative calls refillFromSql to reset the position and basis lists before it sets
 * their edit text. It then reads the person and the staff link through DM1, and the position and
 * basis names from DM2's directory tables.
 */
#include "agreements/EditorParts.h"

#include "data/Data1.h"
#include "data/Data2.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace EditorParts {

void connectDeclension(QWidget* form, const CustomerDeclension& lines,
                       const std::function<bool()>& firmCustomer,
                       const std::function<void()>& beforeDecline)
{
    // The box, source and flags are captured by value into each slot, since `on` and its
    // parameters end when connectDeclension returns.
    const auto on = [&](const DeclensionLine& line, QLineEdit* source, bool mayBeFirm,
                        bool dative) {
        QLineEdit* box = line.first;
        QObject::connect(line.second, &QToolButton::clicked, form, guarded([=] {
                             const QString name = source->text();
                             // mayBeFirm is false for the representative, so his name is always
                             // declined and firmCustomer is not asked.
                             const bool asIs = mayBeFirm && firmCustomer();
                             beforeDecline();
                             declineInto(box, name, asIs, dative);
                         }));
    };
    on(lines.customerDative, lines.customer, true, true);
    on(lines.customerGenitive, lines.customer, true, false);
    on(lines.representativeDative, lines.representative, false, true);
    on(lines.representativeGenitive, lines.representative, false, false);
}

QFrame* suggestionPanel(QWidget* form, QListWidget*& list)
{
    auto* panel = new QFrame(form);
    panel->setObjectName(QStringLiteral("PanelListUsers"));
    panel->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    // The caller gets the list through the reference parameter; the panel is its parent.
    list = new QListWidget(panel);
    list->setObjectName(QStringLiteral("lbUserName"));
    layout->addWidget(list);
    panel->resize(320, 160);
    // Starts hidden at 320x160; showUnder later moves it under a box and widens it to that box.
    panel->hide();
    return panel;
}

void refillFromSql(QComboBox* box, const QString& sql)
{
    QStringList names;
    DM2()->FillListFromSql(sql, names, true, true);
    // The box's signals stay blocked during clear and refill, so handlers on its index or text do
    // not fire for the rebuilt list.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(names);
    // Index -1 shows no item; an editable box also gets an empty edit text.
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

void showRepresentative(const RepresentativeBoxes& boxes, bool firmCustomer, int firm, int person)
{
    // These boxes are cleared for every kind of customer; only a firm gets them filled again
    // below.
    for (QLineEdit* edit : {boxes.code, boxes.family, boxes.familyDative, boxes.familyGenitive,
                            boxes.positionGenitive})
        edit->clear();
    refillFromSql(boxes.position, QStringLiteral("Select Name From TypeWorking Order By Name"));
    refillFromSql(boxes.basis,
                  QStringLiteral("Select Name_Who From TypeActivity Order By Name_Who"));
    if (!firmCustomer)
        return;
    TDM1& dm1 = *DM1();
    TDM2& dm2 = *DM2();
    // When the person is not found, the name boxes stay empty, but the staff link is still looked
    // up.
    if (dm1.SeekPeopleId(person)) {
        const Dataset& found = *dm1.QsPeople;
        boxes.code->setText(found.FieldByName(QStringLiteral("Taxcode")).AsString());
        boxes.family->setText(found.FieldByName(QStringLiteral("Family")).AsString());
        boxes.familyDative->setText(found.FieldByName(QStringLiteral("Family2")).AsString());
        boxes.familyGenitive->setText(found.FieldByName(QStringLiteral("Family3")).AsString());
    }
    const TDM1::StaffLink link = dm1.StaffLinkOf(firm, person);
    // Blocks only the position box, so its edit-text handlers do not react to this fill.
    const QSignalBlocker quiet(boxes.position);
    // A Null position or basis in the staff link, or one missing from its directory, leaves that
    // box empty.
    if (!link.position.isNull() &&
        dm2.TbTypeWorking->Locate(QStringLiteral("ID_TypeWorking"), link.position)) {
        boxes.position->setEditText(
            dm2.TbTypeWorking->FieldByName(QStringLiteral("Name")).AsString());
        boxes.positionGenitive->setText(
            dm2.TbTypeWorking->FieldByName(QStringLiteral("Name3")).AsString());
    }
    if (!link.basis.isNull() &&
        dm2.TbTypeActivity->Locate(QStringLiteral("ID_TypeActivity"), link.basis))
        boxes.basis->setEditText(
            dm2.TbTypeActivity->FieldByName(QStringLiteral("Name_Who")).AsString());
}

} // namespace EditorParts
