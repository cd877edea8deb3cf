#include "support/TestSupport.h"

#include "common/TarnFunctions.h"

// Declension of Ukrainian full names by ending tables, and initials.
class TestDeclension : public QObject
{
    Q_OBJECT

    static constexpr const char* kFemaleDative = "Іванівна";
    static constexpr const char* kMale = "Іванович";

private slots:
    void namesToDative_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("woman and man") << "Петренко Марія Іванівна, Шевчук Петро Іванович"
                                       << "Петренко Марії Іванівні та Шевчуку Петру Івановичу";
        QTest::newRow("woman before man keeps her forms")
            << "Шевчук Олена Петрівна, Петренко Іван Петрович"
            << "Шевчук Олені Петрівні та Петренку Івану Петровичу";
        QTest::newRow("three persons")
            << "Коваль Олена Петрівна, Шевчук Петро Іванович, Бондар Олег Ігорович"
            << "Коваль Олені Петрівні та Шевчуку Петру Івановичу та Бондару Олегу Ігоровичу";
        QTest::newRow("surname and first name") << "Петренко Іван"
                                                << "Петренку Івану";
        QTest::newRow("single word") << "Петренко"
                                     << "";
        QTest::newRow("initials without blank") << "Петренко.І.П."
                                                << "";
        QTest::newRow("initials") << "Петренко І.П."
                                  << "Петренку І П";
        QTest::newRow("parentheses dropped") << "Петренко (Коваль) Марія Іванівна"
                                             << "Петренко Марії Іванівні";
        QTest::newRow("slashes are blanks") << "Петренко/Марія\\Іванівна Ш"
                                            << "Петренко Марії Іванівні та Ш";
        QTest::newRow("capitals unchanged") << "ПЕТРЕНКО ІВАН ПЕТРОВИЧ"
                                            << "ПЕТРЕНКО ІВАН ПЕТРОВИЧ";
        QTest::newRow("runs of blanks") << "  Петренко   Іван  "
                                        << "Петренку Івану";
        QTest::newRow("words beyond the ninth ignored") << "А Б В Г Д Е Є Ж З И І"
                                                        << "А Б В та Г Д Е та Є Ж З";
        QTest::newRow("word emptied by an open parenthesis") << "Петренко (Іван Петрович"
                                                             << "Петренку Петровичу";
    }
    void namesToDative()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NamesToDative(text), expected);
    }

    void nameToGenitive_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("man") << "Петренко Іван Петрович"
                             << "Петренка Івана Петровича";
        QTest::newRow("woman") << "Шевчук Олена Петрівна"
                               << "Шевчук Олени Петрівни";
        QTest::newRow("fourth word dropped") << "Петренко Іван Петрович молодший"
                                             << "Петренка Івана Петровича";
        QTest::newRow("single word") << "  Петренко "
                                     << "Петренко";
        QTest::newRow("two words and a blank") << "Петренко Іван"
                                               << "Петренко Іван ";
        QTest::newRow("two words keep their blanks") << " Петренко  Іван "
                                                     << "Петренко  Іван ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void nameToGenitive()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NameToGenitive(text), expected);
    }

    void surnameDative_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("expected");
        const QString f = QString::fromUtf8(kFemaleDative);
        const QString m = QString::fromUtf8(kMale);
        // Female table, in its order.
        QTest::newRow("f1 я") << "Зозуля" << f << "Зозулі";
        QTest::newRow("f2 о") << "Петренко" << f << "Петренко";
        QTest::newRow("f3 ов") << "Іванов" << f << "Іванову";
        QTest::newRow("f3 єв") << "Ковалєв" << f << "Ковалєву";
        QTest::newRow("f4 ін") << "Калінін" << f << "Калініну";
        QTest::newRow("f5 ин") << "Бородин" << f << "Бородину";
        QTest::newRow("f6 ва") << "Іванова" << f << "Івановій";
        QTest::newRow("f6 ча") << "Корча" << f << "Корчій";
        QTest::newRow("f7 ика before ка") << "Велика" << f << "Великій";
        QTest::newRow("f7 ька") << "Гулька" << f << "Гулькій";
        QTest::newRow("f7 рна") << "Чорна" << f << "Чорній";
        QTest::newRow("f8 ка") << "Сорока" << f << "Сороці";
        QTest::newRow("f9 га") << "Нога" << f << "Нозі";
        QTest::newRow("f10 іна") << "Калініна" << f << "Калініній";
        QTest::newRow("f11 ина") << "Бородина" << f << "Бородиній";
        QTest::newRow("f12 ий") << "Грушевський" << f << "Грушевському";
        QTest::newRow("f13 ла") << "Шевела" << f << "Шевелій";
        QTest::newRow("f14 а") << "Руда" << f << "Руді";
        QTest::newRow("f no rule") << "Шевчук" << f << "Шевчук";
        // Male table, in its order.
        QTest::newRow("m1 я") << "Зозуля" << m << "Зозулі";
        QTest::newRow("m2 о") << "Петренко" << m << "Петренку";
        QTest::newRow("m3 б") << "Дуб" << m << "Дубу";
        QTest::newRow("m3 н before ин") << "Бородин" << m << "Бородину";
        QTest::newRow("m4 к") << "Шевчук" << m << "Шевчуку";
        QTest::newRow("m4 т") << "Кіт" << m << "Кіту";
        QTest::newRow("m5 ов") << "Іванов" << m << "Іванову";
        QTest::newRow("m6 ев") << "Гнатишев" << m << "Гнатишеву";
        QTest::newRow("m7 ч") << "Карпович" << m << "Карповичу";
        QTest::newRow("m8 з") << "Мороз" << m << "Морозу";
        QTest::newRow("m8 х") << "Бах" << m << "Баху";
        QTest::newRow("m9 р") << "Бондар" << m << "Бондару";
        QTest::newRow("m9 ш") << "Марш" << m << "Маршу";
        QTest::newRow("m10 ва") << "Сова" << m << "Совій";
        QTest::newRow("m11 ька") << "Гулька" << m << "Гулькій";
        QTest::newRow("m12 ка") << "Сорока" << m << "Сороці";
        QTest::newRow("m13 га") << "Нога" << m << "Нозі";
        QTest::newRow("m14 іна") << "Калініна" << m << "Калініній";
        QTest::newRow("m15 ина") << "Бородина" << m << "Бородиній";
        QTest::newRow("m16 ий") << "Грушевський" << m << "Грушевському";
        QTest::newRow("m17 а") << "Сковорода" << m << "Сковороді";
        QTest::newRow("m no rule") << "Коваль" << m << "Коваль";
        QTest::newRow("capitals") << "ПЕТРЕНКО" << m << "ПЕТРЕНКО";
        QTest::newRow("trimmed") << "  Петренко " << m << "Петренку";
        QTest::newRow("no patronymic is male") << "Петренко"
                                               << ""
                                               << "Петренку";
        QTest::newRow("patronymic with trailing blank") << "Петренко"
                                                        << "Іванівна  "
                                                        << "Петренко";
    }
    void surnameDative()
    {
        QFETCH(QString, surname);
        QFETCH(QString, patronymic);
        QFETCH(QString, expected);
        QCOMPARE(SurnameDative(surname, patronymic), expected);
    }

    void surnameGenitive_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("expected");
        const QString f = QStringLiteral("Петрівна");
        const QString m = QStringLiteral("Петрович");
        QTest::newRow("m1 ян") << "Акопян" << m << "Акопяна";
        QTest::newRow("m1 ан") << "Степан" << m << "Степана";
        QTest::newRow("m2 я") << "Зозуля" << m << "Зозулі";
        QTest::newRow("m3 ик") << "Мельник" << m << "Мельника";
        QTest::newRow("m4 ай") << "Гай" << m << "Гая";
        QTest::newRow("m5 о") << "Петренко" << m << "Петренка";
        QTest::newRow("m6 ов") << "Іванов" << m << "Іванова";
        QTest::newRow("m7 ін") << "Калінін" << m << "Калініна";
        QTest::newRow("m8 ин") << "Бородин" << m << "Бородина";
        QTest::newRow("m9 ва") << "Сова" << m << "Сові";
        QTest::newRow("m10 рна") << "Чорна" << m << "Чорні";
        QTest::newRow("m11 іна") << "Калініна" << m << "Калініни";
        QTest::newRow("m12 ина") << "Бородина" << m << "Бородини";
        QTest::newRow("m13 ий") << "Грушевський" << m << "Грушевського";
        QTest::newRow("m14 а") << "Сковорода" << m << "Сковороди";
        QTest::newRow("m no rule") << "Шевчук" << m << "Шевчук";
        QTest::newRow("f1 ця before я") << "Птиця" << f << "Птиці";
        QTest::newRow("f2 я") << "Зозуля" << f << "Зозулій";
        QTest::newRow("f3 о") << "Петренко" << f << "Петренко";
        QTest::newRow("f4 ов") << "Іванов" << f << "Іванова";
        QTest::newRow("f5 ока") << "Сорока" << f << "Сороці";
        QTest::newRow("f6 ін") << "Калінін" << f << "Калініна";
        QTest::newRow("f7 ин") << "Бородин" << f << "Бородин";
        QTest::newRow("f8 ча") << "Корча" << f << "Корчі";
        QTest::newRow("f9 ва") << "Іванова" << f << "Іванової";
        QTest::newRow("f10 ька") << "Гулька" << f << "Гулької";
        QTest::newRow("f11 іна") << "Калініна" << f << "Калініної";
        QTest::newRow("f12 жна") << "Рожна" << f << "Рожної";
        QTest::newRow("f13 ина") << "Бородина" << f << "Бородиної";
        QTest::newRow("f14 ий") << "Грушевський" << f << "Грушевський";
        QTest::newRow("no patronymic is female") << "Іванова"
                                                 << ""
                                                 << "Іванової";
    }
    void surnameGenitive()
    {
        QFETCH(QString, surname);
        QFETCH(QString, patronymic);
        QFETCH(QString, expected);
        QCOMPARE(SurnameGenitive(surname, patronymic), expected);
    }

    void firstName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dative");
        QTest::addColumn<QString>("genitive");
        QTest::newRow("1 ь") << "Василь"
                             << "Василю"
                             << "Василя";
        QTest::newRow("1 ій") << "Андрій"
                              << "Андрію"
                              << "Андрія";
        QTest::newRow("2 ж") << "Серж"
                             << "Сержу"
                             << "Сержа";
        QTest::newRow("3 ія") << "Марія"
                              << "Марії"
                              << "Марії";
        QTest::newRow("3 оя") << "Зоя"
                              << "Зої"
                              << "Зої";
        QTest::newRow("4 ея") << "Лея"
                              << "Леї"
                              << "Леї";
        QTest::newRow("5 ов, dative only") << "Яков"
                                           << "Якові"
                                           << "Яков";
        QTest::newRow("6 ір, dative only") << "Касимір"
                                           << "Касимору"
                                           << "Касиміра";
        QTest::newRow("7 ів, dative only") << "Яків"
                                           << "Якову"
                                           << "Яків";
        QTest::newRow("8 о") << "Петро"
                             << "Петру"
                             << "Петра";
        QTest::newRow("9 я") << "Ілля"
                             << "Іллі"
                             << "Іллі";
        QTest::newRow("10 га") << "Ольга"
                               << "Ользі"
                               << "Ольги";
        QTest::newRow("11 ка") << "Марійка"
                               << "Марійці"
                               << "Марійки";
        QTest::newRow("12 а") << "Олена"
                              << "Олені"
                              << "Олени";
        QTest::newRow("13 к") << "Марк"
                              << "Марі"
                              << "Марка";
        QTest::newRow("14 м") << "Максим"
                              << "Максиму"
                              << "Максима";
        QTest::newRow("14 с") << "Денис"
                              << "Денису"
                              << "Дениса";
        QTest::newRow("15 н") << "Іван"
                              << "Івану"
                              << "Івана";
        QTest::newRow("15 р") << "Ігор"
                              << "Ігору"
                              << "Ігора";
        QTest::newRow("16 в, dative only") << "Ярослав"
                                           << "Ярославу"
                                           << "Ярослав";
        QTest::newRow("17 т, genitive only") << "Федот"
                                             << "Федот"
                                             << "Федоти";
        QTest::newRow("18 д") << "Давид"
                              << "Давиду"
                              << "Давида";
        QTest::newRow("18 г") << "Олег"
                              << "Олегу"
                              << "Олега";
        QTest::newRow("19 л") << "Михаїл"
                              << "Михаїлу"
                              << "Михаїла";
        QTest::newRow("19 п") << "Пилип"
                              << "Пилипу"
                              << "Пилипа";
        QTest::newRow("capitals") << "ІВАН"
                                  << "ІВАН"
                                  << "ІВАН";
        QTest::newRow("trimmed") << " Іван "
                                 << "Івану"
                                 << "Івана";
    }
    void firstName()
    {
        QFETCH(QString, name);
        QFETCH(QString, dative);
        QFETCH(QString, genitive);
        QCOMPARE(FirstNameDative(name), dative);
        QCOMPARE(FirstNameGenitive(name), genitive);
    }

    void patronymic_data()
    {
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("dative");
        QTest::addColumn<QString>("genitive");
        QTest::newRow("male") << "Іванович"
                              << "Івановичу"
                              << "Івановича";
        QTest::newRow("female") << "Іванівна"
                                << "Іванівні"
                                << "Іванівни";
        QTest::newRow("ending к") << "Бек"
                                  << "Беі"
                                  << "Бека";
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
        QTest::newRow("full name, surname first")
            << "Петренко Іван Петрович" << true << "Петренко І. П.";
        QTest::newRow("full name, initials first")
            << "Петренко Іван Петрович" << false << "І. П. Петренко";
        QTest::newRow("initials spaced") << "Петренко І.П." << true << "Петренко І. П.";
        QTest::newRow("initials spaced, first") << "Петренко І.П." << false << "І. П. Петренко";
        QTest::newRow("first name only") << "Петренко Іван" << true << "Петренко І.";
        QTest::newRow("runs of blanks") << "Петренко  Іван   Петрович" << true << "Петренко І. П.";
        QTest::newRow("already initials first") << "І.П. Петренко" << true << "І.П. Петренко";
        QTest::newRow("single word") << "Петренко" << true << "Петренко";
        QTest::newRow("single word, initials first") << "Петренко" << false << "Петренко";
    }
    void familyInitials()
    {
        QFETCH(QString, text);
        QFETCH(bool, surnameFirst);
        QFETCH(QString, expected);
        QCOMPARE(FamilyInitials(text, surnameFirst), expected);
    }
};

VORN_TEST_MAIN(TestDeclension)
#include "tst_declension.moc"
