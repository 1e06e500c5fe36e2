// Unit tests of the worksheet's code, linked into the test program: a host
// instance made through the library's own entry, and one current document.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cells/cells.h"
#include "cells/memory.h"
#include "context.h"
#include "entries.h"
#include "tables.h"
#include "zrtest.h"

class UnitSheet : public ::testing::Test {
 public:
  static constexpr WKSKEY kKey = 7;

  void SetUp() override {
    gWks.module = GetModuleHandle(nullptr);  // the program holds the string table
    record_.hostKey = kKey;
    record_.appName = "UnitHost";
    record_.profilePath = host.profile().c_str();
    record_.callback = zrtest::RecordingHost::Callback();
    ASSERT_EQ(WksInitEntry(&record_, &table_), 1);
    handle = wksCreate(kKey);
    doc = DocFromHandle(handle);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PushWksDoc(doc), 1);
    host.Clear();
  }

  void TearDown() override {
    WksFailAllocations(0, 0);
    WksDetach();
  }

  int Set(LONG row, LONG column, float value) { return SetCell(row, column, &value, WKS_NUMBER); }
  int SetText(LONG row, LONG column, const char *text) { return SetCell(row, column, text, WKS_TEXT); }
  int Clear(LONG row, LONG column) { return SetCell(row, column, nullptr, WKS_EMPTY); }
  float Number(LONG row, LONG column) {
    float v = -1;
    EXPECT_EQ(GetCell(row, column, &v, sizeof v), WKS_NUMBER) << row << "," << column;
    return v;
  }
  std::string Text(LONG row, LONG column) {
    char buffer[256] = "";
    EXPECT_EQ(GetCell(row, column, buffer, sizeof buffer), WKS_TEXT) << row << "," << column;
    return buffer;
  }
  struct Extents {
    LONG c1, r1, c2, r2;
    bool operator==(const Extents &) const = default;
  };
  Extents Used() const { return {doc->firstColumn, doc->firstRow, doc->lastColumn, doc->lastRow}; }
  static constexpr Extents kEmpty = {WKS_EMPTY_FIRST, WKS_EMPTY_FIRST, WKS_EMPTY_LAST, WKS_EMPTY_LAST};
  bool Modified() const { return doc->flags & kDocModified; }
  WksColumn &Column(int c) { return doc->columns[c]; }

  zrtest::RecordingHost host;
  WksInitRec record_{};
  WKS_TABLE table_{};
  HWKS handle = nullptr;
  WksDoc *doc = nullptr;
};

inline std::ostream &operator<<(std::ostream &os, const UnitSheet::Extents &e) {
  return os << "(" << e.c1 << ", " << e.r1 << ", " << e.c2 << ", " << e.r2 << ")";
}
