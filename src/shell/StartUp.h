#pragma once

#include <memory>

class TAbout;
class TMain;
class TDM1;
class TDM2;
class TDM4;

// The program's start, in its fixed order: the splash and its checks, the
// main window, the reference data module with the connection, the journal
// and catalogue data modules, the settings form; then the splash hides and
// the main window shows. Destroying the object ends the run (the reference
// data module stamps the run row on its way out).
class StartUp
{
public:
    StartUp();
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // True when the program stands at its main window; false when a check,
    // the connection or a data module stopped the start.
    bool run();

    TAbout* splash() const { return m_about.get(); }
    TMain* mainWindow() const { return m_main.get(); }
    TDM2* dataModule() const { return m_dm2.get(); }
    TDM1* journalModule() const { return m_dm1.get(); }
    TDM4* catalogueModule() const { return m_dm4.get(); }

private:
    bool createDataModules();
    void stop();

    std::unique_ptr<TAbout> m_about;
    std::unique_ptr<TMain> m_main;
    std::unique_ptr<TDM2> m_dm2;
    std::unique_ptr<TDM1> m_dm1;
    std::unique_ptr<TDM4> m_dm4;
};
