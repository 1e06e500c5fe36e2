// The test driver of the CGM processor: it loads zrocgm32 by name, binds
// ZRO_INFO and calls the table as the imaging system will, with a test
// IMA_TABLE whose font metrics (slot 87) the test scripts, and reads the
// files with the decoder of the tests (cgmdecode.py).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ima.h"
#include "win/test.h"
#include "win/win.h"
#include "zro.h"
#include "zrtest.h"

namespace cgmtest {

using Bytes = std::vector<unsigned char>;

// The metrics slot 87 answers; `metricsOk` false makes it fail.
extern ImaFontMetrics gMetrics;
extern bool gMetricsOk;
extern int gMetricsCalls;

// The decoder's lines for a file; a file it cannot read whole fails the
// test that asked.
std::vector<std::string> Decode(const std::string &file);
// The lines between BEGIN_PICTURE_BODY and END_PICTURE.
std::vector<std::string> Body(const std::vector<std::string> &lines);
// The lines of the elements named `name`.
std::vector<std::string> Only(const std::vector<std::string> &lines, const std::string &name);
// 16-bit big-endian words of bytes, for the golden tables.
Bytes Words(std::initializer_list<unsigned> words);

class CgmTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;
  void Open(const char *appName);

  // The reports the host heard, as "id:flags".
  std::vector<std::string> Heard() const;
  const ZRO_TABLE &T() const { return *table; }

  // An export to `name` in the test folder of the page (0, 0)-(2000, 1500)
  // at 1000 units an inch.
  HODC Export(const std::string &name = "out.cgm", DWORD flags = 0, const char *options = nullptr);
  // The bytes of the picture body of a file written by Export with the
  // same application name.
  Bytes BodyBytes(const std::string &file);
  std::string Path(const std::string &name) const { return dir / name; }

  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  zrtest::Bound cgm;
  const ZRO_TABLE *table = nullptr;
  ZRO_TABLE copy{};
  IMA_TABLE ima{};
  void *instance = nullptr;
  ExportParams request{};
  size_t startSize = 0;  // the metafile's start up to its picture body
};

}  // namespace cgmtest
