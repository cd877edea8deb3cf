#include "platform/ui/Application.h"

#include "platform/db/DbError.h"
#include "platform/text/AppError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"
#include "platform/ui/WindowSize.h"

#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt's own dialogs (files, printing, message buttons) speak the
    // program's language; without the translation they stay in English.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Ukrainian, QLocale::Ukraine), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

Application::~Application()
{
    FormRegistry::destroyAll();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Every form fits the screen it opens on, however large it was laid out.
    if (event->type() == QEvent::Show && receiver->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(receiver);
        if (widget->isWindow() && qobject_cast<QDialog*>(widget))
            keepInsideScreen(*widget);
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

void Application::showException(const std::exception_ptr& error)
{
    bool commitInDoubt = false;
    try {
        std::rethrow_exception(error);
    } catch (const DbError& e) {
        commitInDoubt = e.cause() == DbError::Cause::OutcomeUnknown;
        Dialogs::current().messageDlg(e.text(), MsgType::Error, mbOK);
    } catch (const AppError& e) {
        Dialogs::current().messageDlg(e.text(), MsgType::Error, mbOK);
    } catch (const std::exception& e) {
        Dialogs::current().messageDlg(QString::fromUtf8(e.what()), MsgType::Error, mbOK);
    } catch (...) {
        Dialogs::current().messageDlg(QStringLiteral("Unknown error"), MsgType::Error, mbOK);
    }
    // The error may be a save's whose outcome is unknown: the forms whose
    // record it gave up, or whose save it was, close now that the user has
    // read why.
    TForm::closeFormsAfterError(commitInDoubt);
}
