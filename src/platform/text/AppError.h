#pragma once

#include <QString>
#include <QtGlobal>

#include <exception>
#include <string>

// An error whose text is meant for the user; the application's top-level
// handler shows it and the program goes on.
class AppError : public std::exception
{
public:
    explicit AppError(QString text) : m_text(std::move(text)), m_utf8(m_text.toStdString()) {}
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_text;
    std::string m_utf8;
};

// A text that does not convert to a number or a date.
class ConversionError : public AppError
{
public:
    using AppError::AppError;
};

// Tidying up while an error is on its way to the user (a pending record
// cancelled, a list read again): what the work throws is noted in the log
// and goes no further, so the user reads the error that happened, not one
// its handling met (a list reading again on a connection still lost).
template <typename Work> void whileFailing(const char* what, Work&& work) noexcept
{
    try {
        work();
    } catch (const std::exception& e) {
        qWarning("%s: %s", what, e.what());
    } catch (...) {
        qWarning("%s", what);
    }
}
