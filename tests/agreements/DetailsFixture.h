#pragma once

#include "AgreementFixture.h"

#include "data/AgreementDetails.h"

#include <QSqlQuery>
#include <QSqlRecord>

// One agreement of the office's firm, current in the journal, whose rows
// the detail editors edit; the kept forms go with the test, before the data
// modules they are bound to.
struct DetailsFixture
{
    struct KeptForms
    {
        ~KeptForms() { FormRegistry::destroyAll(); }
    };

    JournalFixture f;
    AgreementTest::Office office;
    int agreement = 0;
    KeptForms forms;

    // `columns` of the agreement besides its executor firm.
    explicit DetailsFixture(const QVariantMap& columns = {})
    {
        office.seed(f);
        QStringList names{QStringLiteral("Reg_Firm"), QStringLiteral("Score_Num")};
        QVariantList values{office.firm, QStringLiteral("7/24")};
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            names.append(it.key());
            values.append(it.value());
        }
        agreement = f.insert(
            QStringLiteral("INSERT INTO Agreement (%1) VALUES (%2)")
                .arg(names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')),
            values, QStringLiteral("ID_Agreement"));
        f.start();
        journalOn(agreement);
    }

    // Puts the journal on an agreement, as choosing its row does.
    static void journalOn(int id)
    {
        Dataset& list = *DM1()->QbAgreement;
        list.Refresh();
        QVERIFY(list.Locate(QStringLiteral("ID_Agreement"), id));
    }

    QString text(const QString& sql, const QVariantList& binds = {})
    {
        return JournalFixture::text(f.value(sql, binds));
    }
    // Each row of a query as its columns' texts joined by "|".
    QStringList rows(const QString& sql, const QVariantList& binds = {})
    {
        return rowsOf(f, sql, binds);
    }
    static QStringList rowsOf(JournalFixture& f, const QString& sql, const QVariantList& binds = {})
    {
        QStringList result;
        QSqlQuery q = f.db->query(sql, binds);
        while (q.next()) {
            QStringList columns;
            for (int c = 0; c < q.record().count(); ++c)
                columns.append(JournalFixture::text(q.value(c)));
            result.append(columns.join(u'|'));
        }
        return result;
    }
};

// The messages and questions shown, without the forms.
inline QStringList messages(DialogScript& script)
{
    QStringList texts;
    for (const ScriptedDialogs::Shown& shown : script->shown())
        if (shown.kind == ScriptedDialogs::Kind::Message ||
            shown.kind == ScriptedDialogs::Kind::ShowMessage)
            texts.append(shown.text);
    return texts;
}

// Shows a kept form modally with a mode, driven by `drive` while it is shown.
template <class Form>
void showForm(DialogScript& script, const QString& mode, const std::function<void(Form&)>& drive)
{
    script->modal([drive](QDialog& dialog) {
        auto& form = static_cast<Form&>(dialog);
        drive(form);
        return form.result();
    });
    Form& form = FormRegistry::get<Form>();
    form.Hint = mode;
    form.ShowModal();
}
