// The numbers the agreement form's buttons fill: the invoice, contract and
// act numbers and the registration number, each decided under the numbering
// lock and confirmed again when the agreement is saved.
#include "data/Data1.h"

#include "common/NumberTemplates.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyAllocator.h"
#include "platform/db/Transaction.h"

namespace {

const QString kAgreement = QStringLiteral("Agreement");
const QString kNumber = QStringLiteral("Number");
const QString kSeparator = QStringLiteral("/");

// The first number of a kind follows a number that did not exist.
QString numberBefore(const QString& previous, bool layout)
{
    if (!previous.trimmed().isEmpty())
        return previous;
    return layout ? QStringLiteral("0/00/00") : QStringLiteral("0");
}

// The number after `previous`: its running part (the first of the layout,
// with the month of the date and the department code after it) or its
// trailing digits plus one.
QString following(const QString& previous, bool layout, const QString& dateText,
                  const QString& department)
{
    return layout ? IncrementNumberPart(previous, kSeparator, dateText, department, 1)
                  : IncrementTrailingNumber(previous);
}

} // namespace

QString TDM1::DocumentNumberField(DocumentNumber kind)
{
    switch (kind) {
    case DocumentNumber::Score:
        return QStringLiteral("Score_Num");
    case DocumentNumber::Agreement:
        return QStringLiteral("Agreement_Num");
    case DocumentNumber::Akt:
        break;
    }
    return QStringLiteral("Akt_Num");
}

QString JournalNumbers::nextDocumentNumber(Connection& connection, DocumentNumber kind,
                                           const QString& dateText,
                                           const AgreementSettings& settings)
{
    const bool layout = settings.cbFormatScore;
    if (settings.cbCalcNum) {
        const qint64 newest =
            connection.scalar(QStringLiteral("Select Max(ID_Agreement) From Agreement"))
                .toLongLong();
        if (!layout)
            return QString::number(newest + 1);
        return following(QString::number(newest) + QStringLiteral("/00/00"), true, dateText,
                         settings.edUniqueCode);
    }
    const QString field = TDM1::DocumentNumberField(kind);
    // A number of blanks is no number.
    const QString filled = QStringLiteral("%1 Is Not Null And Trim(%1) <> ''").arg(field);
    const QString previous =
        connection
            .scalar(QStringLiteral("Select %1 From Agreement Where ID_Agreement = (Select "
                                   "Max(ID_Agreement) From Agreement Where %2)")
                        .arg(field, filled))
            .toString();
    return following(numberBefore(previous, layout), layout, dateText, settings.edUniqueCode);
}

bool JournalNumbers::documentNumberTaken(Connection& connection, DocumentNumber kind,
                                         const QString& number, int own)
{
    return connection
               .scalar(QStringLiteral("Select Count(*) From Agreement Where %1 = ? And "
                                      "ID_Agreement <> ?")
                           .arg(TDM1::DocumentNumberField(kind)),
                       {number, own})
               .toInt() > 0;
}

QString TDM1::ButtonDocumentNumber(DocumentNumber kind, const QString& dateText)
{
    Connection& db = connection();
    Transaction transaction(db);
    KeyAllocator(db).requireWriteLock();
    const QString number = JournalNumbers::nextDocumentNumber(
        db, kind, dateText, currentSettings().value_or(AgreementSettings()));
    transaction.commit();
    return number;
}

int TDM1::ButtonRegistrationNumber()
{
    Connection& db = connection();
    Transaction transaction(db);
    const int number = int(KeyAllocator(db).next(kAgreement, kNumber));
    transaction.commit();
    return number;
}

// Another workstation that pressed the same button at the same time may have
// saved the same number first: this one then takes the next free number.
QString TDM1::ConfirmDocumentNumber(DocumentNumber kind, const QString& number,
                                    const QString& dateText, int own)
{
    Connection& db = connection();
    KeyAllocator(db).requireWriteLock();
    if (!JournalNumbers::documentNumberTaken(db, kind, number, own))
        return number;
    const AgreementSettings settings = currentSettings().value_or(AgreementSettings());
    QString candidate = JournalNumbers::nextDocumentNumber(db, kind, dateText, settings);
    while (JournalNumbers::documentNumberTaken(db, kind, candidate, own))
        candidate = following(candidate, settings.cbFormatScore, dateText, settings.edUniqueCode);
    return candidate;
}

int TDM1::ConfirmRegistrationNumber(int number, int own)
{
    Connection& db = connection();
    KeyAllocator(db).requireWriteLock();
    const bool taken = db.scalar(QStringLiteral("Select Count(*) From Agreement Where Number = ? "
                                                "And ID_Agreement <> ?"),
                                 {number, own})
                           .toInt() > 0;
    if (!taken)
        return number;
    return int(
        KeyAllocator(db).next(kAgreement, kNumber, QStringLiteral("ID_Agreement <> ?"), {own}));
}
