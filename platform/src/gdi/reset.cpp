// Test controls and records of the GDI part.

#include "internal.h"

namespace zrwin {

void ResetGdi() {}

}  // namespace zrwin
