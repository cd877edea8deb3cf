#include "shell/ReportsList.h"

#include "common/TextParsing.h"
#include "platform/text/CodePage.h"

namespace {

// One leading double quote goes, and one trailing one when it is the first
// double quote left.
QString unquoted(QString value)
{
    if (value.startsWith(u'"'))
        value.remove(0, 1);
    if (!value.isEmpty() && value.indexOf(u'"') == value.size() - 1)
        value.chop(1);
    return value;
}

ReportsListItem itemOf(const QString& line)
{
    ReportsListItem item;
    for (const QString& piece : SplitText(line, u';').Items) {
        if (!piece.contains(u'='))
            continue;
        const TTxtValues pair = SplitAtSeparator(piece, u'=');
        const QString key = pair.Name.toLower();
        const QString value = unquoted(pair.Value);
        if (key == QLatin1String("caption"))
            item.caption = value;
        else if (key == QLatin1String("document"))
            item.document = value;
        else if (key == QLatin1String("shortcut"))
            item.shortcut = value;
    }
    return item;
}

} // namespace

namespace ReportsList {

QList<ReportsListItem> parse(const QStringList& lines)
{
    QList<ReportsListItem> items;
    for (const QString& raw : lines) {
        QString line = raw.trimmed();
        const qsizetype comment = line.indexOf(QLatin1String("//"));
        if (comment >= 0)
            line = line.left(comment).trimmed();
        if (!line.isEmpty())
            items.append(itemOf(line));
    }
    return items;
}

// The firm's lists come from Windows in its code page; a list saved by an
// editor in UTF-8 is read as such.
QList<ReportsListItem> read(const QString& path)
{
    QString text;
    if (!CodePage::readFileUtf8Or1251(path, text))
        return {};
    return parse(text.split(u'\n'));
}

QString fileName()
{
    return QStringLiteral("reports.lst");
}

} // namespace ReportsList
