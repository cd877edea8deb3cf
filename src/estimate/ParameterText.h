#pragma once

#include "estimate/EstimateRows.h"

#include <QString>
#include <QStringList>

class Connection;

// How the parameter editor shows a parameter's value, reads a typed one
// back and what it offers, by the format of the parameter's kind
// (TypeParameter.ID_TypeValue): logical "так"/"ні", category as a Roman
// numeral, accuracy class, scale "1:…", areas to four decimals, percent.
namespace estimate::parameters {

// The formats whose value the sums of the estimate fill; typed text leaves them alone.
bool isComputedFormat(OptInt format);

// The value's text; a line of the catalogue's list (ListParam) that begins
// with the value's number replaces it. An empty value shows empty.
QString valueText(OptInt format, OptReal value, const QString& listParam = {});
// A variable coefficient's text: the value as a number.
QString coefficientText(OptReal value);

// The value a typed or picked text stores: the text up to its first blank,
// read by the format. An empty text stores no value; the computed formats keep `current`.
OptReal storedValue(OptInt format, const QString& text, OptReal current);
// A variable coefficient's stored value: the whole text as a number.
OptReal storedCoefficient(const QString& text);

// Fixed offers of a format (scales, classes, percents …); format 2 gives "так", "ні".
QStringList formatOffers(OptInt format);

// The lines of a catalogue list, each trimmed, empty ones left out.
QStringList listLines(const QString& listParam);

// The price offers derived from the estimate's sum: cut to units, tens and
// hundreds, rounded (half to even) to units, tenths and hundredths, as "0.00".
QStringList priceOffers(double sumFull);

// What the editor shows beside a parameter row: the catalogue's description
// of the parameter and the values it offers.
struct ParameterRow
{
    Key id = 0;
    OptKey kind;
    QString kindName;
    OptInt format; // of the kind; none when the kind is missing from TypeParameter
    OptInt number;
    QString name;
    OptReal value;
    OptInt typeKof;
    OptKey serviceList; // a note's section of an enclosing section
};

struct ParameterHelp
{
    QString description;
    QStringList offers;
};

// The rows of a section's parameters that the editor shows: those whose
// kind exists and that are a parameter (ID_TypeKof 0) or a note's variable
// coefficient (1), by Number.
QList<ParameterRow> sectionParameters(Connection& connection, Key section);
// The catalogue list (ListParam) of a kind's section parameter; empty without one.
QString listParamOf(Connection& connection, OptKey serviceList, OptKey kind);
// The description and offers of a parameter row of a section taken from the
// catalogue section `sectionServiceList`.
ParameterHelp parameterHelp(Connection& connection, OptKey sectionServiceList,
                            const ParameterRow& row);
// The shown text of a parameter row.
QString rowText(Connection& connection, OptKey sectionServiceList, const ParameterRow& row);

} // namespace estimate::parameters
