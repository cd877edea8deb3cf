#pragma once

#include "platform/db/ParadoxTable.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class TDM1;

// The tables of the previous version of the program: Paradox files in one
// folder, read whole and read-only for an import run, and the rules that
// copy a legacy agreement with its executor, customer, staff, bank
// accounts, right holder, plots and services into the journal.
class TDM3 : public QObject
{
    Q_OBJECT
public:
    explicit TDM3(TDM1& dm1, QObject* parent = nullptr);

    // The code of the area a decision takes when its plot's place is not
    // among the legacy places: the firm's home area.
    static const QString FallbackAreaCode;

    // Reads the tables of the folder (file names in any letter case); every
    // table must be there except the land uses. Throws AppError naming a
    // missing or unreadable file; then nothing stays open.
    void OpenTables(const QString& folder);
    void CloseTables();
    bool TablesOpen() const { return m_open; }
    int AgreementCount() const { return TbAgreements.rowCount(); }

    // Copies the legacy agreement of that row, with all it brings, in one
    // transaction. False, and nothing written, when the import run finds its
    // invoice number among the agreements of its executor firm, or its import
    // key among all agreements: an earlier run imported it from these tables.
    // An agreement that cannot be copied as it stands throws AppError,
    // nothing written.
    bool ImportAgreement(int row);
    // The key the agreement of that row keeps in the journal (Import_Key):
    // "VORN1", its key in the legacy table, its creation time stamp (when the
    // table has one) and the journal the tables are (Source): two legacy
    // journals' agreements of the same key are two agreements, whatever their
    // stamps.
    QString ImportKey(int row) const;
    // The key an earlier version of the program gave it: the same without
    // the journal. Such a key found in the journal counts only for an
    // agreement of the same executor or invoice number, or one that has a
    // creation stamp.
    QString FormerImportKey(int row) const;
    // The journal the open tables are, as the keys name it: the firm it was
    // kept for, the first of its firm table (the least ID_Firm), by its code
    // ("@" and the digits), else by a digest of its code and name ("#" and
    // eight hexadecimal digits); "@" alone without a firm. A copy of the
    // folder elsewhere is the same journal; a journal kept for another firm
    // is another.
    const QString& Source() const { return m_source; }
    // The rule by which the run passes an agreement over, in words, with the
    // journal's firm.
    QString SkipRule() const;
    // How the run's account names the legacy agreement of that row.
    QString AgreementName(int row) const;

    // The ten-digit administrative code of a legacy place (region, district
    // and settlement codes zero-padded to 2, 3 and 5 digits); empty when the
    // places have no row of that code.
    QString PlaceCode(const QVariant& code) const;
    // The display text of a legacy value: a number in plain digits (15
    // significant digits for a fraction), a date as the short date, a text
    // as it is; empty for Null.
    static QString DisplayText(const QVariant& value);

    ParadoxTable TbAgreements, TbServices, TbObjects, TbLandUses, TbFirms, TbWorking, TbBankscores,
        TbTypeUses, TbDecision, TbTypeDoc, TbPeople, TbBank, TbWorks, TbActivity, TbPost,
        TbMinistry, TbCountry, TbArea, TbRegion, TbPlace;

private:
    // A legacy person or firm as imported: the journal key (0 when missing or
    // refused) and the name the journal holds.
    struct ImportedParty
    {
        int id = 0;
        QVariant name;
    };
    // The person of a People row into the journal's people: key 0 when refused
    // (the look-up lands on someone of another tax number and name) or missing.
    // An import batch imports each row once: the executor's staff come
    // again with every agreement and service.
    ImportedParty importLegacyPerson(int peopleRow);
    ImportedParty importPersonRow(int peopleRow);
    // The person of a staff row (Working.DB) of a legacy firm: the journal key, 0 for none.
    int importStaffMember(const QVariant& legacyFirm, const QString& keyField, const QVariant& key);
    // The account of a legacy firm into the journal firm it was imported as:
    // the journal key, 0 for none.
    int ImportLegacyBankAccount(const QVariant& legacyFirm, int journalFirm,
                                const QVariant& idBankScores);
    // The same into the firm QbFirm stands on.
    int importAccountOfCurrentFirm(const QVariant& legacyFirm, const QVariant& idBankScores);
    // The legacy firm into the journal's firms. An import batch imports each
    // legacy firm once, and so do its accounts and staff links: the executor
    // comes again with every agreement, and going back to it would read its
    // staff, accounts and departments again after each firm customer.
    ImportedParty importLegacyFirm(const QVariant& idFirm);
    ImportedParty importFirmRow(const QVariant& idFirm);
    // What the journal holds the agreement of that row under when a run
    // imported it before (the numbers in words, empty when it has none);
    // nothing when none did. `firm`: the executor firm its number belongs
    // to; `executor`: the journal firm its legacy executor already is (-1
    // for none).
    std::optional<QString> importedBefore(int row, int firm, int executor, const QString& number,
                                          const QString& importKey) const;
    std::optional<ImportedParty> importedInBatch(const QString& memo) const;
    // The party of the memo as this batch imported it, else imported now and remembered.
    ImportedParty importOnce(const QString& memo, const std::function<ImportedParty()>& import);
    static QString firmMemo(const QVariant& idFirm);
    int journalFirmOf(const QVariant& idFirm) const;
    int titleDecision(int firstPlot);
    void importPlot(int plot);
    void importService(int service, const QVariant& executor, int executorFirm);
    int workKindOf(const QString& name);
    // The name parts of a People row joined, and its dative and genitive:
    // each made once a run, the executor's staff come again with every
    // agreement and service.
    const QString& fullName(int peopleRow);
    const std::pair<QString, QString>& declined(int peopleRow);

    void readSource();

    TDM1& m_dm1;
    bool m_open = false;
    QString m_source;
    QString m_sourceFirm; // the firm the source is, in words
    struct PersonNames
    {
        std::optional<QString> full;
        std::optional<std::pair<QString, QString>> declined;
    };
    std::vector<PersonNames> m_personNames; // by People row
    // The code of each Place row asked for in this run.
    mutable QHash<int, QString> m_placeCodes;
    // Where the agreements and the plots hold the columns every row copies as they are.
    QList<int> m_agreementCopyColumns, m_plotCopyColumns;
    // The row written or passed over last and the numbers the journal gave
    // its agreement (by this run or an earlier one).
    std::pair<int, QString> m_given{-1, QString()};
};

// The legacy module of this run, created on first use and kept with the journal module.
TDM3& DM3();
