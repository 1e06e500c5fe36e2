// The number texts against those of every exact digit (formatreference.cpp,
// big integer arithmetic), byte for byte: under every format word, on
// random floats and doubles of every exponent, subnormals, zeros,
// integers, values right at a digit's half (ties) and next to it, and
// short decimals, whose shortest digits end in a 5; and the saved text of
// a float.

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <charconv>
#include <fstream>
#include <string>
#include <vector>

#include "format/numformat.h"
#include "format/tests/formatreference.h"
#include "zrtest.h"

namespace {

struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

float FloatOf(uint32_t bits) {
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

double DoubleOf(uint64_t bits) {
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

// A decimal of 1 to 10 digits, often ending in 5, at a random power of
// ten, read as a double (or a float): its shortest digits are often the
// decimal itself, so roundings at its last digit come to a 5 that the
// shortest digits cannot decide.
double ShortDecimal(Random &r, int lowest, int highest, bool asFloat) {
  char text[32];
  int n = 1 + r.Below(10);
  char *p = text;
  for (int i = 0; i < n; ++i) *p++ = static_cast<char>('0' + (i == 0 ? 1 + r.Below(9) : r.Below(10)));
  if (r.Below(2)) p[-1] = '5';
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, lowest + r.Below(highest - lowest + 1)).ptr;
  *p = '\0';
  return asFloat ? static_cast<double>(strtof(text, nullptr)) : strtod(text, nullptr);
}

// The kinds of value the texts are held to, the n-th of a run.
enum Kind { kAnyBits, kInteger, kDyadic, kNextToDyadic, kShortDecimal, kKinds };

float SomeFloat(Random &r, int kind) {
  switch (kind) {
    case kAnyBits: {  // every exponent, subnormals and zeros among them
      float f;
      do f = FloatOf(static_cast<uint32_t>(r.Next()));
      while (!isfinite(f));
      return f;
    }
    case kInteger:
      return static_cast<float>(static_cast<int64_t>(r.Next() >> (40 + r.Below(24))) * (r.Below(2) ? 1 : -1));
    case kDyadic:  // k / 2^j: its exact digits end in a 5, a tie for some digit count
      return ldexpf(static_cast<float>(r.Next() >> 40), -r.Below(40)) * (r.Below(2) ? 1.0f : -1.0f);
    case kNextToDyadic: {
      float f = ldexpf(static_cast<float>(r.Next() >> 40), -r.Below(40));
      return nextafterf(f, r.Below(2) ? INFINITY : 0.0f);
    }
    default: {
      float f;
      do f = static_cast<float>(ShortDecimal(r, -46, 38, true));
      while (!isfinite(f));
      return f * (r.Below(2) ? 1.0f : -1.0f);
    }
  }
}

double SomeDouble(Random &r, int kind) {
  switch (kind) {
    case kAnyBits: {
      double d;
      do d = DoubleOf(r.Next());
      while (!isfinite(d));
      return d;
    }
    case kInteger:
      return static_cast<double>(static_cast<int64_t>(r.Next() >> r.Below(64)) * (r.Below(2) ? 1 : -1));
    case kDyadic:
      return ldexp(static_cast<double>(r.Next() >> 11), -r.Below(80)) * (r.Below(2) ? 1 : -1);
    case kNextToDyadic:
      return nextafter(ldexp(static_cast<double>(r.Next() >> 11), -r.Below(80)), r.Below(2) ? INFINITY : 0);
    default: {
      double d;
      do d = ShortDecimal(r, -330, 308, false);
      while (!isfinite(d));
      return d * (r.Below(2) ? 1 : -1);
    }
  }
}

// Every format word that gives a text of its own: the digit count and
// the General, Exponential, Fixed, Currency, Thousands and Percent flags
// (the alignment bits play no part).
std::vector<WORD> FormatWords(WORD layouts) {
  std::vector<WORD> words;
  for (WORD flags = 0; flags < 64; ++flags) {
    WORD word = static_cast<WORD>(((flags & 1) ? WKSF_GENERAL : 0) | ((flags & 2) ? WKSF_EXPONENTIAL : 0) |
                                  ((flags & 4) ? WKSF_FIXED : 0) | ((flags & 8) ? WKSF_CURRENCY : 0) |
                                  ((flags & 16) ? WKSF_THOUSANDS : 0) | ((flags & 32) ? WKSF_PERCENT : 0));
    if ((word & (WKSF_GENERAL | WKSF_EXPONENTIAL)) != layouts) continue;
    for (WORD digits = 0; digits <= 15; ++digits) words.push_back(static_cast<WORD>(word | digits));
  }
  return words;
}

// `rounds` values of each kind under each word of the layouts (0 the
// fixed layout, or General, Exponential, or both), as floats and doubles.
void CompareAll(WORD layouts, int rounds, uint64_t seed) {
  const std::vector<WORD> words = FormatWords(layouts);
  Random r(seed);
  int failures = 0;
  for (int round = 0; round < rounds && failures < 20; ++round)
    for (int kind = 0; kind < kKinds; ++kind) {
      const double values[] = {SomeFloat(r, kind), SomeDouble(r, kind)};
      for (double v : values) {
        // Fixed layouts of huge values are long and slow to make by big
        // integers; a few of them are enough.
        if (layouts == 0 && fabs(v) > 1e40 && r.Below(16) != 0) continue;
        const WORD word = words[static_cast<size_t>(r.Below(static_cast<int>(words.size())))];
        const std::string want = reference::FormatNumberText(word, v), got = FormatNumberText(word, v);
        if (got != want) {
          ADD_FAILURE() << std::hex << "word 0x" << word << " value " << std::hexfloat << v << ": " << got
                        << " where the exact digits give " << want;
          ++failures;
        }
      }
    }
}

TEST(FormatNumberSameTexts, General) { CompareAll(WKSF_GENERAL, 100000, 1); }
TEST(FormatNumberSameTexts, Exponential) { CompareAll(WKSF_EXPONENTIAL, 100000, 2); }
TEST(FormatNumberSameTexts, GeneralAndExponential) { CompareAll(WKSF_GENERAL | WKSF_EXPONENTIAL, 50000, 3); }
TEST(FormatNumberSameTexts, FixedCurrencyThousandsAndPercent) { CompareAll(0, 100000, 4); }

// Every word once at the edges: zeros, the extremes of floats and
// doubles, their smallest subnormals, powers of ten and their neighbours.
TEST(FormatNumberSameTexts, EveryWordAtTheEdges) {
  std::vector<double> values = {0.0,     -0.0,         FLT_MAX, -FLT_MAX, FLT_MIN,   FLT_TRUE_MIN, DBL_MAX,
                                DBL_MIN, DBL_TRUE_MIN, 0.5,     1.5,      2.5,       0.05,         0.15,
                                0.25,    9.5,          99.5,    999999.5, 9999999.5, 0.95};
  for (int e = -40; e <= 40; ++e) {
    const double p = pow(10.0, e);
    values.insert(values.end(), {p, nextafter(p, 0), nextafter(p, INFINITY), static_cast<double>(static_cast<float>(p)),
                                 5 * p, 9.5 * p, 0.95 * p});
  }
  for (WORD layouts : {0, WKSF_GENERAL, WKSF_EXPONENTIAL, WKSF_GENERAL | WKSF_EXPONENTIAL})
    for (WORD word : FormatWords(layouts))
      for (double v : values) {
        for (double s : {v, -v})
          ASSERT_EQ(FormatNumberText(word, s), reference::FormatNumberText(word, s))
              << std::hex << "word 0x" << word << " value " << std::hexfloat << s;
      }
}

// A float's saved text: the General text of 7 to 9 digits that reads back.
TEST(FileNumberText, SameAsTheExactDigitsThatReadBack) {
  Random r(5);
  int failures = 0;
  char text[kNumberTextMax];
  for (int round = 0; round < 400000 && failures < 20; ++round) {
    const float v = SomeFloat(r, round % kKinds);
    const std::string want = reference::SheetNumberText(v);
    const std::string got(text, static_cast<size_t>(FileNumberChars(text, v)));
    if (got != want) {
      ADD_FAILURE() << "value " << std::hexfloat << v << ": " << got << " where the exact digits give " << want;
      ++failures;
    }
  }
  for (float v : {0.0f, -0.0f, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 16777215.0f, 16777216.0f, 1e-8f, INFINITY,
                  -INFINITY, NAN})
    EXPECT_EQ(std::string(text, static_cast<size_t>(FileNumberChars(text, v))), reference::SheetNumberText(v)) << v;
}

// The same texts worked out independently, by Python's decimal module on
// each value's exact binary value (data/check_format_texts.py), the saved
// texts' reading back decided there by exact fractions.
TEST(FormatNumberExactness, PythonsDecimalGivesTheSameTexts) {
  zrtest::TempDir dir;
  const std::string path = dir / "texts.tsv";
  std::ofstream out(path);
  Random r(6);
  char text[kNumberTextMax], value[64];
  std::vector<WORD> words;
  for (WORD layouts : {0, WKSF_GENERAL, WKSF_EXPONENTIAL, WKSF_GENERAL | WKSF_EXPONENTIAL})
    for (WORD word : FormatWords(layouts)) words.push_back(word);
  for (int i = 0; i < 40000; ++i) {
    const int kind = i % kKinds;
    double v = i % 2 ? static_cast<double>(SomeFloat(r, kind)) : SomeDouble(r, kind);
    const WORD word = words[static_cast<size_t>(r.Below(static_cast<int>(words.size())))];
    if (word < WKSF_GENERAL && fabs(v) > 1e40) v = ldexp(v, -200);  // fixed layouts of huge values are slow there
    snprintf(value, sizeof value, "%a", v);
    out << std::hex << word << '\t' << value << '\t' << FormatNumberText(word, v) << '\n';
  }
  for (int i = 0; i < 20000; ++i) {
    const float v = SomeFloat(r, i % kKinds);
    snprintf(value, sizeof value, "%a", static_cast<double>(v));
    out << "S\t" << value << '\t' << std::string(text, static_cast<size_t>(FileNumberChars(text, v))) << '\n';
  }
  out.close();
  std::string output;
  EXPECT_EQ(zrtest::RunCommand(
                "/usr/bin/python3 " ZRTEST_SOURCE_DIR "/worksheet/tests/data/check_format_texts.py " + path, &output),
            0)
      << output;
}

}  // namespace
