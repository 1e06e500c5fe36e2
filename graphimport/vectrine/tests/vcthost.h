// A host of zrivct32 loaded by name: its table copy with a recording sink,
// one caller instance, an owner window, and the records as the sink saw
// them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zri.h"
#include "zrtest.h"

namespace vcttest {

struct Seen {
  DWORD type = 0;
  DWORD position = 0;
  LineAttr line{};
  std::vector<double> points;
  double x = 0, y = 0, height = 0, widthFactor = 0, angle = 0;
  std::string face, text;
  WORD style = 0, pitchFamily = 0, alignment = 0, mask = 0;
  FillAttr fill{};
  bool hasExtents = false;
  ImportExtents extents{};
};

// The pen number (1 to 16) of a built-in pen's line block, 0 for another.
int BuiltinPenNumber(const LineAttr &line);

class VctHost {
 public:
  // `module`: the filter's file; by default the build's.
  explicit VctHost(const std::string &module = "");
  ~VctHost();
  bool ok() const { return instance != nullptr; }

  int Import(const std::string &path, WORD flags = ZRIF_IMPORT, const char *options = nullptr);
  int ImportMemory(const std::string &bytes, WORD flags = ZRIF_IMPORT, const char *options = nullptr);
  // The records in the fixtures' words (plotgen.py's format).
  std::string Describe(int result) const;
  std::vector<UINT> Heard() const;
  std::string Setting(const char *key) const;
  void Set(const char *key, const char *value) { host.SetProfile("Options,ZRIVCT", key, value); }

  zrtest::RecordingHost host;
  zrtest::Bound lib;
  ZRI_TABLE table{};
  void *instance = nullptr;
  HWND owner = nullptr;
  zrtest::TempDir dir;
  std::vector<Seen> records;
  std::function<int(const ZRI_RECORD &)> onRecord;
  int Record(const ZRI_RECORD &r);
};

// Where the build's modules and this folder's fixtures are.
std::string ModulePath(const char *file);
std::string FixturePath(const std::string &name);
// Lines of two record descriptions compared with a tolerance for numbers.
void ExpectSameRecords(const std::string &expected, const std::string &actual, double tolerance = 1e-6);

}  // namespace vcttest
