#pragma once

#include "platform/ui/TForm.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The connection dialog: server, database, login and password. It remembers
// the server and database names it was given in "Servers.lst" and
// "Databases.lst" in its list folder (the program's folder), which fill its
// two drop-down lists. It writes no setting and opens no connection.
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
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    static QString serversFile(const QString& listFolder);
    static QString databasesFile(const QString& listFolder);

    // Every close (OK, Cancel, the close box) extends and rewrites the two lists.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void cbServerVersiaChange(const QString& text);
    void buildControls();

    QString m_listFolder;
};

// A one-name-a-line list in Windows-1251 with CR LF line ends.
namespace NameList {
// The lines of the file; false when it does not exist or cannot be read.
bool load(const QString& path, QStringList& names);
bool save(const QString& path, const QStringList& names);
} // namespace NameList
