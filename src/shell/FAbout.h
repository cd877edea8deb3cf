#pragma once

#include "data/StartLinks.h"
#include "platform/ui/TForm.h"

#include <QFile>
#include <QString>

class QFrame;
class QLabel;
class QProgressBar;

// The splash window of the start. When first shown it checks the database
// engine and the start folder, opens the start-up log "vorn.log" there,
// shows the splash picture and unpacks the report archive; then the data
// modules report each step of their start on it and in the log.
class TAbout : public TForm, public StartProgress
{
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
    ~TAbout() override;

    QString VersionText;

    QFrame* Panel1;
    QLabel* Image1;
    QLabel* LabelLoad;
    QProgressBar* GreedLoad;

    void LogTableOpen(const QString& name) override;
    void CloseLog() override;

    // The activation steps; they run once, on the first show.
    void FormActivate();
    const QString& startFolder() const { return m_startFolder; }
    bool logOpen() const { return m_logOpen; }

    static QString logFileName(const QString& folder);
    // The texts of the three checks' messages.
    static QString engineMissingText();
    static QString longPathText();
    static QString badLettersText();
    // Whether a start folder passes the length and letter checks.
    static bool pathTooLong(const QString& folder);
    static bool pathHasBadLetters(const QString& folder);

protected:
    void FormShow() override;

private:
    void buildControls();
    int checkDatabaseEngine();
    void checkStartFolder();
    void openLog(int engineVersion);
    void writeLogLine(const QString& line);
    void loadPicture();

    QString m_startFolder;
    QFile m_log;
    bool m_logOpen = false;
    bool m_activated = false;
};

// The splash of this run; nullptr before it is created.
TAbout* About();
