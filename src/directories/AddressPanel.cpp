/*
 * Builds the address part of a directory edit form: the KUATU code edit with its four region names
 * and, when the texts ask for it, the street, house, block, flat and full-address edits, all bound
 * to the form's dataset. The names are redrawn from DM2 when the form is shown or activated, and
 * when the code field, the street field or a null field changes while the form is visible. Each
 * pick button first writes pending typing into the record, then reads fields and writes results
 * back through ensureEditing. Every handler runs inside Application::guarded, and afterNames, when
 * set, runs after each redraw.
 */
#include "directories/AddressPanel.h"

#include "common/TextParsing.h"
#include "data/Data2.h"
#include "data/PartyRules.h"
#include "directories/DirectoryForms.h"
#include "directories/FormParts.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kKuatu = QStringLiteral("ID_Kuatu");
const QString kStreet = QStringLiteral("ID_Street");
const QString kAddress = QStringLiteral("Address");

} // namespace

AddressPanel::AddressPanel(DirectoryEditForm& form, AddressPanelTexts texts, QWidget* parent)
    : QWidget(parent), m_form(form), m_texts(std::move(texts))
{
    setObjectName(QStringLiteral("AddressPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    buildCode();
    // Without street texts, the street widgets stay null, which is why ShowAddressNames checks
    // EditStreet. The other street handlers can only be reached through buttons that exist only
    // when it was built.
    if (m_texts.street)
        buildStreet();
    form.installEventFilter(this);
    connect(form.source(), &DataSource::recordChanged, this, [this](Field* field) {
        if (!m_form.isVisible())
            return;
        // A hidden form is skipped, since its Show event redraws the names anyway. Field names are
        // compared without regard to letter case.
        if (!field || field->FieldName().compare(kKuatu, Qt::CaseInsensitive) == 0 ||
            field->FieldName().compare(kStreet, Qt::CaseInsensitive) == 0)
            Application::guarded([this] { ShowAddressNames(); });
    });
}

void AddressPanel::buildCode()
{
    // The grid set in the constructor is the panel's layout, which this cast relies on.
    auto* grid = static_cast<QGridLayout*>(layout());
    KuatuEdit = FormParts::lineEdit(m_form, kKuatu, 12);
    KuatuButton = FormParts::pickButton(QStringLiteral("Pick_ID_Kuatu"), m_texts.codeHint);
    connect(KuatuButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { pickCode(); }); });
    auto* code = new QHBoxLayout;
    code->addWidget(KuatuEdit);
    code->addWidget(KuatuButton);
    code->addStretch();
    // Rows are added after any existing ones. On an empty grid, the code goes in row 0 and the
    // names in rows 1 and 2, and buildStreet then starts at row 3.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Код КУАТУ")), row, 0);
    grid->addLayout(code, row, 1, 1, 3);
    EditArea = FormParts::nameBox(QStringLiteral("EditArea"));
    EditRegion = FormParts::nameBox(QStringLiteral("EditRegion"));
    EditAdvice = FormParts::nameBox(QStringLiteral("EditAdvice"));
    EditPlace = FormParts::nameBox(QStringLiteral("EditPlace"));
    grid->addWidget(new QLabel(QStringLiteral("Область")), row + 1, 0);
    grid->addWidget(EditArea, row + 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Район")), row + 1, 2);
    grid->addWidget(EditRegion, row + 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Рада")), row + 2, 0);
    grid->addWidget(EditAdvice, row + 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Нас.пункт")), row + 2, 2);
    grid->addWidget(EditPlace, row + 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void AddressPanel::buildStreet()
{
    auto* grid = static_cast<QGridLayout*>(layout());
    int row = grid->rowCount();
    StreetEdit = FormParts::lineEdit(m_form, kStreet, 8);
    EditStreet = FormParts::nameBox(QStringLiteral("EditStreet"));
    StreetButton = FormParts::pickButton(QStringLiteral("Pick_ID_Street"), m_texts.streetHint);
    connect(StreetButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { pickStreet(); }); });
    auto* street = new QHBoxLayout;
    street->addWidget(StreetEdit);
    street->addWidget(EditStreet, 1);
    street->addWidget(StreetButton);
    grid->addWidget(new QLabel(QStringLiteral("Вулиця")), row, 0);
    grid->addLayout(street, row, 1, 1, 3);

    HouseEdit = FormParts::lineEdit(m_form, QStringLiteral("Num_House"), 8);
    BlockEdit = FormParts::lineEdit(m_form, QStringLiteral("Num_GrpHouse"), 8);
    FlatEdit = FormParts::lineEdit(m_form, QStringLiteral("Num_Flat"), 8);
    auto* house = new QHBoxLayout;
    const std::pair<const char*, DbEdit*> parts[] = {
        {"Будинок", HouseEdit}, {"Корпус", BlockEdit}, {"Квартира", FlatEdit}};
    for (const auto& [label, edit] : parts) {
        // The house edit gets no inline label because the row label already names it.
        if (edit != HouseEdit)
            house->addWidget(new QLabel(QString::fromUtf8(label)));
        house->addWidget(edit);
    }
    house->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Будинок")), row + 1, 0);
    grid->addLayout(house, row + 1, 1, 1, 3);

    AddressEdit = FormParts::lineEdit(m_form, kAddress);
    AddressButton = FormParts::pickButton(QStringLiteral("Pick_Address"), m_texts.addressHint);
    connect(AddressButton, &QPushButton::clicked, this,
            [this] { Application::guarded([this] { assembleAddress(); }); });
    auto* address = new QHBoxLayout;
    address->addWidget(AddressEdit, 1);
    address->addWidget(AddressButton);
    grid->addWidget(new QLabel(m_texts.addressLabel), row + 2, 0);
    grid->addLayout(address, row + 2, 1, 1, 3);
}

bool AddressPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_form &&
        (event->type() == QEvent::Show ||
         (event->type() == QEvent::ActivationChange && m_form.isActiveWindow())))
        Application::guarded([this] { ShowAddressNames(); });
    return QWidget::eventFilter(watched, event);
}

QString AddressPanel::fieldText(const QString& field) const
{
    const Dataset& d = m_form.dataset();
    // An inactive dataset gives empty text instead of a field access.
    return d.Active() ? d.FieldByName(field).AsString() : QString();
}

void AddressPanel::setField(const QString& field, const QString& value)
{
    // The form enters editing before the assignment so that the value lands in an edited record.
    m_form.ensureEditing();
    m_form.dataset().FieldByName(field).setAsString(value);
}

void AddressPanel::ShowAddressNames()
{
    TDM2& dm2 = *DM2();
    if (EditStreet) {
        EditStreet->setText(dm2.GetStreetName(TxtToInt(StreetEdit->text())));
        EditStreet->setCursorPosition(0);
    }
    // ReadKuatuNames fills dm2's four name members, which are read right after it, so this call
    // must come first.
    dm2.ReadKuatuNames(fieldText(kKuatu));
    const std::pair<QLineEdit*, const QString*> shown[] = {{EditArea, &dm2.AreaName},
                                                           {EditRegion, &dm2.RegionName},
                                                           {EditAdvice, &dm2.AdviceName},
                                                           {EditPlace, &dm2.PlaceName}};
    for (const auto& [box, text] : shown) {
        box->setText(*text);
        box->setCursorPosition(0);
    }
    if (afterNames)
        afterNames();
}

void AddressPanel::pickCode()
{
    m_form.writePendingTyping();
    const QString picked = DM2()->SelectKuatu(fieldText(kKuatu));
    // The selection's result is written as it is returned, then the names are redrawn.
    setField(kKuatu, picked);
    ShowAddressNames();
}

void AddressPanel::pickStreet()
{
    m_form.writePendingTyping();
    const QString code = fieldText(kKuatu).trimmed();
    // Only a 10-character code, after trimming, allows a street pick.
    if (code.size() != 10) {
        Dialogs::current().showMessage(m_texts.streetNeedsCode);
        return;
    }
    Dataset& streets = *DM2()->TbStreet;
    // The code is quoted with QuoteSql, and TbStreet keeps this filter after the pick.
    streets.setFilter(QStringLiteral("ID_Kuatu = ") + QuoteSql(code));
    streets.setFiltered(true);
    // Only Ok goes on; the street is then taken from TbStreet's current row.
    if (DirectoryForms::show(QStringLiteral("TListStreet"), FormHint::Select) != FormHint::Ok)
        return;
    m_form.ensureEditing();
    m_form.dataset().FieldByName(kStreet).setValue(streets.FieldByName(kStreet).Value());
    EditStreet->setText(streets.FieldByName(QStringLiteral("NameFull")).AsString());
    EditStreet->setCursorPosition(0);
}

void AddressPanel::assembleAddress()
{
    m_form.writePendingTyping();
    // Confirmation is asked only when Address already holds text, and Cancel keeps it.
    if (!fieldText(kAddress).trimmed().isEmpty() &&
        Dialogs::current().messageDlg(m_texts.addressQuestion, MsgType::Confirmation, mbOKCancel) !=
            mrOk)
        return;
    PartyRules::AddressParts parts = PartyRules::addressPartsOf(fieldText(kKuatu));
    // The street name comes from the shown box, while house, block and flat come from the record.
    parts.street = EditStreet->text();
    parts.house = fieldText(QStringLiteral("Num_House"));
    parts.block = fieldText(QStringLiteral("Num_GrpHouse"));
    parts.flat = fieldText(QStringLiteral("Num_Flat"));
    setField(kAddress, PartyRules::assembleAddress(parts));
}
