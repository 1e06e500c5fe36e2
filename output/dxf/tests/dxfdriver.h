// The test driver of the DXF processor: it loads zrodxf32 by name, binds
// ZRO_INFO and calls the table as the imaging system will, with a fixture
// IMA_TABLE of its own (the matrix operations, scripted user line styles
// and font metrics), and reads the groups of the files written.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ima.h"
#include "win/test.h"
#include "win/win.h"
#include "zro.h"
#include "zrtest.h"

namespace dxftest {

// One group of a DXF file: its code and its value as text (reals of a
// binary file as "%.9g", integers in decimal).
struct Group {
  int code;
  std::string value;
  bool operator==(const Group &o) const { return code == o.code && value == o.value; }
};
std::ostream &operator<<(std::ostream &os, const Group &g);

// The type of a group code's value.
enum class ValueType { kString, kReal, kInt };
ValueType TypeOf(int code);

// The groups of an ASCII file (CR LF line ends required) or a binary one
// (the sentinel first); false when the bytes are not a whole file.
bool ParseDxf(const std::string &bytes, std::vector<Group> *groups, std::string *error);
// The groups from the first one with `code` and `value` up to the next
// group with code 0 (not included).
std::vector<Group> EntityAt(const std::vector<Group> &groups, size_t at);
// The positions of the groups (0, `name`).
std::vector<size_t> Find(const std::vector<Group> &groups, const std::string &name);

// The fixture's imaging system: the matrix operations of the imaging
// system, user line styles and font metrics as a test sets them.
struct FixtureIma {
  static IMA_TABLE Table();
  static std::vector<LineStyleDef> styles;
  static float styleScale;
  static bool metricsOk;
  static ImaFontMetrics metrics;
  static void Reset();
};

class DxfTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The reports the host heard, as "id:flags".
  std::vector<std::string> Heard() const;
  const ZRO_TABLE &T() const { return *table; }

  // An export of the page (0, 0)-(1000, 800) at resolution 100, scale 1,
  // origin (0, 800), target (0, 8, 10, 0): device (x, y) is drawing
  // (x / 100, (800 - y) / 100).
  HODC Export(const char *options = nullptr, const std::string &name = "out.dxf");
  // Closes the export and reads its groups.
  std::vector<Group> Close(HODC odc, LONG_PTR expected = 1);
  std::string Path(const std::string &name = "out.dxf") const { return dir / name; }

  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  zrtest::Bound dxf;
  const ZRO_TABLE *table = nullptr;
  ZRO_TABLE copy{};
  IMA_TABLE ima{};
  void *instance = nullptr;
  ExportParams request{};
};

// Default options for most tests: ASCII, everything written.
constexpr const char *kAllGroups = "Defaults=1,AllStylesSame=0,AllTextToLines=0";

}  // namespace dxftest
