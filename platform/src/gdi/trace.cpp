// The call trace: what a test reads to check device-level rules (which
// pen was selected when, the extended last points, brush origins) without
// depending on pixels.

#include "gdi/trace.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/objects.h"
#include "win/test.h"

namespace zrwin::gdi {
namespace {

struct Trace {
  bool on = false;
  int muted = 0;
  std::vector<ZrGdiCall> calls;
};

Trace &T() {
  static Trace *t = new Trace;
  return *t;
}

constexpr size_t kMaxCalls = 100000;  // a runaway trace stops growing

}  // namespace

bool gTraceOn = false;

bool Tracing() { return T().on; }

void RecordCall(HDC dc, const char *name, std::initializer_list<LONG_PTR> args, const POINT *points, int pointCount,
                const char *text, int textLength) {
  Trace &t = T();
  if (!t.on || t.muted > 0 || t.calls.size() >= kMaxCalls) return;
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind == DcKind::Meta) return;
  ZrGdiCall c{};
  snprintf(c.name, sizeof c.name, "%s", name);
  c.dc = dc;
  for (LONG_PTR a : args)
    if (c.count < 12) c.args[c.count++] = a;
  c.pointCount = points != nullptr ? pointCount : 0;
  if (points != nullptr) std::copy(points, points + std::clamp(pointCount, 0, 64), c.points);
  if (text != nullptr && textLength > 0) memcpy(c.text, text, static_cast<size_t>(std::min(textLength, 63)));
  t.calls.push_back(c);
}

TraceMute::TraceMute() { ++T().muted; }
TraceMute::~TraceMute() { --T().muted; }

void ResetTrace() {
  T().on = gTraceOn = false;
  T().calls.clear();
}

}  // namespace zrwin::gdi

using namespace zrwin::gdi;

extern "C" {

void ZrTestTraceGdi(BOOL on) {
  T().calls.clear();
  T().on = gTraceOn = on != FALSE;
}

int ZrTestGdiCallCount(void) { return static_cast<int>(T().calls.size()); }

const ZrGdiCall *ZrTestGdiCall(int index) {
  if (index < 0 || index >= ZrTestGdiCallCount()) return nullptr;
  return &T().calls[static_cast<size_t>(index)];
}

}  // extern "C"
