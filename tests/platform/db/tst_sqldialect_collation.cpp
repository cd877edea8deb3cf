/*
 * Checks the text matching and ordering the dialect produces on SQLite and PostgreSQL:
 * case-insensitive equality and LIKE over Cyrillic, typed text escaped into LIKE patterns, the
 * Ukrainian alphabetical order, and orderedAlike's rewriting of ORDER BY terms. Most tests are
 * pairs, where the _data slot lists rows and the test slot reads one row with QFETCH and runs it
 * against a fresh DbFixture. The tests for PostgreSQL locales make throwaway databases, through
 * CLocaleDatabase or a CREATE DATABASE paired with a scope guard that drops it. Expected rows are
 * listed in the order they are inserted, because the queries sort by ID_People.
 */
#include "tst_sqldialect.h"

void TestSqlDialect::caseInsensitiveComparisonFoldsCyrillic_data()
{
    QTest::addColumn<bool>("like");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    // The value is compared with Family in any letter case. Only the listed families may come
    // back.
    QTest::newRow("equals, other case") << false << "іваненко" << QStringList{"Іваненко"};
    QTest::newRow("equals, apostrophe") << false << "ДЕМ'ЯН" << QStringList{"Дем'ян"};
    QTest::newRow("equals, latin apostrophe") << false << "o'connor" << QStringList{"O'Connor"};
    QTest::newRow("like, prefix") << true << "єр%" << QStringList{"ЄРМАК"};
    // "%Н%" finds Іваненко and Дем'ян, which contain Cyrillic н. O'Connor has only a Latin n and
    // is not found.
    QTest::newRow("like, inner") << true << "%Н%" << QStringList{"Іваненко", "Дем'ян"};
    QTest::newRow("like, quote in pattern") << true << "%'я%" << QStringList{"Дем'ян"};
    QTest::newRow("like, ґ") << true << "ґ%" << QStringList{"Ґудзь"};
}

void TestSqlDialect::caseInsensitiveComparisonFoldsCyrillic()
{
    QFETCH(bool, like);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    DbFixture f;
    // Families are added in this order, so ordering by ID_People lists the matches in this order
    // too.
    for (const char* family : {"Іваненко", "ЄРМАК", "Дем'ян", "O'Connor", "Ґудзь"})
        f.addPerson(family);
    Connection& c = f.connection();
    // The "?" becomes the right-hand side of the condition and takes the bound value.
    const QString condition = like ? c.dialect().caseInsensitiveLike("Family", "?")
                                   : c.dialect().caseInsensitiveEquals("Family", "?");
    QSqlQuery q =
        c.query("SELECT Family FROM People WHERE " + condition + " ORDER BY ID_People", {value});
    QStringList actual;
    while (q.next())
        actual.append(q.value(0).toString());
    QCOMPARE(actual, found);
    // The engine's upper() must also raise ґ, і and ї.
    QCOMPARE(c.scalar("SELECT upper(?)", {"ґанок і їжак"}).toString(), QString("ҐАНОК І ЇЖАК"));
}

void TestSqlDialect::typedTextInLike_data()
{
    using Match = SqlDialect::LikeMatch;
    QTest::addColumn<QString>("typed");
    // The match kind is stored as an int and cast back to SqlDialect::LikeMatch in the test.
    QTest::addColumn<int>("match");
    QTest::addColumn<QStringList>("found");
    // A typed % is a literal character: only the two families that contain one match. EndsWith
    // keeps only "100%".
    QTest::newRow("percent") << "%" << int(Match::Contains) << QStringList{"100%", "50% знижки"};
    QTest::newRow("percent at the end") << "%" << int(Match::EndsWith) << QStringList{"100%"};
    // A typed _ is no wildcard: "a_b" matches and "axb" does not.
    QTest::newRow("underscore") << "_" << int(Match::Contains) << QStringList{"a_b"};
    QTest::newRow("underscore, whole") << "a_b" << int(Match::Exact) << QStringList{"a_b"};
    // A backslash matches only itself. "C:Data", which has none, stays out.
    QTest::newRow("backslash") << "\\" << int(Match::Contains)
                               << QStringList{"C:\\Data", "C:\\Data\\x", "\\ слеш"};
    // The typed path matches in any letter case and also inside the longer C:\Data\x.
    QTest::newRow("path") << "c:\\data" << int(Match::Contains)
                          << QStringList{"C:\\Data", "C:\\Data\\x"};
    QTest::newRow("path, whole") << "C:\\Data" << int(Match::Exact) << QStringList{"C:\\Data"};
    QTest::newRow("trailing backslash")
        << "Data\\" << int(Match::Contains) << QStringList{"C:\\Data\\x"};
    QTest::newRow("backslash first") << "\\" << int(Match::StartsWith) << QStringList{"\\ слеш"};
    QTest::newRow("apostrophe") << "'" << int(Match::Contains) << QStringList{"Дем'ян"};
    QTest::newRow("Cyrillic, other case")
        << "ДЕМ'" << int(Match::StartsWith) << QStringList{"Дем'ян"};
    // An empty exact match finds nothing, because no family is empty.
    QTest::newRow("nothing typed") << "" << int(Match::Exact) << QStringList{};
}

// Typed text matches only itself, and the same rows on both engines.
void TestSqlDialect::typedTextInLike()
{
    QFETCH(QString, typed);
    QFETCH(int, match);
    QFETCH(QStringList, found);
    DbFixture f;
    // Near misses sit next to each row's targets: "axb" for the underscore, "C:Data" for the
    // backslash, "Демян" for the apostrophe.
    for (const char* family : {"100%", "50% знижки", "a_b", "axb", "C:\\Data", "C:\\Data\\x",
                               "C:Data", "\\ слеш", "Дем'ян", "Демян"})
        f.addPerson(QString::fromUtf8(family));
    Connection& c = f.connection();
    QSqlQuery q =
        c.query("SELECT Family FROM People WHERE " +
                    c.dialect().caseInsensitiveLike("Family", "?") + " ORDER BY ID_People",
                {SqlDialect::likePattern(typed, SqlDialect::LikeMatch(match))});
    QStringList actual;
    while (q.next())
        actual.append(q.value(0).toString());
    QCOMPARE(actual, found);
}

void TestSqlDialect::ukrainianCollationOrder()
{
    DbFixture f;
    // These are in Ukrainian alphabetical order: Г before Ґ, Е before Є, and И, І, Ї, Й in that
    // order.
    const QStringList expected{"Абрамов", "Гаврилюк", "Ґудзь",   "Дмитренко", "Есаулов",
                               "Єрмак",   "Иванов",   "Іванов",  "Їжак",      "Йосипенко",
                               "Щербак",  "Юрченко",  "Яковенко"};
    QStringList shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    // Reversing the list and then swapping two entries means neither the order of insertion nor
    // its reverse is the expected one.
    std::swap(shuffled[2], shuffled[7]);
    for (const QString& family : shuffled)
        f.addPerson(family);
    Connection& c = f.connection();
    // collated adds the Ukrainian collation to the column in the ORDER BY.
    QSqlQuery q = c.query("SELECT Family FROM People ORDER BY " + c.dialect().collated("Family"));
    QStringList actual;
    while (q.next())
        actual.append(q.value(0).toString());
    QCOMPARE(actual, expected);
    // The columns carry the collation: a plain ORDER BY sorts the same way.
    q = c.query("SELECT Family FROM People ORDER BY Family");
    actual.clear();
    while (q.next())
        actual.append(q.value(0).toString());
    QCOMPARE(actual, expected);
}

// Texts of one- to four-byte characters, and on SQLite texts with bytes
// that are no UTF-8, are ordered and grouped by the engine as the rows held
// in memory are sorted (SqlOrder's collation), duplicates grouped as one.
void TestSqlDialect::collationOverEveryCharacterWidth()
{
    DbFixture f;
    Connection& c = f.connection();
    QList<QByteArray> texts;
    // The texts include typographic and plain apostrophes, the № and € signs, Latin pairs in
    // different letter case, and texts with escaped bytes.
    for (const char* text : {"Коваль", "коваль", "Ковальов", "Об’єднання", "Об'єднання", "О’Коннор",
                             "№ 5", "5 №", "€вро", "Євро", "\xF0\x9D\x94\x98ніверсал", "Універсал",
                             "Ґава", "Гава", "ab", "Ab", "a\xC3\xA9", "ae", "Я"})
        texts.append(QByteArray(text));
    // SQLite alone stores byte strings that are no UTF-8.
    if (currentEngine() == Engine::SQLite)
        for (const char* damaged : {"Ков\xD0", "Ко\xE2\x80", "Ко\xC0\xAFваль", "\xED\xA0\x80Я"})
            texts.append(QByteArray(damaged));
    for (const QByteArray& text : texts)
        for (int copy = 0; copy < 2; ++copy) {
            if (currentEngine() == Engine::SQLite)
                c.exec("INSERT INTO People (Family) VALUES (CAST(? AS TEXT))", {text});
            else
                f.addPerson(QString::fromUtf8(text));
        }
    // What the engine compares, as Qt reads it; the order of the rows held.
    QList<QString> expected;
    for (const QByteArray& text : texts)
        expected.append(QString::fromUtf8(text));
    const QCollator collator = ukrainianCollator();
    std::sort(expected.begin(), expected.end(), [&](const QString& left, const QString& right) {
        return compareUkrainian(collator, left, right) < 0;
    });
    // The texts of each group's first row, in the engine's order; SQLite's
    // as stored, not as its driver converts them.
    const QString stored = currentEngine() == Engine::SQLite
                               ? QStringLiteral("CAST(Family AS BLOB)")
                               : QStringLiteral("Family");
    // The query collects the ids of all groups first. Then it reads each group's text with a
    // separate query by its id.
    const auto firstIds = [&](const QString& sql) {
        QVariantList ids;
        QSqlQuery q = c.query(sql);
        while (q.next())
            ids.append(q.value(0));
        QList<QString> order;
        for (const QVariant& id : ids) {
            const QVariant text = c.scalar(
                QStringLiteral("SELECT %1 FROM People WHERE ID_People = ?").arg(stored), {id});
            // A BLOB comes back as QByteArray and is decoded the same way as the expected texts.
            // Text from PostgreSQL is used as it is.
            order.append(text.typeId() == QMetaType::QByteArray
                             ? QString::fromUtf8(text.toByteArray())
                             : text.toString());
        }
        return order;
    };
    if (currentEngine() == Engine::SQLite) {
        QCOMPARE(firstIds("SELECT Min(ID_People) FROM People GROUP BY Family ORDER BY Family"),
                 expected);
        // Without an ORDER BY, SQLite's grouping by the column's collation must still give the
        // groups in the same order.
        QCOMPARE(firstIds("SELECT Min(ID_People) FROM People GROUP BY Family"), expected);
    } else {
        QCOMPARE(firstIds("SELECT Min(ID_People) FROM People GROUP BY Family ORDER BY " +
                          c.dialect().collated("Family")),
                 expected);
    }
}

void TestSqlDialect::orderedAlike_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgres");
    // SQLite leaves plain column terms as they are. PostgreSQL adds NULLS FIRST to ascending terms
    // and NULLS LAST to descending ones.
    QTest::newRow("ascending and descending columns")
        << "SELECT * FROM t ORDER BY a, b DESC"
        << "SELECT * FROM t ORDER BY a, b DESC"
        << "SELECT * FROM t ORDER BY a NULLS FIRST, b DESC NULLS LAST";
    // The statement keeps its own letter case and line breaks, and the new words go right after
    // each term's direction.
    QTest::newRow("qualified and quoted names, other letters")
        << "select * from t T Order by T.a asc,\r\n \"date\" desc"
        << "select * from t T Order by T.a asc,\r\n \"date\" desc"
        << "select * from t T Order by T.a asc NULLS FIRST,\r\n \"date\" desc NULLS LAST";
    // SQLite adds COLLATE UKRAINIAN to expressions only, placed before any DESC.
    QTest::newRow("a text expression")
        << "SELECT * FROM t ORDER BY COALESCE(Name, Note) DESC, Family || Name"
        << "SELECT * FROM t ORDER BY COALESCE(Name, Note) COLLATE UKRAINIAN DESC, Family || Name "
           "COLLATE UKRAINIAN"
        << "SELECT * FROM t ORDER BY COALESCE(Name, Note) DESC NULLS LAST, Family || Name NULLS "
           "FIRST";
    // The alias of an expression gets the collation. A plain alias of a column does not.
    QTest::newRow("an alias of an expression, a plain alias")
        << "SELECT COALESCE(Name, Note) AS Shown, Family AS F FROM t ORDER BY Shown, F"
        << "SELECT COALESCE(Name, Note) AS Shown, Family AS F FROM t ORDER BY Shown COLLATE "
           "UKRAINIAN, F"
        << "SELECT COALESCE(Name, Note) AS Shown, Family AS F FROM t ORDER BY Shown NULLS "
           "FIRST, F NULLS FIRST";
    // A NULLS or COLLATE that is already written stays. PostgreSQL still adds NULLS LAST to the
    // collated descending term, which has no NULLS.
    QTest::newRow("written out: kept")
        << "SELECT * FROM t ORDER BY a NULLS LAST, Name COLLATE \"uk-x-icu\" DESC"
        << "SELECT * FROM t ORDER BY a NULLS LAST, Name COLLATE \"uk-x-icu\" DESC"
        << "SELECT * FROM t ORDER BY a NULLS LAST, Name COLLATE \"uk-x-icu\" DESC NULLS LAST";
    // Window orders and a sub-select's order are rewritten too on PostgreSQL. On SQLite only the
    // outer ORDER BY 1 gets the collation, since a position is treated like an expression.
    QTest::newRow("sub-select, window and limit")
        << "SELECT x, row_number() OVER (ORDER BY y DESC ROWS UNBOUNDED PRECEDING) FROM (SELECT "
           "* FROM t ORDER BY z LIMIT 3) s ORDER BY 1 DESC"
        << "SELECT x, row_number() OVER (ORDER BY y DESC ROWS UNBOUNDED PRECEDING) FROM (SELECT "
           "* FROM t ORDER BY z LIMIT 3) s ORDER BY 1 COLLATE UKRAINIAN DESC"
        << "SELECT x, row_number() OVER (ORDER BY y DESC NULLS LAST ROWS UNBOUNDED PRECEDING) "
           "FROM (SELECT * FROM t ORDER BY z NULLS FIRST LIMIT 3) s ORDER BY 1 DESC NULLS LAST";
    // Order words inside a string literal or a comment are no terms and are left untouched.
    QTest::newRow("order words in texts and comments")
        << "SELECT 'order by x' FROM t -- order by y\nWHERE a = 1"
        << "SELECT 'order by x' FROM t -- order by y\nWHERE a = 1"
        << "SELECT 'order by x' FROM t -- order by y\nWHERE a = 1";
    // A comment after the last term is replaced by blanks when the term gains words.
    QTest::newRow("a comment after the last term")
        << "SELECT * FROM t ORDER BY Family || Name -- by name"
        << "SELECT * FROM t ORDER BY Family || Name COLLATE UKRAINIAN  "
        << "SELECT * FROM t ORDER BY Family || Name NULLS FIRST  ";
    // On PostgreSQL the comments inside the rewritten terms become blanks. SQLite changes no term
    // here, so its text stays whole.
    QTest::newRow("comments between the words of terms")
        << "SELECT * FROM t ORDER BY a DESC -- newest\n, b /* then */ DESC"
        << "SELECT * FROM t ORDER BY a DESC -- newest\n, b /* then */ DESC"
        << "SELECT * FROM t ORDER BY a DESC NULLS LAST  \n, b   DESC NULLS LAST";
    // The words go before the closing semicolon.
    QTest::newRow("a closing semicolon") << "SELECT * FROM t ORDER BY a DESC;"
                                         << "SELECT * FROM t ORDER BY a DESC;"
                                         << "SELECT * FROM t ORDER BY a DESC NULLS LAST;";
}

void TestSqlDialect::orderedAlike()
{
    QFETCH(QString, statement);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgres);
    // forEngine gives each engine's dialect without a connection. orderedAlike only rewrites text.
    QCOMPARE(SqlDialect::forEngine(Engine::SQLite).orderedAlike(statement), sqlite);
    QCOMPARE(SqlDialect::forEngine(Engine::PostgreSQL).orderedAlike(statement), postgres);
}

void TestSqlDialect::nullOrderOnlyWhereAColumnMayBeEmpty_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("postgres");
    const auto same = [](const char* name, const char* statement) {
        // Each row made with this helper expects PostgreSQL to leave the statement as it is.
        QTest::newRow(name) << QString(statement) << QString(statement);
    };
    // A key cannot be Null, so its term gets no NULLS.
    same("the key, newest first", "SELECT * FROM People ORDER BY ID_People DESC LIMIT 1");
    same("a max-plus-one key and a comment", "SELECT * FROM Firm ORDER BY ID_Firm DESC -- newest");
    // The rows here expect TestCatalog to report Family as required and Name as possibly empty.
    same("a required column, distinct", "SELECT DISTINCT Family FROM People ORDER BY Family");
    same("keys qualified by aliases of an inner join",
         "SELECT p.* FROM People p JOIN AgrObject o ON o.ID_People = p.ID_People ORDER BY "
         "p.ID_People, o.ID_AgrObject DESC");
    same("a window's order", "SELECT row_number() OVER (ORDER BY ID_People DESC) FROM People");
    // The sub-select orders by the required Family, and the outer term already says NULLS LAST, so
    // nothing is added.
    same(
        "a sub-select's own order",
        "SELECT * FROM (SELECT * FROM People ORDER BY Family LIMIT 3) s ORDER BY s.ID_People NULLS "
        "LAST");
    QTest::newRow("a column that may be empty")
        << "SELECT * FROM People ORDER BY Family, Name DESC"
        << "SELECT * FROM People ORDER BY Family, Name DESC NULLS LAST";
    QTest::newRow("the key of a left-joined table")
        << "SELECT * FROM People p LEFT JOIN AgrObject o ON o.ID_People = p.ID_People ORDER BY "
           "o.ID_AgrObject, p.Family"
        << "SELECT * FROM People p LEFT JOIN AgrObject o ON o.ID_People = p.ID_People ORDER BY "
           "o.ID_AgrObject NULLS FIRST, p.Family";
    QTest::newRow("the tables before a right join")
        << "SELECT * FROM People p RIGHT OUTER JOIN AgrObject o ON o.ID_People = p.ID_People "
           "ORDER BY p.ID_People"
        << "SELECT * FROM People p RIGHT OUTER JOIN AgrObject o ON o.ID_People = p.ID_People "
           "ORDER BY p.ID_People NULLS FIRST";
    QTest::newRow("an output alias of another column")
        << "SELECT Name AS Family FROM People ORDER BY Family"
        << "SELECT Name AS Family FROM People ORDER BY Family NULLS FIRST";
    QTest::newRow("an expression of the key")
        << "SELECT * FROM People ORDER BY ID_People + 0 DESC"
        << "SELECT * FROM People ORDER BY ID_People + 0 DESC NULLS LAST";
    QTest::newRow("a sub-select's column")
        << "SELECT * FROM (SELECT * FROM People) s ORDER BY ID_People"
        << "SELECT * FROM (SELECT * FROM People) s ORDER BY ID_People NULLS FIRST";
    QTest::newRow("a union")
        << "SELECT ID_People FROM People UNION SELECT ID_AgrObject FROM AgrObject ORDER BY "
           "ID_People"
        << "SELECT ID_People FROM People UNION SELECT ID_AgrObject FROM AgrObject ORDER BY "
           "ID_People NULLS FIRST";
    QTest::newRow("a table the catalogue does not know")
        << "SELECT * FROM People, Other ORDER BY ID_People"
        << "SELECT * FROM People, Other ORDER BY ID_People NULLS FIRST";
}

// PostgreSQL is told where Nulls go only where the column may hold one (an
// order with NULLS keeps it from reading a key's index backwards); SQLite's
// text is the same with the catalogue or without it.
void TestSqlDialect::nullOrderOnlyWhereAColumnMayBeEmpty()
{
    QFETCH(QString, statement);
    QFETCH(QString, postgres);
    // The catalogue is passed by pointer. SQLite's rewrite must not depend on it.
    const TestCatalog catalog;
    QCOMPARE(SqlDialect::forEngine(Engine::PostgreSQL).orderedAlike(statement, &catalog), postgres);
    const SqlDialect& sqlite = SqlDialect::forEngine(Engine::SQLite);
    QCOMPARE(sqlite.orderedAlike(statement, &catalog), sqlite.orderedAlike(statement));
}

void TestSqlDialect::emptyValuesOrderedAlike_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keys");
    // Name is Ірина, Null, Анна, Null and ґава for ids 1 to 5. The Nulls 2 and 4 come first, then
    // the alphabet gives Анна (3), ґава (5) and Ірина (1).
    QTest::newRow("text with Nulls") << "SELECT * FROM People ORDER BY Name, ID_People"
                                     << "2 4 3 5 1";
    QTest::newRow("text with Nulls, descending")
        << "SELECT * FROM People ORDER BY Name DESC, ID_People"
        << "1 5 3 2 4";
    // Area is 2.5, Null, 1.0, 3.0 and Null: the Nulls 2 and 5 come first, then 1.0, 2.5 and 3.0
    // give 3, 1 and 4.
    QTest::newRow("number with Nulls") << "SELECT * FROM People ORDER BY Area, ID_People"
                                       << "2 5 3 1 4";
    QTest::newRow("number with Nulls, descending")
        << "SELECT * FROM People ORDER BY Area DESC, ID_People"
        << "4 1 3 2 5";
    // Born is 2020, Null, Null, 2019 and 2021, giving 2 3 4 1 5. The descending row puts the Nulls
    // last: 5 1 4 2 3.
    QTest::newRow("date with Nulls") << "SELECT * FROM People P ORDER BY P.Born, P.ID_People"
                                     << "2 3 4 1 5";
    QTest::newRow("date with Nulls, descending")
        << "SELECT * FROM People ORDER BY Born Desc, ID_People"
        << "5 1 4 2 3";
    // COALESCE(Name, Note) gives Ірина, Ярема, Анна, Null and ґава, so the Null of 4 leads and
    // then А, Ґ, І and Я follow.
    QTest::newRow("text expression") << "SELECT * FROM People ORDER BY COALESCE(Name, Note)"
                                     << "4 3 5 1 2";
    QTest::newRow("text expression, descending")
        << "SELECT * FROM People ORDER BY COALESCE(Name, Note) DESC"
        << "2 1 5 3 4";
    QTest::newRow("alias of a text expression")
        << "SELECT ID_People, COALESCE(Name, Note) AS Shown FROM People ORDER BY Shown"
        << "4 3 5 1 2";
    // Ordered by Area with Nulls first, the sub-select keeps 2, 5 and 3, which the outer query
    // orders as 2 3 5.
    QTest::newRow("first rows of a sub-select")
        << "SELECT ID_People FROM (SELECT ID_People, Area FROM People ORDER BY Area LIMIT 3) s "
           "ORDER BY ID_People"
        << "2 3 5";
    QTest::newRow("a comment after a term")
        << "SELECT * FROM People ORDER BY Name -- by name\n, ID_People"
        << "2 4 3 5 1";
    QTest::newRow("a comment after a descending term")
        << "SELECT * FROM People ORDER BY Born DESC /* newest */, ID_People -- then"
        << "5 1 4 2 3";
    QTest::newRow("a comment after a text expression")
        << "SELECT * FROM People ORDER BY COALESCE(Name, Note) -- shown"
        << "4 3 5 1 2";
    // The window's Born DESC must also put the Nulls last, giving the same order as the descending
    // date row.
    QTest::newRow("window order")
        << "SELECT ID_People FROM (SELECT ID_People, row_number() OVER (ORDER BY Born DESC, "
           "ID_People) AS n FROM People) s ORDER BY n"
        << "5 1 4 2 3";
}

// Rows with an empty value come first in an ascending order and last in a
// descending one, texts of expressions in the Ukrainian alphabet: the same
// rows in the same order on both engines, read through the connection and
// through a dataset.
void TestSqlDialect::emptyValuesOrderedAlike()
{
    QFETCH(QString, sql);
    QFETCH(QString, keys);
    DbFixture f;
    Connection& c = f.connection();
    const QVariant none;
    // Each row gives Family, Name, Area, Born and Note. none is a Null QVariant.
    const QList<QVariantList> people = {
        {"Бойко", "Ірина", 2.5, QDateTime(QDate(2020, 1, 1), QTime()), none},
        {"Антонюк", none, none, none, "Ярема"},
        {"Ґава", "Анна", 1.0, none, none},
        {"Ярош", none, 3.0, QDateTime(QDate(2019, 5, 5), QTime()), none},
        {"Іван", "ґава", none, QDateTime(QDate(2021, 2, 2), QTime()), "Б"}};
    for (const QVariantList& person : people)
        c.exec("INSERT INTO People (Family, Name, Area, Born, Note) VALUES (?, ?, ?, ?, ?)",
               person);
    QStringList read;
    QSqlQuery q = c.query(sql);
    while (q.next())
        read.append(q.value(0).toString());
    QCOMPARE(read.join(u' '), keys);
    // The same statement read through the fixture's dataset must give the same ids in the same
    // order.
    auto dataset = f.query(sql);
    QCOMPARE(DbFixture::column(*dataset, "ID_People").join(u' '), keys);
}

void TestSqlDialect::cyrillicMatchingWhateverTheDatabaseLocale_data()
{
    QTest::addColumn<bool>("like");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    // Each row's text must find exactly one stored value.
    QTest::newRow("start, apostrophe") << true << "дем'%"
                                       << "Дем'янчук";
    QTest::newRow("end, ґ") << true << "%ко ґ"
                            << "Демченко Ґ";
    QTest::newRow("ґ and є") << true << "%ґудзь є%"
                             << "ҐУДЗЬ ЄВА";
    QTest::newRow("і and ї") << true << "%їжак%"
                             << "ІВАН ЇЖАК";
    // Russian letters that Ukrainian lacks must fold too.
    QTest::newRow("Russian ё, ъ, ы") << true << "%ёлкин ъ%"
                                     << "ЁЛКИН ЪЫ";
    QTest::newRow("equal, other case") << false << "іван їжак"
                                       << "ІВАН ЇЖАК";
    QTest::newRow("equal, capitals typed") << false << "ДЕМ'ЯНЧУК"
                                           << "Дем'янчук";
    QTest::newRow("equal, Russian") << false << "Ёлкин Ъы"
                                    << "ЁЛКИН ЪЫ";
}

// Case-insensitive matching folds Ukrainian and Russian letters in a
// PostgreSQL database whose LC_CTYPE is C, on columns with and without the
// Ukrainian collation (a table a dump created), as SQLite does.
void TestSqlDialect::cyrillicMatchingWhateverTheDatabaseLocale()
{
    QFETCH(bool, like);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    const bool postgres = currentEngine() == Engine::PostgreSQL;
    std::optional<CLocaleDatabase> latin;
    std::unique_ptr<TestSupport::TestDatabase> embedded;
    std::unique_ptr<Connection> own;
    Connection* c = nullptr;
    if (postgres) {
        // PostgreSQL uses a fresh database whose LC_CTYPE is C. SQLite uses a fresh embedded
        // database of its own, not the fixture's.
        c = &latin.emplace().connection();
    } else {
        embedded = std::make_unique<TestSupport::TestDatabase>(Engine::SQLite);
        own = embedded->connect();
        c = own.get();
    }
    // Plain has no collation of its own. Collated takes the dialect's collation name.
    c->exec(
        QStringLiteral("CREATE TABLE Named (Plain varchar(60), Collated varchar(60) COLLATE %1)")
            .arg(c->dialect().collationName()));
    for (const char* text : {"Дем'янчук", "ҐУДЗЬ ЄВА", "ІВАН ЇЖАК", "ЁЛКИН ЪЫ", "Демченко Ґ"})
        c->exec("INSERT INTO Named (Plain, Collated) VALUES (?, ?)",
                {QString::fromUtf8(text), QString::fromUtf8(text)});
    for (const QString& column : {QStringLiteral("Plain"), QStringLiteral("Collated")}) {
        const QString condition = like ? c->dialect().caseInsensitiveLike(column, "?")
                                       : c->dialect().caseInsensitiveEquals(column, "?");
        QSqlQuery q = c->query("SELECT " + column + " FROM Named WHERE " + condition, {typed});
        QStringList actual;
        while (q.next())
            actual.append(q.value(0).toString());
        // Each column must give exactly the one expected text.
        QCOMPARE(actual, QStringList{found});
    }
}

// A database the program creates on a server set up with the C locale
// still gets a UTF-8 locale that knows Cyrillic case.
void TestSqlDialect::databaseCreatedWithCyrillicLocale()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("PostgreSQL creates databases");
    // VORN_TEST_PG_C may name a server set up with the C locale. Without it, the regular test
    // server is used.
    const QString cServer = qEnvironmentVariable("VORN_TEST_PG_C");
    Connection::Params params = TestSupport::TestDatabase::serverParams();
    if (!cServer.isEmpty())
        params = TestSupport::parseServer(cServer);
    else
        qInfo("VORN_TEST_PG_C is not set: the database is created on the VORN_TEST_PG server");
    auto maintenance = Connection::open(params);
    const QString name = QStringLiteral("vorn_t_new_%1")
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // The database is made by the program's own createDatabase, not by SQL written here.
    maintenance->createDatabase(name);
    // The guard drops the database even when a check below fails and leaves the test early.
    const auto drop = qScopeGuard([&] {
        maintenance->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    });
    QVERIFY(!maintenance->cyrillicLocale().isEmpty());
    // The new database's LC_CTYPE must be the locale the connection reports as Cyrillic.
    QCOMPARE(maintenance->scalar("SELECT datctype FROM pg_database WHERE datname = ?", {name})
                 .toString(),
             maintenance->cyrillicLocale());
    params.database = name;
    auto created = Connection::open(params);
    // Both lower() and upper() in the new database must change the case of ґ, є, і, ї and ё.
    QCOMPARE(created->scalar("SELECT lower(?) || upper(?)", {"ҐЄІЇЁ", "ґєіїё"}).toString(),
             QString("ґєіїёҐЄІЇЁ"));
}

void TestSqlDialect::serverWithoutIcuCollation_data()
{
    QTest::addColumn<bool>("ownLocaleFolds");
    QTest::newRow("the database's own locale folds Cyrillic") << true;
    QTest::newRow("the database's locale is C") << false;
}

// A server without the Ukrainian ICU collation, reached by a login that may
// not declare it: the connection says in words what the server lacks, and
// typed text still matches Cyrillic in any case (by the database's own
// lowering, or a locale of the server that folds it), and lists are ordered.
void TestSqlDialect::serverWithoutIcuCollation()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("an embedded catalogue registers its own collation");
    QFETCH(bool, ownLocaleFolds);
    Connection::Params params = TestSupport::TestDatabase::serverParams();
    auto maintenance = Connection::open(params);
    const QString name = QStringLiteral("vorn_t_noicu_%1")
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // Either the server's Cyrillic locale or C, so both ways of folding without the ICU collation
    // are covered.
    const QString locale = ownLocaleFolds ? maintenance->cyrillicLocale() : QStringLiteral("C");
    maintenance->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE '%2' LC_CTYPE "
                                     "'%2' TEMPLATE template0")
                          .arg(name, locale));
    const auto drop = qScopeGuard([&] {
        maintenance->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    });
    params.database = name;
    const QStringList texts = {"Дем'янчук", "ҐУДЗЬ ЄВА", "ІВАН ЇЖАК", "ЁЛКИН ЪЫ", "Демченко Ґ"};
    {
        // The owner creates the table and rows while the collation still exists, and its
        // connection closes at the end of the block.
        auto owner = Connection::open(params);
        owner->exec("CREATE TABLE Named (Plain varchar(60), Collated varchar(60) COLLATE "
                    "\"uk-x-icu\")");
        for (const QString& text : texts)
            owner->exec("INSERT INTO Named (Plain, Collated) VALUES (?, ?)", {text, text});
    }
    TestSupport::PlainLogin login(params);
    // The server's ICU collation is gone from this database (the columns keep theirs).
    Connection::open(params)->exec(
        "ALTER COLLATION pg_catalog.\"uk-x-icu\" RENAME TO \"uk-x-icu-gone\"");
    auto c = Connection::open(login.params());
    // The message must name the missing collation. QVERIFY2 prints the whole message when it does
    // not.
    QVERIFY2(c->serverShortcoming().contains("\"uk-x-icu\""), qPrintable(c->serverShortcoming()));
    for (const QString& column : {QStringLiteral("Plain"), QStringLiteral("Collated")}) {
        for (const auto& [typed, found] : {std::pair<QString, QString>{"%ґудзь є%", "ҐУДЗЬ ЄВА"},
                                           {"дем'%", "Дем'янчук"},
                                           {"%ёлкин ъ%", "ЁЛКИН ЪЫ"}}) {
            QSqlQuery q = c->query("SELECT " + column + " FROM Named WHERE " +
                                       c->dialect().caseInsensitiveLike(column, "?"),
                                   {typed});
            // The pattern must match exactly one row, the expected one, as the next line checks.
            QVERIFY2(q.next() && q.value(0).toString() == found, qPrintable(typed));
            QVERIFY(!q.next());
        }
        QCOMPARE(c->scalar("SELECT " + column + " FROM Named WHERE " +
                               c->dialect().caseInsensitiveEquals(column, "?"),
                           {"іван їжак"})
                     .toString(),
                 QString("ІВАН ЇЖАК"));
        // Only the row count is checked: the ordered query must run and return all five rows
        // without the collation.
        QSqlQuery ordered =
            c->query("SELECT " + column + " FROM Named ORDER BY " + c->dialect().collated(column));
        int rows = 0;
        while (ordered.next())
            ++rows;
        QCOMPARE(rows, int(texts.size()));
    }
}
