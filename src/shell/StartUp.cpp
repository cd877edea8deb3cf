#include "shell/StartUp.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "data/FSetup.h"
#include "platform/ui/Application.h"
#include "shell/FAbout.h"
#include "shell/FMain.h"

StartUp::StartUp() = default;

StartUp::~StartUp()
{
    stop();
}

bool StartUp::run()
{
    m_about = std::make_unique<TAbout>();
    m_about->show();
    m_about->repaint();
    if (m_about->StopStart) {
        stop();
        return false;
    }
    m_main = std::make_unique<TMain>();
    if (!createDataModules()) {
        stop();
        return false;
    }
    m_about->hide();
    m_main->show();
    return true;
}

// A data module that fails to start ends the start: the program never runs
// half connected or with the user's right to run it unchecked.
bool StartUp::createDataModules()
{
    const bool created = Application::guarded([this] {
        m_dm2 = std::make_unique<TDM2>();
        m_dm2->DataModuleCreate();
    });
    if (!created || !m_dm2->Connected())
        return false;
    // A run right found missing here stops the start only after the other
    // modules, as the journal module expects; nothing runs on without it.
    const bool rest = Application::guarded([this] {
        m_dm1 = std::make_unique<TDM1>(*m_dm2);
        m_dm1->DataModuleCreate();
        m_dm4 = std::make_unique<TDM4>(*m_dm1);
        m_dm4->DataModuleCreate();
        Setup();
    });
    return rest && !m_about->StopStart;
}

void StartUp::stop()
{
    m_dm4.reset();
    m_dm1.reset();
    m_dm2.reset();
    m_main.reset();
    m_about.reset();
}
