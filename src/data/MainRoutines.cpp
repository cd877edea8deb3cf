#include "data/MainRoutines.h"

#include "common/TextParsing.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>

namespace {

// Routines that do nothing, over the folders of whatever stands for the main window.
class NoMainWindow : public MainRoutines
{
public:
    void followFolders()
    {
        const MainFolders& folders = MainFolders::current();
        StartPath = folders.StartPath;
        WorkPath = folders.WorkPath;
        ReportPath = folders.ReportPath;
    }
};

MainRoutines*& routinesSlot()
{
    // A function-local static, so the slot exists, holding nullptr, before any install.
    static MainRoutines* routines = nullptr;
    return routines;
}

} // namespace

// The base version clears the four names and returns empty, so a report reading them afterwards
// finds no names.
QString MainRoutines::SeekIKN(const QString&, bool)
{
    SeekArea.clear();
    SeekRegion.clear();
    SeekAdvice.clear();
    SeekPlace.clear();
    return QString();
}

QVariant MainRoutines::RoundAmount(const QVariant& Value, int Decimals, bool AsText)
{
    return RoundVariant(Value, Decimals, AsText);
}

QString MainRoutines::ReportFileFilter()
{
    return QStringLiteral("Всі файли звітів (*.fr3 *.fp3);;Шаблон звіту (*.fr3);;"
                          "Документ звіту (*.fp3)");
}

QString MainRoutines::OpenDialog(const QString& caption, const QString& filter,
                                 const QString& folder)
{
    // The folder is shared by every caller. It changes only when an existing file was chosen, so a
    // cancelled dialog keeps the previous folder.
    static QString lastFolder;
    const QString start = lastFolder.isEmpty() ? folder : lastFolder;
    const QString file = Dialogs::current().openFileName(caption, start, filter);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return QString();
    lastFolder = QFileInfo(file).absolutePath();
    return file;
}

MainRoutines& MainRoutines::current()
{
    if (routinesSlot())
        return *routinesSlot();
    static NoMainWindow none;
    none.followFolders();
    return none;
}

void MainRoutines::install(MainRoutines* routines)
{
    routinesSlot() = routines;
}
