// The typeface manager loaded by name, as the imaging system loads it,
// with the recording host, the test engines and the glyph cache library.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "testengine.h"
#include "zrcache.h"
#include "zrtest.h"
#include "zrtype.h"

namespace typemgrtest {

inline const std::string kManager = std::string(ZRTEST_BIN_DIR) + "/ZRTYPE32.DLL";
inline const std::string kTestBin = ZRTEST_TESTBIN_DIR;
constexpr const char *kMaker = "Zarnow Software";
constexpr const char *kEngines = "Font Engines";

class TypeMgr : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Load(kManager, "ZRT_INFO", ZRT_VERSION, ZRT_SLOTS));
    memcpy(&t, lib.table.data(), sizeof t);
  }
  void TearDown() override {
    if (inst) t.destroyInstance(inst);
    inst = nullptr;
  }

  // Lists an engine under `key`, found through WIN.INI at `file` of testbin/.
  void Engine(const char *key, const char *name, const std::string &file) {
    host.SetWinIni(kMaker, name, (kTestBin + "/" + file).c_str());
    host.SetProfile(kEngines, key, name);
  }
  void TwoEngines() {
    Engine("%comment", "NOTHING.DLL", "nothing.so");
    Engine("First", "ZFETESTA.DLL", "zfetesta.so");
    Engine("Second", "ZFETESTB.DLL", "zfetestb.so");
  }
  void Faces(const char *engine, const std::vector<std::string> &faces) {
    for (size_t i = 0; i < 8; ++i) {
      std::string key = "Face" + std::to_string(i);
      host.SetWinIni(engine, key.c_str(), i < faces.size() ? faces[i].c_str() : nullptr);
    }
  }
  void Open(const char *app = "ZrTest") {
    info = host.Caller(app);
    inst = t.createInstance(&info);
    ASSERT_NE(inst, nullptr);
  }
  void Close() {
    EXPECT_EQ(t.destroyInstance(inst), 1);
    inst = nullptr;
  }
  std::vector<TypefaceRecord> List() {
    std::vector<TypefaceRecord> r(t.getTypefaces(inst, nullptr) / 64);
    if (!r.empty()) {
      EXPECT_EQ(t.getTypefaces(inst, r.data()), r.size());
    }
    return r;
  }
  std::vector<zrtest::Report> Heard(WORD id) const {
    std::vector<zrtest::Report> out;
    for (const zrtest::Report &r : host.Texts())
      if (r.id == id) out.push_back(r);
    return out;
  }
  // A counter of a test engine the manager has loaded.
  int Calls(const char *module, TestEngineCall call) {
    HMODULE m = GetModuleHandle(module);
    if (m == nullptr) return -1;
    return reinterpret_cast<TestEngineCallsProc>(GetProcAddress(m, "ZfeTestCalls"))(call);
  }
  static bool Loaded(const char *module) { return GetModuleHandle(module) != nullptr; }

  zrtest::RecordingHost host;
  zrtest::Bound lib;
  ZRT_TABLE t{};
  CallerInfo info{};
  void *inst = nullptr;
};

}  // namespace typemgrtest
