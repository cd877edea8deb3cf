/*
 * Holds the fixed table of product words with their settings keys and versions, and matches texts
 * against it by substring after trimming and upper-casing.
 */
#include "attach/ProductWords.h"

namespace ProductWords {

const QList<ProductWord>& all()
{
    // Built once on first call; this order is what foundIn returns and what startItem numbers
    // from.
    static const QList<ProductWord> words = {
        {QStringLiteral("TARN"), QStringLiteral("\\Software\\ODBC\\ODBC.INI\\MSSQL"),
         QStringLiteral("\\SOFTWARE\\Tarnex 6"), QStringLiteral("6.0.0.0")},
        {QStringLiteral("VORN"), QStringLiteral("\\Software\\ODBC\\ODBC.INI\\VORN2"),
         QStringLiteral("\\SOFTWARE\\VORN2"), QStringLiteral("2.0.0.0")},
        {QStringLiteral("SELK"), QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Selk"),
         QStringLiteral("\\SOFTWARE\\Selk2"), QStringLiteral("2.0.0.0")},
        {QStringLiteral("TOVRET"), QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Tovret"),
         QStringLiteral("\\SOFTWARE\\Tovret"), QStringLiteral("1.0.0.0")},
    };
    return words;
}

QList<ProductWord> foundIn(const QString& text)
{
    const QString upper = text.trimmed().toUpper();
    QList<ProductWord> found;
    // A plain substring test, so one name can hold several words and yield several entries.
    for (const ProductWord& entry : all())
        if (upper.contains(entry.word))
            found.append(entry);
    return found;
}

int startItem(const QString& folder)
{
    const QString upper = folder.trimmed().toUpper();
    int item = -1;
    // Keeps overwriting item on each match, so the last matching word decides: a folder holding
    // the first and third words gives 3.
    for (qsizetype i = 0; i < all().size(); ++i)
        if (upper.contains(all()[i].word))
            item = int(i) + 1;
    return item;
}

} // namespace ProductWords
