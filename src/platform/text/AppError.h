#pragma once

#include <QString>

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
