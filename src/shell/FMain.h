#pragma once

#include "data/StartLinks.h"

#include <QMainWindow>
#include <QString>

// The main window. Its creation fixes the work folder and the report folder
// that the data modules and the settings form rely on.
class TMain : public QMainWindow, public MainFolders
{
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // The version text of the splash, copied at creation.
    QString VersionText;

    // The work folder: "PathWorkFiles", or the current folder when the value is missing.
    static QString workFolderSetting();
    // The report folder: "PathReports" trimmed, or the work folder's "Reports" when empty.
    static QString reportFolderSetting(const QString& startPath);

private:
    void FormCreate();
};

// The main window of this run; nullptr before it is created.
TMain* Main();
