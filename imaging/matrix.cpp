// Matrix arithmetic (slots 97 to 113) and the predicates the primitives
// use to decide what a processor can draw itself.
//
// Points are row vectors multiplied from the left. A 2D matrix is
// {a, b, c, d, tx, ty}; a 4x4 matrix is stored by rows. Products are
// computed in double and stored as f32.

#include <math.h>
#include <string.h>

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "imaging.h"

namespace {

using Mat4 = double[16];

void Load4(Mat4 out, const float m[16]) {
  for (int i = 0; i < 16; ++i) out[i] = m[i];
}

// The 4x4 matrix a 2D matrix stands for.
void Load2(Mat4 out, const float n[6]) {
  const double rows[16] = {n[0], n[1], 0, 0, n[2], n[3], 0, 0, 0, 0, 1, 0, n[4], n[5], 0, 1};
  memcpy(out, rows, sizeof rows);
}

void Product(const Mat4 a, const Mat4 b, float out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = static_cast<float>(sum);
    }
}

// m := n·m (post 0) or m·n.
void Combine(float m[16], const Mat4 n, int post) {
  Mat4 current;
  Load4(current, m);
  if (post)
    Product(current, n, m);
  else
    Product(n, current, m);
}

// Each pair (u, v) of columns i and j in every row becomes (u·p − v·q, u·q + v·p).
void RotateColumns(float m[16], int i, int j, double p, double q) {
  for (int r = 0; r < 4; ++r) {
    double u = m[r * 4 + i], v = m[r * 4 + j];
    m[r * 4 + i] = static_cast<float>(u * p - v * q);
    m[r * 4 + j] = static_cast<float>(u * q + v * p);
  }
}

constexpr float kSmallestW = 1.17549435e-38f;

// Halves away from zero, then clamped to [low, high]; NaN is mapped to 0.
// Inside the range the truncation and what it leaves (an exact
// difference) give round()'s answer without the call.
inline __attribute__((always_inline)) int32_t ToInteger(double value, double low, double high, bool *nan) {
  if (value > low && value < high) {
    const int64_t whole = static_cast<int64_t>(value);
    const double part = value - static_cast<double>(whole);
    return static_cast<int32_t>(whole + (part >= 0.5 ? 1 : 0) - (part <= -0.5 ? 1 : 0));
  }
  if (value != value) {
    *nan = true;
    return 0;
  }
  double rounded = round(value);
  if (rounded < low) return static_cast<int32_t>(low);
  if (rounded > high) return static_cast<int32_t>(high);
  return static_cast<int32_t>(rounded);
}

bool IsZero(float v) { return v == 0.0f; }  // -0.0 compares equal

// The points of one mode. With an affine matrix W is exactly 1 and the
// division is left out: dividing by 1 changes nothing.
template <int Mode, bool Affine>
void TransformLoop(const float m[16], const void *source, void *destination, int count, bool *smallW, bool *nan) {
  constexpr bool triples = Mode == 6 || Mode == 10;
  constexpr int stride = triples ? 3 : 2;
  constexpr double low = Mode == 6 ? -32767.0 : -2147483648.0;
  constexpr double high = Mode == 6 ? 32767.0 : 2147483647.0;
  auto *outF = static_cast<float *>(destination);
  auto *outI = static_cast<int32_t *>(destination);
  const auto *inF = static_cast<const float *>(source);
  const auto *inI = static_cast<const int32_t *>(source);
  for (int i = 0; i < count; ++i) {
    double x, y, z = 0;
    if constexpr (Mode == 8) {
      x = inI[2 * i];
      y = inI[2 * i + 1];
    } else {
      x = inF[stride * i];
      y = inF[stride * i + 1];
      if constexpr (triples) z = inF[stride * i + 2];
    }
    double X = x * m[0] + y * m[4] + z * m[8] + m[12];
    double Y = x * m[1] + y * m[5] + z * m[9] + m[13];
    if constexpr (!Affine) {
      double W = x * m[3] + y * m[7] + z * m[11] + m[15];
      if (!(fabs(W) > 1e-30)) {
        *smallW = true;
        W = kSmallestW;
      }
      X /= W;
      Y /= W;
    }
    if constexpr (Mode == 5 || Mode == 6) {
      outI[2 * i] = ToInteger(X, low, high, nan);
      outI[2 * i + 1] = ToInteger(Y, low, high, nan);
    } else {
      outF[2 * i] = static_cast<float>(X);
      outF[2 * i + 1] = static_cast<float>(Y);
    }
  }
}

#if defined(__SSE2__)
// Mode 5 through an affine matrix, a point's X and Y in the two lanes of
// one register: the same products and sums in the same order as
// TransformLoop, rounded half away from zero without a branch (the
// truncation and what it leaves, as ToInteger does). A point whose value
// lies outside the range of ToInteger's quick case, or is NaN, takes
// ToInteger itself.
void AffinePairsToPoints(const float m[16], const float *in, int32_t *out, int count, bool *nan) {
  const __m128d c0 = _mm_set_pd(m[1], m[0]), c1 = _mm_set_pd(m[5], m[4]);
  const __m128d cz = _mm_set_pd(0.0 * m[9], 0.0 * m[8]), c3 = _mm_set_pd(m[13], m[12]);
  const __m128d low = _mm_set1_pd(-2147483648.0), high = _mm_set1_pd(2147483647.0);
  const __m128d half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5);
  for (int i = 0; i < count; ++i) {
    const __m128d x = _mm_set1_pd(in[2 * i]), y = _mm_set1_pd(in[2 * i + 1]);
    const __m128d v = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, c0), _mm_mul_pd(y, c1)), cz), c3);
    const __m128d inside = _mm_and_pd(_mm_cmpgt_pd(v, low), _mm_cmplt_pd(v, high));
    if (_mm_movemask_pd(inside) != 3) {
      double both[2];
      _mm_storeu_pd(both, v);
      out[2 * i] = ToInteger(both[0], -2147483648.0, 2147483647.0, nan);
      out[2 * i + 1] = ToInteger(both[1], -2147483648.0, 2147483647.0, nan);
      continue;
    }
    const __m128i whole = _mm_cvttpd_epi32(v);  // in the two low lanes
    const __m128d part = _mm_sub_pd(v, _mm_cvtepi32_pd(whole));
    // Each comparison is all ones (-1) where it holds; its low halves
    // are gathered into the two low lanes.
    const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(part, half)), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i down = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(part, minusHalf)), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 2 * i), _mm_add_epi32(_mm_sub_epi32(whole, up), down));
  }
}
#endif

#if defined(__x86_64__)
// The same with two points in the four lanes of one register, where the
// processor has AVX2: the same products, sums and comparisons, and the
// rounding's step of one added as a number to the exact whole part. A
// pair with a value outside the quick range takes ToInteger.
__attribute__((target("avx2"))) void AffinePairsToPointsAvx2(const float m[16], const float *in, int32_t *out,
                                                             int count, bool *nan) {
  const __m256d c0 = _mm256_setr_pd(m[0], m[1], m[0], m[1]), c1 = _mm256_setr_pd(m[4], m[5], m[4], m[5]);
  const __m256d cz = _mm256_setr_pd(0.0 * m[8], 0.0 * m[9], 0.0 * m[8], 0.0 * m[9]);
  const __m256d c3 = _mm256_setr_pd(m[12], m[13], m[12], m[13]);
  const __m256d low = _mm256_set1_pd(-2147483648.0), high = _mm256_set1_pd(2147483647.0);
  const __m256d half = _mm256_set1_pd(0.5), minusHalf = _mm256_set1_pd(-0.5), one = _mm256_set1_pd(1.0);
  int i = 0;
  for (; i + 2 <= count; i += 2) {
    const __m256d p = _mm256_cvtps_pd(_mm_loadu_ps(in + 2 * i));  // x0 y0 x1 y1
    const __m256d x = _mm256_permute_pd(p, 0x0), y = _mm256_permute_pd(p, 0xF);
    const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, c0), _mm256_mul_pd(y, c1)), cz), c3);
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(v, low, _CMP_GT_OS), _mm256_cmp_pd(v, high, _CMP_LT_OS));
    if (_mm256_movemask_pd(inside) != 0xF) {
      double four[4];
      _mm256_storeu_pd(four, v);
      for (int k = 0; k < 4; ++k) out[2 * i + k] = ToInteger(four[k], -2147483648.0, 2147483647.0, nan);
      continue;
    }
    const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v));
    const __m256d part = _mm256_sub_pd(v, whole);
    const __m256d step = _mm256_sub_pd(_mm256_and_pd(_mm256_cmp_pd(part, half, _CMP_GE_OS), one),
                                       _mm256_and_pd(_mm256_cmp_pd(part, minusHalf, _CMP_LE_OS), one));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * i), _mm256_cvttpd_epi32(_mm256_add_pd(whole, step)));
  }
  if (i < count) AffinePairsToPoints(m, in + 2 * i, out + 2 * i, count - i, nan);
}

ima::AffineLanes BestLanes() {
  __builtin_cpu_init();  // may run before the library's constructors
  return __builtin_cpu_supports("avx2") ? ima::AffineLanes::kFour : ima::AffineLanes::kTwo;
}
#else
ima::AffineLanes BestLanes() { return ima::AffineLanes::kTwo; }
#endif

ima::AffineLanes gLanes = BestLanes();

}  // namespace

namespace ima {

bool UseAffineLanes(AffineLanes lanes) {
  if (lanes == AffineLanes::kBest) lanes = BestLanes();
  if (lanes == AffineLanes::kFour && BestLanes() != AffineLanes::kFour) return false;
  gLanes = lanes;
  return true;
}

}  // namespace ima

extern "C" {

void WINAPI ImaIdentity2D(float matrix[6]) {
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  memcpy(matrix, identity, sizeof identity);
}

void WINAPI ImaIdentity3D(float matrix[16]) {
  memset(matrix, 0, 16 * sizeof(float));
  matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1;
}

int WINAPI ImaMultiply2D(float m[6], const float n[6], int post) {
  Mat4 a, b;
  Load2(a, post ? m : n);
  Load2(b, post ? n : m);
  float out[16];
  Product(a, b, out);
  const float result[6] = {out[0], out[1], out[4], out[5], out[12], out[13]};
  memcpy(m, result, sizeof result);
  return 1;
}

int WINAPI ImaMultiply3D2D(float m[16], const float n[6], int post) {
  Mat4 nn;
  Load2(nn, n);
  Combine(m, nn, post);
  return 1;
}

int WINAPI ImaMultiply3D(float m[16], const float n[16], int post) {
  Mat4 nn;
  Load4(nn, n);
  Combine(m, nn, post);
  return 1;
}

int WINAPI ImaTranslate2D(float m[6], float tx, float ty, int post) {
  if (post) {
    m[4] += tx;
    m[5] += ty;
  } else {
    double x = static_cast<double>(tx) * m[0] + static_cast<double>(ty) * m[2] + m[4];
    double y = static_cast<double>(tx) * m[1] + static_cast<double>(ty) * m[3] + m[5];
    m[4] = static_cast<float>(x);
    m[5] = static_cast<float>(y);
  }
  return 1;
}

int WINAPI ImaTranslate3D(float m[16], float tx, float ty, float tz, int post) {
  if (post) {
    m[12] += tx;
    m[13] += ty;
    m[14] += tz;
  } else {
    for (int c = 0; c < 4; ++c) {
      double v = static_cast<double>(tx) * m[c] + static_cast<double>(ty) * m[4 + c] +
                 static_cast<double>(tz) * m[8 + c] + m[12 + c];
      m[12 + c] = static_cast<float>(v);
    }
  }
  return 1;
}

int WINAPI ImaScale2D(float m[6], float sx, float sy, int post) {
  if (post) {
    m[0] *= sx, m[2] *= sx, m[4] *= sx;
    m[1] *= sy, m[3] *= sy, m[5] *= sy;
  } else {
    m[0] *= sx, m[1] *= sx;
    m[2] *= sy, m[3] *= sy;
  }
  return 1;
}

int WINAPI ImaScale3D(float m[16], float sx, float sy, float sz, int post) {
  const float s[3] = {sx, sy, sz};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      if (post)
        m[r * 4 + c] *= s[c];
      else if (r < 3)
        m[r * 4 + c] *= s[r];
    }
  if (!post)
    for (int r = 0; r < 3; ++r) m[r * 4 + 3] *= s[r];
  return 1;
}

int WINAPI ImaRotate2D(float m[6], float angle) {
  double p = cos(angle), q = sin(angle);
  for (int i = 0; i < 6; i += 2) {
    double u = m[i], v = m[i + 1];
    m[i] = static_cast<float>(u * p - v * q);
    m[i + 1] = static_cast<float>(u * q + v * p);
  }
  return 1;
}

int WINAPI ImaRotateX(float m[16], float angle) {
  RotateColumns(m, 1, 2, cos(angle), sin(angle));
  return 1;
}

// (x, z) becomes (x·cos + z·sin, −x·sin + z·cos): columns (2, 0) rotated.
int WINAPI ImaRotateY(float m[16], float angle) {
  RotateColumns(m, 2, 0, cos(angle), sin(angle));
  return 1;
}

int WINAPI ImaRotateZ(float m[16], float angle) {
  RotateColumns(m, 0, 1, cos(angle), sin(angle));
  return 1;
}

int WINAPI ImaViewAngles(float m[16], float a, float b, float distance) {
  double sa = sin(a), ca = cos(a), sb = sin(b), cb = cos(b);
  const Mat4 v = {-sa, -ca * cb, -ca * sb, 0, ca, -sa * cb, -sa * sb, 0, 0, sb, -cb, 0, 0, 0, distance, 1};
  Combine(m, v, 0);
  return 1;
}

int WINAPI ImaPerspective(float m[16], float distance) {
  Mat4 p = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  p[11] = 1.0 / static_cast<double>(distance);
  Combine(m, p, 0);
  return 1;
}

int WINAPI ImaMatrixTransform(const float matrix[16], const void *source, void *destination, int count, int mode) {
  float m[16];
  memcpy(m, matrix, sizeof m);
  if (mode != 5 && mode != 6 && mode != 8 && mode != 9 && mode != 10) {
    IMA_INTERNAL();
    return 0;
  }
  if (count <= 0) return 1;
  bool smallW = false, nan = false;
  const bool affine = IsZero(m[3]) && IsZero(m[7]) && IsZero(m[11]) && m[15] == 1.0f;
  switch (mode) {
    case 5:
#if defined(__SSE2__)
      if (affine) {
        const auto *in = static_cast<const float *>(source);
        auto *out = static_cast<int32_t *>(destination);
#if defined(__x86_64__)
        // A lone point (a glyph's origin) takes the two lanes, as the four
        // would hand it on to them.
        if (gLanes == ima::AffineLanes::kFour && count >= 2) {
          AffinePairsToPointsAvx2(m, in, out, count, &nan);
          break;
        }
#endif
        AffinePairsToPoints(m, in, out, count, &nan);
        break;
      }
#endif
      affine ? TransformLoop<5, true>(m, source, destination, count, &smallW, &nan)
             : TransformLoop<5, false>(m, source, destination, count, &smallW, &nan);
      break;
    case 6:
      TransformLoop<6, false>(m, source, destination, count, &smallW, &nan);
      break;
    case 8:
      TransformLoop<8, false>(m, source, destination, count, &smallW, &nan);
      break;
    case 9:
      affine ? TransformLoop<9, true>(m, source, destination, count, &smallW, &nan)
             : TransformLoop<9, false>(m, source, destination, count, &smallW, &nan);
      break;
    default:
      TransformLoop<10, false>(m, source, destination, count, &smallW, &nan);
      break;
  }
  // One report for the call, not one per point: a degenerate projection
  // of a long path would otherwise flood the host.
  if (smallW || nan) IMA_INTERNAL();
  return 1;
}

int WINAPI ImaInvertMatrix(const float source[16], float destination[16]) {
  const float *s = source;
  // Affine only: a perspective column cannot be inverted this way.
  if (!IsZero(s[3]) || !IsZero(s[7]) || !IsZero(s[11]) || s[15] != 1.0f) return 0;
  const double a = s[0], b = s[1], c = s[2], d = s[4], e = s[5], f = s[6], g = s[8], h = s[9], k = s[10];
  const double terms[6] = {a * e * k, b * f * g, c * d * h, -c * e * g, -b * d * k, -a * f * h};
  double positive = 0, negative = 0;
  for (double t : terms) (t >= 0 ? positive : negative) += t;
  const double det = positive + negative;
  const double scale = positive - negative;
  // All-zero blocks, NaN and infinities count as singular.
  if (!(scale > 0) || !(fabs(det / scale) >= 1e-5) || !isfinite(det)) return 0;
  double inv[9] = {
      (e * k - f * h) / det, (c * h - b * k) / det, (b * f - c * e) / det, (f * g - d * k) / det, (a * k - c * g) / det,
      (c * d - a * f) / det, (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det,
  };
  float out[16];
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) out[r * 4 + col] = static_cast<float>(inv[r * 3 + col]);
    out[r * 4 + 3] = 0;
  }
  for (int col = 0; col < 3; ++col) {
    double v = static_cast<double>(s[12]) * out[col] + static_cast<double>(s[13]) * out[4 + col] +
               static_cast<double>(s[14]) * out[8 + col];
    out[12 + col] = static_cast<float>(-v);
  }
  out[15] = 1;
  for (float v : out)
    if (!isfinite(v)) return 0;
  memcpy(destination, out, sizeof out);
  return 1;
}

}  // extern "C"

namespace ima {

int IsSkewedTransform(const float m[16]) {
  if (!IsZero(m[3]) || !IsZero(m[7]) || !IsZero(m[11]) || m[15] != 1.0f) return 1;
  return fabs(static_cast<double>(m[4]) * m[0] + static_cast<double>(m[5]) * m[1]) > 1e-5 ? 1 : 0;
}

float TransformAngle(const float m[16]) {
  if (fabsf(m[0]) <= 1e-5f && fabsf(m[1]) <= 1e-5f) return 0;
  return atan2f(m[1], m[0]);
}

float TransformAxisRatio(const float m[16]) {
  double q = static_cast<double>(m[0]) * m[0] + static_cast<double>(m[1]) * m[1];
  if (q < 1e-5) q = 1e-5;
  return static_cast<float>(sqrt((static_cast<double>(m[4]) * m[4] + static_cast<double>(m[5]) * m[5]) / q));
}

int IsRotatedTransform(const float m[16]) { return !IsZero(m[1]) || !IsZero(m[4]) || !IsZero(m[8]) || !IsZero(m[9]); }

}  // namespace ima
