// The native outline decoder compiled with AVX2, taken only where the
// processor has it.

#include "decoder.h"

DecodeResult DecodeNativeOutlineWide(const BYTE *data, DWORD size, int maxContours, int depth, FlatOutline *out) {
  return DecodeInto(data, size, maxContours, depth, out);
}
