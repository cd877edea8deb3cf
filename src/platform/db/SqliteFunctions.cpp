#include "platform/db/SqliteFunctions.h"

#include "platform/db/Field.h"
#include "platform/db/SqlDialect.h"
#include "platform/text/WallClock.h"

#include <sqlite3.h>

#include <QString>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <cstring>

namespace {

QString textArgument(sqlite3_value* value)
{
    const auto* data = static_cast<const char16_t*>(sqlite3_value_text16(value));
    const int bytes = sqlite3_value_bytes16(value);
    return QString::fromUtf16(data, bytes / 2);
}

void resultText(sqlite3_context* context, const QString& text)
{
    sqlite3_result_text16(context, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

void lowerFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, textArgument(args[0]).toLower());
}

void upperFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, textArgument(args[0]).toUpper());
}

// like(pattern, text[, escape]): "text LIKE pattern", folding case over all of Unicode.
void likeFunction(sqlite3_context* context, int count, sqlite3_value** args)
{
    for (int i = 0; i < count; ++i)
        if (sqlite3_value_type(args[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    QChar escape;
    if (count == 3) {
        const QString escapeText = textArgument(args[2]);
        if (escapeText.size() != 1)
            return sqlite3_result_error(context, "ESCAPE expression must be a single character",
                                        -1);
        escape = escapeText[0].toLower();
    }
    const QString pattern = textArgument(args[0]).toLower();
    const QString text = textArgument(args[1]).toLower();
    sqlite3_result_int(context, likeMatches(pattern, text, escape) ? 1 : 0);
}

// stored_date(text): a date text another program wrote ("15.06.2024",
// "1.6.2024 9:30", "2024-06-01T10:00") in the form this program stores;
// Null for a text already in that form (told from its bytes, first), for a
// text that is no date, and for other values.
void storedDateFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT)
        return sqlite3_result_null(context);
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const int bytes = sqlite3_value_bytes(args[0]);
    qint64 julianDay = 0;
    int msecs = 0;
    if (bytes == 19 && WallClock::fromStoredText(utf8, bytes, julianDay, msecs))
        return sqlite3_result_null(context);
    const QDateTime moment = WallClock::fromStoredText(QString::fromUtf8(utf8, bytes),
                                                       WallClock::StoredForms::OtherPrograms);
    if (!moment.isValid())
        return sqlite3_result_null(context);
    resultText(context, SqlDialect::isoDateTimeText(moment));
}

// stored_bit(text): 1 or 0 for a text that names a bit (Field::bitOfText);
// Null for anything else.
void storedBitFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT)
        return sqlite3_result_null(context);
    const std::optional<bool> bit = Field::bitOfText(textArgument(args[0]));
    if (!bit)
        return sqlite3_result_null(context);
    sqlite3_result_int(context, *bit ? 1 : 0);
}

int collate(void* self, int leftBytes, const void* left, int rightBytes, const void* right)
{
    const QStringView a(static_cast<const char16_t*>(left), leftBytes / 2);
    const QStringView b(static_cast<const char16_t*>(right), rightBytes / 2);
    return static_cast<const SqliteFunctions*>(self)->compare(a, b);
}

// Well-formed UTF-8 of one to three bytes a character (every letter of the
// firm's texts) into UTF-16, inline: a GROUP BY over a long list compares
// millions of times. Gives nullptr for anything else.
QChar* decodePlainUtf8(const unsigned char* in, int bytes, QChar* out)
{
    const unsigned char* const end = in + bytes;
    while (in < end) {
        const unsigned lead = *in;
        if (lead < 0x80) {
            *out++ = QChar(char16_t(lead));
            ++in;
        } else if (lead >= 0xC2 && lead < 0xE0 && end - in >= 2 && (in[1] & 0xC0) == 0x80) {
            *out++ = QChar(char16_t(((lead & 0x1F) << 6) | (in[1] & 0x3F)));
            in += 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && end - in >= 3 && (in[1] & 0xC0) == 0x80 &&
                   (in[2] & 0xC0) == 0x80) {
            const unsigned code = ((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F);
            if (code < 0x800 || (code >= 0xD800 && code < 0xE000))
                return nullptr; // overlong, or a surrogate
            *out++ = QChar(char16_t(code));
            in += 3;
        } else {
            return nullptr;
        }
    }
    return out;
}

// A UTF-8 text into `out`, which has room for `bytes` units (a UTF-8 text
// never has more UTF-16 units than bytes); gives the end of what it wrote.
QChar* decodeUtf8(const void* text, int bytes, QChar* out)
{
    if (QChar* end = decodePlainUtf8(static_cast<const unsigned char*>(text), bytes, out))
        return end;
    // Four-byte characters and damaged texts, as Qt reads them.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.appendToBuffer(out, QByteArrayView(static_cast<const char*>(text), bytes));
}

// UTF-8 texts as the database keeps them, so SQLite converts nothing on the
// heap: equal bytes are equal texts; others are decoded on the stack.
int collateUtf8(void* self, int leftBytes, const void* left, int rightBytes, const void* right)
{
    if (leftBytes == rightBytes && std::memcmp(left, right, size_t(leftBytes)) == 0)
        return 0;
    QVarLengthArray<QChar, 256> a(leftBytes), b(rightBytes);
    const QChar* aEnd = decodeUtf8(left, leftBytes, a.data());
    const QChar* bEnd = decodeUtf8(right, rightBytes, b.data());
    return static_cast<const SqliteFunctions*>(self)->compare(QStringView(a.data(), aEnd),
                                                              QStringView(b.data(), bEnd));
}

} // namespace

void SqliteFunctions::registerOn(sqlite3* handle)
{
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(handle, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(handle, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(handle, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr,
                               nullptr);
    // Dates are read in the database's own UTF-8, byte by byte.
    sqlite3_create_function_v2(handle, "stored_date", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, storedDateFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "stored_bit", 1, flags, nullptr, storedBitFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_collation_v2(handle, "UKRAINIAN", SQLITE_UTF8, this, collateUtf8, nullptr);
    sqlite3_create_collation_v2(handle, "UKRAINIAN", SQLITE_UTF16, this, collate, nullptr);
}

int SqliteFunctions::compare(QStringView left, QStringView right) const
{
    return compareUkrainian(m_collator, left, right);
}

bool likeMatches(QStringView pattern, QStringView text, QChar escape)
{
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern[p];
            if (!escape.isNull() && c == escape && p + 1 < pattern.size()) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == u'%') {
                starP = p++;
                starT = t;
                continue;
            } else if (c == u'_' || c == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}
