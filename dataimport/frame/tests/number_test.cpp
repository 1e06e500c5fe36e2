// The number test's conversions on decimals that are hard to convert: each
// value is the C library's to the bit, read from the field's copy, where it
// stands in the source, and by the fast reading of plain decimals, which
// takes every plain decimal of up to 19 digits.

#include <gtest/gtest.h>
#include <string.h>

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

}  // namespace
