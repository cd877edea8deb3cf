// Every form the program registers, swept by the keyboard and the mouse on
// both engines (see FormSweep.h): Tab reaches every box that takes input and
// leaves it again, a box entered by Tab or Backtab has its whole text
// selected so that typing replaces it, a fixed box takes no typing, key or
// click, and after the form's own save the database holds what was put into
// every editable box and what it held in every fixed one. The sweep itself is
// shown to find faults on forms planted with them.
#include "FormSweep.h"
#include "FormSweepPlanted.h"

#include "agreements/AgreementForms.h"
#include "directories/DirectoryForms.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

class TestFormSweep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { JournalTemplate::drop(); }

    void everyRegisteredForm_data();
    void everyRegisteredForm();

    void plantedFaultIsReported_data();
    void plantedFaultIsReported();
};

// The forms the program registers at start-up, registered as it does.
void TestFormSweep::initTestCase()
{
    static bool registered = false;
    if (!registered) {
        registerDirectoryForms();
        registerAgreementForms();
    }
    registered = true;
    QVERIFY(!FormRegistry::names().isEmpty());
}

void TestFormSweep::everyRegisteredForm_data()
{
    QTest::addColumn<QString>("className");
    for (const QString& name : FormRegistry::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestFormSweep::everyRegisteredForm()
{
    QFETCH(QString, className);
    FormSweep::Context context;
    TForm* form = FormRegistry::byName(className);
    QVERIFY(form);
    const std::optional<FormSweep::Rule> rule = FormSweep::ruleFor(className, *form);
    QVERIFY2(rule, qPrintable(QStringLiteral("%1 has no sweep rule: give it one in "
                                             "FormSweepRules.cpp")
                                  .arg(className)));
    QStringList problems;
    try {
        problems = FormSweep::sweep(context, *form, *rule);
    } catch (const std::exception& error) {
        problems.append(QStringLiteral("raised: ") + QString::fromUtf8(error.what()));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n  "))));
}

void TestFormSweep::plantedFaultIsReported_data()
{
    QTest::addColumn<int>("at");
    const QList<FormSweep::Planted::Case> cases = FormSweep::Planted::cases();
    for (int at = 0; at < cases.size(); ++at)
        QTest::newRow(cases[at].name) << at;
}

// Every problem the sweep finds on a planted form names the faulty box, and
// one says what is wrong with it: the sound box beside it passes.
void TestFormSweep::plantedFaultIsReported()
{
    QFETCH(int, at);
    const FormSweep::Planted::Case planted = FormSweep::Planted::cases().at(at);
    FormSweep::Context context;
    const std::unique_ptr<TForm> form(planted.make());
    const QStringList problems =
        FormSweep::sweep(context, *form, FormSweep::Planted::ruleOf(planted, *form));
    const QString all = problems.join(QStringLiteral("\n  "));
    const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(planted.faulty));
    qInfo("found:\n  %s", qPrintable(all));
    QVERIFY2(!problems.isEmpty(), "the sweep found nothing");
    for (const QString& problem : problems)
        QVERIFY2(named.match(problem).hasMatch(), qPrintable(all));
    QVERIFY2(std::any_of(problems.cbegin(), problems.cend(),
                         [&](const QString& problem) { return problem.contains(planted.report); }),
             qPrintable(all));
}

VORN_DB_TEST_MAIN(TestFormSweep)
#include "tst_form_sweep.moc"
