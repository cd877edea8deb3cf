#include "platform/db/Field.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDialect.h"
#include "platform/text/DelphiFormat.h"

namespace {

const QString trueText = QStringLiteral("True");
const QString falseText = QStringLiteral("False");

bool textIsTrue(const QString& text)
{
    const QString t = text.trimmed();
    return t.compare(trueText, Qt::CaseInsensitive) == 0 || t == u"1" ||
           t.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}

QDateTime dateTimeFromText(const QString& text)
{
    QDate date;
    if (DelphiFormat::tryStrToDate(text, date))
        return date.startOfDay();
    const QDateTime iso = SqlDialect::parseIsoDateTime(text);
    if (iso.isValid())
        return iso;
    throw ConversionError(DelphiFormat::dateErrorText(text));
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

QVariant Field::fromStored(const QVariant& stored) const
{
    if (stored.isNull())
        return QVariant();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Boolean:
        return stored.toInt();
    case FieldType::LargeInt:
        return stored.toLongLong();
    case FieldType::Float:
        return stored.toDouble();
    case FieldType::DateTime:
        if (stored.typeId() == QMetaType::QDateTime) {
            const QDateTime value = stored.toDateTime();
            return QDateTime(value.date(), value.time());
        }
        if (stored.typeId() == QMetaType::QDate)
            return stored.toDate().startOfDay();
        return SqlDialect::parseIsoDateTime(stored.toString());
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
    if (isText && text.trimmed().isEmpty() && !IsText())
        return QVariant();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (isText)
            return DelphiFormat::strToInt(text.trimmed());
        if (value.typeId() == QMetaType::Double)
            return int(qRound64(value.toDouble()));
        return value.toInt();
    case FieldType::LargeInt:
        if (isText)
            return DelphiFormat::strToInt64(text.trimmed());
        if (value.typeId() == QMetaType::Double)
            return qRound64(value.toDouble());
        return value.toLongLong();
    case FieldType::Float:
        return isText ? DelphiFormat::strToFloat(text) : value.toDouble();
    case FieldType::Boolean:
        if (isText)
            return textIsTrue(text) ? 1 : 0;
        return value.toBool() || value.toLongLong() != 0 ? 1 : 0;
    case FieldType::DateTime:
        if (isText)
            return dateTimeFromText(text);
        return fromStored(value);
    case FieldType::String: {
        QString s = textOf(value);
        if (m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        return s;
    }
    case FieldType::Memo:
        return textOf(value);
    case FieldType::Unknown:
        break;
    }
    return value;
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
    if (m_type == FieldType::Boolean)
        return value.toInt() != 0 ? trueText : falseText;
    return value.toString();
}

QString Field::displayTextOf(const QVariant& value) const
{
    if (value.isNull() || m_displayFormat.isEmpty())
        return textOf(value);
    if (IsNumeric())
        return DelphiFormat::formatFloat(m_displayFormat, value.toDouble());
    if (m_type == FieldType::DateTime)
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
    if (value.typeId() == QMetaType::QString)
        return DelphiFormat::strToInt(value.toString().trimmed());
    if (value.typeId() == QMetaType::Double)
        return int(qRound64(value.toDouble()));
    return value.toInt();
}

qint64 Field::AsLargeInt() const
{
    const QVariant value = Value();
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::QString)
        return DelphiFormat::strToInt64(value.toString().trimmed());
    if (value.typeId() == QMetaType::Double)
        return qRound64(value.toDouble());
    return value.toLongLong();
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
    return fromStored(value).toDateTime();
}

bool Field::AsBoolean() const
{
    const QVariant value = Value();
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString)
        return textIsTrue(value.toString());
    return value.toBool() || value.toLongLong() != 0;
}

QString Field::DisplayText() const
{
    return displayTextOf(Value());
}
