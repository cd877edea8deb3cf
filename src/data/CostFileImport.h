#pragma once

#include "data/ImportUnit.h"
#include "platform/text/CodePage.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Dataset;
class TDM1;
class TDM4;

// Sets the field of a dataset's pending row that an element names (letter
// case ignored): a float field takes the loose number of the value
// (TxtToFloat, 0 when none), an integer field its loose integer (TxtToInt),
// any other field the text. Empty values, the fields the row computes, and
// the fields in `kept` (the row's key and its links to the rows above it,
// which come from where the row is appended) are left alone. False when the
// tag names no field of the dataset.
bool SetFieldFromElement(Dataset& dataset, const QString& tag, const QString& value,
                         const QStringList& kept = {});

// The import of another cost program's estimate file: text in UTF-8 (with or
// without a byte order mark) or Windows-1251, decided line by line
// (CodePage::decodeFileText), read by its tags wherever its lines break (one
// element per line, or several, or an element over several lines; lines
// ended by CR LF, LF or CR). Each <COST> element becomes, in one
// transaction, an agreement with its customer, one land plot, one right
// holder and its estimate rows (collections, sections, parameters, value
// rows); one that ends before its "</COST>" is refused whole. What of a
// written estimate the reader left out (text that belongs to no element, an
// element the reader does not know, a row with no section to go to), a row
// that ran into another element before its end, the lines whose damaged
// bytes read as U+FFFD and the lines read in the other encoding are named in
// the run's account (ImportRun::noted), as is what stands outside every
// estimate.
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
    qint64 size() const { return m_pieces.size(); }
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
    // Whether step() has nothing left to read: no estimate ahead, nor a
    // piece outside the estimates it would name as left out.
    bool atEnd() const;
    bool skipped() const { return m_skipped; }
    int agreements() const { return m_agreements; }
    // Where the reading stands, and going back there: an estimate begun
    // after it is read again.
    struct Place
    {
        qsizetype next;
        int agreements, estimate;
        bool inEstimate, nextBegins;
    };
    Place place() const { return {m_next, m_agreements, m_estimate, m_inEstimate, m_nextBegins}; }
    void goBack(const Place& place);

    // The note every imported agreement starts with.
    static const QString ImportNote;

    // One piece of the file as the reader takes it: a frame, closing or
    // declaring tag on its own ("<COSTSRV>", "</COST>", "<?xml …?>"), an
    // element with its value ("<NAME>value</NAME>", the value's line breaks
    // made CR LF; "<NAME>" alone has none), or text that is neither (text
    // outside the tags, an element whose end tag is missing: up to the end
    // of its line).
    struct Piece
    {
        enum Kind
        {
            Tag,
            Element,
            Text
        } kind = Text;
        QString tag;                      // without its brackets ("COSTSRV", "/COST", "NAME")
        QString value;                    // trimmed
        QString text;                     // as the file has it, trimmed
        qsizetype line = 0, lastLine = 0; // where it begins and ends, from 1
        qsizetype from = 0, to = 0;       // its characters in the file's text
    };
    static QList<Piece> piecesOf(const QString& text);

private:
    static bool beginsEstimate(const Piece& piece);
    static bool leftOutOutside(const Piece& piece);
    bool readLine();
    void noteLines();
    QString frame() const;
    void importCost();
    QString numberAhead() const;
    void skipEstimate();
    void readHeader();
    // False when the tag is none of the header's.
    bool applyHeader(const QString& tag, const QString& value);
    void addCustomer();
    bool readBody();
    bool readNotes();
    bool readRow(Dataset* rows, const QStringList& ends, const QStringList& kept);
    bool skipRow(const QString& where);
    void appendNote(const QString& text);
    void note(const QString& text);
    void clearNotes();
    void noteLeftOut();
    void noteUnclosed(const Piece& opened);
    void noteUnknown();
    void reportNotes();

    TDM1& m_dm1;
    TDM4& m_dm4;
    QList<Piece> m_pieces;
    qsizetype m_next = 0;    // the piece readLine() reads next
    Piece m_piece;           // the current piece
    QString m_number;        // the invoice number of the estimate in hand
    qsizetype m_begunAt = 0; // the line of its <COST>
    QString m_given;         // the numbers the journal gave it, once written
    int m_agreements = 0;
    int m_estimate = 0;             // the estimates begun
    bool m_inEstimate = false;      // one begun and not written: the pieces up to the next are its
    bool m_nextBegins = false;      // the current piece is a <COST> that begins the next one
    bool m_skipped = false;         // the estimate in hand was imported before
    QSet<qsizetype> m_damagedLines; // UTF-8 lines with bytes read as U+FFFD
    QList<CodePage::FileText::Line> m_mixed; // what was read in the other encoding, in order
    QStringList m_notes; // what the reader left out or read with damage, not yet reported
    // The unknown elements named in m_notes, by their tag in upper case.
    struct Unknown
    {
        qsizetype note; // its place in m_notes
        int count;
        QString text; // the note of its first element
    };
    QHash<QString, Unknown> m_unknown;
    QSet<qsizetype> m_mixedNamed; // the parts of m_mixed named in m_notes, by their `from`
    // The customer's elements of the header being read.
    QString m_custName, m_custFio, m_custPost, m_custDoc, m_custAddress, m_custPhone;
};
