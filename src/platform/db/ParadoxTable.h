#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// A Paradox table (.DB) read whole, read-only. Its header is checked against
// itself and against the file's size, and its chain of data blocks is walked
// with every step bounded (no block twice, none past the file's end) before a
// value is read; the values of the records found there are decoded by
// pxlib. Values are Null (an empty field of any type), integers (short, long,
// autoincrement), doubles (number, currency), booleans (logical), QDate
// (date), QDateTime (timestamp), QTime (time) or text; text is decoded by the
// table's own code page (Windows-1251 when the file names none known here).
// A memo longer than the part its record keeps is read from the table's
// blob file (the .MB beside it, any letter case), each pointer into it
// checked against the file first; a memo that cannot be read so (no blob
// file, a damaged one) is no value: asking for it throws AppError naming the
// field and why.
class ParadoxTable
{
public:
    // What a reader takes a column for; a column of another type is refused.
    enum class Kind
    {
        Number,       // short, long, autoincrement, number, currency
        Text,         // alpha, memo, formatted memo
        TextOrNumber, // either of the above (a number shown as its text)
        Date,         // date, timestamp
        Flag,         // logical, short, long
    };
    struct Column
    {
        const char* name;
        Kind kind;
        bool required = false; // the table must have it
    };

    // Reads the file; throws AppError naming the file and what is wrong when
    // it is no sound Paradox table (damaged, truncated, of another layout),
    // lacks one of the required `columns`, or holds one of them in a type
    // other than its kind (a damaged field type would read as another value).
    static ParadoxTable read(const QString& path, const QList<Column>& columns = {});

    const QString& path() const { return m_path; }
    const QStringList& fieldNames() const { return m_fields; }
    // The position of a field (letter case ignored); -1 when there is none.
    int fieldIndex(const QString& name) const;
    int rowCount() const { return m_rowCount; }
    // Null for a field the table lacks; throws AppError for a memo that
    // could not be read. The value stays while the table does.
    const QVariant& value(int row, const QString& field) const;
    const QVariant& value(int row, int field) const;
    // Whether value() gives the field of that row rather than throwing.
    bool readable(int row, const QString& field) const;
    // The first row whose field equals the value (numbers compared as
    // numbers, texts without regard to case); -1 when none.
    int find(const QString& field, const QVariant& wanted) const;
    // Every row whose field equals the value, in file order.
    QList<int> rowsWhere(const QString& field, const QVariant& wanted) const;

private:
    // A column's rows by the number they hold, for look-ups by a number.
    struct NumberIndex
    {
        // Whole numbers close together (keys, codes): the first row of each
        // by its distance from the least, -1 for none; else by number.
        double least = 0;
        std::vector<int> firstByDistance;
        QHash<double, int> first;
        std::vector<int> next; // row -> the next row of the same number, -1 after the last
        QList<int> others;     // rows holding a text, date or time
        int firstOf(double number) const;
        void spreadWholeNumbers();
    };
    const NumberIndex* numberIndex(int column, const QVariant& wanted) const;
    [[noreturn]] void throwUnreadable(int row, int field) const;
    const QVariant& cell(int row, int column) const
    {
        return m_cells[size_t(row) * size_t(m_fields.size()) + size_t(column)];
    }

    QString m_path;
    QStringList m_fields;
    mutable QHash<QString, int> m_bySpelling; // a name as asked -> position
    std::vector<QVariant> m_cells;            // row by row, a field after another
    int m_rowCount = 0;
    QHash<qint64, QString> m_unreadable; // row * 256 + field -> why its memo was not read
    mutable std::vector<std::shared_ptr<const NumberIndex>> m_numberIndexes; // by column
};
