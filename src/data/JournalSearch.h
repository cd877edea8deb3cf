#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class Dataset;
class TDM1;

// The hits of the last search over the journal, shown one at a time. The
// agreement search window and the quick searches of the journal grids fill
// it; "Продовжити пошук" steps through it. The result's first column is the
// key of the list a hit is shown in: ID_Agreement (the agreements),
// ID_AgrPay (the payment orders) or ID_AgrTax (the tax invoices). Searches
// cover the whole table, not only what the list shows.
class JournalSearch : public QObject
{
    Q_OBJECT
public:
    explicit JournalSearch(TDM1& dm1, QObject* parent = nullptr);

    // The hits, in the order found; the current row is the next hit to show.
    Dataset* Result;

    // Runs a search text with its ":name" parameters and shows the first
    // hit; false when nothing was found.
    bool Run(const QString& sql, const QVariantMap& params);
    bool IsOpen() const;
    // Shows the current hit in its list (a hit the list does not hold leaves
    // the list where it is) and moves on to the next one, back to the first
    // after the last. False when there is no hit or the list lacks it.
    bool NextHit();

    // What the agreement search looks in.
    enum class AgreementCriterion
    {
        Score,     // the invoice number
        Agreement, // the contract number
        Akt,       // the act number
        Customer,  // the customer's name
        Address    // the address of one of its plots (the hit shows the first such address)
    };
    // Agreements whose criterion contains the text, letter case aside, each
    // once; soft-deleted ones only for a user who may see them. Ordered by the
    // number searched, or by key for the customer and the address.
    bool FindAgreements(AgreementCriterion criterion, const QString& text);
    bool FindAgreementsByCustomer(const QString& text)
    {
        return FindAgreements(AgreementCriterion::Customer, text);
    }
    // Payment orders whose number (or payer) contains the text, and tax
    // invoices whose number (or customer) does; deleted ones included.
    bool FindPayments(bool byNumber, const QString& text);
    bool FindTaxInvoices(bool byNumber, const QString& text);

private:
    bool findContaining(const QString& select, const QString& column, const QString& text,
                        const QString& tail);
    Dataset* listOfKey(const QString& keyField) const;

    TDM1& m_dm1;
    int m_next = 0; // the row of the next hit to show
};
