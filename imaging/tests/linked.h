// The library's code linked into a test program, opened with the
// recording processor and the scripted typeface manager, with one window
// device context: its records can be read and its internal operations
// called directly.
#pragma once

#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "gtest/gtest.h"
#include "imaging.h"
#include "recorder.h"
#include "zrmem/zrmem.h"
#include "zrtest.h"

namespace ima {
int InitEntry(const CallerInfo *ci, void *tableBuffer);
}

namespace imatest {

class Internals : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetWinIni("Zarnow Software", "ZROREC32.DLL", ZRTEST_TESTBIN_DIR "/zrorec32.so");
    host.SetWinIni("Zarnow Software", "ZRTYPE32.DLL", ZRTEST_TESTBIN_DIR "/zrtscr32.so");
    host.SetProfile("Output Processors", "Recorder", "ZROREC32.DLL N");
    recorder = LoadLibrary(ZRTEST_TESTBIN_DIR "/zrorec32.so");
    script = LoadLibrary(ZRTEST_TESTBIN_DIR "/zrtscr32.so");
    ASSERT_NE(recorder, nullptr);
    ASSERT_NE(script, nullptr);
    rec = reinterpret_cast<RecStateProc>(GetProcAddress(recorder, "ZroRecState"))();
    tm = reinterpret_cast<ScriptStateProc>(GetProcAddress(script, "ZrtScriptState"))();
    // The strings and the folder of the built module.
    module = LoadLibrary(ZRTEST_BIN_DIR "/zrimag32.so");
    ASSERT_NE(module, nullptr);
    ima::G() = ima::Globals{};
    ima::G().module = module;
    CallerInfo caller = host.Caller();
    ASSERT_EQ(ima::InitEntry(&caller, &table), 1);
    zdcHandle = ImaCreateWindowZDC(nullptr, 0, 0);
    zdc = ima::CheckZdc(zdcHandle, __LINE__);
    ASSERT_NE(zdc, nullptr);
    rec->callCount = 0;
  }
  void TearDown() override {
    if (ima::CurrentInstance()) {
      EXPECT_EQ(ImaTerm(), 1);
    }
    EXPECT_EQ(tm->openContexts, 0);
    EXPECT_EQ(rec->liveOdcs, 0);
    ima::G() = ima::Globals{};
    FreeLibrary(module);
    FreeLibrary(recorder);
    FreeLibrary(script);
  }
  // Realises nothing: opens the font context a realised text state holds.
  void OpenFont() {
    zdc->text.fontContext =
        ima::G().typeTable.openFontContext(ima::CurrentInstance()->typeInstance, &zdc->text.request);
    ASSERT_NE(zdc->text.fontContext, nullptr);
  }
  ima::ClipNode *Chain(float tag) {
    struct Node {
      ima::ClipNode link;
      float tag;
    };
    auto *node = static_cast<Node *>(MemAlloc(sizeof(Node)));
    node->link.next = nullptr;
    node->tag = tag;
    return &node->link;
  }
  static float Tag(const ima::ClipNode *node) { return *reinterpret_cast<const float *>(node + 1); }
  int Calls(int slot) const {
    int n = 0;
    for (int i = 0; i < rec->callCount; ++i) n += rec->calls[i].slot == slot;
    return n;
  }
  // The points each call of `slot` was given, in call order.
  std::vector<std::vector<POINT>> Drawn(int slot) const {
    std::vector<std::vector<POINT>> out;
    for (int i = 0; i < rec->callCount; ++i) {
      const RecCall &c = rec->calls[i];
      if (c.slot != slot) continue;
      EXPECT_GE(c.pointCount, 0) << "the recorder's point store is full";
      out.emplace_back(rec->points + c.firstPoint, rec->points + c.firstPoint + std::max(c.pointCount, 0));
    }
    return out;
  }
  // The slots called since the last Forget(), in order.
  std::vector<int> Slots() const {
    std::vector<int> out;
    for (int i = 0; i < rec->callCount; ++i) out.push_back(rec->calls[i].slot);
    return out;
  }
  void Forget() { rec->callCount = 0; }
  // Calls that must fail with one report of `report` and reach no slot of the processor.
  struct Refusal {
    const char *name;
    std::function<int()> call;
    WORD report;
  };
  void ExpectRefused(const std::vector<Refusal> &cases) {
    for (const Refusal &c : cases) {
      SCOPED_TRACE(c.name);
      host.Clear();
      Forget();
      EXPECT_EQ(c.call(), 0);
      EXPECT_EQ(Reports(c.report), 1);
      EXPECT_EQ(rec->callCount, 0);
    }
  }
  int Reports(WORD id) const {
    int n = 0;
    for (const zrtest::Report &r : host.Texts()) n += r.id == id;
    return n;
  }

  zrtest::RecordingHost host;
  HMODULE module = nullptr, recorder = nullptr, script = nullptr;
  RecState *rec = nullptr;
  ScriptState *tm = nullptr;
  IMA_TABLE table{};
  IMA_ZDC zdcHandle = nullptr;
  ima::Zdc *zdc = nullptr;
};

}  // namespace imatest
