// The kept pixels of small polygons (covercache.h).

#include "gdi/covercache.h"

#include <cstring>

#include "win/test.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zrwin::gdi {
namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15u;
  return h ^ (h >> 29);
}

uint64_t Packed(LONG x, LONG y) { return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y); }

}  // namespace

CoverCache &CoverCache::Shared() {
  static CoverCache cache;  // the GDI runs on one thread at a time
  return cache;
}

void CoverCache::TurnOn(bool on) {
  on_ = on;
  for (Slot &s : slots_) s = Slot{};
  recording_ = nullptr;
}

// The fill mode, the counts, the size and some points spread over the
// rings: enough to tell most polygons apart, Same telling them all.
uint64_t CoverCache::Hash(const RingList &rings, size_t total, int fillMode, const RECT &bounds) {
  uint64_t h = Mix(0x243F6A8885A308D3u, static_cast<uint64_t>(fillMode));
  h = Mix(h, rings.rings);
  for (size_t i = 0; i < rings.rings; ++i) h = Mix(h, static_cast<uint32_t>(rings.counts[i]));
  h = Mix(h, Packed(bounds.right - bounds.left, bounds.bottom - bounds.top));
  const size_t step = total / 16 + 1;
  for (size_t i = 0; i < total; i += step) {
    const POINT q = rings.points[i];
    h = Mix(h, Packed(q.x - bounds.left, q.y - bounds.top));
  }
  return h;
}

bool CoverCache::Same(const Slot &s, const RingList &rings, size_t total, int fillMode, const RECT &bounds) {
  if (s.fillMode != fillMode || s.counts.size() != rings.rings || s.points.size() != total ||
      s.width != bounds.right - bounds.left + 1 || s.height != bounds.bottom - bounds.top + 1)
    return false;
  if (std::memcmp(s.counts.data(), rings.counts, rings.rings * sizeof(INT)) != 0) return false;
  const POINT *q = rings.points, *kept = s.points.data();
  size_t i = 0;
#if defined(__SSE2__)
  // Two points a register, each moved to the corner, the differences
  // gathered and looked at once.
  const __m128i corner = _mm_set_epi32(bounds.top, bounds.left, bounds.top, bounds.left);
  __m128i differ = _mm_setzero_si128();
  for (; i + 2 <= total; i += 2) {
    const __m128i given = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + i)), corner);
    differ = _mm_or_si128(differ, _mm_xor_si128(given, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept + i))));
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(differ, _mm_setzero_si128())) != 0xFFFF) return false;
#endif
  for (; i < total; ++i)
    if (q[i].x - bounds.left != kept[i].x || q[i].y - bounds.top != kept[i].y) return false;
  return true;
}

const std::vector<CoverCache::Run> *CoverCache::Find(const RingList &rings, int fillMode, const RECT &bounds,
                                                     bool &record) {
  record = false;
  recording_ = nullptr;
  if (rings.rings > kMaxRings) return nullptr;
  size_t total = 0;
  for (size_t i = 0; i < rings.rings; ++i) total += static_cast<size_t>(rings.counts[i]);
  if (total > kMaxPoints) return nullptr;
  const uint64_t h = Hash(rings, total, fillMode, bounds);
  Slot &s = slots_[h % kSlots];
  if (s.kept && s.hash == h && Same(s, rings, total, fillMode, bounds)) return &s.runs;
  // Met before in this slot: recorded now.
  if (s.seen == h) {
    record = true;
    recording_ = &s;
    recordingHash_ = h;
  }
  s.seen = h;
  return nullptr;
}

void CoverCache::Take(Slot &s, const RingList &rings, int fillMode, const RECT &bounds) {
  s.kept = false;
  s.fillMode = fillMode;
  s.width = bounds.right - bounds.left + 1;
  s.height = bounds.bottom - bounds.top + 1;
  s.counts.assign(rings.counts, rings.counts + rings.rings);
  size_t total = 0;
  for (INT n : s.counts) total += static_cast<size_t>(n);
  s.points.resize(total);
  for (size_t i = 0; i < total; ++i)
    s.points[i] = POINT{rings.points[i].x - bounds.left, rings.points[i].y - bounds.top};
}

const std::vector<CoverCache::Run> &CoverCache::Read(Slot &s) {
  spare_.clear();
  const int w = s.width;
  for (int y = 0; y < s.height; ++y) {
    const uint32_t *row = surface_.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w;) {
      while (x < w && row[x] == 0) ++x;
      if (x == w) break;
      const int x0 = x;
      while (x < w && row[x] != 0) ++x;
      spare_.push_back({static_cast<uint16_t>(y), static_cast<uint16_t>(x0), static_cast<uint16_t>(x)});
    }
  }
  if (spare_.size() > kMaxRuns) {
    s.runs.clear();
    return spare_;
  }
  s.runs = spare_;
  s.kept = true;
  return s.runs;
}

}  // namespace zrwin::gdi

ZRWIN_API void ZrTestKeepPolygonPixels(BOOL on) { zrwin::gdi::CoverCache::Shared().TurnOn(on != FALSE); }
