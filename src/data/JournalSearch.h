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

    // Agreements whose customer name contains the text, letter case aside;
    // soft-deleted ones only for a user who may see them.
    bool FindAgreementsByCustomer(const QString& text);
    // Payment orders whose number (or payer) contains the text, and tax
    // invoices whose number (or customer) does; deleted ones included.
    bool FindPayments(bool byNumber, const QString& text);
    bool FindTaxInvoices(bool byNumber, const QString& text);

private:
    bool findContaining(const QString& select, const QString& column, const QString& text,
                        const QString& tail);
    Dataset* listOfKey(const QString& keyField) const;

    TDM1& m_dm1;
};
