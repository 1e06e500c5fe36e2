// The call trace of device DCs (win/test.h).
#pragma once

#include <initializer_list>

#include "win/gdi.h"

namespace zrwin::gdi {

bool Tracing();
// Records a call on a DC that is not a metafile DC.
void TraceCall(HDC dc, const char *name, std::initializer_list<LONG_PTR> args, const POINT *points = nullptr,
               int pointCount = 0, const char *text = nullptr, int textLength = 0);
void ResetTrace();

// Calls made inside a traced call are not traced again.
class TraceMute {
 public:
  TraceMute();
  ~TraceMute();
  TraceMute(const TraceMute &) = delete;
  TraceMute &operator=(const TraceMute &) = delete;
};

}  // namespace zrwin::gdi
