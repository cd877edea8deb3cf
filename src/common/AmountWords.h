#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Amounts of hryvnias and kopecks, and dates, written out in words as the
// documents print them.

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
