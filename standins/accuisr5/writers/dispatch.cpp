#include "writers.h"

namespace accu {

int WriteHandFormat(int, const RasterView &, WriteOutput &) { return kNotHandWritten; }

} // namespace accu
