#pragma once

#include "platform/script/Ast.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Operations on script values, with the rules of Pascal variants: Null
// propagates through arithmetic, integers widen to floats (also on
// overflow), strings convert to numbers or dates where the other operand
// asks for one, and dates are day counts from 1899-12-30 in arithmetic.
namespace script::values {

enum class Kind
{
    Null,
    Boolean,
    Integer,
    Float,
    String,
    Date,
    Other
};

Kind kindOf(const QVariant& value);
bool isNull(const QVariant& value);
QString typeName(const QVariant& value);

// Raised by the operations; the evaluator adds the place in the script.
struct ValueError
{
    QString problem;
};

QVariant arithmetic(Operator op, const QVariant& left, const QVariant& right);
QVariant negate(const QVariant& value);
// Boolean not, or bitwise on integers; Null stays Null.
QVariant logicalNot(const QVariant& value);
// Bitwise and/or of two integers (the evaluator handles booleans itself).
QVariant bitwise(Operator op, const QVariant& left, const QVariant& right);
// False when either side is Null.
bool compare(Operator op, const QVariant& left, const QVariant& right,
             Qt::CaseSensitivity caseSensitivity);
// Null, or a boolean; anything else is a type error.
QVariant toLogical(const QVariant& value);
// The moment a value stands for: dates as they are, numbers as day counts,
// texts in the workstation's date format; Null gives an invalid moment.
QDateTime toDateTime(const QVariant& value);
// The text a value shows: numbers and dates in the workstation's format.
QString toText(const QVariant& value);

} // namespace script::values
