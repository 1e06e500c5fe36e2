// The number test's conversions on decimals that are hard to convert: each
// value is the C library's to the bit, read from the field's copy, where it
// stands in the source, and by the fast reading of plain decimals, which
// takes every plain decimal of up to 19 digits; the field runs' Eisel-Lemire
// step and their reading of digits with SSSE3 and without, on millions of
// random and hard values.

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "frame/decimal.h"
#include "frame/frame.h"
#include "frame/number.h"
#include "tests/fieldtest.h"

// The number test reports through the plug-in frame, which wants a library.
const FrameLibrary kFrameLibrary = {};

namespace {

uint64_t Bits(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(FieldNumber, HardDecimalsReadAsTheCLibraryReadsThem) {
  for (const fieldtest::HardDecimal &d : fieldtest::kHardDecimals) {
    SCOPED_TRACE(d.text);
    const size_t n = strlen(d.text);
    ASSERT_LE(n, static_cast<size_t>(kFieldMax));
    const uint64_t want = fieldtest::StrtodBits(d.text);
    // The field's copy, and the same characters where they stand in a
    // source, a delimiter after them and more characters readable.
    char copy[kFieldMax + 1] = {};
    memcpy(copy, d.text, n);
    char source[kFieldMax + ByteStream::kSourceReadable];
    memset(source, '7', sizeof source);
    memcpy(source, d.text, n);
    source[n] = ',';
    double value = 0.0;
    ASSERT_TRUE(FieldNumber(copy, n, &value));
    EXPECT_EQ(Bits(value), want);
    if (n <= ByteStream::kSourceReadable) {
      value = 0.0;
      ASSERT_TRUE(FieldNumber(copy, n, &value, source));
      EXPECT_EQ(Bits(value), want);
    }
    value = 0.0;
    EXPECT_EQ(decimal::EightAtATime(source, n, &value), d.fast);
    if (d.fast) {
      EXPECT_EQ(Bits(value), want);
    }
  }
}

// Near the largest float, each number is the C library's double, but for
// a decimal just below the halfway point between FLT_MAX and 2^128 whose
// double rounds up onto that point: it is sent as the double just below
// the point, so that a cell's float of it is FLT_MAX, as strtof reads the
// decimal, not infinite. The point itself and what lies above it, and the
// doubles either side of it, are read as they stand; so are both signs
// and every spelling the general conversion takes.
TEST(FieldNumber, DecimalsJustBelowTheFloatsHalfwayPointToInfinityStayBelowIt) {
  const double halfway = 0x1.ffffffp127, below = 0x1.fffffefffffffp127, above = 0x1.ffffff0000001p127;
  const double kFltMax = 0x1.fffffep127;
  const struct Case {
    const char *text;
    double value;
  } cases[] = {
      {"3.4028234663852886e38", kFltMax},
      {"-3.4028234663852886e38", -kFltMax},
      {"340282346638528859811704183484516925440", kFltMax},
      {"340282356779733661637539395458142568448", halfway},  // the point itself
      {"340282356779733661637539395458142568449", halfway},
      {"3.4028235677973367e38", halfway},
      {"340282356779733661637539395458142568447", below},  // just below it: the double rounds up onto it
      {"3.4028235677973365e38", below},
      {"3.40282356779733650e+38", below},
      {"-3.4028235677973365E38", -below},
      {"3.4028235677973365D38", below},
      {" 3.4028235677973365e38", below},
      {"+3.4028235677973365e38", below},
      {"- 3.4028235677973365d+38", -below},
      {"3.4028235677973362e38", below},  // the double below the point, as it stands
      {"3.4028235677973370e38", above},  // and the one above it
      {"1e39", 1e39},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const size_t n = strlen(c.text);
    char copy[kFieldMax + 1] = {};
    memcpy(copy, c.text, n);
    double value = 0.0;
    ASSERT_TRUE(FieldNumber(copy, n, &value));
    EXPECT_EQ(Bits(value), Bits(c.value)) << std::hexfloat << value;
  }
}

}  // namespace

namespace {

// The decimal of the digits of m with a point before the last f of them,
// a digit at least before it.
std::string DecimalText(uint64_t m, int f, bool negative) {
  char digits[32];
  const int count = snprintf(digits, sizeof digits, "%0*llu", f + 1, static_cast<unsigned long long>(m));
  std::string text = negative ? "-" : "";
  text.append(digits, static_cast<size_t>(count - f));
  if (f > 0) {
    text += '.';
    text.append(digits + count - f, static_cast<size_t>(f));
  }
  return text;
}

uint64_t Pow5(int f) {
  uint64_t p = 1;
  for (int i = 0; i < f; ++i) p *= 5;
  return p;
}

// The values of m / 10^f for m above 2^53 that are hard to round: right
// between two doubles and one unit of m either side of that, and about a
// power of two (where the binary exponent steps), for each f.
std::vector<std::pair<uint64_t, int>> HardQuotients(std::mt19937_64 &rnd) {
  std::vector<std::pair<uint64_t, int>> cases;
  auto add = [&](unsigned __int128 m, int f) {
    if (m > (uint64_t{1} << 53) && m <= ~uint64_t{0}) cases.emplace_back(static_cast<uint64_t>(m), f);
  };
  for (int f = 0; f <= 19; ++f) {
    // Between the doubles K 2^(e-52) and (K + 1) 2^(e-52), K from 2^52 to
    // 2^53: (2K + 1) 2^(e-53) times 10^f, exact when e - 53 + f >= 0 (so
    // only for f up to 4), else its floor and ceiling.
    for (int e = 40; e <= 64; ++e)
      for (int i = 0; i < 200; ++i) {
        const uint64_t k = (uint64_t{1} << 52) + (i < 4 ? static_cast<uint64_t>(i) * ((uint64_t{1} << 52) - 1) / 3
                                                        : rnd() & ((uint64_t{1} << 52) - 1));
        const unsigned __int128 odd = static_cast<unsigned __int128>(2 * k + 1) * Pow5(f);
        const int shift = e - 53 + f;
        if (shift >= 0) {
          if (shift > 40) continue;
          const unsigned __int128 m = odd << shift;
          add(m, f), add(m - 1, f), add(m + 1, f);
        } else {
          const unsigned __int128 m = odd >> -shift;
          add(m, f), add(m + 1, f), add(m - 1, f), add(m + 2, f);
        }
      }
    // About 2^k.
    for (int k = -70; k <= 64; ++k) {
      unsigned __int128 m = Pow5(f);
      const int shift = k + f;
      if (shift < -70 || shift > 60) continue;
      m = shift >= 0 ? m << shift : m >> -shift;
      for (int d = -3; d <= 3; ++d) add(m + static_cast<unsigned __int128>(static_cast<__int128>(d)), f);
    }
    // The largest mantissas.
    for (uint64_t m : {~uint64_t{0}, ~uint64_t{0} - 1, uint64_t{9999999999999999999u}, uint64_t{10000000000000000000u},
                       (uint64_t{1} << 53) + 1, (uint64_t{1} << 53) + 2, (uint64_t{1} << 54) - 1, uint64_t{1} << 63})
      add(m, f);
  }
  return cases;
}

// The Eisel-Lemire step for m above 2^53 and a power 10^-f gives the C
// library's value to the bit: for random mantissas of every length up to
// 64 bits and of 17 and 19 digits, and for hard ones, with each f.
TEST(FieldNumber, QuotientsAsTheCLibraryRoundsThem) {
  std::mt19937_64 rnd(11);
  std::vector<std::pair<uint64_t, int>> cases = HardQuotients(rnd);
  ASSERT_GT(cases.size(), 40000u);
  for (int i = 0; i < 3000000; ++i) {
    uint64_t m;
    switch (i % 3) {
      case 0:  // 54 to 64 bits
        m = std::max(rnd() >> (rnd() % 11), (uint64_t{1} << 53) + 1);
        break;
      case 1:  // 17 digits
        m = 10000000000000000u + rnd() % 90000000000000000u;
        break;
      default:  // 19 digits
        m = 1000000000000000000u + rnd() % 9000000000000000000u;
        break;
    }
    cases.emplace_back(m, static_cast<int>(rnd() % 20));
  }
  int failures = 0;
  for (const auto &[m, f] : cases)
    for (bool negative : {false, true}) {
      const std::string text = DecimalText(m, f, negative);
      const uint64_t got = Bits(decimal::Quotient(m, f, negative)), want = fieldtest::StrtodBits(text);
      if (got != want && ++failures <= 10) ADD_FAILURE() << text << ": " << got << " for " << want;
    }
  EXPECT_EQ(failures, 0);
}

#if defined(__SSE2__)
// The decimal at p of n characters (with kSourceReadable bytes readable)
// read as the field runs read it with the digits in a word, and with SSSE3.
template <class Digits>
ZR_DECIMAL_INLINE bool ReadDecimal(const char *p, int n, double *value) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
  return decimal::PlainDecimal<Digits>(p, n, low, high, value);
}
bool WordDecimal(const char *p, int n, double *value) { return ReadDecimal<decimal::WordDigits>(p, n, value); }
// Compiled as the runs' loop for VectorDigits is.
__attribute__((target("ssse3,lzcnt"))) bool VectorDecimal(const char *p, int n, double *value) {
  return ReadDecimal<decimal::VectorDigits>(p, n, value);
}

// Both ways take every plain decimal that the word takes (the vector also
// more than 16 digits before the point), with the C library's value; they
// read only the decimal's own characters. Random decimals of up to 21
// digits, with digits, points and signs after them.
TEST(FieldNumber, PlainDecimalsReadWithAndWithoutSsse3) {
  if (!decimal::VectorDigitsUsable()) GTEST_SKIP() << "no SSSE3 or no LZCNT";
  std::mt19937 rnd(5);
  char buffer[32 + ByteStream::kSourceReadable];
  int vectorOnly = 0;
  for (int i = 0; i < 2000000; ++i) {
    const std::string number = fieldtest::RandomDecimal(rnd, i % 2 ? 21 : 19);
    const int n = static_cast<int>(number.size());
    if (n > 31) continue;
    static const char kAfter[] = "0123456789.-,";
    for (char &c : buffer) c = kAfter[rnd() % (sizeof kAfter - 1)];
    memcpy(buffer, number.data(), number.size());
    double word = 0.0, vector = 0.0;
    const bool byWord = WordDecimal(buffer, n, &word), byVector = VectorDecimal(buffer, n, &vector);
    SCOPED_TRACE(number);
    ASSERT_TRUE(byVector || !byWord);
    const uint64_t want = fieldtest::StrtodBits(number);
    if (byWord) {
      ASSERT_EQ(Bits(word), want);
    }
    if (byVector) {
      ASSERT_EQ(Bits(vector), want);
      vectorOnly += !byWord;
    }
  }
  EXPECT_GT(vectorOnly, 1000);
}
#endif

}  // namespace
