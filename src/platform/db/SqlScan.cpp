/*
 * Scans SQL text without a parser. forEachSpan finds quoted texts, quoted names and comments,
 * codeOnly blanks them to spaces so positions in the code match the text, and depths gives each
 * position's parenthesis depth. Most functions read words from the blanked code at a chosen depth
 * and take names from the same positions of the original text. orderTerms splits ORDER BY clauses
 * into terms with their direction, Nulls placement and collation. termColumn traces a plain-name
 * term through its block's FROM list to one catalog column, and the other functions classify a
 * statement by its first word or list the tables and aliases it names.
 */
#include "platform/db/SqlScan.h"

#include "platform/db/TableMeta.h"

#include <QRegularExpression>

namespace {

// The end of a quoted name or text starting at `open`; -1 when it never closes.
qsizetype closingQuote(const QString& text, qsizetype open)
{
    // The opening character, ' or ", is the only one that can close the span.
    const QChar quote = text[open];
    for (qsizetype end = open + 1; end < text.size(); ++end) {
        if (text[end] != quote)
            continue;
        // Example: in 'it''s' the doubled quote is skipped and the final ' closes the text.
        if (end + 1 < text.size() && text[end + 1] == quote)
            ++end; // a doubled quote stands for itself
        else
            return end;
    }
    return -1;
}

// Hands each quoted text or name and each comment of the text, in order, to
// `found`(is a comment, start, end); a line comment ends before its line
// break. Returns whether every quote and block comment also ends.
template <typename Found> bool forEachSpan(const QString& text, Found&& found)
{
    bool complete = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        qsizetype end = -1;
        const bool quote = c == u'\'' || c == u'"';
        if (quote) {
            end = closingQuote(text, i);
            complete = complete && end >= 0;
            // An unclosed quote runs to the end of the text and makes the result incomplete.
            end = end < 0 ? text.size() : end + 1;
        } else if (c == u'-' && next == u'-') {
            end = text.indexOf(u'\n', i);
            // The line break itself stays outside the span; an unended line comment does not make
            // the result incomplete.
            end = end < 0 ? text.size() : end;
        } else if (c == u'/' && next == u'*') {
            end = text.indexOf(QLatin1String("*/"), i + 2);
            complete = complete && end >= 0;
            end = end < 0 ? text.size() : end + 2;
        }
        if (end > i) {
            found(!quote, i, end);
            // Resuming after the span means comment marks inside a quote, or quotes inside a
            // comment, are never seen on their own: in 'a--b' the dashes belong to the text.
            i = end - 1;
        }
    }
    return complete;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Words that end an ORDER BY list standing at the list's own depth.
bool endsOrderList(QStringView word)
{
    static const char* const words[] = {"LIMIT",  "OFFSET", "FETCH",  "FOR",    "ROWS",     "RANGE",
                                        "GROUPS", "UNION",  "WINDOW", "EXCEPT", "INTERSECT"};
    for (const char* stop : words)
        if (word.compare(QLatin1String(stop), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One term between `begin` and `end` (a comma or the list's end), its
// direction, Nulls placement and collation read from its last words.
SqlScan::OrderTerm readTerm(const QString& text, const QString& code, qsizetype begin,
                            qsizetype end)
{
    // Blanks are judged in the text: a quoted name is blank in the code.
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    SqlScan::OrderTerm term;
    term.begin = begin;
    term.end = end;
    // `part` comes from the code, so keywords inside quoted names or texts are blank and cannot
    // match the patterns below.
    const QString part = code.mid(begin, end - begin);
    qsizetype stop = part.size();
    // Moves a cut point back over the text's blanks, so `stop` ends at the previous word.
    const auto trimmedTo = [&](qsizetype at) {
        while (at > 0 && text[begin + at - 1].isSpace())
            --at;
        return at;
    };
    // The patterns are tried from the end in the order NULLS, direction, COLLATE, each on what is
    // left before the previous match. Example: for x COLLATE "uk" DESC NULLS LAST, nullsFirst
    // becomes false, descending true, and collateAt points at COLLATE; the quoted name is blank in
    // the code, so [\w.\s]* spans it.
    static const QRegularExpression nulls(QStringLiteral("\\bNULLS\\s+(FIRST|LAST)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression direction(QStringLiteral("\\b(ASC|DESC)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\b[\\w.\\s]*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = nulls.match(QStringView(part).left(stop));
    if (m.hasMatch()) {
        term.nullsGiven = true;
        term.nullsFirst = m.captured(1).compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0;
        stop = trimmedTo(m.capturedStart());
    }
    m = direction.match(QStringView(part).left(stop));
    if (m.hasMatch()) {
        term.descending = m.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        stop = trimmedTo(m.capturedStart());
    }
    // expressionEnd still covers the collation; expression() cuts at collateAt instead.
    term.expressionEnd = begin + stop;
    m = collate.match(QStringView(part).left(stop));
    if (m.hasMatch())
        term.collateAt = begin + m.capturedStart();
    return term;
}

// The terms of the list starting at `from`, at parenthesis depth `level`.
QList<SqlScan::OrderTerm> termsFrom(const QString& text, const QString& code,
                                    const QList<int>& depth, qsizetype from, int level)
{
    QList<SqlScan::OrderTerm> terms;
    qsizetype start = from;
    qsizetype i = from;
    for (; i < code.size(); ++i) {
        if (depth[i] < level)
            break; // the parenthesis around the list closes
        // Positions inside deeper parentheses, such as a function call's arguments, are skipped,
        // so their commas do not split terms.
        if (depth[i] > level)
            continue;
        const QChar c = code[i];
        if (c == u';')
            break;
        if (c == u',') {
            terms.append(readTerm(text, code, start, i));
            start = i + 1;
        } else if (c.isLetter() && (i == 0 || !isWordChar(code[i - 1]))) {
            qsizetype wordEnd = i;
            while (wordEnd < code.size() && isWordChar(code[wordEnd]))
                ++wordEnd;
            if (endsOrderList(QStringView(code).mid(i, wordEnd - i)))
                break;
            i = wordEnd - 1;
        }
    }
    // The last term ends where the loop stopped: at a stop word, a semicolon, the closing
    // parenthesis or the end of the code.
    terms.append(readTerm(text, code, start, i));
    return terms;
}

// The words of the code at parenthesis depth `level` (any depth when it is
// below 0) between two positions.
struct Word
{
    qsizetype begin, end;
    QStringView text;
};

QList<Word> wordsAt(const QString& code, const QList<int>& depth, int level, qsizetype from,
                    qsizetype to)
{
    QList<Word> words;
    for (qsizetype i = from; i < to; ++i) {
        // A word starts only where the character before it is not a word character; quoted texts
        // are blank in the code, so they give no words.
        if ((level >= 0 && depth[i] != level) || !isWordChar(code[i]) ||
            (i > 0 && isWordChar(code[i - 1])))
            continue;
        qsizetype end = i;
        while (end < to && isWordChar(code[end]))
            ++end;
        words.append({i, end, QStringView(code).mid(i, end - i)});
        i = end - 1;
    }
    return words;
}

bool isWord(QStringView word, const char* keyword)
{
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool isAnyWord(QStringView word, std::initializer_list<const char*> keywords)
{
    for (const char* keyword : keywords)
        if (isWord(word, keyword))
            return true;
    return false;
}

// One query block: the range of its parenthesis (or the whole statement),
// its depth, and where its SELECT stands.
struct Block
{
    // select stays -1 until a SELECT is found.
    qsizetype begin = 0, end = 0, select = -1;
    int level = 0;
};

// The query block a position belongs to: the innermost parenthesis around
// it that holds a SELECT of its own before the position (a window's or an
// aggregate's order belongs to the block around its parenthesis).
std::optional<Block> blockAround(const QString& code, const QList<int>& depth, qsizetype at)
{
    int level = depth[at];
    while (level >= 0) {
        Block block;
        block.level = level;
        block.begin = at;
        // The block is the longest run of positions at depth `level` or deeper around `at`.
        while (block.begin > 0 && depth[block.begin - 1] >= level)
            --block.begin;
        block.end = at;
        while (block.end < code.size() && depth[block.end] >= level)
            ++block.end;
        // Only SELECTs before `at` at the block's own depth count. Example: for SELECT ... OVER
        // (ORDER BY x), the ORDER BY's parenthesis holds no SELECT, so the search climbs to depth
        // 0.
        for (const Word& word : wordsAt(code, depth, level, block.begin, at))
            if (isWord(word.text, "SELECT"))
                block.select = word.begin;
        if (block.select >= 0)
            return block;
        if (block.begin == 0)
            return std::nullopt;
        // depths gives an opening parenthesis the outer depth, so this step climbs one level.
        at = block.begin - 1; // the opening parenthesis
        level = depth[at];
    }
    return std::nullopt;
}

using SqlScan::nameParts;

// One item of a FROM list.
struct Source
{
    QString table;             // empty for a sub-select, a function or a parenthesised join
    QString alias;             // the table's name when it has no alias
    bool mayBeLeftOut = false; // an outer join may give it no row
};

// The items of the FROM list between two positions of the block's depth.
QList<Source> sourcesOf(const QString& text, const QString& code, const QList<int>& depth,
                        int level, qsizetype from, qsizetype to)
{
    QList<Source> sources;
    // Each item's text ends at the next comma or join, or at its join condition.
    qsizetype itemBegin = from, itemEnd = -1;
    bool leftOut = false;
    // An item's text runs to its ON or USING when one was seen, otherwise to `end`. An item that
    // does not match a plain name with an optional alias, such as a sub-select or function, is
    // still appended with an empty table and alias, which keeps the positions of later items.
    const auto flush = [&](qsizetype end) {
        const QString item = text.mid(itemBegin, (itemEnd >= 0 ? itemEnd : end) - itemBegin);
        static const QRegularExpression named(
            QStringLiteral("^\\s*((?:(?:[A-Za-z_]\\w*|\"[^\"]+\")\\s*\\.\\s*)*(?:[A-Za-z_]\\w*|"
                           "\"[^\"]+\"))(?:\\s+(?:AS\\s+)?([A-Za-z_]\\w*|\"[^\"]+\"))?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = named.match(item);
        Source source;
        source.mayBeLeftOut = leftOut;
        if (m.hasMatch()) {
            // The last dotted part is the table name, without its schema and quotes.
            source.table = nameParts(m.captured(1)).constLast();
            const QStringList alias = nameParts(m.captured(2));
            source.alias = alias.isEmpty() ? source.table : alias.constFirst();
        }
        sources.append(source);
        itemEnd = -1;
        leftOut = false;
    };
    QString joinKind;
    // Only the first word of a phrase like LEFT OUTER JOIN flushes the item before it.
    bool inJoin = false; // between an item and the name after its JOIN
    for (qsizetype i = from; i < to; ++i) {
        if (depth[i] != level)
            continue;
        if (code[i] == u',') {
            flush(i);
            itemBegin = i + 1;
            continue;
        }
        if (!isWordChar(code[i]) || (i > 0 && isWordChar(code[i - 1])))
            continue;
        qsizetype end = i;
        while (end < to && isWordChar(code[end]))
            ++end;
        const QStringView word = QStringView(code).mid(i, end - i);
        if (isAnyWord(word,
                      {"LEFT", "RIGHT", "FULL", "INNER", "CROSS", "NATURAL", "OUTER", "JOIN"})) {
            if (!inJoin)
                flush(i);
            inJoin = true;
            if (isAnyWord(word, {"LEFT", "RIGHT", "FULL"}))
                joinKind = word.toString().toUpper();
            if (isWord(word, "JOIN")) {
                // A RIGHT or FULL join may give no row for any source already listed, so all of
                // them are marked; LEFT or FULL marks the source after JOIN. Example: in a LEFT
                // JOIN b ON ..., only b may be left out.
                if (joinKind == u"RIGHT" || joinKind == u"FULL")
                    for (Source& earlier : sources)
                        earlier.mayBeLeftOut = true;
                leftOut = joinKind == u"LEFT" || joinKind == u"FULL";
                joinKind.clear();
                inJoin = false;
                itemBegin = end;
            }
        } else if (isAnyWord(word, {"ON", "USING"}) && itemEnd < 0) {
            itemEnd = i;
        }
        i = end - 1;
    }
    flush(to);
    return sources;
}

// Whether the select list names an output column `name` by an alias of
// something other than a column of that name.
bool outputAliasNamed(const QString& text, const QString& code, const QList<int>& depth, int level,
                      qsizetype from, qsizetype to, const QString& name)
{
    static const QRegularExpression aliased(
        QStringLiteral("^(.*\\S)\\s+(?:AS\\s+)?([A-Za-z_]\\w*|\"[^\"]+\")\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    qsizetype itemBegin = from;
    // i == to closes the last item as a comma would.
    for (qsizetype i = from; i <= to; ++i) {
        if (i < to && (depth[i] != level || code[i] != u','))
            continue;
        const QString item = text.mid(itemBegin, i - itemBegin);
        itemBegin = i + 1;
        const QRegularExpressionMatch m = aliased.match(item);
        // nameParts gives an empty list for an alias that is not a plain name, so value(0) is
        // empty and such an item is skipped.
        if (!m.hasMatch() || nameParts(m.captured(2)).value(0).compare(name, Qt::CaseInsensitive))
            continue;
        const QStringList expression = nameParts(m.captured(1));
        // The alias counts only when its expression is not a name ending in the same column: t.x
        // AS x still names column x, while y AS x or x + 1 AS x returns true.
        if (expression.isEmpty() || expression.constLast().compare(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool tableHas(const MetaCatalog& catalog, const QString& table, const QString& column)
{
    const TableMeta* meta = catalog.table(table);
    return meta && meta->column(column);
}

} // namespace

namespace SqlScan {

// Every quoted span and comment becomes spaces, so the code keeps the text's length and every
// position means the same place in both.
QString codeOnly(const QString& text, bool* closed)
{
    QString code = text;
    const bool complete = forEachSpan(text, [&code](bool, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            code[i] = u' ';
    });
    if (closed)
        *closed = complete;
    return code;
}

// Each comment becomes one space, while quoted texts and names are kept. The text comes back
// unchanged when it has no comment.
QString withoutComments(const QString& text)
{
    QString cut;
    qsizetype copied = 0;
    forEachSpan(text, [&](bool comment, qsizetype from, qsizetype to) {
        if (!comment)
            return;
        cut += QStringView(text).mid(copied, from - copied);
        cut += u' ';
        copied = to;
    });
    if (copied == 0)
        return text;
    cut += QStringView(text).mid(copied);
    return cut;
}

QList<Span> quotedTexts(const QString& text)
{
    QList<Span> found;
    forEachSpan(text, [&](bool comment, qsizetype from, qsizetype to) {
        // Only single-quoted texts are listed, not double-quoted names; each span ends just after
        // its closing quote.
        if (!comment && text[from] == u'\'')
            found.append({from, to});
    });
    return found;
}

QList<int> depths(const QString& code)
{
    QList<int> depth(code.size());
    int level = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        // The depth drops before a ')' is recorded and rises after a '(', so both parentheses of a
        // pair carry the outer depth. Example: f(a) gives 0, 0, 1, 0. An unmatched ')' sends later
        // depths below 0.
        if (code[i] == u')')
            --level;
        depth[i] = level;
        if (code[i] == u'(')
            ++level;
    }
    return depth;
}

QString OrderTerm::expression(const QString& text) const
{
    const qsizetype stop = collateAt >= 0 ? collateAt : expressionEnd;
    return text.mid(begin, stop - begin).trimmed();
}

QString OrderTerm::collation(const QString& text) const
{
    if (collateAt < 0)
        return {};
    // Skips the seven letters of COLLATE; the name runs to expressionEnd.
    const qsizetype name = collateAt + qsizetype(sizeof("COLLATE") - 1);
    return text.mid(name, expressionEnd - name).trimmed();
}

QList<OrderTerm> orderTerms(const QString& statement)
{
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<OrderTerm> terms;
    // Statements without the letters order skip the scan.
    if (!statement.contains(QLatin1String("order"), Qt::CaseInsensitive))
        return terms;
    const QString code = codeOnly(statement);
    const QList<int> depth = depths(code);
    // Each ORDER BY at any depth, including windows and sub-selects, gives its own clause. The
    // list's level is the depth at ORDER, so the list stops where that parenthesis closes.
    for (auto it = orderBy.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QList<OrderTerm> clause =
            termsFrom(statement, code, depth, m.capturedEnd(), depth[m.capturedStart()]);
        for (OrderTerm& term : clause)
            term.clauseAt = m.capturedStart();
        terms += clause;
    }
    return terms;
}

QList<OrderTerm> termList(const QString& terms)
{
    const QString code = codeOnly(terms);
    // Reads a bare term list, as if it followed ORDER BY at depth 0.
    return termsFrom(terms, code, depths(code), 0, 0);
}

namespace {

// Where the first word starts, after blanks, comments and opening parentheses.
qsizetype firstWordAt(const QString& statement)
{
    qsizetype i = 0;
    while (i < statement.size()) {
        const QChar c = statement[i];
        const QStringView rest = QStringView(statement).mid(i);
        // Skips the opening parentheses of a parenthesised statement; an unclosed comment leaves
        // the position at the end.
        if (c.isSpace() || c == u'(') {
            ++i;
        } else if (rest.startsWith(u"--")) {
            const qsizetype end = statement.indexOf(u'\n', i);
            i = end < 0 ? statement.size() : end;
        } else if (rest.startsWith(u"/*")) {
            const qsizetype end = statement.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? statement.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

QStringView firstWord(const QString& statement)
{
    const qsizetype begin = firstWordAt(statement);
    qsizetype end = begin;
    // Empty when the statement starts with something other than a word, such as a quote.
    while (end < statement.size() && isWordChar(statement[end]))
        ++end;
    return QStringView(statement).mid(begin, end - begin);
}

} // namespace

bool writesRows(const QString& statement)
{
    const QStringView first = firstWord(statement);
    static const std::initializer_list<const char*> writes = {"INSERT", "UPDATE", "DELETE", "MERGE",
                                                              "TRUNCATE"};
    if (isAnyWord(first, writes))
        return true;
    // After WITH, a write keyword at any depth counts, since a common table expression may hold
    // the write; words in quoted texts are blank in the code.
    if (!isWord(first, "WITH"))
        return false;
    const QString code = codeOnly(statement);
    for (const Word& word : wordsAt(code, depths(code), -1, 0, code.size()))
        if (isAnyWord(word.text, writes))
            return true;
    return false;
}

RowsWritten rowsWritten(const QString& statement)
{
    using Kind = RowsWritten::Kind;
    const QStringView first = firstWord(statement);
    if (isWord(first, "WITH"))
        return {writesRows(statement) ? Kind::Any : Kind::None, {}};
    if (isWord(first, "SELECT")) {
        // SELECT ... INTO makes a table of its rows.
        static const QRegularExpression into(QStringLiteral("\\bINTO\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        // INTO anywhere outside quotes and comments counts as a write.
        return {into.match(codeOnly(statement)).hasMatch() ? Kind::Any : Kind::None, {}};
    }
    static const std::initializer_list<const char*> quiet = {
        "VALUES",   "BEGIN",     "START",   "COMMIT", "END",
        "ROLLBACK", "SAVEPOINT", "RELEASE", "SET",    "SHOW"};
    if (isAnyWord(first, quiet))
        return {Kind::None, {}};
    // Group 1 takes any schema parts and group 2 takes the table, which must be followed by a
    // blank, a '(' or the end.
    static const QRegularExpression target(
        QStringLiteral("^(?:INSERT(?:\\s+OR\\s+\\w+)?\\s+INTO|REPLACE\\s+INTO|"
                       "UPDATE(?:\\s+OR\\s+\\w+)?|DELETE\\s+FROM)\\s+"
                       "((?:(?:\\w+|\"[^\"]+\")\\s*\\.\\s*)*)(\\w+|\"[^\"]+\")(?=[\\s(]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = target.match(statement.mid(firstWordAt(statement)));
    if (!m.hasMatch())
        return {};
    QString table = m.captured(2);
    // A quoted name keeps its inner text; an unquoted ONLY is a keyword, not the target, so the
    // result is left unset.
    if (table.startsWith(u'"'))
        table = table.mid(1, table.size() - 2);
    else if (isWord(table, "ONLY"))
        return {};
    return {Kind::Table, table};
}

bool changesCatalogue(const QString& statement)
{
    return isAnyWord(firstWord(statement), {"SET", "RESET"}) ||
           rowsWritten(statement).kind == RowsWritten::Kind::Any;
}

bool isPlainName(const QString& expression)
{
    static const QRegularExpression name(QStringLiteral(
        "^(?:(?:[A-Za-z_]\\w*|\"[^\"]+\")\\s*\\.\\s*)*(?:[A-Za-z_]\\w*|\"[^\"]+\")$"));
    return name.match(expression.trimmed()).hasMatch();
}

std::optional<TableColumn> termColumn(const QString& statement, const OrderTerm& term,
                                      const MetaCatalog& catalog)
{
    const QStringList parts = nameParts(term.expression(statement));
    // Only a plain name can be traced, and only a term from orderTerms has its clause position.
    if (parts.isEmpty() || term.clauseAt < 0)
        return std::nullopt;
    const QString code = codeOnly(statement);
    const QList<int> depth = depths(code);
    const std::optional<Block> block = blockAround(code, depth, term.clauseAt);
    if (!block)
        return std::nullopt;
    const QList<Word> words = wordsAt(code, depth, block->level, block->begin, block->end);
    // The select list starts after the six letters of SELECT, or after a DISTINCT or ALL that
    // follows it.
    qsizetype selectList = block->select + qsizetype(sizeof("SELECT") - 1);
    qsizetype fromWord = -1, from = -1, fromEnd = block->end;
    bool firstAfterSelect = true;
    for (const Word& word : words) {
        // An ORDER BY after a set operation orders the combined rows, which come from no single
        // table.
        if (isAnyWord(word.text, {"UNION", "INTERSECT", "EXCEPT"}))
            return std::nullopt;
        if (word.begin <= block->select)
            continue;
        if (firstAfterSelect && isAnyWord(word.text, {"DISTINCT", "ALL"}))
            selectList = word.end;
        firstAfterSelect = false;
        // The first FROM at the block's depth starts the list, and the first clause keyword after
        // it ends the list.
        if (from < 0 && isWord(word.text, "FROM")) {
            fromWord = word.begin;
            from = word.end;
        } else if (from >= 0 && fromEnd == block->end &&
                   isAnyWord(word.text, {"WHERE", "GROUP", "HAVING", "WINDOW", "ORDER", "LIMIT",
                                         "OFFSET", "FETCH", "FOR"})) {
            fromEnd = word.begin;
        }
    }
    if (from < 0)
        return std::nullopt;
    const QList<Source> sources = sourcesOf(statement, code, depth, block->level, from, fromEnd);
    const QString column = parts.constLast();
    const Source* found = nullptr;
    if (parts.size() > 1) {
        const QString& qualifier = parts[parts.size() - 2];
        // A qualified name matches the source with that alias; when several match, the last one
        // wins.
        for (const Source& source : sources)
            if (source.alias.compare(qualifier, Qt::CaseInsensitive) == 0)
                found = &source;
    } else {
        // An output alias of the same name is what ORDER BY sorts on, so no table column is
        // returned.
        if (outputAliasNamed(statement, code, depth, block->level, selectList, fromWord, column))
            return std::nullopt;
        // An unqualified name needs every source to be a known table and exactly one to hold the
        // column.
        for (const Source& source : sources) {
            // A sub-select's or an unknown table's columns are not known.
            if (source.table.isEmpty() || !catalog.table(source.table))
                return std::nullopt;
            if (!tableHas(catalog, source.table, column))
                continue;
            if (found)
                return std::nullopt; // ambiguous
            found = &source;
        }
    }
    // A source an outer join may leave out can give Nulls in rows with no table row, so its column
    // is not returned.
    if (!found || found->mayBeLeftOut || !tableHas(catalog, found->table, column))
        return std::nullopt;
    // The names come as the catalog spells them, not as the statement does.
    return TableColumn{catalog.table(found->table)->name,
                       catalog.table(found->table)->column(column)->name};
}

QStringList nameParts(const QString& name)
{
    // A name that is not plain gives an empty list; otherwise the parts lose their quotes, so
    // s."My T" gives s and My T.
    if (!isPlainName(name))
        return {};
    QStringList parts;
    for (QString part : name.split(u'.')) {
        part = part.trimmed();
        if (part.startsWith(u'"'))
            part = part.mid(1, part.size() - 2);
        parts.append(part);
    }
    return parts;
}

QList<NamedTable> namedTables(const QString& statement)
{
    const QString code = codeOnly(statement);
    const QList<int> depth = depths(code);
    QList<NamedTable> tables;
    // \G anchors the match at the UPDATE or INTO word. The alias is taken unless the next word
    // starts a clause: INSERT INTO t VALUES gets alias t, and UPDATE t AS u SET gets alias u.
    static const QRegularExpression target(
        QStringLiteral(
            "\\G(?:UPDATE(?:\\s+OR\\s+\\w+)?|INTO)\\s+((?:(?:\\w+|\"[^\"]+\")\\s*\\.\\s*)*"
            "(?:\\w+|\"[^\"]+\"))(?:\\s+(?:AS\\s+)?(?!(?:SET|VALUES|SELECT|DEFAULT|WHERE|FROM|WITH)"
            "\\b)(\\w+))?"),
        QRegularExpression::CaseInsensitiveOption);
    for (const Word& word : wordsAt(code, depth, -1, 0, code.size())) {
        if (isAnyWord(word.text, {"UPDATE", "INTO"})) {
            // The match runs on the statement, not the code, so quoted names keep their text; the
            // positions agree because codeOnly keeps the length.
            const QRegularExpressionMatch m = target.match(statement, word.begin);
            if (m.hasMatch()) {
                const QStringList parts = nameParts(m.captured(1));
                const QString table = parts.isEmpty() ? QString() : parts.constLast();
                const QString alias = m.captured(2);
                tables.append({table, alias.isEmpty() ? table : alias});
            }
            continue;
        }
        if (!isWord(word.text, "FROM"))
            continue;
        // The list ends where its block ends or a clause after it begins.
        const int level = depth[word.begin];
        qsizetype end = word.end;
        for (; end < code.size(); ++end) {
            // The list also ends where the FROM's parenthesis closes or at a semicolon at its
            // depth.
            if (depth[end] < level || (depth[end] == level && code[end] == u';'))
                break;
            if (depth[end] != level || !isWordChar(code[end]) || isWordChar(code[end - 1]))
                continue;
            qsizetype after = end;
            while (after < code.size() && isWordChar(code[after]))
                ++after;
            if (isAnyWord(QStringView(code).mid(end, after - end),
                          {"WHERE", "GROUP", "HAVING", "WINDOW", "ORDER", "LIMIT", "OFFSET",
                           "FETCH", "FOR", "UNION", "INTERSECT", "EXCEPT", "RETURNING", "SET",
                           "VALUES", "SELECT"}))
                break;
            end = after - 1;
        }
        // Sub-selects and other unnamed items add entries with an empty table and alias.
        for (const Source& source : sourcesOf(statement, code, depth, level, word.end, end))
            tables.append({source.table, source.alias});
    }
    return tables;
}

bool isAliasOfExpression(const QString& statement, const QString& name)
{
    // Only simple unquoted names are looked for.
    if (!isPlainName(name) || name.contains(u'.') || name.contains(u'"'))
        return false;
    // The pattern is built on each call because it holds the name, escaped.
    const QRegularExpression alias(QStringLiteral("\\bAS\\s+") + QRegularExpression::escape(name) +
                                       QStringLiteral("\\b"),
                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression selectWord(
        QStringLiteral("^\\s*SELECT\\s+(?:(?:DISTINCT|ALL)\\s+)?"),
        QRegularExpression::CaseInsensitiveOption);
    const QString code = codeOnly(statement);
    const QList<int> depth = depths(code);
    for (auto it = alias.globalMatch(code); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        const int level = depth[at];
        qsizetype start = at;
        // Walks back to the item's start: a comma at the same depth, or the opening parenthesis
        // where the depth drops.
        while (start > 0 && depth[start - 1] >= level &&
               !(depth[start - 1] == level && code[start - 1] == u','))
            --start;
        static const QRegularExpression from(QStringLiteral("\\bFROM\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        // A FROM before the AS means the name aliases a table, as in FROM t AS x.
        if (from.match(QStringView(code).mid(start, at - start)).hasMatch())
            continue; // a table's alias
        QString item = statement.mid(start, at - start);
        // Removes SELECT with any DISTINCT or ALL from the first item. Example: SELECT a + 1 AS
        // total leaves a + 1, which is not a plain name, so the result is true.
        item.remove(selectWord);
        if (!isPlainName(item))
            return true;
    }
    return false;
}

} // namespace SqlScan
