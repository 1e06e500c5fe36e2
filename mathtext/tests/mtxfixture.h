// The math text library loaded by name, over the recording IMA_TABLE
// double and the recording host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imadouble.h"
#include "zrtest.h"

namespace zrtest {

struct MtxApi {
  MtxInfoProc info;
  MtxInitProc init;
  MtxDoneProc done;
  MtxCloseContextProc closeContext;
  MtxTextOutProc textOut;
  MtxGetTextBoundsProc bounds;
  MtxGetTextExtentProc extent;
  MtxSetTabStopsProc setTabStops;
  int(WINAPI *wep)(int);
};

class MtxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrTestReset();
    host = std::make_unique<RecordingHost>();
    ima = std::make_unique<ImaDouble>();
    ASSERT_TRUE(Load());
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
    ima.reset();
    host.reset();
    ZrTestReset();
  }
  bool Load() {
    module = LoadLibrary((std::string(ZRTEST_BIN_DIR) + "/zrmath32.so").c_str());
    if (!module) return false;
    auto get = [&](const char *name) { return GetProcAddress(module, name); };
    api.info = reinterpret_cast<MtxInfoProc>(get("MTX_INFO"));
    api.init = reinterpret_cast<MtxInitProc>(get("MTX_INIT"));
    api.done = reinterpret_cast<MtxDoneProc>(get("MTX_DONE"));
    api.closeContext = reinterpret_cast<MtxCloseContextProc>(get("MTX_CLOSECONTEXT"));
    api.textOut = reinterpret_cast<MtxTextOutProc>(get("MTX_TEXTOUT"));
    api.bounds = reinterpret_cast<MtxGetTextBoundsProc>(get("MTX_GETTEXTBOUNDS"));
    api.extent = reinterpret_cast<MtxGetTextExtentProc>(get("MTX_GETTEXTEXTENT"));
    api.setTabStops = reinterpret_cast<MtxSetTabStopsProc>(get("MTX_SETTABSTOPS"));
    api.wep = reinterpret_cast<int(WINAPI *)(int)>(get("_WEP"));
    return api.info && api.init && api.done && api.closeContext && api.textOut && api.bounds && api.extent &&
           api.setTabStops && api.wep;
  }
  MTX_HANDLE Open() {
    CallerInfo caller = host->Caller("MathTest");
    return api.init(&caller, ima->table());
  }

  std::unique_ptr<RecordingHost> host;
  std::unique_ptr<ImaDouble> ima;
  HMODULE module = nullptr;
  MtxApi api{};
};

}  // namespace zrtest
