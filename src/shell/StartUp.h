#pragma once

#include <memory>

class TAbout;
class TMain;
class TDM2;

// The program's start, in its fixed order: the splash and its checks, the
// main window, the reference data module with the connection, the settings
// form; then the splash hides and the main window shows. Destroying the
// object ends the run (the data module stamps the run row first).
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

private:
    bool createDataModules();
    void stop();

    std::unique_ptr<TAbout> m_about;
    std::unique_ptr<TMain> m_main;
    std::unique_ptr<TDM2> m_dm2;
};
