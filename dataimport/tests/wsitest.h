// Loading a worksheet import filter by name as its caller does, and a
// recording cell sink.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wsi.h"
#include "zrtest.h"

namespace wsitest {

// One record as the sink saw it, with its text copied.
struct Cell {
  DWORD kind;
  LONG row;
  LONG column;
  DWORD position;
  double number;
  std::string text;
  // begin record
  WORD component;
  void *context;
  DWORD sourceSize;
  WORD fileType;
};

// A cell as a test expects it: kind, row, column and value.
struct Expected {
  DWORD kind;
  LONG row;
  LONG column;
  double number;
  std::string text;
};
Expected Num(LONG row, LONG column, double value);
Expected Text(LONG row, LONG column, std::string text);
Expected Empty(LONG row, LONG column);

// "N r c value", "T r c [text]", "E r c", one a line.
std::string Describe(const std::vector<Expected> &cells);

// A filter loaded from build/bin by its upper-case system name and bound
// with version 4, with one instance open for a RecordingHost.
class Filter {
 public:
  explicit Filter(const char *systemName);  // "ZRWCSV32.DLL"
  ~Filter();
  Filter(const Filter &) = delete;
  Filter &operator=(const Filter &) = delete;

  bool ok() const { return instance != nullptr; }

  int ImportMemory(const std::string &text, WORD flags = WSIF_IMPORT, const char *name = "");
  // A null text pointer: the named file is read.
  int ImportMemoryBlock(const void *text, DWORD size, const char *path, WORD flags = WSIF_IMPORT);
  int ImportFile(const std::string &path, WORD flags = WSIF_IMPORT);

  // The cells between the begin and the end record, as expected cells.
  std::vector<Expected> Cells() const;
  std::vector<DWORD> Kinds() const;
  // The records of the last import.
  std::vector<Cell> records;
  // The sink's answer to each record, by its index; 1 by default.
  std::function<int(const Cell &cell, size_t index)> answer;
  // Each dialog the filter showed to the caller's hook, with the context
  // it was given; the hook answers `hookAnswer`.
  std::vector<HWND> hookedDialogs;
  std::vector<void *> hookedContexts;
  int hookAnswer = 1;
  ULONG_PTR userValue = 0x5A5A;
  ULONG_PTR seenUserValue = 0;
  HWND owner = nullptr;

  zrtest::RecordingHost host;
  zrtest::Bound lib;
  WSI_TABLE table{};
  void *instance = nullptr;

 private:
  static int WINAPI Sink(const WSI_CELLREC *record, ULONG_PTR userValue);
  static int WINAPI Hook(HWND dialog, void *context);
  int Run(const WSI_REQUEST &request, bool memory, const void *text, DWORD size);
};

// Open file descriptors of this process, to see that an import closes what it opens.
int OpenDescriptors();

}  // namespace wsitest

namespace wsitest {

// Writes a random data file with the csv module's reading of it beside
// (csvdiff.py), imports it with `filter` and checks every cell; `mode` is
// "csv", "text44" or "text9".
void CheckAgainstPython(Filter &filter, const char *mode, int seed, int rows);

}  // namespace wsitest
