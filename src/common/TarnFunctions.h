#pragma once

#include "platform/settings/Registry.h"
#include "platform/text/WorkstationLocale.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// The shared text routines of the program: loose conversion of typed and
// imported text, quoting and splitting, rounding, amounts and dates in words,
// declension of person names, document numbers and string settings. None of
// them keeps state; the ones that read or write numbers and dates use the
// workstation conventions they are given.

struct TTextArray
{
    QStringList Items;
};

struct TTxtValues
{
    QString Name;
    QString Value;
};

// --- Loose parsing, quoting and rounding ---------------------------------

int TxtToInt(const QString& text);
double TxtToFloat(const QString& text, double def,
                  const WorkstationLocale& locale = WorkstationLocale::current());
int IntAfterColon(const QString& text);
QDate TextToDate(const QString& text);
// An invalid date stands for "none".
QDate FixDateCentury(const QDate& date);
QString DigitsOnly(const QString& text);

QString QuoteSql(const QString& text);
QString EscapeQuotes(const QString& text);

TTextArray SplitText(const QString& text, QChar separator);
void SplitTagValue(const QString& text, TTxtValues& values);
TTxtValues SplitAtSeparator(const QString& text, QChar separator);

double RoundToPower(int power, double value);
QVariant RoundVariant(const QVariant& value, int decimals, bool asText,
                      const WorkstationLocale& locale = WorkstationLocale::current());
QString FormatFloatIfLong(const QString& format, double value,
                          const WorkstationLocale& locale = WorkstationLocale::current());

int RomanToInt(const QString& text);
QString IntToRoman(int value);
bool IsOrganisationName(const QString& text);

// --- Amounts and dates in words ------------------------------------------

// Groups of UnitsWord: 5 millions, 4 thousands, 3 hryvnias.
QString UnitsWord(int number, int group);
QString TensWord(int digit);
QString HundredsWord(int digit);
QString MillionWord(int units);
QString ThousandWord(int units);
QString HryvniaWord(int units);
QString KopeckWord(int kopecks);
QString KopeckDigits(const QString& digits);

QString SumWrite(double amount, bool withKopecks);
QString DateWrite(const QDate& date);
QString DateWrite(const QDateTime& value);

// --- Person-name declension and initials ---------------------------------

QString NamesToDative(const QString& text);
QString NameToGenitive(const QString& text);
QString SurnameDative(const QString& surname, const QString& patronymic);
QString SurnameGenitive(const QString& surname, const QString& patronymic);
QString FirstNameDative(const QString& firstName);
QString FirstNameGenitive(const QString& firstName);
QString PatronymicDative(const QString& patronymic);
QString PatronymicGenitive(const QString& patronymic);
QString FamilyInitials(const QString& text, bool surnameFirst);

// --- Document-number templates -------------------------------------------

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

// --- String settings -------------------------------------------------------

QString ReadRegString(Registry::Root root, const QString& key, const QString& name,
                      const QString& def);
bool WriteRegString(Registry::Root root, const QString& key, const QString& name,
                    const QString& text);
