/*
 * Checks the Ukrainian name declension functions through Qt Test's data-driven pattern. Each
 * *_data slot declares columns and adds tagged rows, and the slot with the same name minus the
 * suffix fetches one row at a time and compares the function's result with the expected string.
 * NamesToDative and NameToGenitive take whole texts of one or more persons. The Surname*,
 * FirstName* and Patronymic* functions take single words, and FamilyInitials shortens a name to
 * initials. fullNames checks both whole-text functions on one table, and declinedAsBefore checks
 * them on rows read from the tab-separated file named by VORN_DECLENSION_TABLE.
 */
#include "support/TestSupport.h"

#include "common/NameDeclension.h"

// Declension of Ukrainian full names by ending tables, and initials.
class TestDeclension : public QObject
{
    Q_OBJECT

private slots:
    // Persons are split at commas and their dative forms are joined with " та ", as the first
    // three rows show for two and three persons.
    void namesToDative_data()
    {
        // These column names are the keys QFETCH uses in namesToDative, so renaming a column here
        // means renaming the fetched variable there.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("woman and man") << "Петренко Марія Іванівна, Шевчук Петро Іванович"
                                       << "Петренко Марії Іванівні та Шевчуку Петру Івановичу";
        // The sex is judged for each person on their own: Шевчук stays unchanged for the woman
        // listed first, while Петренко becomes Петренку for the man after her.
        QTest::newRow("woman before man keeps her forms")
            << "Шевчук Олена Петрівна, Петренко Іван Петрович"
            << "Шевчук Олені Петрівні та Петренку Івану Петровичу";
        QTest::newRow("three persons")
            << "Коваль Олена Петрівна, Шевчук Петро Іванович, Бондар Олег Ігорович"
            << "Коваль Олені Петрівні та Шевчуку Петру Івановичу та Бондарю Олегу Ігоровичу";
        QTest::newRow("surname and first name") << "Петренко Іван"
                                                << "Петренку Івану";
        // A lone word gives an empty dative, unlike NameToGenitive, whose "single word" row
        // returns the trimmed word.
        QTest::newRow("single word") << "Петренко"
                                     << "";
        // With no blank the whole string is one word, so it gives an empty result like the single
        // word row; the points do not split words here.
        QTest::newRow("initials without blank") << "Петренко.І.П."
                                                << "";
        // In the dative the points of the initials are dropped (І.П. becomes І П), and the
        // initials themselves are not declined while the surname is.
        QTest::newRow("initials") << "Петренко І.П."
                                  << "Петренку І П";
        // The parenthesised part is removed. Петренко then stays unchanged because Марія and
        // Іванівна mark a woman.
        QTest::newRow("parentheses dropped") << "Петренко (Коваль) Марія Іванівна"
                                             << "Петренко Марії Іванівні";
        // Slash and backslash split words like blanks. Words go to persons in groups of three, so
        // the fourth word Ш becomes a second person and is returned as written.
        QTest::newRow("slashes are blanks") << "Петренко/Марія\\Іванівна Ш"
                                            << "Петренко Марії Іванівні та Ш";
        // A name written wholly in capitals comes back unchanged, as the capitals rows for
        // surnames and first names also expect.
        QTest::newRow("capitals unchanged") << "ПЕТРЕНКО ІВАН ПЕТРОВИЧ"
                                            << "ПЕТРЕНКО ІВАН ПЕТРОВИЧ";
        // Leading, trailing and repeated blanks are collapsed, and the result has no outer blanks.
        QTest::newRow("runs of blanks") << "  Петренко   Іван  "
                                        << "Петренку Івану";
        // Eleven one-letter words: the first nine form three persons of three words each, joined
        // by та, and the last two are dropped.
        QTest::newRow("words beyond the ninth ignored") << "А Б В Г Д Е Є Ж З И І"
                                                        << "А Б В та Г Д Е та Є Ж З";
        // An unclosed parenthesis empties the word it opens (Іван). That word leaves no blank
        // behind, and the other two are still declined as a man's.
        QTest::newRow("word emptied by an open parenthesis") << "Петренко (Іван Петрович"
                                                             << "Петренку Петровичу";
    }
    // Runs once for each row added by namesToDative_data.
    void namesToDative()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NamesToDative(text), expected);
    }

    // Unlike the dative table, every genitive row holds one person.
    void nameToGenitive_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("man") << "Петренко Іван Петрович"
                             << "Петренка Івана Петровича";
        // The woman's consonant surname stays unchanged, while her first name and patronymic take
        // -и.
        QTest::newRow("woman") << "Шевчук Олена Петрівна"
                               << "Шевчук Олени Петрівни";
        // Only the first three words are declined, and a fourth is dropped from the result.
        QTest::newRow("fourth word dropped") << "Петренко Іван Петрович молодший"
                                             << "Петренка Івана Петровича";
        // A single word is trimmed but not declined.
        QTest::newRow("single word") << "  Петренко "
                                     << "Петренко";
        // With exactly two words the input comes back undeclined with one trailing blank. The next
        // row shows that leading blanks are stripped and inner blanks are kept as typed.
        QTest::newRow("two words and a blank") << "Петренко Іван"
                                               << "Петренко Іван ";
        QTest::newRow("two words keep their blanks") << " Петренко  Іван "
                                                     << "Петренко  Іван ";
        // Empty input gives empty output, not a lone blank.
        QTest::newRow("empty") << ""
                               << "";
    }
    // Runs once for each row added by nameToGenitive_data.
    void nameToGenitive()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NameToGenitive(text), expected);
    }

    // Full names of each class, the genitive and the dative of the whole name.
    void fullNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("genitive");
        QTest::addColumn<QString>("dative");
        // Each narrow literal is converted with QString::fromUtf8, so the rows rely on the
        // Cyrillic literals being stored as UTF-8 bytes.
        const auto row = [](const char* tag, const char* name, const char* genitive,
                            const char* dative) {
            QTest::newRow(tag) << QString::fromUtf8(name) << QString::fromUtf8(genitive)
                               << QString::fromUtf8(dative);
        };
        // Men.
        row("m -о", "Петренко Іван Петрович", "Петренка Івана Петровича",
            "Петренку Івану Петровичу");
        row("m consonant", "Шевчук Петро Іванович", "Шевчука Петра Івановича",
            "Шевчуку Петру Івановичу");
        // Surnames and first names in -ь take the soft endings -я and -ю.
        row("m -ь", "Коваль Василь Петрович", "Коваля Василя Петровича", "Ковалю Василю Петровичу");
        row("m -ій", "Бабій Андрій Сергійович", "Бабія Андрія Сергійовича",
            "Бабію Андрію Сергійовичу");
        // Like -ій, the ending -ай keeps the й sound as я/ю: Гай → Гая, Гаю.
        row("m -ай", "Гай Олег Іванович", "Гая Олега Івановича", "Гаю Олегу Івановичу");
        // Кравець drops its е in the other cases: Кравця, Кравцю.
        row("m -ець", "Кравець Тарас Іванович", "Кравця Тараса Івановича",
            "Кравцю Тарасу Івановичу");
        // When the е drops after л, a soft sign appears: Стрілець → Стрільця.
        row("m -лець", "Стрілець Остап Петрович", "Стрільця Остапа Петровича",
            "Стрільцю Остапу Петровичу");
        // Before the dropped е, є after a vowel turns into й: Заєць → Зайця.
        row("m -єць, Гліб", "Заєць Гліб Ігорович", "Зайця Гліба Ігоровича",
            "Зайцю Глібу Ігоровичу");
        row("m -ок, Ярослав", "Колосок Ярослав Іванович", "Колоска Ярослава Івановича",
            "Колоску Ярославу Івановичу");
        // The і of the last syllable turns back to о in the other cases (Кіт → Кота), while Орест
        // keeps its stem.
        row("m і to о, Орест", "Кіт Орест Петрович", "Кота Ореста Петровича",
            "Коту Оресту Петровичу");
        // Вітер drops its е (Вітра), while Ігор takes soft endings (Ігоря) with no vowel change.
        row("m dropped е, Ігор", "Вітер Ігор Васильович", "Вітра Ігоря Васильовича",
            "Вітру Ігорю Васильовичу");
        // Лебідь turns і into е and keeps the soft endings: Лебедя, Лебедю.
        row("m і to е, Федір", "Лебідь Федір Андрійович", "Лебедя Федора Андрійовича",
            "Лебедю Федору Андрійовичу");
        row("m -ніс, Яків", "Кривоніс Яків Миколайович", "Кривоноса Якова Миколайовича",
            "Кривоносу Якову Миколайовичу");
        // Бондар takes soft endings although it ends in a plain р, unlike Комар in the surname
        // table.
        row("m soft -ар, -ай name", "Бондар Миколай Петрович", "Бондаря Миколая Петровича",
            "Бондарю Миколаю Петровичу");
        // A -ий surname declines as an adjective, and Михайло swaps -о for -а and -у.
        row("m -ий", "Грушевський Михайло Сергійович", "Грушевського Михайла Сергійовича",
            "Грушевському Михайлу Сергійовичу");
        // A soft adjective keeps ь before its ending: Задорожній → Задорожнього.
        row("m soft adjective, Марк", "Задорожній Марк Олегович", "Задорожнього Марка Олеговича",
            "Задорожньому Марку Олеговичу");
        // Лев keeps its е (Лева), unlike the dropped-vowel rows above.
        row("m -ов, Лев", "Іванов Лев Петрович", "Іванова Лева Петровича",
            "Іванову Леву Петровичу");
        // The possessive -ів becomes -ов- before the ending: Петрів → Петрова.
        row("m -ів", "Петрів Юрій Іванович", "Петрова Юрія Івановича", "Петрову Юрію Івановичу");
        row("m -а", "Сковорода Григорій Савич", "Сковороди Григорія Савича",
            "Сковороді Григорію Савичу");
        // Микола is a man's name in -а and takes the first-declension endings, like the surname
        // Сова.
        row("m -ва", "Сова Микола Іванович", "Сови Миколи Івановича", "Сові Миколі Івановичу");
        // Before the dative і, к becomes ц: Гулька → Гульці, Лука → Луці. The patronymic Петрович
        // still marks a man.
        row("m -ька", "Гулька Лука Петрович", "Гульки Луки Петровича", "Гульці Луці Петровичу");
        // Before the dative і, х becomes с: Муха → Мусі. Ілля gives Іллі in both cases.
        row("m -ха", "Муха Ілля Петрович", "Мухи Іллі Петровича", "Мусі Іллі Петровичу");
        // In a double surname each hyphenated part is declined on its own.
        row("m double", "Нечуй-Левицький Іван Семенович", "Нечуя-Левицького Івана Семеновича",
            "Нечую-Левицькому Івану Семеновичу");
        // The parts may follow different patterns: Квітка takes the -а endings and Основ`яненко
        // the -о ones, and the backquote is kept.
        row("m double, -а and -о", "Квітка-Основ`яненко Григорій Федорович",
            "Квітки-Основ`яненка Григорія Федоровича", "Квітці-Основ`яненку Григорію Федоровичу");
        // Women.
        row("f -о", "Петренко Марія Іванівна", "Петренко Марії Іванівни",
            "Петренко Марії Іванівні");
        row("f consonant", "Шевчук Олена Петрівна", "Шевчук Олени Петрівни",
            "Шевчук Олені Петрівні");
        // Любов takes -і in both cases as a woman's name, and Коваль stays for a woman.
        row("f -ь, Любов", "Коваль Любов Петрівна", "Коваль Любові Петрівни",
            "Коваль Любові Петрівні");
        row("f -ець", "Кравець Ірина Петрівна", "Кравець Ірини Петрівни", "Кравець Ірині Петрівні");
        // A woman's -ова surname declines as an adjective (Іванової, Івановій), and Майя gives
        // Майї.
        row("f -ова, Майя", "Іванова Майя Олегівна", "Іванової Майї Олегівни",
            "Івановій Майї Олегівні");
        // Наталя gives Наталі in both cases; the я after л becomes і.
        row("f -ська", "Грушевська Наталя Іванівна", "Грушевської Наталі Іванівни",
            "Грушевській Наталі Іванівні");
        // Калініна, for a woman, declines as an adjective: Калініної, Калініній.
        row("f -іна", "Калініна Софія Андріївна", "Калініної Софії Андріївни",
            "Калініній Софії Андріївні");
        row("f -ата", "Рогата Ганна Петрівна", "Рогатої Ганни Петрівни", "Рогатій Ганні Петрівні");
        // Задорожня gives Задорожньої, and Ольга shows г becoming з in the dative (Ользі).
        row("f soft adjective", "Задорожня Ольга Іванівна", "Задорожньої Ольги Іванівни",
            "Задорожній Ользі Іванівні");
        // In the dative, к becomes ц in both the surname and the first name: Сороці, Марійці.
        row("f -ка", "Сорока Марійка Іванівна", "Сороки Марійки Іванівни",
            "Сороці Марійці Іванівні");
        // After л, the ending -я gives і in both cases: Зозулі.
        row("f -я", "Зозуля Катерина Петрівна", "Зозулі Катерини Петрівни",
            "Зозулі Катерині Петрівні");
        row("f -ина", "Щербина Оксана Іванівна", "Щербини Оксани Іванівни",
            "Щербині Оксані Іванівні");
        // After ш, the ending -а gives і in both cases: Кваші.
        row("f -ша", "Кваша Наталія Іванівна", "Кваші Наталії Іванівни", "Кваші Наталії Іванівні");
        // Before the dative і, х becomes с in both the surname and the first name: Мусі, Солосі.
        row("f -ха", "Муха Солоха Петрівна", "Мухи Солохи Петрівни", "Мусі Солосі Петрівні");
        row("f double", "Косач-Квітка Лариса Петрівна", "Косач-Квітки Лариси Петрівни",
            "Косач-Квітці Ларисі Петрівні");
        // In a woman's double surname, the -о part stays and the -ова part declines as an
        // adjective.
        row("f double, -о and -ова", "Петренко-Іванова Зоя Петрівна",
            "Петренко-Іванової Зої Петрівни", "Петренко-Івановій Зої Петрівні");
        // A patronymic that tells nothing: the first name does.
        row("f by first name", "Алієва Лейла кизи", "Алієвої Лейли кизи", "Алієвій Лейлі кизи");
        // Алі stays unchanged, but it leads to Мамедов being declined as a man's.
        row("m by first name", "Мамедов Алі огли", "Мамедова Алі огли", "Мамедову Алі огли");
        // An initial is kept as written and tells nothing of the person's sex
        // (a patronymic initial in "-а" is no woman's): the first name or the
        // surname's form does, and a name of initials only is taken as a man's.
        row("initials in one word", "Кравченко П.А.", "Кравченко П.А. ", "Кравченку П А");
        // Separated initials make three words, so the genitive declines the surname and keeps the
        // initials' points, while the dative drops them.
        row("initials apart", "Кравченко П. А.", "Кравченка П. А.", "Кравченку П А");
        row("initials, patronymic not in -а", "Кравченко П. І.", "Кравченка П. І.",
            "Кравченку П І");
        row("initials, consonant", "Шевчук О. А.", "Шевчука О. А.", "Шевчуку О А");
        // The first name Олег marks a man, even with only a patronymic initial.
        row("man's name, patronymic initial", "Бондаренко Олег А.", "Бондаренка Олега А.",
            "Бондаренку Олегу А");
        // Олена marks a woman, so the -о surname stays in both cases.
        row("woman's name, patronymic initial", "Бондаренко Олена А.", "Бондаренко Олени А.",
            "Бондаренко Олені А");
        // With initials only, the surname's form decides: the adjective ending -ський is a man's.
        row("man's surname form", "Грушевський П. А.", "Грушевського П. А.", "Грушевському П А");
        row("woman's surname form", "Іванова О. І.", "Іванової О. І.", "Івановій О І");
        // Сковорода declines the same way for either sex, so whichever sex is chosen gives these
        // forms.
        row("forms of both sexes agree", "Сковорода Г. С.", "Сковороди Г. С.", "Сковороді Г С");
        // Lower-case initials keep their case.
        row("lower-case initials", "Петренко о. а.", "Петренка о. а.", "Петренку о а");
        // After an apostrophe "я" becomes "ї", and the apostrophe typed stays; a
        // stem that gains one takes the keyboard's.
        row("keyboard", "Петренко Дар'я Іванівна", "Петренко Дар'ї Іванівни",
            "Петренко Дар'ї Іванівні");
        row("modifier letter", "Шевчук Соломʼя Петрівна", "Шевчук Соломʼї Петрівни",
            "Шевчук Соломʼї Петрівні");
        row("typographic", "Шевчук Дар’я Петрівна", "Шевчук Дар’ї Петрівни",
            "Шевчук Дар’ї Петрівні");
        row("backquote", "Шевчук Дар`я Петрівна", "Шевчук Дар`ї Петрівни", "Шевчук Дар`ї Петрівні");
        // Two different apostrophe characters in one name are each kept as typed: ’ in the surname
        // and ' in the first name.
        row("apostrophe in the surname kept", "Солов’яненко Мар'ян Петрович",
            "Солов’яненка Мар'яна Петровича", "Солов’яненку Мар'яну Петровичу");
        // Соловей → Солов'я: the е drops and the й before the new ending becomes an apostrophe
        // followed by я.
        row("gained apostrophe", "Соловей Іван Петрович", "Солов'я Івана Петровича",
            "Солов'ю Івану Петровичу");
    }
    // Each row goes through both whole-text functions, so a one-person name must also come back
    // from NamesToDative with no та.
    void fullNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, genitive);
        QFETCH(QString, dative);
        QCOMPARE(NameToGenitive(name), genitive);
        QCOMPARE(NamesToDative(name), dative);
    }

    // Initials in a list of persons, and a surname declined by an initial alone.
    void initialsAmongPersons()
    {
        // A person given with initials still ends at the comma, and the next person is joined with
        // та.
        QCOMPARE(NamesToDative(QStringLiteral("Кравченко П.А., Шевчук Петро Іванович")),
                 QStringLiteral("Кравченку П А та Шевчуку Петру Івановичу"));
        // The surname functions accept a patronymic initial with or without its point. It marks no
        // sex, and Кравченко is declined as a man's.
        QCOMPARE(SurnameDative(QStringLiteral("Кравченко"), QStringLiteral("А.")),
                 QStringLiteral("Кравченку"));
        QCOMPARE(SurnameGenitive(QStringLiteral("Кравченко"), QStringLiteral("А")),
                 QStringLiteral("Кравченка"));
    }

    // Without a patronymic the first name tells a man from a woman.
    void sexFromFirstName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("woman") << "Шевчук Олена"
                               << "Шевчук Олені";
        QTest::newRow("man") << "Шевчук Олег"
                             << "Шевчуку Олегу";
        // Микола is a man's name in -а. Петренко is declined as a man's (Петренку), while Микола
        // takes the first-declension dative Миколі.
        QTest::newRow("man in -а") << "Петренко Микола"
                                   << "Петренку Миколі";
        // Любов ends in a consonant but is a woman's name, so Коваль stays and Любов gains -і.
        QTest::newRow("woman in a consonant") << "Коваль Любов"
                                              << "Коваль Любові";
        // Fused initials mark no sex, so the -ова form of the surname decides.
        QTest::newRow("initials: the surname's form") << "Іванова О.І."
                                                      << "Івановій О І";
        // The second person has no patronymic and is judged by their own first name, whatever the
        // person before them is.
        QTest::newRow("second person") << "Шевчук Олена Петрівна, Кравець Іван"
                                       << "Шевчук Олені Петрівні та Кравцю Івану";
    }
    // Runs once for each row added by sexFromFirstName_data.
    void sexFromFirstName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NamesToDative(text), expected);
    }

    void surname_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("genitive");
        QTest::addColumn<QString>("dative");
        // The man and woman helpers set the patronymic to Петрович or Петрівна, so each of their
        // rows tests the surname under a known sex. The row tag is the sex letter followed by the
        // surname.
        const auto man = [](const char* surname, const char* genitive, const char* dative) {
            QTest::addRow("m %s", surname)
                << QString::fromUtf8(surname) << QStringLiteral("Петрович")
                << QString::fromUtf8(genitive) << QString::fromUtf8(dative);
        };
        const auto woman = [](const char* surname, const char* genitive, const char* dative) {
            QTest::addRow("f %s", surname)
                << QString::fromUtf8(surname) << QStringLiteral("Петрівна")
                << QString::fromUtf8(genitive) << QString::fromUtf8(dative);
        };
        // Men: second declension, hard and mixed stems.
        man("Петренко", "Петренка", "Петренку");
        man("Дуб", "Дуба", "Дубу");
        man("Шевчук", "Шевчука", "Шевчуку");
        man("Мельник", "Мельника", "Мельнику");
        man("Бородин", "Бородина", "Бородину");
        man("Іванов", "Іванова", "Іванову");
        man("Ковалєв", "Ковалєва", "Ковалєву");
        man("Гнатишев", "Гнатишева", "Гнатишеву");
        man("Калінін", "Калініна", "Калініну");
        man("Акопян", "Акопяна", "Акопяну");
        man("Степан", "Степана", "Степану");
        man("Карпович", "Карповича", "Карповичу");
        man("Мороз", "Мороза", "Морозу");
        man("Бах", "Баха", "Баху");
        man("Марш", "Марша", "Маршу");
        man("Комар", "Комара", "Комару");
        man("Кушнір", "Кушніра", "Кушніру");
        man("Крок", "Крока", "Кроку");
        man("Білобок", "Білобока", "Білобоку");
        // Soft stems.
        man("Бондар", "Бондаря", "Бондарю");
        man("Слюсар", "Слюсаря", "Слюсарю");
        man("Коваль", "Коваля", "Ковалю");
        man("Гай", "Гая", "Гаю");
        man("Бабій", "Бабія", "Бабію");
        man("Нечуй", "Нечуя", "Нечую");
        man("Корній", "Корнія", "Корнію");
        // Іваньо drops -о and keeps the softness as я/ю: Іваня, Іваню.
        man("Іваньо", "Іваня", "Іваню");
        // Dropped vowels and alternation.
        man("Кравець", "Кравця", "Кравцю");
        man("Горобець", "Горобця", "Горобцю");
        man("Стрілець", "Стрільця", "Стрільцю");
        man("Заєць", "Зайця", "Зайцю");
        // Not every -ець drops its е: Чернець and Стець keep it, unlike Кравець and Горобець
        // above.
        man("Чернець", "Чернеця", "Чернецю");
        man("Стець", "Стеця", "Стецю");
        man("Колосок", "Колоска", "Колоску");
        man("Васильок", "Василька", "Васильку");
        man("Кіт", "Кота", "Коту");
        man("Кривоніс", "Кривоноса", "Кривоносу");
        man("Сокіл", "Сокола", "Соколу");
        man("Вітер", "Вітра", "Вітру");
        man("Лебідь", "Лебедя", "Лебедю");
        man("Білокінь", "Білоконя", "Білоконю");
        man("Журавель", "Журавля", "Журавлю");
        man("Соловей", "Солов'я", "Солов'ю");
        // Possessive "-ів".
        man("Петрів", "Петрова", "Петрову");
        // Гриців → Грицева and Андріїв → Андрієва: the і of -ів becomes е after these stems, not о
        // as in Петрів.
        man("Гриців", "Грицева", "Грицеву");
        man("Андріїв", "Андрієва", "Андрієву");
        // Adjective type.
        man("Грушевський", "Грушевського", "Грушевському");
        // A man's -ой surname declines as a hard adjective: Толстого, Толстому.
        man("Толстой", "Толстого", "Толстому");
        man("Задорожній", "Задорожнього", "Задорожньому");
        man("Синій", "Синього", "Синьому");
        man("Осадчий", "Осадчого", "Осадчому");
        // First declension.
        man("Сковорода", "Сковороди", "Сковороді");
        man("Сова", "Сови", "Сові");
        // After ч, the ending -а gives і in both cases: Корчі.
        man("Корча", "Корчі", "Корчі");
        man("Гулька", "Гульки", "Гульці");
        // For a man, Чорна declines as a first-declension noun (Чорни), while the same word for a
        // woman further down declines as an adjective (Чорної).
        man("Чорна", "Чорни", "Чорні");
        man("Сорока", "Сороки", "Сороці");
        man("Нога", "Ноги", "Нозі");
        man("Муха", "Мухи", "Мусі");
        man("Калініна", "Калініни", "Калініні");
        man("Бородина", "Бородини", "Бородині");
        man("Зозуля", "Зозулі", "Зозулі");
        man("Птиця", "Птиці", "Птиці");
        man("Берія", "Берії", "Берії");
        // Гете ends in -е and stays unchanged.
        man("Гете", "Гете", "Гете");
        // Women: a consonant, "-о", "-й", "-ь", "-ий" stay as they are.
        woman("Петренко", "Петренко", "Петренко");
        woman("Шевчук", "Шевчук", "Шевчук");
        woman("Коваль", "Коваль", "Коваль");
        woman("Кравець", "Кравець", "Кравець");
        woman("Іванов", "Іванов", "Іванов");
        woman("Ковалєв", "Ковалєв", "Ковалєв");
        woman("Калінін", "Калінін", "Калінін");
        woman("Бородин", "Бородин", "Бородин");
        woman("Кіт", "Кіт", "Кіт");
        woman("Бабій", "Бабій", "Бабій");
        woman("Грушевський", "Грушевський", "Грушевський");
        // Adjective type.
        woman("Іванова", "Іванової", "Івановій");
        woman("Денисова", "Денисової", "Денисовій");
        woman("Ковалева", "Ковалевої", "Ковалевій");
        woman("Грушевська", "Грушевської", "Грушевській");
        woman("Потоцька", "Потоцької", "Потоцькій");
        woman("Калініна", "Калініної", "Калініній");
        woman("Ільїна", "Ільїної", "Ільїній");
        woman("Волошина", "Волошиної", "Волошиній");
        woman("Чорна", "Чорної", "Чорній");
        woman("Заможна", "Заможної", "Заможній");
        woman("Рогата", "Рогатої", "Рогатій");
        woman("Велика", "Великої", "Великій");
        woman("Біла", "Білої", "Білій");
        woman("Висока", "Високої", "Високій");
        woman("Задорожня", "Задорожньої", "Задорожній");
        woman("Синя", "Синьої", "Синій");
        woman("Осадча", "Осадчої", "Осадчій");
        // The Russian-style -ая ending takes the Ukrainian adjective endings -ої and -ій.
        woman("Толстая", "Толстої", "Толстій");
        // Noun type.
        woman("Сова", "Сови", "Сові");
        woman("Музика", "Музики", "Музиці");
        woman("Смола", "Смоли", "Смолі");
        woman("Кобила", "Кобили", "Кобилі");
        woman("Сорока", "Сороки", "Сороці");
        woman("Гулька", "Гульки", "Гульці");
        woman("Нога", "Ноги", "Нозі");
        woman("Муха", "Мухи", "Мусі");
        woman("Корча", "Корчі", "Корчі");
        woman("Кваша", "Кваші", "Кваші");
        woman("Щербина", "Щербини", "Щербині");
        woman("Ожина", "Ожини", "Ожині");
        woman("Бородина", "Бородини", "Бородині");
        woman("Сковорода", "Сковороди", "Сковороді");
        woman("Зозуля", "Зозулі", "Зозулі");
        woman("Птиця", "Птиці", "Птиці");
        woman("Заведія", "Заведії", "Заведії");
        // Double surnames: each part.
        man("Нечуй-Левицький", "Нечуя-Левицького", "Нечую-Левицькому");
        man("Карпенко-Карий", "Карпенка-Карого", "Карпенку-Карому");
        // For a woman, Косач stays while Квітка declines, each part by its own ending.
        woman("Косач-Квітка", "Косач-Квітки", "Косач-Квітці");
        // Грушевська declines as an adjective and Петренко stays.
        woman("Грушевська-Петренко", "Грушевської-Петренко", "Грушевській-Петренко");
        // Capitals, blanks, the sex from the surname's form.
        QTest::newRow("capitals") << "ПЕТРЕНКО"
                                  << "Петрович"
                                  << "ПЕТРЕНКО"
                                  << "ПЕТРЕНКО";
        // КІТ stays unchanged, so no і→о change is made to a word in capitals.
        QTest::newRow("capitals, stem") << "КІТ"
                                        << "Петрович"
                                        << "КІТ"
                                        << "КІТ";
        // Blanks around the surname are trimmed before declension.
        QTest::newRow("trimmed") << "  Петренко "
                                 << "Петрович"
                                 << "Петренка"
                                 << "Петренку";
        // A patronymic in capitals still marks a man.
        QTest::newRow("patronymic in capitals") << "Петренко"
                                                << "ПЕТРОВИЧ"
                                                << "Петренка"
                                                << "Петренку";
        // Trailing blanks on the patronymic do not stop it marking a woman, so the -о surname
        // stays.
        QTest::newRow("patronymic with trailing blank") << "Петренко"
                                                        << "Іванівна  "
                                                        << "Петренко"
                                                        << "Петренко";
        // An empty patronymic leaves the sex to the surname's form, and an -о surname is declined
        // as a man's.
        QTest::newRow("no patronymic, a man's form") << "Петренко"
                                                     << ""
                                                     << "Петренка"
                                                     << "Петренку";
        // With no patronymic, the -ова form is taken as a woman's.
        QTest::newRow("no patronymic, a woman's form") << "Іванова"
                                                       << ""
                                                       << "Іванової"
                                                       << "Івановій";
        // An empty surname gives empty results in both cases.
        QTest::newRow("empty") << ""
                               << "Петрович"
                               << ""
                               << "";
    }
    void surname()
    {
        QFETCH(QString, surname);
        QFETCH(QString, patronymic);
        QFETCH(QString, genitive);
        QFETCH(QString, dative);
        QCOMPARE(SurnameGenitive(surname, patronymic), genitive);
        QCOMPARE(SurnameDative(surname, patronymic), dative);
    }

    void firstName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("genitive");
        QTest::addColumn<QString>("dative");
        const auto row = [](const char* name, const char* genitive, const char* dative) {
            QTest::addRow("%s", name) << QString::fromUtf8(name) << QString::fromUtf8(genitive)
                                      << QString::fromUtf8(dative);
        };
        // Men.
        row("Іван", "Івана", "Івану");
        row("Петро", "Петра", "Петру");
        row("Максим", "Максима", "Максиму");
        row("Денис", "Дениса", "Денису");
        row("Давид", "Давида", "Давиду");
        row("Олег", "Олега", "Олегу");
        // The ї in the stem is kept: Михаїл → Михаїла.
        row("Михаїл", "Михаїла", "Михаїлу");
        row("Пилип", "Пилипа", "Пилипу");
        row("Серж", "Сержа", "Сержу");
        row("Марк", "Марка", "Марку");
        row("Ярослав", "Ярослава", "Ярославу");
        row("Лев", "Лева", "Леву");
        row("Яков", "Якова", "Якову");
        row("Орест", "Ореста", "Оресту");
        row("Федот", "Федота", "Федоту");
        row("Гліб", "Гліба", "Глібу");
        row("Йосиф", "Йосифа", "Йосифу");
        row("Василь", "Василя", "Василю");
        row("Андрій", "Андрія", "Андрію");
        row("Юрій", "Юрія", "Юрію");
        row("Миколай", "Миколая", "Миколаю");
        row("Ігор", "Ігоря", "Ігорю");
        row("Федір", "Федора", "Федору");
        // Касимір → Касимора: the і of the last syllable turns into о, as in Федір.
        row("Касимір", "Касимора", "Касимору");
        row("Яків", "Якова", "Якову");
        // Антін → Антона and Тиміш → Тимоша follow the same і→о change.
        row("Антін", "Антона", "Антону");
        row("Тиміш", "Тимоша", "Тимошу");
        row("Прокіп", "Прокопа", "Прокопу");
        // Ілля gives Іллі in both cases.
        row("Ілля", "Іллі", "Іллі");
        row("Микола", "Миколи", "Миколі");
        row("Лука", "Луки", "Луці");
        // Women.
        row("Марія", "Марії", "Марії");
        // After a vowel, я becomes ї: Зоя → Зої, Ія → Ії.
        row("Зоя", "Зої", "Зої");
        row("Лея", "Леї", "Леї");
        row("Майя", "Майї", "Майї");
        row("Ія", "Ії", "Ії");
        row("Наталя", "Наталі", "Наталі");
        // In the dative, г becomes з: Ольга → Ользі.
        row("Ольга", "Ольги", "Ользі");
        row("Марійка", "Марійки", "Марійці");
        row("Солоха", "Солохи", "Солосі");
        row("Маша", "Маші", "Маші");
        row("Олена", "Олени", "Олені");
        // Любов and Нінель are women's names ending in a consonant or soft sign, and they take і
        // in both cases.
        row("Любов", "Любові", "Любові");
        row("Нінель", "Нінелі", "Нінелі");
        // As written.
        row("ІВАН", "ІВАН", "ІВАН");
        QTest::newRow("trimmed") << " Іван "
                                 << "Івана"
                                 << "Івану";
    }
    // Runs once for each row added by firstName_data.
    void firstName()
    {
        QFETCH(QString, name);
        QFETCH(QString, genitive);
        QFETCH(QString, dative);
        QCOMPARE(FirstNameGenitive(name), genitive);
        QCOMPARE(FirstNameDative(name), dative);
    }

    void patronymic_data()
    {
        // The columns here are dative, then genitive, the reverse of the other tables. QFETCH
        // matches them by name, so only the order of values in each row must follow this
        // declaration.
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("dative");
        QTest::addColumn<QString>("genitive");
        QTest::newRow("male") << "Іванович"
                              << "Івановичу"
                              << "Івановича";
        QTest::newRow("female") << "Іванівна"
                                << "Іванівні"
                                << "Іванівни";
        // A patronymic ending in к, such as Бек, takes the man's endings -а and -у.
        QTest::newRow("ending к") << "Бек"
                                  << "Беку"
                                  << "Бека";
        // Any other ending, here Огли, is returned unchanged.
        QTest::newRow("other ending") << "Огли"
                                      << "Огли"
                                      << "Огли";
        QTest::newRow("trimmed") << " Іванович "
                                 << "Івановичу"
                                 << "Івановича";
    }
    void patronymic()
    {
        QFETCH(QString, patronymic);
        QFETCH(QString, dative);
        QFETCH(QString, genitive);
        QCOMPARE(PatronymicDative(patronymic), dative);
        QCOMPARE(PatronymicGenitive(patronymic), genitive);
    }

    void familyInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("surnameFirst");
        QTest::addColumn<QString>("expected");
        // A full name becomes the surname plus initials, each initial with a point and separated
        // by a blank. surnameFirst chooses whether the surname comes first or last.
        QTest::newRow("full name, surname first")
            << "Петренко Іван Петрович" << true << "Петренко І. П.";
        QTest::newRow("full name, initials first")
            << "Петренко Іван Петрович" << false << "І. П. Петренко";
        // Fused initials are spaced out: І.П. becomes І. П.
        QTest::newRow("initials spaced") << "Петренко І.П." << true << "Петренко І. П.";
        QTest::newRow("initials spaced, first") << "Петренко І.П." << false << "І. П. Петренко";
        // With only a first name, a single initial follows the surname.
        QTest::newRow("first name only") << "Петренко Іван" << true << "Петренко І.";
        QTest::newRow("runs of blanks") << "Петренко  Іван   Петрович" << true << "Петренко І. П.";
        // A text that already starts with initials is returned as written, even with surnameFirst
        // true.
        QTest::newRow("already initials first") << "І.П. Петренко" << true << "І.П. Петренко";
        // A single word comes back unchanged either way.
        QTest::newRow("single word") << "Петренко" << true << "Петренко";
        QTest::newRow("single word, initials first") << "Петренко" << false << "Петренко";
    }
    // Names of every shape (double surnames, initials, capitals, lists of
    // persons, parentheses, runs of commas, points and slashes past the
    // hundred that are blanked) declined as they always have been: each line
    // of the table is a name, its dative and its genitive.
    void declinedAsBefore()
    {
        // The file is decoded as UTF-8 and split into lines, skipping empty lines such as the one
        // after a final newline.
        const QStringList lines =
            QString::fromUtf8(TestSupport::readFile(QStringLiteral(VORN_DECLENSION_TABLE)))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Fails when the file yields no lines, since the loop would otherwise check nothing and
        // pass.
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines) {
            const QStringList columns = line.split(QLatin1Char('\t'));
            // A line with a missing column or an extra tab fails here, before any comparison.
            QCOMPARE(columns.size(), 3);
            // QCOMPARE returns from the slot on the first mismatch, so lines after a failing one
            // are not checked.
            QCOMPARE(NamesToDative(columns.at(0)), columns.at(1));
            QCOMPARE(NameToGenitive(columns.at(0)), columns.at(2));
        }
    }

    void familyInitials()
    {
        QFETCH(QString, text);
        QFETCH(bool, surnameFirst);
        QFETCH(QString, expected);
        QCOMPARE(FamilyInitials(text, surnameFirst), expected);
    }
};

// The .moc include after this line is needed because Q_OBJECT is used in a class declared in this
// .cpp file. Its meta-object code, which lets Qt Test find the private slots, is generated from
// this file.
VORN_TEST_MAIN(TestDeclension)
#include "tst_declension.moc"
