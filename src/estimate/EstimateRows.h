#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// Plain rows of the price catalogue and of one agreement's estimate as the
// estimate engine reads and writes them. Every column the database may hold
// empty is an optional, so that an empty bound, coefficient or flag never
// reads as 0; texts read empty for Null.
namespace estimate {

using Key = qint64;
using OptKey = std::optional<Key>;
using OptInt = std::optional<int>;
using OptReal = std::optional<double>;
using OptFlag = std::optional<bool>;

// --- the price catalogue -------------------------------------------------------

// A section or subsection of a collection (ServiceList).
struct CatalogueSection
{
    Key id = 0;
    OptKey service;
    OptKey parent; // ID_ServiceLnk
    OptInt type;   // ID_ServiceType: 0 own sum, 1 percentage of the collection, 2 enclosing
    OptInt number;
    QString table; // the table caption copied into the table value row
    QString name;
    OptReal perField, perCameral, perField2, perCameral2; // whole percent
};

// A parameter of a section (ServiceParam).
struct SectionParameter
{
    Key id = 0;
    OptKey kind;   // ID_TypeParameter
    OptInt column; // ID_TypeValue: the value-table column it is matched against
    OptInt number;
    QString name;
    OptReal defaultValue;
    OptInt divisor;
    OptInt unit; // measurer number
};

// A row of a section's value table (ServiceTbl).
struct ValueTableRow
{
    Key id = 0;
    OptInt number;
    OptInt category;
    OptInt unit;
    std::array<OptReal, 6> bounds; // Parameter1 .. Parameter6
    OptReal a, b, daysA, daysB;
};

// One of the up to four conditions of a note.
struct NoteCondition
{
    OptKey kind;  // ID_TypeParameter
    OptInt op;    // ID_TypeValue: comparison code
    OptReal from; // ValueFrom
    OptReal to;   // ValueTo
    OptReal defaultValue;
    OptInt divisor;
};

// A note or conditional coefficient of a section (ServiceNote).
struct Note
{
    Key id = 0;
    OptInt number;
    QString nameTable;
    QString formula;
    QString nameParameter;
    OptReal kof;
    OptInt typeCalc;
    OptInt typeKof;
    OptInt countParameters; // conditions minus one
    OptInt referredNumber;  // ID_Number of a reference note
    std::array<NoteCondition, 4> conditions;
    std::array<OptInt, 3> joins; // Operator2 .. Operator4

    const NoteCondition& first() const { return conditions[0]; }
    // How many conditions the note has: CountParameters 0 to 3 stand for one to four.
    int conditionCount() const;
};

// An indexation coefficient of a collection (ServiceKof).
struct IndexCoefficient
{
    Key id = 0;
    QDateTime date;
    QString name;
    QString description;
    QString formula;
    OptReal kof;
    OptFlag passive;
};

// A parameter kind (TypeParameter) with its value format and unit.
struct ParameterKind
{
    Key id = 0;
    QString name;
    OptInt format; // ID_TypeValue
    OptKey unit;   // ID_TypeUnit
};

// --- one agreement's estimate ---------------------------------------------------

// The agreement columns the estimate reads.
struct AgreementEstimate
{
    Key id = 0;
    OptFlag fPDV, fEDP, fExpert, fIndex, fSumParam;
    OptReal sumReal;
    OptReal sumFull, sumPdv; // the estimate total and the VAT stored with the agreement
    OptReal area, perimeter;
    OptInt countObjects, countPoints;
};

// A collection of the estimate (CostSrv).
struct CollectionRow
{
    Key id = 0;
    OptKey service;
    OptInt number;
    QString name;
    OptFlag marked; // fActive
};

// A section of the estimate (CostLnk).
struct SectionRow
{
    Key id = 0;
    OptKey service;
    OptKey serviceList;
    OptInt serviceType;
    OptInt number;
    QString name;
    OptFlag marked; // fActive
};

// A parameter value of a section (CostParam).
struct ParameterRow
{
    Key id = 0;
    Key section = 0;
    OptKey kind;
    OptInt number;
    QString name;
    OptReal value; // PValue
    OptInt typeKof;
    OptKey enclosing; // ID_ServiceList: the enclosing section whose notes need it
};

// A value row of a section (CostValue).
struct ValueRow
{
    Key id = 0;
    Key section = 0;
    OptInt typeValue; // 0 table row, 1 note or indexation, 2 note of an enclosing section
    OptInt typeCalc;
    OptKey serviceTbl;
    OptKey typeParameter;
    QString name;
    QString description;
    OptReal a, b, daysA, daysB;
    QString formula;
    OptReal kof;
    OptReal paramA, paramB;
    QString calculation;
    OptReal sumValue;
    OptKey serviceKof;
    OptInt typeKof;
};

// True when the optional holds a value above zero.
inline bool positive(const OptReal& value)
{
    return value && *value > 0;
}

// True when the flag is set (an empty flag is not).
inline bool isSet(const OptFlag& flag)
{
    return flag.value_or(false);
}

} // namespace estimate
