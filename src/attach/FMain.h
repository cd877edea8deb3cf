#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class CatalogServer;
class Connection;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSqlQueryModel;
class QStatusBar;
class QTableView;
class QToolButton;

// The utility's one window: puts a database file in place on a server under
// a chosen name, runs SQL text against a database, and tidies the settings
// of the firm's programs after an attach.
class TMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    QComboBox* cbSQLServers;
    QComboBox* cbDatabase;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QPlainTextEdit* Memo1;
    QTableView* DBGrid1;
    QStatusBar* StatusBar1;

    // Each throws the server's error; the buttons show it.
    bool AttachDatabase(const QString& Name, const QString& MdfFile);
    bool DetachDatabase(const QString& Name);
    bool DatabaseExists(const QString& Name);

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();

    // The password offered for the login: a setting of the utility.
    static QString defaultPassword();
    static QString successText(const QString& name, const QString& file);
    static QString doneText();   // "SQL запрос успешно выполнен !"
    static QString failedText(); // the status after a failed run
    static QString emptyQueryText();
    // First lines of the messages that report a failure, above the reason.
    static QString connectFailedText(const QString& server, const QString& database);
    static QString sqlFailedText();
    static QString attachFailedText(const QString& name);

private:
    void FormCreate();
    void buildControls();
    CatalogServer& server();
    void closeConnection();
    void openDatabaseConnection();
    void runSql(const std::function<void()>& work);

    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<Connection> m_connection;
    QSqlQueryModel* m_queryModel;
};
