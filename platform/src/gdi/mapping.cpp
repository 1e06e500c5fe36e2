// Mapping modes: window and viewport origins and extents, and the
// conversions between logical and device points, rounded to the nearest
// unit (halves away from zero).

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gdi/objects.h"
#include "gdi/recorder.h"
#include "gdi/trace.h"

namespace zrwin::gdi {
namespace {

// Coordinates stay within 2^30 units, so sums of two never overflow.
LONG Clamp(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, -kDeviceReach, kDeviceReach)); }

int64_t Scale64(int64_t v, int64_t num, int64_t den) {
  if (den == 0) return 0;
  __int128 p = static_cast<__int128>(v) * num;
  __int128 ap = p < 0 ? -p : p, ad = den < 0 ? -den : den;
  __int128 q = (ap * 2 + ad) / (ad * 2);
  return static_cast<int64_t>(((p < 0) != (den < 0)) ? -q : q);
}

POINT Map(int64_t x, int64_t y, POINT from, SIZE fromExt, POINT to, SIZE toExt, bool scaled) {
  if (!scaled) return POINT{Clamp(x - from.x + to.x), Clamp(y - from.y + to.y)};
  return POINT{Clamp(Scale64(x - from.x, toExt.cx, fromExt.cx) + to.x),
               Clamp(Scale64(y - from.y, toExt.cy, fromExt.cy) + to.y)};
}

int Scale(int64_t v, int64_t num, int64_t den) { return Clamp(Scale64(v, num, den)); }

bool Scaled(const DcState &s) { return s.mapMode != MM_TEXT; }

// Fixed modes take their extents from the device's size.
void FixedExtents(const Dc &d, DcState &s) {
  int mmx = DeviceCaps(d, HORZSIZE), mmy = DeviceCaps(d, VERTSIZE);
  int rx = DeviceCaps(d, HORZRES), ry = DeviceCaps(d, VERTRES);
  if (d.kind == DcKind::Meta) {  // a metafile keeps logical units; extents only for the record
    mmx = mmy = 254;
    rx = ry = 960;
  }
  int64_t wx = 1, wy = 1;
  switch (s.mapMode) {
    case MM_LOMETRIC:
      wx = mmx * 10LL;
      wy = mmy * 10LL;
      break;
    case MM_HIMETRIC:
      wx = mmx * 100LL;
      wy = mmy * 100LL;
      break;
    case MM_LOENGLISH:
      wx = mmx * 1000LL / 254;
      wy = mmy * 1000LL / 254;
      break;
    case MM_HIENGLISH:
      wx = mmx * 10000LL / 254;
      wy = mmy * 10000LL / 254;
      break;
    case MM_TWIPS:
      wx = mmx * 14400LL / 254;
      wy = mmy * 14400LL / 254;
      break;
    default:
      return;
  }
  s.windowExt = SIZE{static_cast<LONG>(wx ? wx : 1), static_cast<LONG>(wy ? wy : 1)};
  s.viewportExt = SIZE{rx ? rx : 1, -(ry ? ry : 1)};
}

// Isotropic: the larger viewport scale shrinks to the smaller.
void Isotropic(DcState &s) {
  if (s.mapMode != MM_ISOTROPIC) return;
  int64_t wx = s.windowExt.cx, wy = s.windowExt.cy, vx = s.viewportExt.cx, vy = s.viewportExt.cy;
  if (wx == 0 || wy == 0 || vx == 0 || vy == 0) return;
  // |vx / wx| against |vy / wy|
  if (std::llabs(vx * wy) > std::llabs(vy * wx)) {
    int n = std::abs(Scale(wx, vy, wy));
    s.viewportExt.cx = vx < 0 ? -n : n;
  } else {
    int n = std::abs(Scale(wy, vx, wx));
    s.viewportExt.cy = vy < 0 ? -n : n;
  }
}

}  // namespace

POINT ToDevice(const Dc &d, int x, int y) {
  const DcState &s = d.s;
  return Map(x, y, s.windowOrg, s.windowExt, s.viewportOrg, s.viewportExt, Scaled(s));
}

namespace {

// The points through a scaling mapping, apart from the text mapping's
// quick way (which keeps the call's set-up small).
__attribute__((noinline)) void ScaledToDevice(const Dc &d, const POINT *points, POINT *out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = ToDevice(d, points[i].x, points[i].y);
}

}  // namespace

void ToDevice(const Dc &d, const POINT *points, POINT *out, size_t n) {
  const DcState &s = d.s;
  if (Scaled(s)) return ScaledToDevice(d, points, out, n);
  // The text mapping only moves the points.
  const int64_t dx = int64_t{s.viewportOrg.x} - s.windowOrg.x, dy = int64_t{s.viewportOrg.y} - s.windowOrg.y;
  size_t i = 0;
#if defined(__SSE2__)
  // Not moved at all, most often: only clamped, two points at a time.
  if (dx == 0 && dy == 0) {
    const __m128i high = _mm_set1_epi32(kDeviceReach), low = _mm_set1_epi32(-kDeviceReach);
    for (; i + 2 <= n; i += 2) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(points + i));
      const __m128i over = _mm_cmpgt_epi32(v, high), under = _mm_cmpgt_epi32(low, v);
      v = _mm_or_si128(_mm_and_si128(over, high), _mm_andnot_si128(over, v));
      v = _mm_or_si128(_mm_and_si128(under, low), _mm_andnot_si128(under, v));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), v);
    }
  }
#endif
  for (; i < n; ++i) out[i] = POINT{Clamp(points[i].x + dx), Clamp(points[i].y + dy)};
}

bool MapsToItself(const Dc &d) {
  const DcState &s = d.s;
  return !Scaled(s) && s.viewportOrg.x == s.windowOrg.x && s.viewportOrg.y == s.windowOrg.y;
}

POINT ToLogical(const Dc &d, int x, int y) {
  const DcState &s = d.s;
  return Map(x, y, s.viewportOrg, s.viewportExt, s.windowOrg, s.windowExt, Scaled(s));
}

int DeviceLengthX(const Dc &d, int length) {
  if (!Scaled(d.s)) return std::abs(length);
  return std::abs(Scale(length, d.s.viewportExt.cx, d.s.windowExt.cx));
}

int DeviceLengthY(const Dc &d, int length) {
  if (!Scaled(d.s)) return std::abs(length);
  return std::abs(Scale(length, d.s.viewportExt.cy, d.s.windowExt.cy));
}

int LogicalLengthX(const Dc &d, int length) {
  if (!Scaled(d.s)) return std::abs(length);
  return std::abs(Scale(length, d.s.windowExt.cx, d.s.viewportExt.cx));
}

int LogicalLengthY(const Dc &d, int length) {
  if (!Scaled(d.s)) return std::abs(length);
  return std::abs(Scale(length, d.s.windowExt.cy, d.s.viewportExt.cy));
}

RECT ToDeviceRect(const Dc &d, const RECT &r) {
  POINT a = ToDevice(d, r.left, r.top), b = ToDevice(d, r.right, r.bottom);
  return RECT{a.x, a.y, b.x, b.y};
}

}  // namespace zrwin::gdi

using namespace zrwin::gdi;

namespace {

Dc *Get(HDC dc) { return AsDc(dc); }

template <typename T>
BOOL Give(T *out, const T &v) {
  if (out != nullptr) *out = v;
  return TRUE;
}

}  // namespace

extern "C" {

int WINAPI SetMapMode(HDC dc, int mode) {
  TraceCall(dc, "SetMapMode", {mode});
  Dc *d = Get(dc);
  if (d == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  if (d->recorder) d->recorder->Record(META_SETMAPMODE, {mode});
  int old = d->s.mapMode;
  d->s.mapMode = mode;
  if (mode == MM_TEXT) {
    d->s.windowExt = d->s.viewportExt = SIZE{1, 1};
  } else if (mode < MM_ISOTROPIC) {
    FixedExtents(*d, d->s);
  } else if (mode == MM_ISOTROPIC) {
    Isotropic(d->s);
  }
  return old;
}

int WINAPI GetMapMode(HDC dc) {
  Dc *d = Get(dc);
  return d == nullptr ? 0 : d->s.mapMode;
}

BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  TraceCall(dc, "SetWindowOrgEx", {x, y});
  Dc *d = Get(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) d->recorder->Record(META_SETWINDOWORG, {y, x});
  Give(previous, d->s.windowOrg);
  d->s.windowOrg = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT origin) {
  Dc *d = Get(dc);
  return d == nullptr || origin == nullptr ? FALSE : Give(origin, d->s.windowOrg);
}

BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  TraceCall(dc, "SetViewportOrgEx", {x, y});
  Dc *d = Get(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) d->recorder->Record(META_SETVIEWPORTORG, {y, x});
  Give(previous, d->s.viewportOrg);
  d->s.viewportOrg = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin) {
  Dc *d = Get(dc);
  return d == nullptr || origin == nullptr ? FALSE : Give(origin, d->s.viewportOrg);
}

BOOL WINAPI OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
  TraceCall(dc, "OffsetWindowOrgEx", {dx, dy});
  Dc *d = Get(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) d->recorder->Record(META_OFFSETWINDOWORG, {dy, dx});
  Give(previous, d->s.windowOrg);
  d->s.windowOrg.x += dx;
  d->s.windowOrg.y += dy;
  return TRUE;
}

BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
  TraceCall(dc, "OffsetViewportOrgEx", {dx, dy});
  Dc *d = Get(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) d->recorder->Record(META_OFFSETVIEWPORTORG, {dy, dx});
  Give(previous, d->s.viewportOrg);
  d->s.viewportOrg.x += dx;
  d->s.viewportOrg.y += dy;
  return TRUE;
}

// Extents change only in the two scalable modes (a metafile records them
// in any mode, as the mode may change on playback).
BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous) {
  TraceCall(dc, "SetWindowExtEx", {x, y});
  Dc *d = Get(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) d->recorder->Record(META_SETWINDOWEXT, {y, x});
  Give(previous, d->s.windowExt);
  if (d->s.mapMode != MM_ISOTROPIC && d->s.mapMode != MM_ANISOTROPIC) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  d->s.windowExt = SIZE{x, y};
  Isotropic(d->s);
  return TRUE;
}

BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE extent) {
  Dc *d = Get(dc);
  return d == nullptr || extent == nullptr ? FALSE : Give(extent, d->s.windowExt);
}

BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous) {
  TraceCall(dc, "SetViewportExtEx", {x, y});
  Dc *d = Get(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) d->recorder->Record(META_SETVIEWPORTEXT, {y, x});
  Give(previous, d->s.viewportExt);
  if (d->s.mapMode != MM_ISOTROPIC && d->s.mapMode != MM_ANISOTROPIC) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  d->s.viewportExt = SIZE{x, y};
  Isotropic(d->s);
  return TRUE;
}

BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE extent) {
  Dc *d = Get(dc);
  return d == nullptr || extent == nullptr ? FALSE : Give(extent, d->s.viewportExt);
}

// A metafile DC has no device: the conversions fail there.
BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count) {
  Dc *d = Get(dc);
  if (d == nullptr || d->kind == DcKind::Meta || count < 0 || (points == nullptr && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = ToDevice(*d, points[i].x, points[i].y);
  return TRUE;
}

BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count) {
  Dc *d = Get(dc);
  if (d == nullptr || d->kind == DcKind::Meta || count < 0 || (points == nullptr && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = ToLogical(*d, points[i].x, points[i].y);
  return TRUE;
}

}  // extern "C"
