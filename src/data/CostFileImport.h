#pragma once

#include "data/ImportUnit.h"

#include <QString>
#include <QStringList>

#include <memory>

class Dataset;
class TDM1;
class TDM4;

// Sets the field of a dataset's pending row that an element names (letter
// case ignored): a float field takes the loose number of the value
// (TxtToFloat, 0 when none), an integer field its loose integer (TxtToInt),
// any other field the text. Empty values, tags that name no field, and the
// fields in `kept` (the row's key and its links to the rows above it, which
// come from where the row is appended) are left alone.
void SetFieldFromElement(Dataset& dataset, const QString& tag, const QString& value,
                         const QStringList& kept = {});

// The import of another cost program's estimate file: text in UTF-8 (with or
// without a byte order mark) or Windows-1251, decided by the whole file
// (CodePage::decodeFileText), one element per line, lines ended by CR LF, LF
// or CR. Each <COST> element becomes, in one transaction, an agreement with
// its customer, one land plot, one right holder and its estimate rows
// (collections, sections, parameters, value rows); one that ends before its
// "</COST>" is refused whole. What of a written estimate the reader left
// out (a line that belongs to no element, a row with no section to go to),
// a row that ran into another element before its end, and the lines whose
// damaged bytes read as U+FFFD are named in the run's account
// (ImportRun::noted), as are lines outside every estimate.
class CostFileImport
{
public:
    CostFileImport(TDM1& dm1, TDM4& dm4);
    // Closes the file and reads the four estimate tables again.
    ~CostFileImport();
    CostFileImport(const CostFileImport&) = delete;
    CostFileImport& operator=(const CostFileImport&) = delete;

    // Reads the file whole; throws AppError when it cannot be read or holds
    // no estimate.
    void open(const QString& path);
    qint64 size() const { return m_lines.size(); }
    qint64 position() const { return m_next; }
    // How the run's account names the estimate in hand.
    QString currentEstimate() const;
    // Reads up to the end of the next <COST> element and writes it whole;
    // false at the end of the file. An error (a value that does not convert,
    // a header that runs into the estimate) leaves nothing of that element
    // and goes on to the caller. An estimate whose invoice number the
    // executor firm's agreements hold already (an earlier run, or this one,
    // imported it) is passed over, nothing written: skipped() says so.
    bool step();
    bool skipped() const { return m_skipped; }
    int agreements() const { return m_agreements; }
    // Where the reading stands, and going back there: an estimate begun
    // after it is read again.
    struct Place
    {
        qsizetype next;
        QString line;
        int agreements, estimate;
        bool inEstimate;
    };
    Place place() const { return {m_next, m_line, m_agreements, m_estimate, m_inEstimate}; }
    void goBack(const Place& place);

    // The note every imported agreement starts with.
    static const QString ImportNote;

private:
    bool readLine();
    void importCost();
    QString numberAhead() const;
    void skipEstimate();
    void readHeader();
    void applyHeader(const QString& tag, const QString& value);
    void addCustomer();
    bool readBody();
    bool readNotes();
    bool readRow(Dataset* rows, const QStringList& ends, const QStringList& kept);
    bool skipRow(const QString& where);
    bool holds(const char* marker) const;
    void appendNote(const QString& text);
    void note(const QString& text);
    void noteLeftOut();
    void noteUnclosed(const QString& opened, qsizetype openedAt);
    void reportNotes();

    TDM1& m_dm1;
    TDM4& m_dm4;
    QStringList m_lines;
    qsizetype m_next = 0; // the line readLine() reads next
    QString m_line;       // the current line, trimmed
    QString m_number;     // the invoice number of the estimate in hand
    int m_agreements = 0;
    int m_estimate = 0;        // the estimates begun
    bool m_inEstimate = false; // one begun and not written: the lines up to the next are its
    bool m_skipped = false;    // the estimate in hand was imported before
    bool m_damaged = false;    // the file is UTF-8 with bytes read as U+FFFD
    QStringList m_notes;       // what the reader left out or read with damage, not yet reported
    // The customer's elements of the header being read.
    QString m_custName, m_custFio, m_custPost, m_custDoc, m_custAddress, m_custPhone;
};
