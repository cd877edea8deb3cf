// Every form the program registers, swept by the keyboard on both engines
// (see FormSweep.h): Tab reaches every box and leaves it again, a box entered
// by Tab or Backtab has its whole text selected so that typing replaces it, a
// read-only box takes no typing, and after the form's own save the database
// holds what was typed in every editable box and what it held in every
// read-only one.
#include "FormSweep.h"

#include "agreements/AgreementForms.h"
#include "directories/DirectoryForms.h"

class TestFormSweep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { JournalTemplate::drop(); }

    void everyRegisteredForm_data();
    void everyRegisteredForm();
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

VORN_DB_TEST_MAIN(TestFormSweep)
#include "tst_form_sweep.moc"
