/*
 * Writes a grid's columns as UTF-8 INI text and reads them back through IniFile. save builds the
 * whole text in memory, a Columns section holding the count followed by one numbered section per
 * column, and writes it through QSaveFile so that a failed write leaves the old file in place.
 * load reads the numbered sections up to the count, skips entries without a field name, and
 * returns nothing when no column is left. Alignment travels as one of three names; an alignment
 * matching none of them is written empty and read back as no alignment flags.
 */
#include "platform/ui/DbGridLayout.h"

#include "platform/settings/IniFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString columnsSection = QStringLiteral("Columns");
const QString countKey = QStringLiteral("Count");
const QString fieldKey = QStringLiteral("FieldName");
const QString titleKey = QStringLiteral("Title");
const QString widthKey = QStringLiteral("Width");
const QString alignmentKey = QStringLiteral("Alignment");
const QString visibleKey = QStringLiteral("Visible");

struct AlignmentName
{
    Qt::Alignment alignment;
    QString name;
};

const QList<AlignmentName>& alignmentNames()
{
    static const QList<AlignmentName> names{
        {Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Left")},
        {Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Right")},
        {Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Center")},
    };
    return names;
}

// Only the horizontal bits are compared, so AlignRight | AlignTop is still named "Right"; the
// first matching entry wins, so a value holding both the Left and Right bits is named "Left".
QString alignmentName(Qt::Alignment alignment)
{
    for (const AlignmentName& entry : alignmentNames())
        if (alignment & entry.alignment & Qt::AlignHorizontal_Mask)
            return entry.name;
    return QString(); // by the field's type
}

// Compares without case; an empty or unknown name gives empty flags, the same value that
// alignmentName writes as an empty name.
Qt::Alignment alignmentFromName(const QString& name)
{
    for (const AlignmentName& entry : alignmentNames())
        if (name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return entry.alignment;
    return {};
}

// Sections are numbered from 1: sectionOf(1) is "Column1", matching the i + 1 that save uses.
QString sectionOf(int number)
{
    return QStringLiteral("Column%1").arg(number);
}

// A value on one line: line breaks would end the INI value early.
QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

} // namespace

namespace DbGridLayout {

bool save(const QString& path, const DbColumns& columns)
{
    QString text = QStringLiteral("[%1]\n%2=%3\n")
                       .arg(columnsSection, countKey, QString::number(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const DbColumn& column = columns[i];
        text += QStringLiteral("\n[%1]\n").arg(sectionOf(i + 1));
        text += fieldKey + u'=' + oneLine(column.fieldName) + u'\n';
        text += titleKey + u'=' + oneLine(column.title) + u'\n';
        text += widthKey + u'=' + QString::number(column.width) + u'\n';
        text += alignmentKey + u'=' + alignmentName(column.alignment) + u'\n';
        text += visibleKey + u'=' + (column.visible ? u'1' : u'0') + u'\n';
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // The file replaces the old one only when every byte was written and commit succeeds.
    return file.write(bytes) == bytes.size() && file.commit();
}

std::optional<DbColumns> load(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const IniFile ini(path);
    // A damaged count never reaches past the sections the file has.
    const int count =
        qMin(ini.readInteger(columnsSection, countKey, 0), int(ini.readSections().size()));
    DbColumns columns;
    // readSections also counts the Columns section, so a file with Columns and three column
    // sections caps a Count of 9 at 4, and the fourth lookup finds no field name and is skipped.
    for (int i = 1; i <= count; ++i) {
        const QString section = sectionOf(i);
        DbColumn column;
        column.fieldName = ini.readString(section, fieldKey, QString()).trimmed();
        if (column.fieldName.isEmpty())
            continue; // a damaged entry: the other columns still load
        column.title = ini.readString(section, titleKey, QString());
        // A negative width is read as 0, the width the grid treats as not yet sized.
        column.width = qMax(0, ini.readInteger(section, widthKey, 0));
        column.alignment = alignmentFromName(ini.readString(section, alignmentKey, QString()));
        // A section without a Visible key shows its column.
        column.visible = ini.readBool(section, visibleKey, true);
        columns.append(column);
    }
    // A file whose every entry lacks a field name counts as naming no column.
    if (columns.isEmpty())
        return std::nullopt;
    return columns;
}

} // namespace DbGridLayout
