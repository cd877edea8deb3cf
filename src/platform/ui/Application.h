#pragma once

#include <QApplication>

#include <exception>

// The program's application object: an exception that escapes an event
// handler is shown to the user through the Dialogs service and the program
// goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the text of an escaped exception as an error message.
    static void showException(const std::exception_ptr& error);
    // Runs `work` and shows an exception it raises; false when it raised one.
    template <class Work> static bool guarded(Work&& work)
    {
        try {
            work();
            return true;
        } catch (...) {
            showException(std::current_exception());
            return false;
        }
    }
};
