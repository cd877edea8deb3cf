#pragma once

#include "platform/ui/TForm.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The connection dialog: server, database, login and password. Its two
// drop-down lists come from "Servers.lst" and "Databases.lst" in its list
// folder (the program's folder); a name joins them once a connection with it
// succeeded. It writes no setting and opens no connection.
class TPasswordDlg : public TForm
{
    Q_OBJECT
public:
    explicit TPasswordDlg(QString listFolder, QWidget* parent = nullptr);

    QComboBox* cbServerVersia;
    QComboBox* cbServerName;
    QComboBox* cbDatabase;
    QLineEdit* edUserName;
    QLineEdit* edPassword;
    QCheckBox* cbSave;
    QLabel* lbNote; // hidden while there is nothing to say
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    static QString serversFile(const QString& listFolder);
    static QString databasesFile(const QString& listFolder);

    // Adds the names of a connection that succeeded to the two lists.
    static void rememberConnected(const QString& listFolder, const QString& server,
                                  const QString& database);

    // A note under the boxes, shown when not empty.
    void setNote(const QString& note);
    // Shows the note and opens with the password selected, so that typing replaces it.
    void askForPassword(const QString& note);
    // Tells whether the server and database typed name a catalogue that the
    // login will create; the dialog then says the password becomes its password.
    void setNewCatalogueCheck(std::function<bool(const QString&, const QString&)> check);
    static QString newCatalogueText(const QString& database, const QString& login);

    // Every close (OK, Cancel, the close box) rewrites the two lists.

protected:
    void FormShow() override;

private:
    void FormCreate();
    void FormClose() override;
    void cbServerVersiaChange(const QString& text);
    void buildControls();
    void updateNote();

    QString m_listFolder;
    QString m_note;
    bool m_focusPassword = false;
    std::function<bool(const QString&, const QString&)> m_isNewCatalogue;
};

// A one-name-a-line list in Windows-1251 with CR LF line ends.
namespace NameList {
// The lines of the file; false when it does not exist or cannot be read.
bool load(const QString& path, QStringList& names);
bool save(const QString& path, const QStringList& names);
} // namespace NameList
