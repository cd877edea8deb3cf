#pragma once

#include "platform/text/WorkstationLocale.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Number and date conversions with the rules the firm's workstations have
// always used: decimal rounding of the shown digits, 15 significant digits,
// the workstation's separators, and the conversion errors' own texts.
namespace DelphiFormat {

// Formats by a pattern such as "0.00", "#,##0.00", "0.###" or "0.00;-0.00;\"\"":
// '0' a digit always shown, '#' a digit shown when significant, '.' the place
// of the decimal separator, ',' thousands grouping, quoted text literally,
// up to three sections (positive; negative; zero). The value is first taken
// to 15 significant digits, then rounded half away from zero.
QString formatFloat(const QString& pattern, double value,
                    const WorkstationLocale& locale = WorkstationLocale::current());

// The value rounded half away from zero to `decimals` places of its decimal
// value (taken to 15 significant digits first): 2.675 -> 2.68, 1.005 -> 1.01,
// -0.125 -> -0.13. Amounts of money are printed and spelt from this.
double roundHalfAway(double value, int decimals = 2);

// The shortest text of a value at 15 significant digits (15.000000000000002 -> "15").
QString floatToStr(double value, const WorkstationLocale& locale = WorkstationLocale::current());

// Fixed number of decimals, optionally grouped ("1 234,50").
QString floatToStrF(double value, int decimals, bool grouped = false,
                    const WorkstationLocale& locale = WorkstationLocale::current());

// Conversions that raise ConversionError with the user's text.
double strToFloat(const QString& text,
                  const WorkstationLocale& locale = WorkstationLocale::current());
bool tryStrToFloat(const QString& text, double& value,
                   const WorkstationLocale& locale = WorkstationLocale::current());
int strToInt(const QString& text);
qint64 strToInt64(const QString& text);
bool tryStrToInt64(const QString& text, qint64& value);
QDate strToDate(const QString& text,
                const WorkstationLocale& locale = WorkstationLocale::current());
// Day, month and year in the order of the short date format, parted by its
// separator; the format's own text after them (the "." of "yyyy. MM. dd.",
// the " г." of "d.MM.yyyy 'г'.") and its direction marks may be written or
// left out; and every text dateToStr gives, in any format it offers.
bool tryStrToDate(const QString& text, QDate& value,
                  const WorkstationLocale& locale = WorkstationLocale::current());
// A date exactly as dateToStr shows it in the short date format.
bool tryShownDate(const QString& text, QDate& value,
                  const WorkstationLocale& locale = WorkstationLocale::current());
// A date as tryStrToDate reads it, optionally followed by a blank and a time
// of day ("H:mm", "H:mm:ss" or "H:mm:ss.zzz"): every text dateTimeToStr
// gives reads back as the value it shows, also where the date holds blanks
// ("2023. 07. 14. 10:15:00", "14.07.2023 г. 10:15:00"). The value is a
// wall-clock one (WallClock).
bool tryStrToDateTime(const QString& text, QDateTime& value,
                      const WorkstationLocale& locale = WorkstationLocale::current());
// The same with the date exactly as dateToStr shows it (tryShownDate).
bool tryShownDateTime(const QString& text, QDateTime& value,
                      const WorkstationLocale& locale = WorkstationLocale::current());
// As tryStrToDateTime reads it, with its year written ("1.6.2024",
// "1.6.24 9:30"): a date text another program left in a date column, as the
// workstation writes dates. A day and month alone name no stored day.
bool tryStoredDateTime(const QString& text, QDateTime& value,
                       const WorkstationLocale& locale = WorkstationLocale::current());

// A date as the firm's staff type it into a date box: day, month and year in
// the order of the short date format, parted by any characters other than
// digits ("15.05.2008", "15.5.2008", "15/05/08"), or digits only ("15052008",
// "150508"); without a year, the current one; a one- or two-digit year by the
// workstation's century rule. Invalid when the text names no date.
QDate typedDate(const QString& text,
                const WorkstationLocale& locale = WorkstationLocale::current());
// The year a one- or two-digit year names by the workstation's century rule.
int fullYear(int shortYear, const WorkstationLocale& locale = WorkstationLocale::current());

QString dateToStr(const QDate& date,
                  const WorkstationLocale& locale = WorkstationLocale::current());
QString dateTimeToStr(const QDateTime& value,
                      const WorkstationLocale& locale = WorkstationLocale::current());

// Formats by a pattern such as "dd.mm.yyyy hh:nn" (letters in any case):
// d dd (day), ddd dddd (week day name), ddddd (short date), dddddd (long
// date), m mm (month; minutes right after an hour), mmm mmmm (month name,
// the genitive form after a day), yy yyyy, h hh, n nn, s ss, z zzz, t (h:mm),
// tt (h:mm:ss), c (date and time), am/pm and a/p (12-hour clock), '/' the
// date separator, quoted text literally, any other character as it is.
QString formatDateTime(const QString& pattern, const QDateTime& value,
                       const WorkstationLocale& locale = WorkstationLocale::current());

// Exact texts of the conversion errors.
QString floatErrorText(const QString& text);
QString intErrorText(const QString& text);
QString dateErrorText(const QString& text);

} // namespace DelphiFormat
