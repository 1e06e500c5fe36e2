// A host of the drawing-text import filter zritxt32, loaded by name: its
// table copy with a recording record sink, one caller instance, an owner
// window, and drawing files in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zri.h"
#include "zrtest.h"

namespace zritest {

// One record as the sink saw it.
struct Seen {
  DWORD type;
  DWORD position;
  std::vector<double> points;  // polylines and rectangles (left, top, right, bottom)
  std::string text;            // text records
  ZriColor color;              // the line colour, or the text colour
};

// A drawing of every kind of command: 4 records between begin and end.
extern const char *const kDrawing;

class ImportTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  int Import(WORD flags, const std::string &path, const char *options = nullptr);
  int ImportMemory(WORD flags, const std::string &name, const std::string *bytes, const char *options = nullptr);
  std::string Write(const std::string &name, const std::string &bytes) { return dir.Write(name, bytes); }
  std::vector<DWORD> Types() const;
  // Ids of the reports the host heard (phase 2).
  std::vector<UINT> Heard() const;
  // Open descriptors of this process on the file.
  static int OpenHandles(const std::string &path);
  int Record(const ZRI_RECORD &record);

  zrtest::RecordingHost host;
  zrtest::Bound lib;
  ZRI_TABLE table{};
  void *instance = nullptr;
  HWND owner = nullptr;
  zrtest::TempDir dir;
  std::vector<Seen> records;
  void *context = nullptr;  // of the last begin record
  // Runs for each record before it is recorded; its answer is the sink's.
  std::function<int(const ZRI_RECORD &)> onRecord;
};

}  // namespace zritest
