// The kept pixels of small polygons (covercache.h).

#include "gdi/covercache.h"

#include <cstring>

#include "win/test.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zrwin::gdi {
namespace {

// Finds the recorded pixel runs of a polygon by hash and then by exact shape, and decides when a
// missed one gets a slot. Find comes first; if it asks for recording, Record follows with the same
// polygon before another Find, which would drop the chosen slot. Record has Take store the shape,
// lets the caller draw, and has Read turn the surface into runs. The runs handed out belong to the
// cache, so a later recording or TurnOn may overwrite them.
uint64_t Mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15u;
  // Brings high bits down: a product's low bits depend only on low bits of its factors, and Find
  // picks the set by the low ones.
  return h ^ (h >> 29);
}

// Both halves go through 32 unsigned bits, or the sign of a negative y would spread over x: (1,
// -1) gives 0x00000001FFFFFFFF.
uint64_t Packed(LONG x, LONG y) { return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y); }

}  // namespace

CoverCache &CoverCache::Shared() {
  static CoverCache cache;  // the GDI runs on one thread at a time
  return cache;
}

void CoverCache::TurnOn(bool on) {
  on_ = on;
  for (Set &set : sets_) set = Set{};
  // A slot chosen before the switch is forgotten, so a new Find has to come before the next
  // Record.
  recording_ = nullptr;
}

// The fill mode, the counts, the size and eight points spread over the
// rings: enough to tell most polygons apart, Same telling them all.
uint64_t CoverCache::Hash(const RingList &rings, size_t total, int fillMode, const RECT &bounds) {
  uint64_t h = Mix(0x243F6A8885A308D3u, Packed(fillMode, static_cast<LONG>(rings.rings)));
  h = Mix(h, Packed(bounds.right - bounds.left, bounds.bottom - bounds.top));
  for (size_t i = 0; i < rings.rings; ++i) h = Mix(h, static_cast<uint32_t>(rings.counts[i]));
  // The added 1 keeps the step above zero and the points at eight or fewer: 7 points give step 1
  // and all are used, 1024 give step 129 and the last used is 903.
  const size_t step = total / 8 + 1;
  for (size_t i = 0; i < total; i += step) {
    const POINT q = rings.points[i];
    h = Mix(h, Packed(q.x - bounds.left, q.y - bounds.top));
  }
  return h;
}

bool CoverCache::Same(const Slot &s, const RingList &rings, size_t total, int fillMode, const RECT &bounds) {
  // The sizes are compared first, which keeps the memory comparisons below within both arrays.
  // Width and height count the far edge too: bounds from 5 to 9 are 5 wide.
  if (s.fillMode != fillMode || s.counts.size() != rings.rings || s.points.size() != 2 * total ||
      s.width != bounds.right - bounds.left + 1 || s.height != bounds.bottom - bounds.top + 1)
    return false;
  if (std::memcmp(s.counts.data(), rings.counts, rings.rings * sizeof(INT)) != 0) return false;
  const POINT *q = rings.points;
  const uint8_t *kept = s.points.data();
  size_t i = 0;
#if defined(__SSE2__)
  // Four points at once, each moved to the corner and narrowed to bytes
  // (every one lies inside the bounds), the differences gathered and
  // looked at once.
  const __m128i corner = _mm_set_epi32(bounds.top, bounds.left, bounds.top, bounds.left);
  __m128i differ = _mm_setzero_si128();
  auto load = [](const POINT *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
  for (; i + 4 <= total; i += 4) {
    const __m128i words = _mm_packs_epi32(_mm_sub_epi32(load(q + i), corner), _mm_sub_epi32(load(q + i + 2), corner));
    // Packing to bytes clamps at 255, which loses nothing as Fits keeps every offset below 256.
    const __m128i bytes = _mm_packus_epi16(words, words);
    differ =
        _mm_or_si128(differ, _mm_xor_si128(bytes, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kept + 2 * i))));
  }
  // Only the low eight bytes count; the high half holds the same points again, set against zeros.
  if (_mm_cvtsi128_si64(differ) != 0) return false;
#endif
  // Takes the points left over from the groups of four, 2 of 10, or all of them without SSE2.
  for (; i < total; ++i)
    if (q[i].x - bounds.left != kept[2 * i] || q[i].y - bounds.top != kept[2 * i + 1]) return false;
  return true;
}

// A polygon met three times in a row misses and leaves its hash, then is chosen for recording,
// then is found. Slots are searched before the missed hashes, because a hash stays in that list
// after its polygon is recorded.
const std::vector<CoverCache::Run> *CoverCache::Find(const RingList &rings, int fillMode, const RECT &bounds,
                                                     bool &record) {
  record = false;
  recording_ = nullptr;
  if (rings.rings > kMaxRings) return nullptr;
  size_t total = 0;
  for (size_t i = 0; i < rings.rings; ++i) total += static_cast<size_t>(rings.counts[i]);
  if (total > kMaxPoints) return nullptr;
  const uint64_t h = Hash(rings, total, fillMode, bounds);
  Set &set = sets_[h % kSets];
  ++clock_;
  for (Slot &s : set.slots)
    if (s.kept && s.hash == h && Same(s, rings, total, fillMode, bounds)) {
      s.used = clock_;
      return &s.runs;
    }
  // Missed lately in this set: recorded now, in the slot used least
  // lately.
  for (uint64_t m : set.missed)
    if (m == h) {
      Slot *least = &set.slots[0];
      for (Slot &s : set.slots)
        if (s.used < least->used) least = &s;
      least->used = clock_;
      record = true;
      recording_ = least;
      recordingHash_ = h;
      return nullptr;
    }
  // The list is a ring of kWays hashes, so the fifth new miss overwrites the first.
  set.missed[set.nextMissed] = h;
  set.nextMissed = (set.nextMissed + 1) % kWays;
  return nullptr;
}

void CoverCache::Take(Slot &s, const RingList &rings, int fillMode, const RECT &bounds) {
  // Cleared before the shape changes, so that the slot cannot match with a new shape and old runs;
  // Read sets it again at the end.
  s.kept = false;
  s.fillMode = fillMode;
  s.width = bounds.right - bounds.left + 1;
  s.height = bounds.bottom - bounds.top + 1;
  s.counts.assign(rings.counts, rings.counts + rings.rings);
  size_t total = 0;
  for (INT n : s.counts) total += static_cast<size_t>(n);
  moved_.resize(total);
  s.points.resize(2 * total);
  for (size_t i = 0; i < total; ++i) {
    // The points are kept twice: in full for drawing, and as bytes for Same to compare.
    moved_[i] = POINT{rings.points[i].x - bounds.left, rings.points[i].y - bounds.top};
    s.points[2 * i] = static_cast<uint8_t>(moved_[i].x);
    s.points[2 * i + 1] = static_cast<uint8_t>(moved_[i].y);
  }
}

const std::vector<CoverCache::Run> &CoverCache::Read(Slot &s) {
  spare_.clear();
  const int w = s.width;
  for (int y = 0; y < s.height; ++y) {
    const uint32_t *row = surface_.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    // A row of pixels 0 1 1 0 1 gives the runs [1, 3) and [4, 5).
    for (int x = 0; x < w;) {
      while (x < w && row[x] == 0) ++x;
      if (x == w) break;
      const int x0 = x;
      while (x < w && row[x] != 0) ++x;
      spare_.push_back({static_cast<uint16_t>(y), static_cast<uint16_t>(x0), static_cast<uint16_t>(x)});
    }
  }
  // Too many runs to keep: the slot stays unused, but the caller still gets the full list, which
  // lasts until the next Read.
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
