#include "data/JournalSearch.h"

#include "data/Data1.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

JournalSearch::JournalSearch(TDM1& dm1, QObject* parent)
    : QObject(parent), Result(new Dataset(ComponentKind::AdoDataset, this)), m_dm1(dm1)
{
    Result->setObjectName(QStringLiteral("QbSeek"));
    Result->setReadOnly(true);
}

bool JournalSearch::Run(const QString& sql, const QVariantMap& params)
{
    Result->Close();
    Result->setConnection(&m_dm1.connection());
    Result->setCommandText(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        Result->setParamValue(it.key(), it.value());
    Result->Open();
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
    const Field& key = Result->Fields(0);
    Dataset* list = listOfKey(key.FieldName());
    const bool shown =
        list && list->Active() && list->Locate(key.FieldName(), key.Value(), LocateOptions{});
    Result->Next();
    if (Result->Eof())
        Result->First();
    return shown;
}

bool JournalSearch::findContaining(const QString& select, const QString& column,
                                   const QString& text, const QString& tail)
{
    const QString sql =
        select + CRLF + QStringLiteral("WHERE ") +
        m_dm1.connection().dialect().caseInsensitiveLike(column, QStringLiteral(":text")) + tail;
    return Run(sql, {{QStringLiteral("text"),
                      SqlDialect::likePattern(text.trimmed(), SqlDialect::LikeMatch::Contains)}});
}

bool JournalSearch::FindAgreementsByCustomer(const QString& text)
{
    const QString deleted =
        m_dm1.RightDelAgreement ? QString() : QStringLiteral(" And (fDelete is Null)");
    return findContaining(
        QStringLiteral("select ID_Agreement, Score_Num, Score_Date, Agreement_Num, "
                       "Agreement_Date, Cust_Name, Case When Sum_Real > 0 Then Sum_Real Else "
                       "Sum_Full End As Summ, Payment_Sum") +
            CRLF + QStringLiteral("from Agreement"),
        QStringLiteral("Cust_Name"), text,
        deleted + CRLF + QStringLiteral("ORDER BY ID_Agreement"));
}

bool JournalSearch::FindPayments(bool byNumber, const QString& text)
{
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
