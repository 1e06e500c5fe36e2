// The binding handshake of every plug-in kind, through real loads by an
// upper-case ".DLL" name.

#include <gtest/gtest.h>
#include <string.h>

#include "kinds.h"

using namespace zrtest;

namespace {

class Handshake : public ::testing::TestWithParam<PluginKind> {
 protected:
  RecordingHost host;
};

TEST_P(Handshake, TableOfVersionFlagsAndBuffer) {
  const PluginKind &k = GetParam();
  HMODULE module = LoadLibrary(PluginPath(k).c_str());
  ASSERT_NE(module, nullptr);
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module, k.exportName));
  ASSERT_NE(info, nullptr);

  for (bool sameVersion : {true, false}) {
    for (WORD flags = 0; flags <= 3; ++flags) {
      for (bool withBuffer : {true, false}) {
        SCOPED_TRACE(testing::Message() << "same=" << sameVersion << " flags=" << flags << " buffer=" << withBuffer);
        ModuleInfo mi;
        memset(&mi, 0xEE, sizeof mi);
        strcpy(mi.name, "untouched");
        mi.versionAsked = sameVersion ? k.version : static_cast<WORD>(k.version - 1);
        mi.flags = flags;
        std::vector<void *> table(k.slots + 1, reinterpret_cast<void *>(0x1));
        int result = info(&mi, withBuffer ? table.data() : nullptr);

        EXPECT_EQ(mi.versionGiven, k.version);  // written whatever was asked
        if (!sameVersion) {
          EXPECT_EQ(result, 0);
          EXPECT_STREQ(mi.name, "untouched");
          EXPECT_EQ(mi.component, 0xEEEE);
          EXPECT_EQ(table[0], reinterpret_cast<void *>(0x1));
          continue;
        }
        EXPECT_EQ(result, 1);
        const char *name = flags & MI_DISPLAYNAME ? k.display : flags & MI_INTERNALNAME ? k.internal : "untouched";
        EXPECT_STREQ(mi.name, name);
        EXPECT_EQ(mi.kind, k.kindWord);
        EXPECT_EQ(mi.component, k.component);
        EXPECT_EQ(mi.componentClass, k.componentClass);
        EXPECT_EQ(mi.tableSize, k.slots * sizeof(void *));
        if (withBuffer) {
          EXPECT_NE(table[0], nullptr);
          EXPECT_NE(table[1], nullptr);
          EXPECT_EQ(table[2], reinterpret_cast<void *>(info));  // slot 2 is the export itself
          // The whole table is copied, to its last slot: the test plug-in
          // fills slots 0 to kProfilePath and leaves the rest null.
          for (size_t slot = kProfilePath + 1; slot < k.slots; ++slot) EXPECT_EQ(table[slot], nullptr) << slot;
          EXPECT_NE(table[kProfilePath], reinterpret_cast<void *>(0x1));
          EXPECT_EQ(table[k.slots], reinterpret_cast<void *>(0x1));  // nothing past the table
        } else {
          EXPECT_EQ(table[0], reinterpret_cast<void *>(0x1));
        }
      }
    }
  }
  EXPECT_EQ(info(nullptr, nullptr), 0);
  FreeLibrary(module);
}

TEST_P(Handshake, MissingNameStrings) {
  const PluginKind &k = GetParam();
  Bound lib;
  ASSERT_TRUE(lib.Load(PluginPath(k), k.exportName, k.version, k.slots));
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(lib.module, k.exportName));

  // A display name that cannot be loaded refuses the binding that asks for it.
  ZrTestHideString(k.file, k.displayId);
  ModuleInfo mi{};
  mi.versionAsked = k.version;
  mi.flags = MI_DISPLAYNAME;
  EXPECT_EQ(info(&mi, nullptr), 0);
  mi.flags = 0;
  EXPECT_EQ(info(&mi, nullptr), 1);
  ZrTestShowStrings();
  lib.Unload();

  // Without its internal name the library does not load at all.
  ZrTestHideString(k.file, k.internalId);
  EXPECT_EQ(LoadLibrary(PluginPath(k).c_str()), nullptr);
  ZrTestShowStrings();
}

TEST_P(Handshake, AttachHookRefusalMeansNoLoad) {
  const PluginKind &k = GetParam();
  host.SetWinIni("ZrTestPlugin", "FailAttach", "1");
  EXPECT_EQ(LoadLibrary(PluginPath(k).c_str()), nullptr);
  host.SetWinIni("ZrTestPlugin", "FailAttach", nullptr);
  HMODULE module = LoadLibrary(PluginPath(k).c_str());
  EXPECT_NE(module, nullptr);
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Handshake, ::testing::ValuesIn(kPluginKinds),
                         [](const auto &info) { return std::string(info.param.internal); });

TEST(Handshake, OneAttachPerFileWhateverTheSpelling) {
  RecordingHost host;
  const PluginKind &k = kPluginKinds[0];
  HMODULE a = LoadLibrary(PluginPath(k).c_str());
  HMODULE b = LoadLibrary((std::string(ZRTEST_TESTBIN_DIR) + "/zritest32.so").c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // One instance made through the first handle is seen through the second:
  // the library was attached once.
  Bound lib;
  ASSERT_TRUE(lib.Load(PluginPath(k), k.exportName, k.version, k.slots));
  void *inst = lib.Open(host.Caller());
  auto created = reinterpret_cast<int(WINAPI *)()>(lib.table[kCreatedCount]);
  EXPECT_EQ(created(), 1);
  EXPECT_EQ(lib.Close(inst), 1);
  FreeLibrary(a);
  FreeLibrary(b);
}

}  // namespace
