#include "common/NameDeclension.h"

#include "common/TextParsing.h"

#include <QHash>
#include <QList>
#include <QStringBuilder>

#include <algorithm>
#include <optional>

namespace {

using LooseText::kApostrophes;
using LooseText::trimBlanks;
using LooseText::trimRightBlanks;

} // namespace

namespace {

enum class Sex
{
    Male,
    Female
};

enum class NameCase
{
    Genitive,
    Dative
};

// Drop `drop` characters from the end of a word, then append `append`.
struct EndingAction
{
    int drop;
    const char16_t* append;
};

// How a rule's endings are compared with a word: as its ending (an ending of
// two letters or more may also be the whole word, capitalised), or as the
// whole word.
enum class Match
{
    Ending,
    Word
};

// A test on the whole word that a rule needs besides its ending.
using WordTest = bool (*)(const QString& word);

// A class of words by their endings (alternatives), and what a word of the
// class becomes in the genitive and in the dative.
struct EndingRule
{
    QStringList endings;
    EndingAction genitive;
    EndingAction dative;
    Match match = Match::Ending;
    WordTest applies = nullptr;
};

using RuleTable = QList<EndingRule>;

const QString kVowels = QStringLiteral("аеєиіїоуюя");
// Consonants that end a hard or mixed stem, and the ones before a soft "-ній", "-ня".
const QString kHardConsonants = QStringLiteral("бвгґджзклмнпрстфхцчшщ");
const QString kConsonants = QStringLiteral("бвгґджзйклмнпрстфхцчшщ");

bool isVowel(QChar c)
{
    return kVowels.contains(c.toLower());
}

int vowelCount(const QString& word)
{
    return int(std::count_if(word.begin(), word.end(), isVowel));
}

// "-ок": the "о" drops when another vowel stays (Колосок, not Крок).
bool dropsO(const QString& word)
{
    return vowelCount(word) >= 2;
}

// "-ець": the "е" drops when another vowel stays and no three consonants
// would meet (Кравець → Кравця; Чернець → Чернеця, Стець → Стеця).
bool dropsE(const QString& word)
{
    const qsizetype n = word.size();
    return vowelCount(word) >= 2 && n >= 5 && (isVowel(word.at(n - 4)) || isVowel(word.at(n - 5)));
}

QStringList endings(std::initializer_list<const char16_t*> texts)
{
    QStringList list;
    for (const char16_t* text : texts)
        list.append(QString::fromUtf16(text));
    return list;
}

// Each of the letters followed by the ending.
QStringList after(const QString& letters, const char16_t* ending)
{
    QStringList list;
    for (QChar letter : letters)
        list.append(letter + QString::fromUtf16(ending));
    return list;
}

bool hasEnding(const QString& word, Match match, const QString& ending)
{
    // The last letters first: a name is tried against some hundred endings.
    const qsizetype length = word.size(), size = ending.size();
    if (match == Match::Ending && size <= length &&
        (size == 0 || word.at(length - 1) == ending.at(size - 1)) &&
        QStringView(word).last(size) == QStringView(ending))
        return true;
    return (match == Match::Word || ending.size() >= 2) && word.size() == ending.size() &&
           word.at(0).toLower() == ending.at(0) &&
           QStringView(word).mid(1) == QStringView(ending).mid(1);
}

bool matches(const QString& word, const EndingRule& rule)
{
    if (rule.applies && !rule.applies(word))
        return false;
    return std::any_of(rule.endings.begin(), rule.endings.end(),
                       [&](const QString& ending) { return hasEnding(word, rule.match, ending); });
}

QString applyAction(const QString& word, const EndingAction& action)
{
    const QStringView stem =
        QStringView(word).chopped(std::min<qsizetype>(action.drop, word.size()));
    return stem % QStringView(action.append);
}

// A table's rules by the last letter of their endings in lower case (a word
// of one letter matches its ending in either case), each list
// in the table's order, with the rules of an empty ending in every list: a
// name is tried only against rules it may match, not against every ending.
struct RulesByLastLetter
{
    QHash<char16_t, QList<const EndingRule*>> byLetter;
    QList<const EndingRule*> anyLetter; // rules of an empty ending
};

RulesByLastLetter indexRules(const RuleTable& rules)
{
    RulesByLastLetter index;
    QList<char16_t> letters;
    for (const EndingRule& rule : rules)
        for (const QString& ending : rule.endings)
            if (!ending.isEmpty() && !letters.contains(ending.back().toLower().unicode()))
                letters.append(ending.back().toLower().unicode());
    for (const EndingRule& rule : rules) {
        const bool anyEnding = std::any_of(rule.endings.begin(), rule.endings.end(),
                                           [](const QString& ending) { return ending.isEmpty(); });
        if (anyEnding)
            index.anyLetter.append(&rule);
        for (char16_t letter : std::as_const(letters))
            if (anyEnding || std::any_of(rule.endings.begin(), rule.endings.end(),
                                         [letter](const QString& ending) {
                                             return !ending.isEmpty() &&
                                                    ending.back().toLower() == letter;
                                         }))
                index.byLetter[letter].append(&rule);
    }
    return index;
}

// A table of rules with its index, both made once.
struct IndexedRules
{
    explicit IndexedRules(RuleTable table) : rules(std::move(table)), index(indexRules(rules)) {}
    IndexedRules(const IndexedRules&) = delete;
    IndexedRules& operator=(const IndexedRules&) = delete;

    const RuleTable rules;
    const RulesByLastLetter index; // points into `rules`
};

const QList<const EndingRule*>& rulesFor(const IndexedRules& table, const QString& word)
{
    if (word.isEmpty())
        return table.index.anyLetter;
    const auto letter = table.index.byLetter.constFind(word.back().toLower().unicode());
    return letter == table.index.byLetter.cend() ? table.index.anyLetter : *letter;
}

// The first rule that the trimmed word matches; the word unchanged when none.
// Endings are lower case, so a word in capitals is never declined.
QString applyRules(const QString& word, const IndexedRules& rules, NameCase nameCase)
{
    const QString trimmed = trimBlanks(word);
    for (const EndingRule* rule : rulesFor(rules, trimmed))
        if (matches(trimmed, *rule))
            return applyAction(trimmed,
                               nameCase == NameCase::Genitive ? rule->genitive : rule->dative);
    return trimmed;
}

// Women's first names that end in a consonant (declined as Любов, Нінель).
const QStringList& womenInV()
{
    static const QStringList names = endings({u"любов"});
    return names;
}

const QStringList& womenInSoftSign()
{
    static const QStringList names = endings({u"нінель", u"адель", u"ізабель", u"ассоль"});
    return names;
}

// clang-format off

// Masculine words whose stem changes in the other cases: "і" alternating
// with "о" or "е" in the last syllable, a dropped vowel, a soft "-р".
const RuleTable& masculineStems()
{
    static const RuleTable rules = {
        {endings({u"кіт", u"кріт"}), {2, u"ота"}, {2, u"оту"}},
        {endings({u"ріг"}), {2, u"ога"}, {2, u"огу"}},
        {endings({u"ніс"}), {2, u"оса"}, {2, u"осу"}},
        {endings({u"біб"}), {2, u"оба"}, {2, u"обу"}},
        {endings({u"віл", u"сокіл"}), {2, u"ола"}, {2, u"олу"}},
        {endings({u"двір", u"явір", u"осокір", u"тхір"}), {2, u"ора"}, {2, u"ору"}},
        {endings({u"дзвін", u"антін", u"харитін"}), {2, u"она"}, {2, u"ону"}},
        {endings({u"піп", u"прокіп"}), {2, u"опа"}, {2, u"опу"}},
        {endings({u"тиміш"}), {2, u"оша"}, {2, u"ошу"}},
        {endings({u"кінь"}), {3, u"оня"}, {3, u"оню"}},
        {endings({u"лебідь"}), {3, u"едя"}, {3, u"едю"}},
        {endings({u"камінь", u"ремінь", u"гребінь", u"корінь", u"ячмінь"}), {3, u"еня"}, {3, u"еню"}},
        {endings({u"кисіль"}), {3, u"еля"}, {3, u"елю"}},
        {endings({u"вітер", u"бобер", u"майстер", u"свекор"}), {2, u"ра"}, {2, u"ру"}},
        {endings({u"бусел", u"орел", u"козел", u"котел", u"дятел", u"павел"}), {2, u"ла"}, {2, u"лу"}},
        {endings({u"журавель"}), {3, u"ля"}, {3, u"лю"}},
        {endings({u"соловей"}), {2, u"'я"}, {2, u"'ю"}},
        {endings({u"бондар", u"грабар", u"крамар", u"пушкар", u"токар", u"лікар", u"пекар",
                  u"кобзар", u"вівчар", u"писар", u"кухар", u"шинкар", u"паламар", u"друкар",
                  u"чубар", u"коцар", u"січкар", u"слюсар", u"косар", u"аптекар", u"секретар",
                  u"володар", u"ігор", u"лазар", u"снігир", u"козир", u"богатир", u"поводир"}),
         {0, u"я"}, {0, u"ю"}},
    };
    return rules;
}

// Soft stems: "-ь", "-ьо", "-й" after a vowel (Коваль, Іваньо, Андрій, Гай).
const RuleTable& softStems()
{
    static const RuleTable rules = {
        {endings({u"ьо"}), {2, u"я"}, {2, u"ю"}},
        {endings({u"ь"}), {1, u"я"}, {1, u"ю"}},
        {after(kVowels, u"й"), {1, u"я"}, {1, u"ю"}},
    };
    return rules;
}

// Words in "-а", "-я" of either sex (Сковорода, Ольга, Муха, Кваша, Зозуля, Марія,
// Дар'я: after a vowel, "й" or an apostrophe "я" becomes "ї").
const RuleTable& firstDeclension()
{
    static const RuleTable rules = {
        {after(kVowels + QChar(0x0439) + kApostrophes, u"я"), {1, u"ї"}, {1, u"ї"}}, // й
        {endings({u"я"}), {1, u"і"}, {1, u"і"}},
        {endings({u"га"}), {1, u"и"}, {2, u"зі"}},
        {endings({u"ка"}), {1, u"и"}, {2, u"ці"}},
        {endings({u"ха"}), {1, u"и"}, {2, u"сі"}},
        {endings({u"жа", u"ча", u"ша", u"ща"}), {1, u"і"}, {1, u"і"}},
        {endings({u"а"}), {1, u"и"}, {1, u"і"}},
    };
    return rules;
}

// Men's words in "-о" and in a hard consonant (Петренко, Шевчук, Орест, Гліб).
const RuleTable& secondDeclension()
{
    static const RuleTable rules = {
        {endings({u"о"}), {1, u"а"}, {1, u"у"}},
        {after(kHardConsonants, u""), {0, u"а"}, {0, u"у"}},
    };
    return rules;
}

const IndexedRules& maleSurnames()
{
    static const IndexedRules rules(masculineStems() + RuleTable{
        // a noun that looks like a soft adjective
        {endings({u"корній"}), {1, u"я"}, {1, u"ю"}, Match::Word},
        // adjective type (Грушевський, Толстой, Задорожній)
        {endings({u"ий", u"ой"}), {2, u"ого"}, {2, u"ому"}},
        {after(kConsonants + QChar(0x0438), u"ній"), {2, u"ього"}, {2, u"ьому"}}, // и
        // a dropped vowel (Стрілець, Заєць, Кравець, Колосок)
        {endings({u"лець"}), {3, u"ьця"}, {3, u"ьцю"}, Match::Ending, dropsE},
        {endings({u"єць"}), {3, u"йця"}, {3, u"йцю"}},
        {endings({u"ець"}), {3, u"ця"}, {3, u"цю"}, Match::Ending, dropsE},
        {endings({u"обок"}), {0, u"а"}, {0, u"у"}}, // a root, not the suffix (Білобок)
        {endings({u"ок"}), {2, u"ка"}, {2, u"ку"}, Match::Ending, dropsO},
    } + softStems() + RuleTable{
        // possessive "-ів" (Петрів, Гриців, Андріїв)
        {endings({u"їв"}), {2, u"єва"}, {2, u"єву"}},
        {after(QStringLiteral("жчшщц"), u"ів"), {2, u"ева"}, {2, u"еву"}},
        {endings({u"ів"}), {2, u"ова"}, {2, u"ову"}},
    } + firstDeclension() + secondDeclension());
    return rules;
}

// A woman's surname in a consonant, "-о", "-й", "-ь" or "-ий" matches no rule
// and stays as it is.
const IndexedRules& femaleSurnames()
{
    static const IndexedRules rules(RuleTable{
        // nouns that look like adjectives, and the other way round
        {endings({u"сова", u"дуброва", u"діброва", u"підкова", u"основа", u"корова", u"лопата"}),
         {1, u"и"}, {1, u"і"}, Match::Word},
        {endings({u"музика", u"мотика"}), {1, u"и"}, {2, u"ці"}, Match::Word},
        {endings({u"висока", u"широка", u"глибока", u"довга"}), {1, u"ої"}, {1, u"ій"}, Match::Word},
        {endings({u"ожина", u"дружина"}), {1, u"и"}, {1, u"і"}, Match::Word},
        {endings({u"ила", u"ола", u"ула", u"юла"}), {1, u"и"}, {1, u"і"}},
        // adjective type (Грушевська, Іванова, Калініна, Волошина, Чорна, Рогата,
        // Біла, Осадча)
        {endings({u"ська", u"цька", u"зька", u"ова", u"ева", u"єва", u"іна", u"їна", u"шина",
                  u"чина", u"жина", u"щина", u"цина", u"ика", u"рна", u"жна", u"ата", u"ла",
                  u"ача", u"яча", u"юча", u"дча"}),
         {1, u"ої"}, {1, u"ій"}},
        {endings({u"ая"}), {2, u"ої"}, {2, u"ій"}},
        {after(kConsonants + QChar(0x0438), u"ня"), {1, u"ьої"}, {1, u"ій"}}, // и
    } + firstDeclension());
    return rules;
}

const IndexedRules& firstNames()
{
    static const IndexedRules rules(RuleTable{
        // women's names of the third declension
        {womenInV(), {0, u"і"}, {0, u"і"}, Match::Word},
        {womenInSoftSign(), {1, u"і"}, {1, u"і"}, Match::Word},
    } + masculineStems() + RuleTable{
        // "і" alternating with "о" (Федір, Яків)
        {endings({u"ір"}), {2, u"ора"}, {2, u"ору"}},
        {endings({u"ів"}), {2, u"ова"}, {2, u"ову"}},
    } + softStems() + firstDeclension() + secondDeclension());
    return rules;
}

const IndexedRules& patronymics()
{
    static const IndexedRules rules(RuleTable{
        {endings({u"а"}), {1, u"и"}, {1, u"і"}},
        {endings({u"ч", u"к"}), {0, u"а"}, {0, u"у"}},
    });
    return rules;
}

// clang-format on

// Women's first names that end in a consonant, men's that end in "-а", "-я".
bool isFemaleFirstName(const QString& lowerName)
{
    static const QStringList men =
        endings({u"микола", u"ілля", u"кузьма", u"лука", u"сава", u"савва", u"хома", u"фома",
                 u"микита", u"никита", u"данила", u"гаврила", u"мина", u"фока"});
    if (womenInV().contains(lowerName) || womenInSoftSign().contains(lowerName))
        return true;
    const bool firstDeclension =
        lowerName.endsWith(QChar(0x0430)) || lowerName.endsWith(QChar(0x044F)); // а, я
    return firstDeclension && !men.contains(lowerName);
}

// A single letter, with or without its dot: an initial, which is never declined
// and tells nothing of the person's sex.
bool isInitial(const QString& word)
{
    QString letters = trimBlanks(word);
    if (letters.endsWith(QLatin1Char('.')))
        letters.chop(1);
    return letters.size() == 1 && letters.at(0).isLetter();
}

// A man's patronymic ends in "-ч", a woman's in "-а".
std::optional<Sex> sexOfPatronymic(const QString& patronymic)
{
    if (isInitial(patronymic))
        return std::nullopt;
    // Only a final Ч or ч lowers to "ч", and only an А or а to "а".
    const QString trimmed = trimRightBlanks(patronymic);
    const QChar last = trimmed.isEmpty() ? QChar() : trimmed.back().toLower();
    if (last == QChar(0x0447)) // ч
        return Sex::Male;
    if (last == QChar(0x0430)) // а
        return Sex::Female;
    return std::nullopt;
}

// An initial tells nothing.
std::optional<Sex> sexOfFirstName(const QString& firstName)
{
    const QString lower = trimBlanks(firstName).toLower();
    if (lower.size() < 2 || !lower.at(1).isLetter())
        return std::nullopt;
    return isFemaleFirstName(lower) ? Sex::Female : Sex::Male;
}

// Last of all, the surname's own form: a feminine adjective is a woman's.
Sex sexOfSurname(const QString& surname)
{
    static const QStringList feminine = endings({u"ська", u"цька", u"зька", u"ова", u"ева", u"єва",
                                                 u"іна", u"їна", u"шина", u"чина", u"цина", u"ая"});
    const QString last = trimBlanks(surname).section(QLatin1Char('-'), -1);
    const bool female = std::any_of(feminine.begin(), feminine.end(),
                                    [&](const QString& ending) { return last.endsWith(ending); });
    return female ? Sex::Female : Sex::Male;
}

// An initial tells nothing of the person's sex, so a name of initials only
// falls to the surname's form, as a surname alone does.
Sex personSex(const QString& surname, const QString& firstName, const QString& patronymic)
{
    if (const auto sex = sexOfPatronymic(patronymic))
        return *sex;
    if (const auto sex = sexOfFirstName(firstName))
        return *sex;
    return sexOfSurname(surname);
}

// Each part of a double surname is declined (Нечуй-Левицький → Нечуя-Левицького).
QString declineSurname(const QString& surname, Sex sex, NameCase nameCase)
{
    const IndexedRules& rules = sex == Sex::Male ? maleSurnames() : femaleSurnames();
    if (!surname.contains(QLatin1Char('-')))
        return applyRules(surname, rules, nameCase);
    QStringList parts = trimBlanks(surname).split(QLatin1Char('-'));
    for (QString& part : parts)
        part = applyRules(part, rules, nameCase);
    return parts.join(QLatin1Char('-'));
}

QString declineFirstName(const QString& firstName, NameCase nameCase)
{
    if (isInitial(firstName))
        return trimBlanks(firstName);
    return applyRules(firstName, firstNames(), nameCase);
}

QString declinePatronymic(const QString& patronymic, NameCase nameCase)
{
    if (isInitial(patronymic))
        return trimBlanks(patronymic);
    return applyRules(patronymic, patronymics(), nameCase);
}

// Replaces the first occurrences of two characters by a blank, at most 100
// of each.
QString blankLimited(QString text, QChar first, QChar second)
{
    int firstLeft = 100, secondLeft = 100;
    for (qsizetype at = 0; at < text.size() && (firstLeft > 0 || secondLeft > 0); ++at) {
        const QChar c = text.at(at);
        if (c == first && firstLeft > 0) {
            --firstLeft;
            text[at] = QLatin1Char(' ');
        } else if (c == second && secondLeft > 0) {
            --secondLeft;
            text[at] = QLatin1Char(' ');
        }
    }
    return text;
}

// Deletes "(...)" parts, at most 100; an "(" without a later ")" stays.
QString dropParentheses(QString text)
{
    for (int i = 0; i < 100; ++i) {
        const qsizetype open = text.indexOf(QLatin1Char('('));
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(')'), open);
        if (close < 0)
            break;
        text.remove(open, close - open + 1);
    }
    return text;
}

QString cleanNameList(const QString& text)
{
    const QString clean = dropParentheses(blankLimited(text, QLatin1Char(','), QLatin1Char('.')));
    return blankLimited(clean, QLatin1Char('/'), QLatin1Char('\\'));
}

QString cleanNameWord(const QString& word)
{
    QString clean = trimBlanks(word);
    const auto isMark = [](QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('/') ||
               c == QLatin1Char('\\') || c == QLatin1Char('(');
    };
    // The cleaned list has left no mark in a word but past its hundredth.
    if (std::none_of(clean.cbegin(), clean.cend(), isMark))
        return clean;
    for (QChar c : {QLatin1Char('.'), QLatin1Char(','), QLatin1Char('/'), QLatin1Char('\\')}) {
        const qsizetype at = clean.indexOf(c);
        if (at >= 0)
            clean.remove(at, 1);
    }
    const qsizetype open = clean.indexOf(QLatin1Char('('));
    return open < 0 ? clean : clean.left(open);
}

// The first words of a text parted by blanks (' ' only), at most `most`.
QStringList firstWords(const QString& text, int most)
{
    QStringList words;
    words.reserve(most);
    qsizetype at = 0;
    while (words.size() < most) {
        while (at < text.size() && text.at(at) == QLatin1Char(' '))
            ++at;
        if (at == text.size())
            break;
        qsizetype end = text.indexOf(QLatin1Char(' '), at);
        if (end < 0)
            end = text.size();
        words.append(text.mid(at, end - at));
        at = end;
    }
    return words;
}

// Words 1, 4, 7 are surnames, 2, 5, 8 first names, 3, 6, 9 patronymics.
QString declineNameWord(const QStringList& words, qsizetype index)
{
    const auto word = [&](qsizetype i) { return i < words.size() ? words.at(i) : QString(); };
    switch (index % 3) {
    case 0:
        return declineSurname(word(index), personSex(word(index), word(index + 1), word(index + 2)),
                              NameCase::Dative);
    case 1:
        return declineFirstName(word(index), NameCase::Dative);
    default:
        return declinePatronymic(word(index), NameCase::Dative);
    }
}

} // namespace

QString SurnameDative(const QString& surname, const QString& patronymic)
{
    return declineSurname(surname, personSex(surname, QString(), patronymic), NameCase::Dative);
}

QString SurnameGenitive(const QString& surname, const QString& patronymic)
{
    return declineSurname(surname, personSex(surname, QString(), patronymic), NameCase::Genitive);
}

QString FirstNameDative(const QString& firstName)
{
    return declineFirstName(firstName, NameCase::Dative);
}

QString FirstNameGenitive(const QString& firstName)
{
    return declineFirstName(firstName, NameCase::Genitive);
}

QString PatronymicDative(const QString& patronymic)
{
    return declinePatronymic(patronymic, NameCase::Dative);
}

QString PatronymicGenitive(const QString& patronymic)
{
    return declinePatronymic(patronymic, NameCase::Genitive);
}

QString NamesToDative(const QString& text)
{
    const QString trimmed = trimBlanks(text);
    if (!trimmed.contains(QLatin1Char(' ')))
        return QString();
    QStringList words = firstWords(cleanNameList(trimmed), 9);
    for (QString& word : words)
        word = cleanNameWord(word);
    QString result;
    result.reserve(trimmed.size() + 16); // the endings a declined name may gain
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.at(i).isEmpty())
            continue;
        if (i > 0)
            result += i % 3 == 0 ? QStringLiteral(" та ") : QStringLiteral(" ");
        result += declineNameWord(words, i);
    }
    return result;
}

QString NameToGenitive(const QString& text)
{
    const QStringList pieces = SplitText(text, QLatin1Char(' ')).Items;
    if (pieces.size() <= 1)
        return trimBlanks(text);
    if (pieces.size() == 2)
        return trimBlanks(text) + QLatin1Char(' ');
    const Sex sex = personSex(pieces.at(0), pieces.at(1), pieces.at(2));
    return declineSurname(pieces.at(0), sex, NameCase::Genitive) % QLatin1Char(' ') %
           FirstNameGenitive(pieces.at(1)) % QLatin1Char(' ') % PatronymicGenitive(pieces.at(2));
}

QString FamilyInitials(const QString& text, bool surnameFirst)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (text.indexOf(QLatin1Char('.')) == 1 || blank < 0)
        return text; // already initials first, or a single word
    const QString surname = text.left(blank);
    QString rest = trimBlanks(text.mid(blank + 1));
    QString initials;
    if (rest.contains(QLatin1Char(' '))) {
        initials = QLatin1Char(' ') + rest.at(0) + QLatin1Char('.');
        rest = trimBlanks(rest.mid(rest.indexOf(QLatin1Char(' ')) + 1));
    } else if (rest.contains(QLatin1Char('.'))) {
        initials = rest.at(0) + QLatin1Char('.');
        rest = trimBlanks(rest.mid(rest.indexOf(QLatin1Char('.')) + 1));
    }
    if (!rest.isEmpty())
        initials += QLatin1Char(' ') + rest.at(0) + QLatin1Char('.');
    QString result = surnameFirst ? surname + QLatin1Char(' ') + trimBlanks(initials)
                                  : trimBlanks(initials) + QLatin1Char(' ') + surname;
    if (result.startsWith(QLatin1Char('.')))
        result.remove(0, 1);
    const qsizetype doubled = result.indexOf(QLatin1String(".."));
    if (doubled >= 0)
        result.remove(doubled, 1);
    return result;
}
