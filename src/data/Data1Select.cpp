// The selection dialog's query: agreements, their plots and right holders or
// services, restricted by the criteria the user ticked, every value bound.
#include "data/Data1.h"

#include "common/TextParsing.h"
#include "data/Data2.h"
#include "platform/db/Connection.h"

namespace {

// The agreement's sum, as the journal computes it.
const QString kSumm =
    QStringLiteral("(Case When S.Sum_Real > 0 Then S.Sum_Real Else S.Sum_Full End)");

// The text of a selection as it is built: lines, and the values of its parameters.
class SelectionText
{
public:
    explicit SelectionText(const SqlDialect& dialect) : m_dialect(dialect) {}

    void line(const QString& text) { m_lines.append(text); }
    // A new parameter's placeholder, bound to the value.
    QString bind(const QVariant& value)
    {
        const QString name = QStringLiteral("P%1").arg(m_query.names.size() + 1);
        m_query.names.append(name);
        m_query.values.append(value);
        return u':' + name;
    }
    // "And <column> contains the typed text", letter case ignored.
    void contains(const QString& column, const QString& typed)
    {
        line(QStringLiteral("And ") +
             m_dialect.caseInsensitiveLike(
                 column, bind(SqlDialect::likePattern(typed, SqlDialect::LikeMatch::Contains))));
    }
    // "And <column> within the days", the last day whole.
    void within(const QString& column, const SelectionCriteria::Dates& dates)
    {
        line(QStringLiteral("And %1 >= %2 And %1 < %3")
                 .arg(column, bind(dates.from.startOfDay(Qt::UTC)),
                      bind(dates.to.addDays(1).startOfDay(Qt::UTC))));
    }
    // "And <expression> between the two numbers typed".
    void between(const QString& expression, const SelectionCriteria::Range& range)
    {
        line(QStringLiteral("And %1 >= %2 And %1 <= %3")
                 .arg(expression, bind(TxtToFloat(range.from, 0)), bind(TxtToFloat(range.to, 0))));
    }
    SelectionQuery finish(SelectionLayout layout)
    {
        m_query.sql = m_lines.join(u'\n');
        m_query.layout = layout;
        return m_query;
    }

private:
    const SqlDialect& m_dialect;
    QStringList m_lines;
    SelectionQuery m_query;
};

} // namespace

QString SelectionQuery::describe() const
{
    QString text = sql;
    for (int i = 0; i < names.size(); ++i) {
        const QVariant& value = values.value(i);
        QString shown = value.toString();
        if (value.typeId() == QMetaType::QDateTime)
            shown = value.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
        text += QStringLiteral("\n-- :%1 = %2").arg(names[i], shown);
    }
    return text;
}

SelectionQuery TDM1::OpenSelection(const SelectionCriteria& c)
{
    Connection& db = connection();
    SelectionText text(db.dialect());
    const QString head =
        QStringLiteral("SELECT S.ID_Agreement, S.Score_Num, S.Score_Date, S.Agreement_Num, "
                       "S.Agreement_Date, S.Termin_Date, S.Cust_Name, %1 As Summ, "
                       "S.Payment_Sum, O.ID_Object, O.IKN, O.Address, O.Area")
            .arg(kSumm);
    // The executor's staff member: the first person of that family name.
    QVariant executor;
    if (c.executor && SeekPeopleLike(QStringLiteral("Family"), c.executor->trimmed()))
        executor = QsPeople->FieldByName(QStringLiteral("ID_People")).Value();
    const bool services = c.executor.has_value();
    if (services) {
        text.line(head + QStringLiteral(", A.NameTypeWork, A.DateFirst, A.DateLast"));
        text.line(QStringLiteral("FROM AgrService A, Agreement S, AgrObject O"));
        text.line(QStringLiteral("WHERE S.ID_Agreement = A.ID_Agreement And O.ID_Agreement = "
                                 "S.ID_Agreement And O.ID_AgrObject = A.ID_AgrObject"));
    } else {
        // An agreement without plots or right holders is listed too, unless a
        // criterion on them leaves it out.
        text.line(head + QStringLiteral(", U.NameUser"));
        text.line(QStringLiteral("FROM Agreement S"));
        text.line(QStringLiteral("LEFT JOIN AgrObject O ON O.ID_Agreement = S.ID_Agreement"));
        text.line(QStringLiteral("LEFT JOIN AgrUser U ON U.ID_Agreement = S.ID_Agreement"));
        text.line(QStringLiteral("WHERE S.ID_Agreement Is Not Null"));
    }
    if (!RightDelAgreement)
        text.line(QStringLiteral("And (S.fDelete is Null)"));
    if (c.customer)
        text.contains(QStringLiteral("S.Cust_Name"), *c.customer);
    const QList<QPair<QString, const std::optional<SelectionCriteria::Dates>*>> dates = {
        {QStringLiteral("S.Score_Date"), &c.scoreDate},
        {QStringLiteral("S.Agreement_Date"), &c.agreementDate},
        {QStringLiteral("S.Akt_Date"), &c.aktDate},
        {QStringLiteral("S.Payment_Date"), &c.paymentDate},
        {QStringLiteral("S.Termin_Date"), &c.terminDate}};
    for (const auto& [column, range] : dates)
        if (*range)
            text.within(column, **range);
    if (c.sum)
        text.between(kSumm, *c.sum);
    if (c.state) {
        const QVariant state = db.scalar(
            QStringLiteral("Select Min(ID_TypeAgrState) From TypeAgrState Where ") +
                db.dialect().caseInsensitiveEquals(QStringLiteral("Name"), QStringLiteral("?")),
            {c.state->trimmed()});
        if (!state.isNull())
            text.line(QStringLiteral("And S.ID_TypeAgrState = ") + text.bind(state.toInt()));
    }
    if (c.ikn)
        text.contains(QStringLiteral("O.IKN"), *c.ikn);
    if (c.rightHolder) {
        if (services) {
            // This list joins no right holders: the agreement has to have one of that name.
            const QString like = db.dialect().caseInsensitiveLike(
                QStringLiteral("H.NameUser"),
                text.bind(
                    SqlDialect::likePattern(*c.rightHolder, SqlDialect::LikeMatch::Contains)));
            text.line(QStringLiteral("And Exists (Select 1 From AgrUser H Where H.ID_Agreement = "
                                     "S.ID_Agreement And %1)")
                          .arg(like));
        } else {
            text.contains(QStringLiteral("U.NameUser"), *c.rightHolder);
        }
    }
    if (c.address)
        text.contains(QStringLiteral("O.Address"), *c.address);
    if (c.area)
        text.between(QStringLiteral("O.Area"), *c.area);
    if (!executor.isNull())
        text.line(QStringLiteral("And A.ID_People = ") + text.bind(executor));
    text.line(QStringLiteral("ORDER BY S.ID_Agreement"));

    const SelectionLayout layout = services           ? SelectionLayout::Services
                                   : c.plotCriteria() ? SelectionLayout::Plots
                                                      : SelectionLayout::Agreements;
    SelectionQuery query = text.finish(layout);
    QbSelect->Close();
    QbSelect->setCommandText(query.sql);
    for (int i = 0; i < query.names.size(); ++i)
        QbSelect->setParamValue(query.names[i], query.values[i]);
    QbSelect->Open();
    return query;
}
