#pragma once

#include <QString>

namespace report {

class FunctionRegistry;

// The category the designer lists the standard functions under.
const QString& standardCategory();

// Adds the functions every report script and expression knows: IIF, the
// conversions of numbers, texts and dates (in the workstation's formats),
// the text functions of Pascal (Copy and Pos count from 1), Round, Abs,
// Date and Now. A Null argument reads as '' where a text is declared, as 0
// where a number is, and a Null date gives an empty text.
void addStandardFunctions(FunctionRegistry& registry);

} // namespace report
