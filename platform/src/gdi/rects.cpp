// FillRect, FrameRect and InvertRect: rectangles without their right
// column and bottom row, painted with a brush (or a system colour index +
// 1) regardless of the ROP2. On a
// metafile DC they are recorded as pattern blits with the brush selected.

#include "gdi/recorder.h"
#include "gdi/shapes.h"
#include "gdi/trace.h"
#include "win/user.h"

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

Region DeviceRegion(const Dc &d, const RECT &r) {
  POINT a = ToDevice(d, r.left, r.top), b = ToDevice(d, r.right, r.bottom);
  if (a.x >= b.x || a.y >= b.y) return Region();
  return Region::Rect(a.x, a.y, b.x, b.y);
}

// Selects the brush, records the blits, selects the previous brush back.
bool RecordWithBrush(Dc &d, Brush &brush, const std::vector<RECT> &rects, DWORD rop) {
  Object *prev = FromKey(d.s.brush);
  if (!d.recorder->Select(brush)) return false;
  for (const RECT &r : rects)
    d.recorder->Record(META_PATBLT, {static_cast<int>(rop & 0xFFFF), static_cast<int>(rop >> 16), r.bottom - r.top,
                                     r.right - r.left, r.top, r.left});
  if (prev != nullptr) d.recorder->Select(*prev);
  return true;
}

// A brush handle or, as Windows allows here, a system colour index + 1; a
// colour brush is made for the call.
class BrushArg {
 public:
  explicit BrushArg(HBRUSH h) {
    auto v = reinterpret_cast<uintptr_t>(h);
    if (v >= 1 && v <= 31) {
      own_ = CreateSolidBrush(GetSysColor(static_cast<int>(v - 1)));
      h = own_;
    }
    brush_ = AsBrush(h);
  }
  ~BrushArg() {
    if (own_ != nullptr) DeleteObject(own_);
  }
  BrushArg(const BrushArg &) = delete;
  BrushArg &operator=(const BrushArg &) = delete;
  Brush *get() const { return brush_; }

 private:
  HBRUSH own_ = nullptr;
  Brush *brush_ = nullptr;
};

}  // namespace

extern "C" {

int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush) {
  if (rect)
    TraceCall(dc, "FillRect", {rect->left, rect->top, rect->right, rect->bottom, reinterpret_cast<LONG_PTR>(brush)});
  Dc *d = DrawingDc(dc);
  BrushArg arg(brush);
  Brush *b = arg.get();
  if (d == nullptr || rect == nullptr || b == nullptr) return 0;
  if (d->recorder) return RecordWithBrush(*d, *b, {*rect}, PATCOPY) ? 1 : 0;
  Painter p(*d);
  if (!p.Ok()) return 0;
  Ink ink = BrushInk(*d, b);
  ink.rop2 = R2_COPYPEN;
  PaintRegion(p, DeviceRegion(*d, *rect), ink);
  return 1;
}

int WINAPI FrameRect(HDC dc, const RECT *rect, HBRUSH brush) {
  if (rect)
    TraceCall(dc, "FrameRect", {rect->left, rect->top, rect->right, rect->bottom, reinterpret_cast<LONG_PTR>(brush)});
  Dc *d = DrawingDc(dc);
  BrushArg arg(brush);
  Brush *b = arg.get();
  if (d == nullptr || rect == nullptr || b == nullptr) return 0;
  const RECT &r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  std::vector<RECT> sides{{r.left, r.top, r.right, r.top + 1},
                          {r.left, r.bottom - 1, r.right, r.bottom},
                          {r.left, r.top, r.left + 1, r.bottom},
                          {r.right - 1, r.top, r.right, r.bottom}};
  if (d->recorder) return RecordWithBrush(*d, *b, sides, PATCOPY) ? 1 : 0;
  Painter p(*d);
  if (!p.Ok()) return 0;
  Ink ink = BrushInk(*d, b);
  ink.rop2 = R2_COPYPEN;
  Region all;
  for (const RECT &s : sides) all = Region::Combine(all, DeviceRegion(*d, s), Region::Or);
  PaintRegion(p, all, ink);
  return 1;
}

BOOL WINAPI InvertRect(HDC dc, const RECT *rect) {
  if (rect) TraceCall(dc, "InvertRect", {rect->left, rect->top, rect->right, rect->bottom});
  Dc *d = DrawingDc(dc);
  if (d == nullptr || rect == nullptr) return FALSE;
  if (d->recorder) {
    d->recorder->Record(META_PATBLT, {static_cast<int>(DSTINVERT & 0xFFFF), static_cast<int>(DSTINVERT >> 16),
                                      rect->bottom - rect->top, rect->right - rect->left, rect->top, rect->left});
    return TRUE;
  }
  Painter p(*d);
  if (!p.Ok()) return FALSE;
  Ink ink;
  ink.rop2 = R2_NOT;
  PaintRegion(p, DeviceRegion(*d, *rect), ink);
  return TRUE;
}

}  // extern "C"
