// The imaging system loaded by name, opened with the recording output
// processor (native unless a test says otherwise) and the scripted
// typeface manager, both reached through their WIN.INI entries.
#pragma once

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "ima.h"
#include "recorder.h"
#include "zrtest.h"

namespace imatest {

class Imaging : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The profile's "Output Processors" section: one key = value a line.
  void Processors(const std::vector<std::pair<std::string, std::string>> &entries);
  // ImaInit with the host's caller info; the table lands in `ima`.
  int Open();
  int Open(const CallerInfo &caller);
  void Close();

  // The recorder's calls of `slot` since the last Forget().
  std::vector<RecCall> Calls(int slot) const;
  void Forget() { rec->callCount = 0; }
  // Reports with `id` that reached the text phase.
  std::vector<zrtest::Report> Texts(WORD id) const;
  int CountReports(WORD id) const;

  zrtest::RecordingHost host;
  HMODULE imaging = nullptr;
  HMODULE recorder = nullptr;
  HMODULE script = nullptr;
  RecState *rec = nullptr;
  ScriptState *tm = nullptr;
  IMA_TABLE ima{};
  bool open = false;
  InfoExportProc getInfo = nullptr;
};

}  // namespace imatest
