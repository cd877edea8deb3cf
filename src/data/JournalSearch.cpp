/*
 * Builds search queries over the Agreement, AgrPay and AgrTax tables, runs them in a read-only
 * result dataset and steps through the hits one at a time. Each Find method builds a query whose
 * first column is a key, and listOfKey maps that key to the journal list of TDM1 where the hit is
 * shown. Run opens the result and shows the first hit. NextHit keeps its own row counter, m_next,
 * wraps it at the end and leaves the result's cursor on the next hit. The typed text is trimmed
 * and passed as the ":text" contains-pattern parameter, never spliced into the SQL.
 */
#include "data/JournalSearch.h"

#include "data/Data1.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

// The result dataset is parented to the search object, so it lives exactly as long as the search
// does.
JournalSearch::JournalSearch(TDM1& dm1, QObject* parent)
    : QObject(parent), Result(new Dataset(ComponentKind::AdoDataset, this)), m_dm1(dm1)
{
    Result->setObjectName(QStringLiteral("QbSeek"));
    Result->setReadOnly(true);
}

bool JournalSearch::Run(const QString& sql, const QVariantMap& params)
{
    // Closing first lets a new connection and command text be set on a result still open from the
    // previous search.
    Result->Close();
    Result->setConnection(&m_dm1.connection());
    Result->setCommandText(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        Result->setParamValue(it.key(), it.value());
    Result->Open();
    // A new search starts at row 0. The NextHit below shows that row and leaves m_next at 1, or at
    // 0 when there is only one hit.
    m_next = 0;
    if (Result->IsEmpty())
        return false;
    NextHit();
    return true;
}

bool JournalSearch::IsOpen() const
{
    return Result->Active();
}

Dataset* JournalSearch::listOfKey(const QString& keyField) const
{
    // The result's first column name is matched without regard to letter case. Any other key gives
    // nullptr, so NextHit shows nothing for it.
    if (keyField.compare(QLatin1String("ID_Agreement"), Qt::CaseInsensitive) == 0)
        return m_dm1.QbAgreement;
    if (keyField.compare(QLatin1String("ID_AgrPay"), Qt::CaseInsensitive) == 0)
        return m_dm1.QbPayment;
    if (keyField.compare(QLatin1String("ID_AgrTax"), Qt::CaseInsensitive) == 0)
        return m_dm1.QbTaxBlank;
    return nullptr;
}

bool JournalSearch::NextHit()
{
    if (!Result->Active() || Result->IsEmpty())
        return false;
    // The step keeps its own place: a grid over the hits may move their cursor.
    if (m_next >= Result->RecordCount())
        m_next = 0;
    // RecNo counts from 1 while m_next counts from 0.
    Result->setRecNo(m_next + 1);
    const Field& key = Result->Fields(0);
    Dataset* list = listOfKey(key.FieldName());
    // Locate is tried only on an active list. A list that is closed or lacks the key leaves shown
    // false, but the step still moves on.
    const bool shown =
        list && list->Active() && list->Locate(key.FieldName(), key.Value(), LocateOptions{});
    // With 3 hits and m_next at 2, this shows row 3 and sets m_next to 0, so the next call shows
    // the first hit again.
    m_next = (m_next + 1) % Result->RecordCount();
    // This leaves the result's current row on the next hit to show.
    Result->setRecNo(m_next + 1);
    return shown;
}

bool JournalSearch::findContaining(const QString& select, const QString& column,
                                   const QString& text, const QString& tail)
{
    // The dialect builds the case-insensitive comparison of the column with ":text". The tail is
    // appended directly, so it carries its own line break.
    const QString sql =
        select + CRLF + QStringLiteral("WHERE ") +
        m_dm1.connection().dialect().caseInsensitiveLike(column, QStringLiteral(":text")) + tail;
    return Run(sql, {{QStringLiteral("text"),
                      SqlDialect::likePattern(text.trimmed(), SqlDialect::LikeMatch::Contains)}});
}

bool JournalSearch::FindAgreements(AgreementCriterion criterion, const QString& text)
{
    using C = AgreementCriterion;
    const bool byAddress = criterion == C::Address;
    // Address hits are grouped per agreement, so the address column must be an aggregate: Min
    // gives the smallest matching address.
    const QString fifth =
        byAddress ? QStringLiteral("Min(O.Address) As Address") : QStringLiteral("A.Cust_Name");
    QString column = QStringLiteral("A.Cust_Name");
    QString order = QStringLiteral("A.ID_Agreement");
    // For example, Score searches and orders by A.Score_Num, while Customer keeps A.Cust_Name and
    // orders by A.ID_Agreement.
    if (criterion == C::Score || criterion == C::Agreement || criterion == C::Akt) {
        column = criterion == C::Score       ? QStringLiteral("A.Score_Num")
                 : criterion == C::Agreement ? QStringLiteral("A.Agreement_Num")
                                             : QStringLiteral("A.Akt_Num");
        order = column;
    } else if (byAddress) {
        column = QStringLiteral("O.Address");
    }
    // Summ is Sum_Real when it is above 0, otherwise Sum_Full.
    QString sql = QStringLiteral("select A.ID_Agreement, A.Score_Num, A.Score_Date, "
                                 "A.Agreement_Num, A.Agreement_Date, %1, Case When A.Sum_Real > "
                                 "0 Then A.Sum_Real Else A.Sum_Full End As Summ, A.Payment_Sum")
                      .arg(fifth) +
                  CRLF + QStringLiteral("from Agreement A") +
                  (byAddress ? QStringLiteral(", AgrObject O") : QString()) + CRLF +
                  QStringLiteral("WHERE ") +
                  (byAddress ? QStringLiteral("O.ID_Agreement = A.ID_Agreement And ") : QString()) +
                  m_dm1.connection().dialect().caseInsensitiveLike(column, QStringLiteral(":text"));
    // A user without RightDelAgreement does not get agreements whose fDelete is set.
    if (!m_dm1.RightDelAgreement)
        sql += QStringLiteral(" And (A.fDelete is Null)");
    // An agreement with several matching plots is one hit.
    if (byAddress)
        sql += CRLF + QStringLiteral("GROUP BY A.ID_Agreement, A.Score_Num, A.Score_Date, "
                                     "A.Agreement_Num, A.Agreement_Date, A.Sum_Real, A.Sum_Full, "
                                     "A.Payment_Sum");
    sql += CRLF + QStringLiteral("ORDER BY ") + order;
    return Run(sql, {{QStringLiteral("text"),
                      SqlDialect::likePattern(text.trimmed(), SqlDialect::LikeMatch::Contains)}});
}

bool JournalSearch::FindPayments(bool byNumber, const QString& text)
{
    // Unlike the agreement search, no fDelete condition is added here.
    return findContaining(QStringLiteral("select ID_AgrPay, Number, Firm_Name") + CRLF +
                              QStringLiteral("from AgrPay"),
                          byNumber ? QStringLiteral("Number") : QStringLiteral("Firm_Name"), text,
                          CRLF + QStringLiteral("ORDER BY ID_AgrPay"));
}

bool JournalSearch::FindTaxInvoices(bool byNumber, const QString& text)
{
    return findContaining(QStringLiteral("select ID_AgrTax, Number, Cust_Name") + CRLF +
                              QStringLiteral("from AgrTax"),
                          byNumber ? QStringLiteral("Number") : QStringLiteral("Cust_Name"), text,
                          CRLF + QStringLiteral("ORDER BY ID_AgrTax"));
}
