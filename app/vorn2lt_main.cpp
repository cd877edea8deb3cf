#include "platform/ui/Application.h"

#include <QMainWindow>

int main(int argc, char** argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Vorn2lt"));
    Application::setOrganizationName(QStringLiteral("Vorn2"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vorn2lt"));
    window.resize(1000, 700);
    window.show();
    return Application::exec();
}
