#include "imafixture.h"

#include "win/win.h"

namespace imatest {

void Imaging::SetUp() {
  host.SetWinIni("Zarnow Software", "ZROREC32.DLL", ZRTEST_TESTBIN_DIR "/zrorec32.so");
  host.SetWinIni("Zarnow Software", "ZRTYPE32.DLL", ZRTEST_TESTBIN_DIR "/zrtscr32.so");
  // Held by the test, so that their state outlives what the imaging system frees.
  recorder = LoadLibrary(ZRTEST_TESTBIN_DIR "/zrorec32.so");
  script = LoadLibrary(ZRTEST_TESTBIN_DIR "/zrtscr32.so");
  ASSERT_NE(recorder, nullptr);
  ASSERT_NE(script, nullptr);
  rec = reinterpret_cast<RecStateProc>(GetProcAddress(recorder, "ZroRecState"))();
  tm = reinterpret_cast<ScriptStateProc>(GetProcAddress(script, "ZrtScriptState"))();
  imaging = LoadLibrary(ZRTEST_BIN_DIR "/zrimag32.so");
  ASSERT_NE(imaging, nullptr);
  getInfo = reinterpret_cast<InfoExportProc>(GetProcAddress(imaging, "ImaGetInfo"));
  Processors({{"Recorder", "ZROREC32.DLL N rec"}});
  // The table, for the slots a test calls after a failed open.
  ASSERT_EQ(Open(), 1);
  Close();
  Forget();
  rec->infoCalls = 0;
  host.Clear();
}

void Imaging::TearDown() {
  Close();
  if (imaging) FreeLibrary(imaging);
  // Nothing the imaging system loaded is left behind it.
  if (rec) {
    EXPECT_EQ(rec->liveInstances, 0);
  }
  if (tm) {
    EXPECT_EQ(tm->liveInstances, 0);
    EXPECT_EQ(tm->openContexts, 0);
  }
  if (recorder) FreeLibrary(recorder);
  if (script) FreeLibrary(script);
  EXPECT_EQ(GetModuleHandle("zrorec32.so"), nullptr);
  EXPECT_EQ(GetModuleHandle("zrtscr32.so"), nullptr);
}

void Imaging::Processors(const std::vector<std::pair<std::string, std::string>> &entries) {
  WritePrivateProfileString("Output Processors", nullptr, nullptr, host.profile().c_str());
  for (const auto &[key, value] : entries)
    WritePrivateProfileString("Output Processors", key.c_str(), value.c_str(), host.profile().c_str());
}

int Imaging::Open() { return Open(host.Caller()); }

int Imaging::Open(const CallerInfo &caller) {
  auto init = reinterpret_cast<int(WINAPI *)(const CallerInfo *, void *)>(GetProcAddress(imaging, "ImaInit"));
  int result = init(&caller, &ima);
  open = result == 1;
  return result;
}

void Imaging::Close() {
  if (open) {
    EXPECT_EQ(ima.term(), 1);
  }
  open = false;
}

std::vector<RecCall> Imaging::Calls(int slot) const {
  std::vector<RecCall> out;
  for (int i = 0; i < rec->callCount; ++i)
    if (rec->calls[i].slot == slot) out.push_back(rec->calls[i]);
  return out;
}

std::vector<zrtest::Report> Imaging::Texts(WORD id) const {
  std::vector<zrtest::Report> out;
  for (const zrtest::Report &r : host.Texts())
    if (r.id == id) out.push_back(r);
  return out;
}

int Imaging::CountReports(WORD id) const { return static_cast<int>(Texts(id).size()); }

}  // namespace imatest
