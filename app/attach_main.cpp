#include "platform/ui/Application.h"

#include <QMainWindow>

int main(int argc, char** argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Attach"));
    Application::setOrganizationName(QStringLiteral("Vorn2"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Attach"));
    window.resize(640, 480);
    window.show();
    return Application::exec();
}
