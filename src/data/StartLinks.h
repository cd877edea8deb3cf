#pragma once

#include <QString>

// What the data modules and the settings form need of the start-up shell,
// which implements these and registers itself; the data layer includes no
// form of the shell.

// The splash's progress log and its start flags.
class StartProgress
{
public:
    virtual ~StartProgress() = default;

    // Reports one step of the start on the splash and in the start-up log.
    virtual void LogTableOpen(const QString& name) = 0;
    // Ends the start-up log.
    virtual void CloseLog() = 0;

    bool StopStart = false;  // the start is to be abandoned
    bool DM2Created = false; // the reference data module opened all its tables
    bool DM1Created = false; // the journal data module finished its creation

    // The registered splash, or a silent stand-in when there is none.
    static StartProgress& current();
    static void install(StartProgress* progress);
};

// The main window's folders and the grid-font hook.
class MainFolders
{
public:
    virtual ~MainFolders() = default;

    QString StartPath;  // the work folder, fixed at start
    QString WorkPath;   // a copy of the work folder
    QString ReportPath; // the report folder; the settings form may change it

    // The report folder for a typed or stored text: the text trimmed, or the work
    // folder's "Reports" when it is empty; one trailing separator is dropped.
    static QString reportFolderFor(const QString& text, const QString& startPath);

    // Applies the journal grids' font settings.
    virtual void ApplyGridFonts() {}

    // The registered main window, or a stand-in whose folders are the current directory.
    static MainFolders& current();
    static void install(MainFolders* folders);
};

// Registers an object for the lifetime of the guard.
template <class Link> class LinkRegistration
{
public:
    explicit LinkRegistration(Link* link) { Link::install(link); }
    ~LinkRegistration() { Link::install(nullptr); }
    LinkRegistration(const LinkRegistration&) = delete;
    LinkRegistration& operator=(const LinkRegistration&) = delete;
};
