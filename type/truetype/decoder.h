// The native outline decoder's body, compiled twice: by decode.cpp for
// every processor, and by decode_avx2.cpp with AVX2, where the spline
// segments are halved two at a time. Both copies give the same points.
// Its definitions have internal linkage, one copy in each of the two; what
// grows and cuts the output's arrays is out of line in decode.cpp, so that
// no code of the AVX2 copy is shared with the other.
#pragma once

#include <math.h>
#include <string.h>

#include <vector>

#include "decode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

// The points' array grown by 256 points, or 0 beyond 65,535 bytes.
size_t GrowOutlinePoints(FlatOutline *out, size_t capacity);
// The points' array cut to `points`.
void CutOutlinePoints(FlatOutline *out, size_t points);
// A contour of `points` points added to the counts.
void AddContourCount(FlatOutline *out, int32_t points);
// The decoder compiled with AVX2 (decode_avx2.cpp).
DecodeResult DecodeNativeOutlineWide(const BYTE *data, DWORD size, int maxContours, int depth, FlatOutline *out);

namespace {

struct Fixed2 {
  int32_t x, y;
};

int32_t Read32(const BYTE *p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const BYTE *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
[[gnu::always_inline]] inline Fixed2 ReadPoint(const BYTE *p) { return {Read32(p), Read32(p + 4)}; }

// Halving truncated toward zero, in 64 bits so that no sum overflows.
int32_t Half(int64_t sum) { return static_cast<int32_t>(sum / 2); }
Fixed2 Mid(Fixed2 a, Fixed2 b) { return {Half(int64_t(a.x) + b.x), Half(int64_t(a.y) + b.y)}; }

// v / 65536 rounded once to the nearest float: the scaling by a power of
// two is exact, so this is the integer part plus the fraction over 65536.
float ToFloat(int32_t v) { return static_cast<float>(v) * (1.0f / 65536.0f); }

#if defined(__SSE2__)
// A point's x and y in the low lanes of a register, as the outline stores
// them (little-endian, as is every processor with these registers).
[[gnu::always_inline]] inline __m128i LoadPoint(const BYTE *p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
}
[[gnu::always_inline]] inline __m128i PointLanes(Fixed2 a) { return _mm_setr_epi32(a.x, a.y, 0, 0); }

// The halved sums of each lane, truncated toward zero, in 32 bits without
// overflow: the floor of the average is (a & b) + ((a ^ b) >> 1), and the
// truncation one more when the sum is negative (so is that floor) and odd
// (the low bit of a ^ b).
[[gnu::always_inline]] inline __m128i MidLanes(__m128i a, __m128i b) {
  const __m128i odd = _mm_xor_si128(a, b);
  const __m128i down = _mm_add_epi32(_mm_and_si128(a, b), _mm_srai_epi32(odd, 1));
  return _mm_add_epi32(down, _mm_and_si128(_mm_srli_epi32(down, 31), odd));
}

// The same for values within +-2^30 (16,384 pixels), whose sums fit in 32
// bits: the sum, plus one when negative, shifted.
[[gnu::always_inline]] inline __m128i MidSmallLanes(__m128i a, __m128i b) {
  const __m128i sum = _mm_add_epi32(a, b);
  return _mm_srai_epi32(_mm_add_epi32(sum, _mm_srli_epi32(sum, 31)), 1);
}

template <bool kSmall>
[[gnu::always_inline]] inline __m128i MidOf(__m128i a, __m128i b) {
  if constexpr (kSmall) return MidSmallLanes(a, b);
  return MidLanes(a, b);
}

// Whether the `n` points at `p` and the point in `also` all lie within
// -2^30 to 2^30 - 1: then so do the midpoints of any of them.
[[gnu::always_inline]] inline bool SmallPoints(const BYTE *p, int n, __m128i also) {
  const __m128i bias = _mm_set1_epi32(1 << 30);
  __m128i high = _mm_add_epi32(also, bias);
  int i = 0;
  for (; i + 2 <= n; i += 2)
    high = _mm_or_si128(high, _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8 * i)), bias));
  if (i < n) high = _mm_or_si128(high, _mm_add_epi32(LoadPoint(p + 8 * i), bias));
  // The upper lanes of a single point are 0, within the range.
  return _mm_movemask_ps(_mm_castsi128_ps(high)) == 0;
}
#endif

#if defined(__AVX2__)
// The halvings of MidLanes and MidSmallLanes on the eight lanes of a wider
// register: two segments side by side, each as the narrower one has it.
[[gnu::always_inline]] inline __m256i MidLanes(__m256i a, __m256i b) {
  const __m256i odd = _mm256_xor_si256(a, b);
  const __m256i down = _mm256_add_epi32(_mm256_and_si256(a, b), _mm256_srai_epi32(odd, 1));
  return _mm256_add_epi32(down, _mm256_and_si256(_mm256_srli_epi32(down, 31), odd));
}
[[gnu::always_inline]] inline __m256i MidSmallLanes(__m256i a, __m256i b) {
  const __m256i sum = _mm256_add_epi32(a, b);
  return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_srli_epi32(sum, 31)), 1);
}
template <bool kSmall>
[[gnu::always_inline]] inline __m256i MidOf(__m256i a, __m256i b) {
  if constexpr (kSmall) return MidSmallLanes(a, b);
  return MidLanes(a, b);
}
[[gnu::always_inline]] inline __m256i Halves(__m128i low, __m128i high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}
#endif

class Decoder {
 public:
  // The points are written in place into the output's array, which keeps
  // its room from one outline to the next; Finish cuts it to the points.
  explicit Decoder(FlatOutline *out) : out_(out) {
    if (out->room != nullptr) {
      points_ = out->room;
      capacity_ = out->roomPoints;
    }
  }

  DecodeResult result = DecodeResult::kDone;

  // A point equal to the last one of its contour is dropped; a contour's
  // first point is always kept (the last point is unset, NaN, when a
  // contour begins, and equals nothing).
  [[gnu::always_inline]] void Add(Fixed2 p) {
    float x = ToFloat(p.x), y = ToFloat(p.y);
    if (lastX_ == x && lastY_ == y) return;
    Push(x, y);
  }

  // Subdivision at the engine's depth of 2, unrolled: four segments.
#if defined(__SSE2__)
  // The halvings of the two halves side by side, and the four points
  // converted, compared with their predecessors and stored two at a time;
  // a point repeated or a full array takes the one-point path.
  // The points are in the low lanes of their registers.
  template <bool kSmall = false>
  [[gnu::always_inline]] void Subdivide2(__m128i p0, __m128i p1, __m128i p2) {
    const __m128i ends = _mm_unpacklo_epi64(p0, p2), controls = _mm_unpacklo_epi64(p1, p1);
    const __m128i q = MidOf<kSmall>(controls, ends);                                    // q0 | q1
    const __m128i m = MidOf<kSmall>(q, _mm_shuffle_epi32(q, _MM_SHUFFLE(1, 0, 3, 2)));  // m | m
    const __m128i ac = MidOf<kSmall>(MidOf<kSmall>(q, ends), MidOf<kSmall>(q, m));      // a | c
    const __m128 scale = _mm_set1_ps(1.0f / 65536.0f);
    const __m128 am = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi64(ac, m)), scale);
    const __m128 cp = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi64(ac, ends)), scale);
    const __m128 before = _mm_movelh_ps(_mm_setr_ps(lastX_, lastY_, 0, 0), am);  // last | a
    const __m128 between = _mm_shuffle_ps(am, cp, _MM_SHUFFLE(1, 0, 3, 2));      // m | c
    const int same = _mm_movemask_ps(_mm_cmpeq_ps(am, before)) | _mm_movemask_ps(_mm_cmpeq_ps(cp, between)) << 4;
    // A point is repeated when both of its lanes compare equal.
    if ((same & (same >> 1) & 0x55) == 0 && count_ + 4 <= capacity_) {
      float *at = points_ + count_ * 2;
      _mm_storeu_ps(at, am);
      _mm_storeu_ps(at + 4, cp);
      count_ += 4;
      lastX_ = _mm_cvtss_f32(_mm_shuffle_ps(cp, cp, _MM_SHUFFLE(2, 2, 2, 2)));
      lastY_ = _mm_cvtss_f32(_mm_shuffle_ps(cp, cp, _MM_SHUFFLE(3, 3, 3, 3)));
      return;
    }
    alignas(16) float v[8];
    _mm_store_ps(v, am);
    _mm_store_ps(v + 4, cp);
    for (int i = 0; i < 8; i += 2)
      if (lastX_ != v[i] || lastY_ != v[i + 1]) Push(v[i], v[i + 1]);
  }
  [[gnu::always_inline]] void Subdivide2(Fixed2 p0, Fixed2 p1, Fixed2 p2) {
    Subdivide2(PointLanes(p0), PointLanes(p1), PointLanes(p2));
  }

#if defined(__AVX2__)
  // Two segments that follow one another, p0 p1 p2 and p2 q1 q2, each
  // halved as Subdivide2 halves it, side by side in the halves of the
  // wider registers; their eight points are compared with their
  // predecessors and stored together, or taken one at a time as
  // Subdivide2 takes them.
  template <bool kSmall>
  [[gnu::always_inline]] void Subdivide2Pair(__m128i p0, __m128i p1, __m128i p2, __m128i q1, __m128i q2) {
    const __m256i ends = Halves(_mm_unpacklo_epi64(p0, p2), _mm_unpacklo_epi64(p2, q2));
    const __m256i controls = Halves(_mm_unpacklo_epi64(p1, p1), _mm_unpacklo_epi64(q1, q1));
    const __m256i q = MidOf<kSmall>(controls, ends);
    const __m256i m = MidOf<kSmall>(q, _mm256_shuffle_epi32(q, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m256i ac = MidOf<kSmall>(MidOf<kSmall>(q, ends), MidOf<kSmall>(q, m));
    const __m256 scale = _mm256_set1_ps(1.0f / 65536.0f);
    const __m256 am = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_unpacklo_epi64(ac, m)), scale);
    const __m256 cp = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_unpackhi_epi64(ac, ends)), scale);
    const __m256 first = _mm256_permute2f128_ps(am, cp, 0x20);   // a m c p2 of the first
    const __m256 second = _mm256_permute2f128_ps(am, cp, 0x31);  // and of the second
    // Each point's predecessor, as 64-bit lanes: the last point, then the
    // first segment's own; the first segment's end, then the second's.
    const __m256d f = _mm256_castps_pd(first), s = _mm256_castps_pd(second);
    const __m256d last = _mm256_castpd128_pd256(_mm_castps_pd(_mm_setr_ps(lastX_, lastY_, 0, 0)));
    const __m256d beforeFirst = _mm256_blend_pd(_mm256_permute4x64_pd(f, _MM_SHUFFLE(2, 1, 0, 0)), last, 0x1);
    const __m256d beforeSecond =
        _mm256_blend_pd(_mm256_permute4x64_pd(s, _MM_SHUFFLE(2, 1, 0, 0)), _mm256_permute4x64_pd(f, 0xFF), 0x1);
    const int same = _mm256_movemask_ps(_mm256_cmp_ps(first, _mm256_castpd_ps(beforeFirst), _CMP_EQ_OQ)) |
                     _mm256_movemask_ps(_mm256_cmp_ps(second, _mm256_castpd_ps(beforeSecond), _CMP_EQ_OQ)) << 8;
    // A point is repeated when both of its lanes compare equal.
    if ((same & (same >> 1) & 0x5555) == 0 && count_ + 8 <= capacity_) {
      float *at = points_ + count_ * 2;
      _mm256_storeu_ps(at, first);
      _mm256_storeu_ps(at + 8, second);
      count_ += 8;
      const __m128 end = _mm256_extractf128_ps(second, 1);
      lastX_ = _mm_cvtss_f32(_mm_shuffle_ps(end, end, _MM_SHUFFLE(2, 2, 2, 2)));
      lastY_ = _mm_cvtss_f32(_mm_shuffle_ps(end, end, _MM_SHUFFLE(3, 3, 3, 3)));
      return;
    }
    alignas(32) float v[16];
    _mm256_store_ps(v, first);
    _mm256_store_ps(v + 8, second);
    for (int i = 0; i < 16; i += 2)
      if (lastX_ != v[i] || lastY_ != v[i + 1]) Push(v[i], v[i + 1]);
  }
#endif

  // Two points of a line record as they are stored, by the same rules.
  [[gnu::always_inline]] void AddTwo(const BYTE *p) {
    const __m128 two = _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))),
                                  _mm_set1_ps(1.0f / 65536.0f));
    const __m128 before = _mm_movelh_ps(_mm_setr_ps(lastX_, lastY_, 0, 0), two);
    const int same = _mm_movemask_ps(_mm_cmpeq_ps(two, before));
    if ((same & (same >> 1) & 0x5) == 0 && count_ + 2 <= capacity_) {
      _mm_storeu_ps(points_ + count_ * 2, two);
      count_ += 2;
      lastX_ = _mm_cvtss_f32(_mm_shuffle_ps(two, two, _MM_SHUFFLE(2, 2, 2, 2)));
      lastY_ = _mm_cvtss_f32(_mm_shuffle_ps(two, two, _MM_SHUFFLE(3, 3, 3, 3)));
      return;
    }
    Add(ReadPoint(p));
    Add(ReadPoint(p + 8));
  }
#else
  [[gnu::always_inline]] void Subdivide2(Fixed2 p0, Fixed2 p1, Fixed2 p2) {
    Fixed2 q0 = Mid(p1, p0), q1 = Mid(p1, p2), m = Mid(q0, q1);
    Add(Mid(Mid(q0, p0), Mid(q0, m)));
    Add(m);
    Add(Mid(Mid(q1, m), Mid(q1, p2)));
    Add(p2);
  }
#endif

  // Subdivision at any depth, halves first to last; walked with a list
  // of the halves to come rather than by recursion, so that the decoder
  // stays whole in one function.
  void Subdivide(Fixed2 p0, Fixed2 p1, Fixed2 p2, int depth) {
    struct Curve {
      Fixed2 p0, p1, p2;
      int depth;
    };
    std::vector<Curve> pending{{p0, p1, p2, depth}};
    while (!pending.empty()) {
      Curve c = pending.back();
      pending.pop_back();
      if (c.depth == 2) {
        Subdivide2(c.p0, c.p1, c.p2);
        continue;
      }
      Fixed2 q0 = Mid(c.p1, c.p0), q1 = Mid(c.p1, c.p2), m = Mid(q0, q1);
      if (c.depth <= 1) {
        Add(m);
        Add(c.p2);
        continue;
      }
      pending.push_back({m, q1, c.p2, c.depth - 1});  // the second half, after
      pending.push_back({c.p0, q0, m, c.depth - 1});
    }
  }

  void BeginContour() {
    contourStart_ = count_;
    lastX_ = lastY_ = NAN;
  }

  // Closes the contour back to its first point unless it ends there.
  void CloseContour() {
    if (count_ > contourStart_) {
      const float *first = points_ + contourStart_ * 2;
      float fx = first[0], fy = first[1];
      if (lastX_ != fx || lastY_ != fy) Push(fx, fy);
    }
    AddContourCount(out_, static_cast<int32_t>(count_ - contourStart_));
  }

  void Finish() {
    if (out_->room == nullptr) CutOutlinePoints(out_, count_);
    out_->pointCount = count_;
  }

 private:
  // The array grows by 256 points within 65,535 bytes; after a failure
  // nothing more is written.
  [[gnu::always_inline]] void Push(float x, float y) {
    if (count_ == capacity_ && !Grow()) return;
    float *at = points_ + count_ * 2;
    at[0] = lastX_ = x;
    at[1] = lastY_ = y;
    ++count_;
  }

  // Lent room is never grown: it holds every outline within the bound,
  // so only one beyond the bound fills it.
  bool Grow() {
    if (result != DecodeResult::kDone) return false;
    size_t grown = out_->room != nullptr ? 0 : GrowOutlinePoints(out_, capacity_);
    if (grown == 0) {
      result = DecodeResult::kTooComplex;
      return false;
    }
    capacity_ = grown;
    points_ = out_->points.data();
    return true;
  }

  FlatOutline *out_;
  float *points_ = nullptr;  // the output's array
  size_t capacity_ = 0;
  size_t count_ = 0;  // points written
  size_t contourStart_ = 0;
  float lastX_ = NAN, lastY_ = NAN;  // the last point written in the contour
};

DecodeResult Decode(const BYTE *data, DWORD size, int maxContours, int depth, FlatOutline *out, Decoder &d) {
  DWORD at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= size) {
    const BYTE *header = data + at;
    DWORD bytes = static_cast<DWORD>(Read32(header));
    // The polygon's own byte count must hold its header and lie inside.
    if (bytes < sizeof(TTPOLYGONHEADER) || bytes > size - at) return DecodeResult::kBadRecord;
    if (Read32(header + 4) != TT_POLYGON_TYPE) return DecodeResult::kBadRecord;
    if (static_cast<int>(out->counts.size()) >= maxContours) return DecodeResult::kTooManyContours;
    d.BeginContour();
    Fixed2 current = ReadPoint(header + 8);
    d.Add(current);
    DWORD end = at + bytes;
    DWORD p = at + sizeof(TTPOLYGONHEADER);
    while (p + 4 <= end) {
      WORD type = Read16(data + p), k = Read16(data + p + 2);
      if (k == 0 || 4 + 8ull * k > end - p) return DecodeResult::kBadRecord;
      const BYTE *pts = data + p + 4;
      if (type == TT_PRIM_LINE) {
        WORD i = 0;
#if defined(__SSE2__)
        for (; i + 2 <= k; i += 2) d.AddTwo(pts + 8 * i);
#endif
        for (; i < k; ++i) d.Add(ReadPoint(pts + 8 * i));
      } else if (type == TT_PRIM_QSPLINE) {
        if (k < 2) return DecodeResult::kBadRecord;
#if defined(__SSE2__)
        if (depth == 2) {
          // The engine's depth with the points kept in registers, and the
          // shorter halving where all of the run's points allow it.
          auto run = [&]<bool kSmall>() {
            __m128i from = PointLanes(current), control = LoadPoint(pts);
            WORD i = 0;
#if defined(__AVX2__)
            // Segments i and i + 1, the second ending at the record's last
            // point or at the midpoint of its control and the next.
            for (; i + 3 <= k; i += 2) {
              const __m128i next = LoadPoint(pts + 8 * (i + 1)), after = LoadPoint(pts + 8 * (i + 2));
              const __m128i m = MidOf<kSmall>(control, next);
              const __m128i end = i + 3 < k ? MidOf<kSmall>(next, after) : after;
              d.template Subdivide2Pair<kSmall>(from, control, m, next, end);
              from = end;
              control = after;
            }
#endif
            for (; i + 2 < k; ++i) {
              const __m128i next = LoadPoint(pts + 8 * (i + 1));
              const __m128i m = MidOf<kSmall>(control, next);
              d.template Subdivide2<kSmall>(from, control, m);
              from = m;
              control = next;
            }
            // The last segment, unless the pairs took it.
            if (i + 2 == k) d.template Subdivide2<kSmall>(from, control, LoadPoint(pts + 8 * (k - 1)));
          };
          if (SmallPoints(pts, k, PointLanes(current)))
            run.template operator()<true>();
          else
            run.template operator()<false>();
          current = ReadPoint(pts + 8 * (k - 1));
          p += 4 + 8u * k;
          continue;
        }
#endif
        Fixed2 control = ReadPoint(pts);
        for (WORD i = 0; i + 2 < k; ++i) {
          Fixed2 next = ReadPoint(pts + 8 * (i + 1));
          Fixed2 m = Mid(control, next);
          if (depth == 2) {
            d.Subdivide2(current, control, m);
          } else {
            d.Subdivide(current, control, m, depth);
          }
          current = m;
          control = next;
        }
        Fixed2 last = ReadPoint(pts + 8 * (k - 1));
        if (depth == 2) {
          d.Subdivide2(current, control, last);
        } else {
          d.Subdivide(current, control, last, depth);
        }
      } else {
        return DecodeResult::kBadRecord;
      }
      current = ReadPoint(pts + 8 * (k - 1));
      p += 4 + 8u * k;
    }
    d.CloseContour();
    if (d.result != DecodeResult::kDone) return d.result;
    at = end;
  }
  if (d.result != DecodeResult::kDone) return d.result;
  return out->counts.empty() ? DecodeResult::kEmpty : DecodeResult::kDone;
}

// An outline decoded into `out`, whose points and counts are cleared.
DecodeResult DecodeInto(const BYTE *data, DWORD size, int maxContours, int depth, FlatOutline *out) {
  Decoder d(out);
  DecodeResult result = Decode(data, size, maxContours, depth, out, d);
  d.Finish();
  return result;
}

}  // namespace
