// The number formats as first written, kept in the tests as the reference
// for the fast ones: the same texts, made from every exact digit.
#pragma once

#include <string>

#include "records.h"

namespace reference {

std::string FormatNumberText(WORD format, double value);
// A stored float's text in a saved file: General 7 digits when that reads
// back as the float, else 8 or 9.
std::string SheetNumberText(float value);

}  // namespace reference
