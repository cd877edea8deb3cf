#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class DbEdit;
class DirectoryEditForm;
class QLineEdit;
class QPushButton;

// What differs between the editors that carry an address panel.
struct AddressPanelTexts
{
    QString codeHint = QStringLiteral("Список населених пунктів");
    // The street, house, block, flat and address rows; the code part alone without them.
    bool street = false;
    QString streetHint;      // "Список вулиць"
    QString streetNeedsCode; // shown when a street is picked without a 10-character code
    QString addressLabel;    // "Адреса"
    QString addressHint;     // the assembling button's tip
    QString addressQuestion; // asked before an address typed is replaced
};

// The address part of the person, firm, decision and street editors: the
// administrative code with its step-by-step picker and the names of its
// region, district, council and settlement; with the street part also the
// street code with its name and list, house, block and flat, and the address
// text with a button that assembles it. The boxes are bound to the fields
// ID_Kuatu, ID_Street, Num_House, Num_GrpHouse, Num_Flat and Address of the
// form's dataset; the names follow the code as it is typed or picked, and are
// shown again whenever the form is shown or activated.
class AddressPanel : public QWidget
{
    Q_OBJECT
public:
    AddressPanel(DirectoryEditForm& form, AddressPanelTexts texts, QWidget* parent = nullptr);

    DbEdit* KuatuEdit;
    QPushButton* KuatuButton;
    QLineEdit* EditArea;
    QLineEdit* EditRegion;
    QLineEdit* EditAdvice;
    QLineEdit* EditPlace;
    // The street part; nullptr without it.
    DbEdit* StreetEdit = nullptr;
    QLineEdit* EditStreet = nullptr;
    QPushButton* StreetButton = nullptr;
    DbEdit* HouseEdit = nullptr;
    DbEdit* BlockEdit = nullptr;
    DbEdit* FlatEdit = nullptr;
    DbEdit* AddressEdit = nullptr;
    QPushButton* AddressButton = nullptr;

    // Runs after the names were shown (the decision editor's firm and official).
    std::function<void()> afterNames;

    // The street's name and the four names of the code's levels.
    void ShowAddressNames();
    // The code picked level by level from the geography lists.
    void pickCode();
    // A street of the code's settlement, picked from the street list.
    void pickStreet();
    // The address text from the code's names, the street, house, block and flat.
    void assembleAddress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCode();
    void buildStreet();
    QString fieldText(const QString& field) const;
    void setField(const QString& field, const QString& value);

    DirectoryEditForm& m_form;
    AddressPanelTexts m_texts;
};
