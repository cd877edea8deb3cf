/*
 * Starts the Attach program: names the application and organisation, shows a TMain window, then
 * runs the event loop.
 */
#include "attach/FMain.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Attach"));
    Application::setOrganizationName(QStringLiteral("Vorn2"));
    TMain window;
    window.show();
    return Application::exec();
}
