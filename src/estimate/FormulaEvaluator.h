#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// How the estimate evaluates the formulas of the price catalogue: a function
// from the formula's text to its value that raises an AppError (a script
// error) for a text that does not parse or cannot be evaluated. The program
// passes the formula scope of its main report, in the restricted profile that
// reads report variables but writes no data and runs no SQL.
namespace estimate {

using FormulaEvaluator = std::function<QVariant(const QString& formula)>;

// Formulas over numbers with the standard script functions (arithmetic,
// Round, Abs, Int, Sqrt and the like); none of them reads or writes data.
FormulaEvaluator standardFormulaEvaluator();

// The number a formula's value stands for: a number, or a text that reads as
// one in the workstation's format; raises a ConversionError for any other value.
double formulaNumber(const QVariant& value);

} // namespace estimate
