#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The workstation's number and date conventions, as the regional settings of
// the user's machine give them. One object is current for the program; tests
// pin their own.
struct WorkstationLocale
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QChar(0x00A0);
    QChar dateSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy"); // Qt date pattern
    QString language = QStringLiteral("uk_UA");             // names of months and week days
    // A two-digit year names a year of the hundred that ends with this one
    // (2049: "08" is 2008, "75" is 1975).
    int twoDigitYearMax = 2049;

    // Conventions of the system locale the program runs under.
    static WorkstationLocale fromSystem();
    // Conventions of a named locale ("uk_UA", "en_US").
    static WorkstationLocale fromLocale(const QLocale& locale);
    // A Ukrainian workstation: ",", no-break space, dd.MM.yyyy.
    static WorkstationLocale ukrainian();

    // The program's conventions: Ukrainian until the program chooses others.
    static const WorkstationLocale& current();
    static void setCurrent(const WorkstationLocale& locale);

    // Makes the conventions of the locale named in the settings the program's
    // own, for its texts and for Qt's widgets (calendars, week days, month
    // names): an empty name is Ukrainian, "system" the locale the program
    // runs under, any other name that locale. The system's own locale (C.UTF-8
    // on a fresh machine) is never taken unasked.
    static void applySetting(const QString& name);
};

// Makes a locale current for the lifetime of the object (tests, imports).
class ScopedWorkstationLocale
{
public:
    explicit ScopedWorkstationLocale(const WorkstationLocale& locale);
    ~ScopedWorkstationLocale();
    ScopedWorkstationLocale(const ScopedWorkstationLocale&) = delete;
    ScopedWorkstationLocale& operator=(const ScopedWorkstationLocale&) = delete;

private:
    WorkstationLocale m_previous;
};
