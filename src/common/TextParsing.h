#pragma once

#include "platform/text/WorkstationLocale.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// Loose conversion of typed and imported text, quoting and splitting,
// rounding and Roman numerals. The conversions of numbers use the workstation
// conventions they are given.

struct TTextArray
{
    QStringList Items;
};

struct TTxtValues
{
    QString Name;
    QString Value;
};

int TxtToInt(const QString& text);
double TxtToFloat(const QString& text, double def,
                  const WorkstationLocale& locale = WorkstationLocale::current());
int IntAfterColon(const QString& text);
// The date a text names (day, month as a number or a Ukrainian month word,
// a four-digit year of 1991..2099, a time of day after it ignored; or the
// workstation's own short date where that does not use the full stop); an
// invalid date when it names none. TextToDate gives today instead.
QDate DateOfText(const QString& text);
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

// The pieces the text routines of this library share.
namespace LooseText {

// The apostrophes people type inside a word: the keyboard's, the typographic
// one, the modifier letter and a backquote. A declined name keeps the one typed.
inline const QString kApostrophes = QStringLiteral("'\u2019\u02BC`");

bool isDigit(QChar c);
// Trimming as the firm's texts have always been trimmed: control characters
// and the blank go, nothing else (a no-break space stays).
QString trimBlanks(const QString& text);
QString trimRightBlanks(const QString& text);
// DateOfText without its shortcut for a date in the workstation's own
// digits: the reading that shortcut always agrees with.
QDate dateOfTextInFull(const QString& text);

} // namespace LooseText
