// Numbers as a cell keeps them.

#include "format/cellfloat.h"

#include <math.h>
#include <stdlib.h>

bool TextFloat(const char *text, double value, float *out) {
  if (FitsFloat(value)) {
    *out = static_cast<float>(value);
    return true;
  }
  if (fabs(value) != kFloatHalfway) return false;
  const float f = strtof(text, nullptr);
  if (isinf(f)) return false;
  *out = f;
  return true;
}
