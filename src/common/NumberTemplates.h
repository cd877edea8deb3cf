#pragma once

#include <QDateTime>
#include <QString>

// Document numbers: the next number after the last one, by its template of
// up to three parts.

// Roles of the parts of a number template (the settings form's choices).
enum NumberPartRole : int
{
    RoleRunningNumber = 0,
    RoleYear = 1,
    RoleMonth = 2,
    RoleDay = 3,
    RoleDepartment = 4,
};

QString IncrementTrailingNumber(const QString& number);
// An invalid `date` stands for the current date and time.
QString NumberFromTemplate(const QString& lastNumber, const QString& departmentCode, int role1,
                           int role2, int role3, const QDateTime& date = QDateTime());
QString IncrementNumberPart(const QString& number, const QString& separator,
                            const QString& secondPart, const QString& thirdPart, int index);
