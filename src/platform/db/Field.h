#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

class Dataset;

// Data types a field reports, as the forms and report functions distinguish them.
enum class FieldType
{
    Unknown,
    String,  // varchar
    Memo,    // unbounded text
    Boolean, // bit: smallint 0/1/NULL in the database
    Integer,
    LargeInt,
    Float,
    DateTime,
    AutoInc, // identity key
};

// One column of a dataset, or a calculated field computed per row by
// OnCalcFields. Values are read from the dataset's current row (or the edit
// buffer while inserting or editing) and written into the edit buffer only.
// Field objects live as long as their dataset and survive Close and Open.
class Field
{
public:
    const QString& FieldName() const { return m_name; }
    int Index() const { return m_index; }
    FieldType DataType() const { return m_type; }
    bool IsText() const { return m_type == FieldType::String || m_type == FieldType::Memo; }
    bool IsNumeric() const;
    int Size() const { return m_size; }
    void setSize(int size)
    {
        m_size = size;
        m_sizeFixed = true; // kept when the dataset opens again
    }
    int DisplayWidth() const { return m_displayWidth > 0 ? m_displayWidth : m_size; }
    void setDisplayWidth(int width) { m_displayWidth = width; }
    bool Required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    // Read-only when set so, or when the column is not one of the update table's.
    bool ReadOnly() const { return m_readOnly || m_outsideUpdateTable; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Calculated() const { return m_calculated; }
    // Delphi-style pattern: "0.00", "#,##0.00" for numbers, "dd.mm.yyyy hh:nn" for dates.
    const QString& DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    // An amount of money (a money column of the schema, or a calculated field
    // so declared): written rounded to the kopeck and shown as amounts are,
    // two decimals grouped, unless a display format of its own is set.
    bool IsMoney() const { return m_money; }
    void setMoney(bool money) { m_money = money; }

    // Null, or a value of the field's type (QString, int, qint64, double, QDateTime).
    // Date-times are wall-clock values held in UTC (see WallClock); a number
    // an integer column holds beyond 32 bits reads as a qint64, a text a
    // date-time column holds that is no date reads as that text.
    QVariant Value() const;
    void setValue(const QVariant& value);
    // The value the current row had when the edit began.
    QVariant OldValue() const;
    bool IsNull() const { return Value().isNull(); }
    void Clear() { setValue(QVariant()); }

    QString AsString() const;
    void setAsString(const QString& text);
    int AsInteger() const;
    void setAsInteger(int value) { setValue(value); }
    qint64 AsLargeInt() const;
    double AsFloat() const;
    void setAsFloat(double value) { setValue(value); }
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime& value) { setValue(value); }
    bool AsBoolean() const;
    void setAsBoolean(bool value) { setValue(value ? 1 : 0); }
    // The text a grid or label shows: AsString, or the display format applied.
    QString DisplayText() const;

    Dataset& dataset() const { return *m_dataset; }

    // Converts a stored value (ISO text dates on SQLite, 0/1 bits) to this
    // field's type. What another program left in a SQLite column reads as what
    // it means: a fraction or a number past 64 bits in a whole-number column
    // as that number (reading it as a whole number is refused in words), a
    // bit's "True" or "No" as 1 or 0 and any other number but 0 as 1; a text
    // that means no value of the field's type reads as that text.
    QVariant fromStored(const QVariant& stored) const;
    // The bit a text stands for: true for "True", "T", "Yes", "Y", "1", "-1",
    // "Так", "Да"; false for "False", "F", "No", "N", "0", "Ні", "Нет" (any
    // letter case, blanks around it); nothing for any other text.
    static std::optional<bool> bitOfText(QStringView text);
    // A text another program left in this numeric column (SQLite keeps any),
    // read as the number it writes with either decimal separator ("1,5" is
    // 1.5): Null for a blank text; the text itself when it writes no number
    // the field holds, so that reading it as a number says why in words.
    QVariant numberFromText(const QString& text) const;
    // Converts a value given by a caller to this field's type, whole (a look-up
    // compares all of it); throws ConversionError, also for a number out of the
    // field's range.
    QVariant converted(const QVariant& value) const;
    // converted(), then a text cut to the field's size in whole characters: the
    // value a write holds.
    QVariant toWrite(const QVariant& value) const;
    // Whether setting the value would leave what the field holds as it is, so
    // that a post would write nothing for it: Null equals only Null (an empty
    // text is a value). Throws as toWrite does.
    bool holdsAlready(const QVariant& value) const;
    QString textOf(const QVariant& value) const;
    QString displayTextOf(const QVariant& value) const;

private:
    friend class Dataset;
    Field(Dataset* dataset, const QString& name, FieldType type)
        : m_dataset(dataset), m_name(name), m_type(type)
    {}

    Dataset* m_dataset;
    QString m_name;
    FieldType m_type;
    int m_index = -1;  // position among the dataset's fields; -1 when not in the open result
    int m_column = -1; // position of its value in a stored row
    int m_size = 0;
    int m_displayWidth = 0;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_outsideUpdateTable = false;
    bool m_calculated = false;
    bool m_sizeFixed = false; // set by the program before open: keep it
    bool m_money = false;
    // A detail follows it (a master field of a link); known while the
    // dataset's linkNamesKnown holds.
    bool m_detailsFollow = false;
    QString m_displayFormat;
};

Q_DECLARE_METATYPE(Field*)
