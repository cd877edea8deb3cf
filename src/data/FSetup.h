#pragma once

#include "platform/ui/TForm.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The settings form: the editor and at once the live view of the program's
// settings under "\SOFTWARE\Vorn2". Its controls hold the stored values
// after every creation, show, cancel and close; other parts of the program
// read them as the current settings. Only "Зберегти" writes them back.
class TSetup : public TForm
{
    Q_OBJECT
public:
    explicit TSetup(QWidget* parent = nullptr);

    // 1 loads every control from the settings; any other mode saves them.
    void LoadOrSave(int mode);

    // Folders and lists
    QLineEdit* Edit2; // work folder
    QToolButton* SpeedButton2;
    QLineEdit* Edit1; // report templates
    QToolButton* SpeedButton1;
    QLineEdit* DBFontName;
    QLineEdit* DBFontSize;
    QToolButton* SpeedButton7;
    QLineEdit* edNamePlace;
    QLineEdit* edTeminBefore;
    QLineEdit* edTeminAfter;

    // Numbering
    QCheckBox* cbAutoLogin;
    QCheckBox* cbAutoNumber;
    QCheckBox* cbCalcNum;
    QCheckBox* cbNumScore;
    QCheckBox* cbFormatScore;
    QComboBox* cbFormat1;
    QComboBox* cbFormat2;
    QComboBox* cbFormat3;
    QLineEdit* edUniqueCode;

    // Taxes and expertise
    QCheckBox* cbNDS;
    QLabel* lbNDS;
    QComboBox* edNDS;
    QLabel* lbPercent;
    QCheckBox* cbEDP;
    QLabel* lbEDP;
    QComboBox* edEDP;
    QLabel* epPercent;
    QCheckBox* cbExpertise;
    QLabel* lbExpertisePercent1;
    QComboBox* edExpertisePercent;
    QLabel* lbExpertisePercent2;
    QLabel* lbExpertiseMinSum1;
    QComboBox* edExpertiseMinSum;
    QLabel* lbExpertiseMinSum2;

    // Estimates and the journal
    QCheckBox* cbAutoAppend;
    QCheckBox* cbIndex;
    QCheckBox* cbTermin_Date;
    QCheckBox* cbShowScore;

    // Connection: the values the next start uses; the password box stays
    // empty and changes the kept password only when something is typed.
    QLineEdit* edServer;
    QComboBox* cbDatabase;
    QLineEdit* edLogin;
    QLineEdit* edPassword;
    QLabel* lbConnectionNote;
    // How long a save waits for another workstation's write, in seconds;
    // takes effect when saved.
    QLineEdit* edLockWait;

    QPushButton* BitBtn1; // "Зберегти"
    QPushButton* BitBtn2; // "Відмінити"

    // Every close reloads the controls, so an unsaved edit is discarded.
    void done(int result) override;

    // The message that refuses a numeric setting that is not a number.
    static QString notANumberText(const QString& setting, const QString& text);
    // The message that refuses a number outside the range a setting takes.
    static QString outOfRangeText(const QString& setting, const QString& text, int least, int most);

protected:
    void FormShow() override;

private:
    void buildControls();
    void BitBtn1Click();
    void BitBtn2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton7Click();
    void cbNDSClick();
    void cbEDPClick();
    void cbExpertiseClick();

    void load();
    void save();
    void loadConnection();
    void saveConnection();
    bool numbersValid();
    void updateReportPath();

    struct NumericSetting
    {
        QWidget* box;
        QString name;
        bool decimal;
        int least = 0; // the range a whole number must lie in; none when most is 0
        int most = 0;
    };
    QList<NumericSetting> m_numbers;
};

// The settings form, created on first use and kept.
TSetup& Setup();
