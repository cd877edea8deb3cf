#include "shell/StartUp.h"

#include "common/StringSettings.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "data/FSetup.h"
#include "data/SettingsKeys.h"
#include "platform/text/WorkstationLocale.h"
#include "platform/ui/Application.h"
#include "platform/ui/TForm.h"

#include "shell/FAbout.h"
#include "shell/FMain.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

StartUp::StartUp() = default;

StartUp::~StartUp()
{
    stop();
}

bool StartUp::run()
{
    // Numbers, money, dates and calendars in Ukrainian, whatever the system's
    // locale, unless the settings name another ("Locale").
    WorkstationLocale::applySetting(ReadRegString(Registry::Root::LocalMachine,
                                                  SettingsKeys::program(), QStringLiteral("Locale"),
                                                  QString()));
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

namespace {

// The numbering and term values of the settings form, as the journal module
// reads them when it numbers and fills a new agreement.
std::optional<AgreementSettings> settingsFormValues()
{
    if (!FormRegistry::exists<TSetup>())
        return std::nullopt;
    const TSetup& form = Setup();
    AgreementSettings values;
    values.cbAutoNumber = form.cbAutoNumber->isChecked();
    values.cbCalcNum = form.cbCalcNum->isChecked();
    values.cbFormatScore = form.cbFormatScore->isChecked();
    values.cbFormat1 = form.cbFormat1->currentIndex();
    values.cbFormat2 = form.cbFormat2->currentIndex();
    values.cbFormat3 = form.cbFormat3->currentIndex();
    values.edUniqueCode = form.edUniqueCode->text();
    values.cbNumScore = form.cbNumScore->isChecked();
    values.edTeminBefore = form.edTeminBefore->text();
    values.edTeminAfter = form.edTeminAfter->text();
    return values;
}

} // namespace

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
        m_dm1->SetupValues = settingsFormValues;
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
