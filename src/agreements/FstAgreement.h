#pragma once

#include "data/WizardRules.h"
#include "platform/ui/TForm.h"

#include <QList>
#include <QPointer>

class DataSource;
class Dataset;
class DbLookupComboBox;
class DbMemo;
class Field;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

// "Майстер створення нового запису": a new agreement on one screen. The
// caller appends the journal's row with its customer kind and shows the
// wizard; the customer, the representative, the plots (found in the land
// registry by the customer's code or by a cadastral number), the subject,
// the sum and the category are plain boxes that the save writes, with the
// agreement, in one transaction (WizardRules::saveAgreement).
class TFirstAgreement : public TForm
{
    Q_OBJECT
public:
    explicit TFirstAgreement(QWidget* parent = nullptr);

    void ShowWizardCustomer(bool RefillCode);
    void ShowWizardRepresentative();
    bool CreateAgreementFromWizard();

    // The registry plot the last look-up put into the plot fields, and its land use.
    int SelectedObjectId = 0;
    int SelectedUsesId = 0;
    // The box whose typing last filled the suggestions.
    QPointer<QLineEdit> SuggestionOwner;
    // The candidate plots of the list, one for each of its lines.
    const QList<WizardRules::PlotEntry>& entries() const { return m_entries; }

    // --- customer ---
    QWidget* panelUser;
    DbLookupComboBox* DBLookupComboBox7;
    QLabel *lbUserCode, *lbUserAddress;
    QLineEdit *edUserCode, *cbUserName, *edFamily2, *edFamily3, *edUserAddress, *edUserPhone;
    QToolButton *sbListUsers, *SpeedButton60, *SpeedButton61;
    // --- representative ---
    QWidget* panelFirm;
    QLineEdit *edPeopleCode, *edPeopleFamily, *edPeopleFamily2, *edPeopleFamily3, *edWorkingName3;
    QToolButton *sbListWorking, *SpeedButton5, *SpeedButton9;
    QComboBox *cbWorkingName, *cbTypeActivity;
    // --- passport ---
    QWidget* panelPeople;
    QLineEdit *edPas_Serial, *edPas_Number, *edPas_Date;
    QComboBox* cbPas_Take;
    // --- plot ---
    QWidget* Panel2;
    QLineEdit *edObjectIKN, *edObjectAddress, *edObjectArea, *edObjectPointsCount, *edObjectsCount;
    QToolButton* SpeedButton1;
    QComboBox *edObjectTypeArea, *cbUses;
    QPushButton *tbAppend, *tbEdit;
    // --- agreement ---
    QWidget* panelAgreement;
    QComboBox *cbAgrTree, *cbSubAgrTree, *cbPDV;
    QPlainTextEdit *cbTypeAgreement, *cbTypeWork;
    QToolButton *SpeedButton2, *SpeedButton3;
    QLineEdit *edSum_Before, *edTermin;
    DbMemo* DBMemo1;
    // --- plot list, buttons, suggestions ---
    QListWidget* clbObjects;
    QPushButton *sbNext, *sbCancel;
    QAction* aSave;
    QFrame* PanelListUsers;
    QListWidget* lbUserName;

    // --- handlers ---
    void FormShow() override;
    void FormClose() override;
    void sbNextClick();
    void sbCancelClick();
    void DBLookupComboBox7Click();
    void edUserCodeChange();
    void cbUserNameChange();
    void edPeopleFamilyChange();
    void lbUserNameClick(int row);
    void edPeopleCodeChange();
    void cbWorkingNameChange();
    void sbListUsersClick();
    void sbListWorkingClick();
    void SpeedButton1Click(); // the administrative code of the cadastral number
    void edObjectIKNChange();
    void SpeedButton2Click(); // subject and proposed sum
    void SpeedButton3Click(); // kind of work
    void clbObjectsClick();
    void tbAppendClick();
    void tbEditClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    Dataset* editedDataset() const override;

private:
    QWidget* buildCustomer();
    QWidget* buildRepresentative();
    QWidget* buildPassport();
    QWidget* buildPlot();
    QWidget* buildAgreement();
    void connectHandlers();

    Dataset& agreement() const;
    Field& field(const QString& name) const;
    bool editing() const;
    bool isFirmCustomer() const;
    bool active(QWidget* control) const;
    void commitPendingEdits();

    void takeFirm(int firm);
    void fillPlotFields(const WizardRules::RegistryRow& row, const QString& objectsCount,
                        bool keepNumber);
    void addEntries(const QList<WizardRules::RegistryRow>& rows);
    void addEntry(const WizardRules::PlotEntry& entry, bool ticked);
    WizardRules::PlotEntry fieldsEntry() const;
    void showEntry(const WizardRules::PlotEntry& entry);
    WizardRules::WizardEntry wizardEntry() const;
    void fillSuggestions(QLineEdit* owner, const QString& table, const QString& column);
    void followMouse(const QPoint& at);

    QList<WizardRules::PlotEntry> m_entries;
    // The registry plot the fields show; it stays theirs while its number does.
    WizardRules::PlotEntry m_shownPlot;
    QPointer<DataSource> m_typeUsers;
};

TFirstAgreement& FirstAgreement();
