/*
 * Keeps one registered progress object and one folders object in function-local static slots that
 * install writes and current reads on every call. When a slot is empty, including after a
 * registration guard clears it with nullptr, current hands out a silent progress object or a
 * folders object built once from the current directory.
 */
#include "data/StartLinks.h"

#include <QDir>

namespace {

class SilentProgress : public StartProgress
{
public:
    void LogTableOpen(const QString&) override {}
    void CloseLog() override {}
};

class CurrentDirFolders : public MainFolders
{
public:
    CurrentDirFolders()
    {
        StartPath = QDir::currentPath();
        WorkPath = StartPath;
        // Empty text makes this the start folder plus "/Reports", so a start folder D gives a
        // report folder of D/Reports.
        ReportPath = reportFolderFor(QString(), StartPath);
    }
};

// A function-local static makes the slot exist on first use, whatever order static objects
// elsewhere are initialised in.
StartProgress*& progressSlot()
{
    static StartProgress* progress = nullptr;
    return progress;
}

MainFolders*& foldersSlot()
{
    static MainFolders* folders = nullptr;
    return folders;
}

} // namespace

StartProgress& StartProgress::current()
{
    static SilentProgress silent;
    return progressSlot() ? *progressSlot() : silent;
}

void StartProgress::install(StartProgress* progress)
{
    progressSlot() = progress;
}

MainFolders& MainFolders::current()
{
    static CurrentDirFolders fallback;
    return foldersSlot() ? *foldersSlot() : fallback;
}

QString MainFolders::reportFolderFor(const QString& text, const QString& startPath)
{
    const QString trimmed = text.trimmed();
    QString folder = trimmed.isEmpty() ? startPath + QLatin1String("/Reports") : trimmed;
    // Only one trailing separator is chopped. For example, "R/" becomes "R" but "R//" becomes
    // "R/", and a text of just "/" becomes empty.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

void MainFolders::install(MainFolders* folders)
{
    foldersSlot() = folders;
}
