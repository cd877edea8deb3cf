#include "platform/db/Field.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/text/DelphiFormat.h"
#include "platform/text/Money.h"
#include "platform/text/WallClock.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

const QString trueText = QStringLiteral("True");
const QString falseText = QStringLiteral("False");

// A text given as a bit that stands for none.
[[noreturn]] void notABit(const QString& text)
{
    throw ConversionError(
        QStringLiteral("'%1' не є логічним значенням (True або False).").arg(text));
}

// A whole number as a field holds it: an int where it fits, else 64 bits.
QVariant narrowed(qint64 number)
{
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return number;
    return int(number);
}

bool isReal(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A date-time as a record holds it: a wall-clock value, in UTC.
bool isWallClock(const QVariant& value)
{
    const QDateTime& moment = *static_cast<const QDateTime*>(value.constData());
    return moment.timeSpec() == Qt::UTC && moment.isValid();
}

// A number a whole-number column holds as a real (SQLite keeps one there):
// the whole number it is, or the real itself when it is none of 64 bits.
QVariant wholeOrAsIs(double number)
{
    if (number != std::trunc(number) || !(std::fabs(number) < 9.2e18))
        return number;
    return narrowed(qint64(number));
}

// A typed or shown date-time ("14.07.2023 10:15:00"), or stored ISO text.
QDateTime dateTimeFromText(const QString& text)
{
    QDateTime typed;
    if (DelphiFormat::tryStrToDateTime(text, typed))
        return typed;
    const QDateTime iso = WallClock::fromStoredText(text);
    if (iso.isValid())
        return iso;
    throw ConversionError(DelphiFormat::dateErrorText(text));
}

// A stored date-time as its wall-clock value; a text that is no date (another
// program's) stays the text it is.
QVariant storedMoment(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime moment = WallClock::of(stored.toDateTime());
        return moment.isValid() ? QVariant(moment) : QVariant();
    }
    case QMetaType::QDate: {
        const QDateTime moment = WallClock::of(stored.toDate());
        return moment.isValid() ? QVariant(moment) : QVariant();
    }
    default: {
        const QString text = stored.toString();
        const QDateTime moment =
            WallClock::fromStoredText(text, WallClock::StoredForms::OtherPrograms);
        return moment.isValid() ? QVariant(moment) : QVariant(text);
    }
    }
}

[[noreturn]] void outOfRange(const Field& field, const QString& value, const QString& low,
                             const QString& high)
{
    throw ConversionError(
        QStringLiteral("Значення %1 поза межами поля '%2': допустимі значення від %3 до %4.")
            .arg(value, field.FieldName(), low, high));
}

// A whole number for a field of `bits` (32 or 64) bits; anything that does
// not fit is refused, never cut. A fraction given is rounded when `rounds`
// (a value written, as Delphi writes one) and refused when not (a value read).
qint64 wholeNumber(const Field& field, const QVariant& value, int bits, bool rounds = true)
{
    const qint64 low =
        bits == 32 ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint64>::min();
    const qint64 high =
        bits == 32 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint64>::max();
    const auto refuse = [&](const QString& shown) {
        outOfRange(field, shown, QString::number(low), QString::number(high));
    };
    switch (value.typeId()) {
    case QMetaType::Int: // within every range asked for, read in place
        return *static_cast<const int*>(value.constData());
    case QMetaType::QString: {
        const qint64 number = DelphiFormat::strToInt64(value.toString().trimmed());
        if (number < low || number > high)
            refuse(value.toString().trimmed());
        return number;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        if (!rounds && value.toDouble() != std::trunc(value.toDouble()))
            throw ConversionError(
                DelphiFormat::intErrorText(DelphiFormat::floatToStr(value.toDouble())));
        const double number = std::round(value.toDouble());
        // 2^63 itself is the first double past the 64-bit range.
        if (!std::isfinite(number) || number < double(low) || number >= -double(low) ||
            (bits == 32 && number > double(high)))
            refuse(QString::number(value.toDouble(), 'g', 17));
        return qint64(number);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const quint64 number = value.toULongLong();
        if (number > quint64(high))
            refuse(QString::number(number));
        return qint64(number);
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok)
            throw ConversionError(DelphiFormat::intErrorText(value.toString()));
        if (number < low || number > high)
            refuse(QString::number(number));
        return number;
    }
    }
}

// The first `size` characters of a text: a character outside the basic plane
// (two UTF-16 units) counts once and is never split.
QString firstCharacters(const QString& text, int size)
{
    qsizetype units = 0;
    for (int characters = 0; characters < size && units < text.size(); ++characters)
        units += text[units].isHighSurrogate() && units + 1 < text.size() &&
                         text[units + 1].isLowSurrogate()
                     ? 2
                     : 1;
    return text.left(units);
}

// Why a text is refused rather than cut: the beginning of the value (a long
// one shortened), its length, and the column with its size.
QString cutTextError(const Field& field, const QString& text)
{
    constexpr int kShown = 60;
    const QString shown =
        text.size() > kShown + 1 ? firstCharacters(text, kShown) + QStringLiteral("…") : text;
    const Dataset& dataset = field.dataset();
    const QString table =
        dataset.UpdateTable().isEmpty() ? dataset.TableName() : dataset.UpdateTable();
    QString column = field.FieldName();
    if (!table.isEmpty())
        column += QStringLiteral(" (%1)").arg(table);
    const qsizetype length = text.toUcs4().size();
    return QStringLiteral("значення \"%1\" (%2 знаків) довше за %3 знаків, що вміщує поле %4")
        .arg(shown, QString::number(length), QString::number(field.Size()), column);
}

// Delphi date pattern ("dd.mm.yyyy hh:nn:ss") to Qt's ("dd.MM.yyyy HH:mm:ss"):
// "m" right after an hour means minutes, as Delphi reads it.
QString qtDatePattern(const QString& delphi)
{
    QString qt;
    QChar previous;
    for (qsizetype i = 0; i < delphi.size();) {
        const QChar c = delphi[i].toLower();
        qsizetype run = 1;
        while (i + run < delphi.size() && delphi[i + run].toLower() == c)
            ++run;
        QString part = delphi.mid(i, run);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = delphi.indexOf(delphi[i], i + 1);
            const qsizetype stop = end < 0 ? delphi.size() : end + 1;
            qt += u'\'' + delphi.mid(i + 1, stop - i - 2) + u'\'';
            i = stop;
            continue;
        }
        if (c == u'm')
            part = QString(run, previous == u'h' ? u'm' : u'M');
        else if (c == u'n')
            part = QString(run, u'm');
        else if (c == u'h')
            part = QString(run, u'H');
        else if (c == u'y' || c == u'd' || c == u's')
            part = QString(run, c);
        else if (c == u'z')
            part = QString(run, u'z');
        if (c.isLetter())
            previous = c;
        qt += part;
        i += run;
    }
    return qt;
}

bool isWholeNumber(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt ||
           type == FieldType::AutoInc || type == FieldType::Boolean;
}

} // namespace

bool Field::IsNumeric() const
{
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

QVariant Field::Value() const
{
    return m_dataset->fieldValue(*this);
}

void Field::setValue(const QVariant& value)
{
    m_dataset->setFieldValue(*this, value);
}

QVariant Field::OldValue() const
{
    return m_dataset->oldFieldValue(*this);
}

QVariant Field::numberFromText(const QString& text) const
{
    QString digits = text.trimmed();
    if (digits.isEmpty())
        return QVariant();
    digits.remove(QLatin1Char(' '));
    digits.remove(QChar(0x00A0));
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    const QLocale c = QLocale::c();
    bool whole = false;
    const qint64 integer = c.toLongLong(digits, &whole);
    bool ok = whole;
    const double number = whole ? double(integer) : c.toDouble(digits, &ok);
    if (!ok || !std::isfinite(number))
        return text;
    if (m_type == FieldType::Float)
        return number;
    if (!whole) {
        // "12,0" is twelve; a fraction or a number past 64 bits is none of a whole field's.
        if (number != std::trunc(number) || std::fabs(number) >= 9.2e18)
            return text;
        return fromStored(qint64(number));
    }
    return fromStored(integer);
}

QVariant Field::fromStored(const QVariant& stored) const
{
    const int type = stored.isNull() ? QMetaType::UnknownType : stored.typeId();
    // A value already of the field's own kind (what a record holds) is as it reads.
    switch (type) {
    case QMetaType::UnknownType:
        return QVariant();
    case QMetaType::QString:
        if (IsText())
            return stored;
        break;
    case QMetaType::Int:
        if (m_type == FieldType::Integer || m_type == FieldType::AutoInc)
            return stored;
        // A bit another program wrote as -1 or 2 reads as True, as 1.
        if (m_type == FieldType::Boolean)
            return stored.toInt() != 0 ? 1 : 0;
        break;
    case QMetaType::Double:
        if (m_type == FieldType::Float)
            return stored;
        break;
    case QMetaType::QDateTime:
        if (m_type == FieldType::DateTime && isWallClock(stored))
            return stored;
        break;
    default:
        break;
    }
    if (type == QMetaType::QString && IsNumeric())
        return numberFromText(stored.toString());
    const bool real = type == QMetaType::Double || type == QMetaType::Float;
    switch (m_type) {
    case FieldType::Boolean:
        // Any number but 0 is True (an older database's -1); a text names its bit.
        if (type == QMetaType::QString) {
            const std::optional<bool> bit = bitOfText(stored.toString());
            return bit ? QVariant(*bit ? 1 : 0) : stored;
        }
        if (real)
            return stored.toDouble() != 0 ? 1 : 0;
        return stored.toLongLong() != 0 ? 1 : 0;
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (real)
            return wholeOrAsIs(stored.toDouble());
        // A number the column holds beyond 32 bits (SQLite keeps any) reads as it is.
        if (type != QMetaType::LongLong)
            return stored.toInt();
        return narrowed(stored.toLongLong());
    }
    case FieldType::LargeInt:
        if (real) {
            const QVariant number = wholeOrAsIs(stored.toDouble());
            return isReal(number) ? number : QVariant(number.toLongLong());
        }
        return stored.toLongLong();
    case FieldType::Float:
        return stored.toDouble();
    case FieldType::DateTime:
        return storedMoment(stored);
    case FieldType::String:
    case FieldType::Memo:
        return stored.toString();
    case FieldType::Unknown:
        break;
    }
    return stored;
}

QVariant Field::converted(const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    // A null text is written as Null, and so held.
    if (isText && (text.isNull() || (!IsText() && text.trimmed().isEmpty())))
        return QVariant();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt: {
        // Whole, for comparing with what the column holds (SQLite keeps any
        // 64-bit number, and a real another program left there); a write
        // rounds a fraction and checks the field's range (toWrite).
        if (isReal(value))
            return wholeOrAsIs(value.toDouble());
        const qint64 number = wholeNumber(*this, value, 64);
        return m_type == FieldType::LargeInt ? QVariant(number) : narrowed(number);
    }
    case FieldType::Float:
        return isText ? DelphiFormat::strToFloat(text) : value.toDouble();
    case FieldType::Boolean:
        if (isText) {
            const std::optional<bool> bit = bitOfText(text);
            if (!bit)
                notABit(text);
            return *bit ? 1 : 0;
        }
        return value.toBool() || value.toLongLong() != 0 ? 1 : 0;
    case FieldType::DateTime:
        if (isText)
            return dateTimeFromText(text);
        return fromStored(value);
    case FieldType::String:
    case FieldType::Memo: {
        // No text the databases store holds NUL (a paste may carry it).
        const QString held = textOf(value);
        return held.contains(QChar(u'\0')) ? QString(held).remove(QChar(u'\0')) : held;
    }
    case FieldType::Unknown:
        break;
    }
    return value;
}

QVariant Field::toWrite(const QVariant& value) const
{
    // What a record is mostly given, a value of the field's own kind, kept
    // as it is: the same as converting it, without copying it on the way.
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::QString:
        if (IsText() && !static_cast<const QString*>(value.constData())->isNull() &&
            !static_cast<const QString*>(value.constData())->contains(QChar(u'\0')) &&
            (m_type == FieldType::Memo || m_size <= 0 ||
             static_cast<const QString*>(value.constData())->size() <= m_size))
            return value;
        break;
    case QMetaType::Int:
        if (m_type == FieldType::Integer || m_type == FieldType::AutoInc)
            return value;
        break;
    case QMetaType::Double:
        if (m_type == FieldType::Float)
            return m_money ? QVariant(Money::round(*static_cast<const double*>(value.constData())))
                           : value;
        break;
    case QMetaType::QDateTime:
        if (m_type == FieldType::DateTime && isWallClock(value))
            return value;
        break;
    default:
        break;
    }
    QVariant held = converted(value);
    if (isReal(held) && isWholeNumber(m_type) && m_type != FieldType::Boolean) {
        const qint64 number = wholeNumber(*this, held, 64); // rounded, as Delphi writes it
        held = m_type == FieldType::LargeInt ? QVariant(number) : narrowed(number);
    }
    if (m_money && m_type == FieldType::Float && !held.isNull())
        return Money::round(held.toDouble());
    if (m_type == FieldType::String && m_size > 0 && held.toString().size() > m_size) {
        const QString text = held.toString();
        const QString fits = firstCharacters(text, m_size);
        if (fits.size() < text.size() && m_dataset->connection() &&
            m_dataset->connection()->refusesCutTexts())
            throw ConversionError(cutTextError(*this, text));
        return fits;
    }
    if ((m_type == FieldType::Integer || m_type == FieldType::AutoInc) &&
        held.typeId() == QMetaType::LongLong)
        outOfRange(*this, held.toString(), QString::number(std::numeric_limits<int>::min()),
                   QString::number(std::numeric_limits<int>::max()));
    return held;
}

bool Field::holdsAlready(const QVariant& value) const
{
    const QVariant held = Value();
    const QVariant wanted = fromStored(toWrite(value));
    return held.isNull() ? wanted.isNull() : !wanted.isNull() && held == wanted;
}

QString Field::textOf(const QVariant& value) const
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DelphiFormat::floatToStr(value.toDouble());
    case QMetaType::QDateTime:
        return DelphiFormat::dateTimeToStr(value.toDateTime());
    case QMetaType::QDate:
        return DelphiFormat::dateToStr(value.toDate());
    case QMetaType::Bool:
        return value.toBool() ? trueText : falseText;
    default:
        break;
    }
    if (m_type == FieldType::Boolean && value.typeId() != QMetaType::QString)
        return value.toInt() != 0 ? trueText : falseText;
    return value.toString();
}

QString Field::displayTextOf(const QVariant& value) const
{
    if (value.typeId() == QMetaType::QString)
        return textOf(value); // a text that is no number or date shows as it is
    if (!value.isNull() && m_money && m_displayFormat.isEmpty() && IsNumeric())
        return Money::text(value.toDouble());
    if (value.isNull() || m_displayFormat.isEmpty())
        return textOf(value);
    if (IsNumeric())
        return DelphiFormat::formatFloat(m_displayFormat, value.toDouble());
    if (m_type == FieldType::DateTime && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(qtDatePattern(m_displayFormat));
    return textOf(value);
}

QString Field::AsString() const
{
    return textOf(Value());
}

void Field::setAsString(const QString& text)
{
    setValue(text);
}

int Field::AsInteger() const
{
    const QVariant value = Value();
    if (value.isNull())
        return 0;
    return int(wholeNumber(*this, value, 32, !isWholeNumber(m_type)));
}

qint64 Field::AsLargeInt() const
{
    const QVariant value = Value();
    if (value.isNull())
        return 0;
    return wholeNumber(*this, value, 64, !isWholeNumber(m_type));
}

double Field::AsFloat() const
{
    const QVariant value = Value();
    if (value.isNull())
        return 0.0;
    if (value.typeId() == QMetaType::QString)
        return DelphiFormat::strToFloat(value.toString());
    return value.toDouble();
}

QDateTime Field::AsDateTime() const
{
    const QVariant value = Value();
    if (value.isNull())
        return QDateTime();
    if (value.typeId() == QMetaType::QString)
        return dateTimeFromText(value.toString());
    return storedMoment(value).toDateTime();
}

bool Field::AsBoolean() const
{
    const QVariant value = Value();
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const std::optional<bool> bit = bitOfText(value.toString());
        if (!bit)
            notABit(value.toString());
        return *bit;
    }
    return value.toBool() || value.toLongLong() != 0;
}

std::optional<bool> Field::bitOfText(QStringView text)
{
    static const char16_t* const trueWords[] = {u"true", u"t",  u"yes", u"y",
                                                u"1",    u"-1", u"так", u"да"};
    static const char16_t* const falseWords[] = {u"false", u"f", u"no", u"n", u"0", u"ні", u"нет"};
    const QStringView word = text.trimmed();
    for (const char16_t* known : trueWords)
        if (word.compare(QStringView(known), Qt::CaseInsensitive) == 0)
            return true;
    for (const char16_t* known : falseWords)
        if (word.compare(QStringView(known), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

QString Field::DisplayText() const
{
    return displayTextOf(Value());
}
