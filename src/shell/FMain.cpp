#include "shell/FMain.h"

#include "common/TarnFunctions.h"
#include "data/SettingsKeys.h"
#include "shell/FAbout.h"

#include <QCoreApplication>
#include <QDir>

namespace {

TMain*& instance()
{
    static TMain* main = nullptr;
    return main;
}

} // namespace

TMain* Main()
{
    return instance();
}

TMain::TMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    FormCreate();
    instance() = this;
    MainFolders::install(this);
}

TMain::~TMain()
{
    MainFolders::install(nullptr);
    instance() = nullptr;
}

QString TMain::workFolderSetting()
{
    return ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(),
                         QStringLiteral("PathWorkFiles"), QDir::currentPath());
}

QString TMain::reportFolderSetting(const QString& startPath)
{
    return reportFolderFor(ReadRegString(Registry::Root::LocalMachine, SettingsKeys::program(),
                                         QStringLiteral("PathReports"), QString()),
                           startPath);
}

void TMain::FormCreate()
{
    StartPath = workFolderSetting();
    WorkPath = StartPath;
    ReportPath = reportFolderSetting(StartPath);
    if (const TAbout* about = About())
        VersionText = about->VersionText;
    setWindowTitle(QCoreApplication::applicationName());
    resize(1000, 700);
}
