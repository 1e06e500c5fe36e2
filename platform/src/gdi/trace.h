// The call trace of device DCs (win/test.h).
#pragma once

#include <initializer_list>

#include "win/gdi.h"

namespace zrwin::gdi {

bool Tracing();
// Whether the trace is on: read at every traced call, which does nothing
// more while it is off.
extern bool gTraceOn;
void RecordCall(HDC dc, const char *name, std::initializer_list<LONG_PTR> args, const POINT *points, int pointCount,
                const char *text, int textLength);
// Records a call on a DC that is not a metafile DC.
inline void TraceCall(HDC dc, const char *name, std::initializer_list<LONG_PTR> args, const POINT *points = nullptr,
                      int pointCount = 0, const char *text = nullptr, int textLength = 0) {
  if (gTraceOn) RecordCall(dc, name, args, points, pointCount, text, textLength);
}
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
