#pragma once

// The shared text routines of the program in one include: loose parsing,
// amounts and dates in words, name declension, document numbers and string
// settings. New code includes the header of the routines it uses.

#include "common/AmountWords.h"
#include "common/NameDeclension.h"
#include "common/NumberTemplates.h"
#include "common/StringSettings.h"
#include "common/TextParsing.h"
