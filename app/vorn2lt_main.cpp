/*
 * Starts the Vorn2lt program: names it, registers the directory and agreement forms, then hands
 * over to StartUp.
 */
#include "agreements/AgreementForms.h"
#include "directories/DirectoryForms.h"
#include "platform/ui/Application.h"
#include "shell/StartUp.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Vorn2lt"));
    Application::setOrganizationName(QStringLiteral("Vorn2"));
    registerDirectoryForms();
    registerAgreementForms();
    StartUp start;
    // When StartUp's run returns false, the process exits with 0 as a normal end and never enters
    // the event loop.
    if (!start.run())
        return 0;
    return Application::exec();
}
