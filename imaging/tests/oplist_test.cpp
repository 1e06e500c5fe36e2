// The processor list and the text-path words as ReadOPList leaves them in
// an instance, read with the strings of the built module.

#include <string.h>

#include "gtest/gtest.h"
#include "imaging.h"
#include "zrtest.h"

namespace {

class OpList : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibrary(ZRTEST_BIN_DIR "/zrimag32.so");
    ASSERT_NE(module, nullptr);
    ima::G().module = module;
    instance = ima::ImaInstance{};
    instance.magic = ima::kInstanceMagic;
    strcpy(instance.profilePath, host.profile().c_str());
  }
  void TearDown() override {
    ima::FreeOPList(&instance);
    ima::G().module = nullptr;
    FreeLibrary(module);
  }
  void Set(const char *section, const char *key, const char *value) { host.SetProfile(section, key, value); }
  zrtest::RecordingHost host;
  HMODULE module = nullptr;
  ima::ImaInstance instance;
};

TEST_F(OpList, TextPathWordsAreReadUnderTheFinalOrder) {
  Set("Output Processors", "First", "A.DLL F a");
  Set("Output Processors", "Second", "B.DLL");
  Set("Output Processors", "Native", "C.DLL N c");
  Set("ZRIMAGE", "Native:Window:Text", "32768");
  Set("ZRIMAGE", "Native:File:Text", "5");
  Set("ZRIMAGE", "First:Printer:Text", "65537");  // the low 16 bits: 1
  Set("ZRIMAGE", "First:Bitmap:Text", "0");       // 0 is no word
  ASSERT_EQ(ima::ReadOPList(&instance), 1);
  ASSERT_EQ(instance.processorCount, 3);
  // A swap, not a rotation: the native entry and entry 0 change places.
  EXPECT_STREQ(instance.processors[0].descriptor.displayName, "Native");
  EXPECT_STREQ(instance.processors[1].descriptor.displayName, "Second");
  EXPECT_STREQ(instance.processors[2].descriptor.displayName, "First");
  EXPECT_EQ(instance.processors[0].flags, ima::kOpNative);
  EXPECT_STREQ(instance.processors[1].descriptor.formatKey, "???");
  struct Case {
    int entry;
    WORD presence;
    WORD words[5];
  } cases[] = {
      {0, 0x11, {0x8000, 0, 0, 0, 5}},
      {1, 0, {0, 0, 0, 0, 0}},
      {2, 0x02, {0, 1, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(instance.textPaths[c.entry].presence, c.presence);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(instance.textPaths[c.entry].words[k], c.words[k]) << k;
  }
}

TEST_F(OpList, EntriesAsATable) {
  struct Case {
    const char *value;
    bool ok;
    const char *file, *extension;
    DWORD flags;
  } cases[] = {
      {"file", true, "file", "???", 0},
      {"file N", true, "file", "???", ima::kOpNative},
      {"file f ext", true, "file", "ext", 0},
      {"file;n;dxf;extra", true, "file", "dxf", ima::kOpNative},
      {"  file ; ; F ;; ext  ", true, "file", "ext", 0},  // runs of separators are one
      {";file;N", true, "file", "???", ima::kOpNative},
      {"file\tn\tx", true, "file", "x", ima::kOpNative},
      {"", false, "", "", 0},
      {" ;; ", false, "", "", 0},
      {"file Q", false, "", "", 0},
      {"file NF", false, "", "", 0},
      {"file Native", false, "", "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    ima::OpEntry entry{};
    EXPECT_EQ(ima::ParseOPEntry(c.value, &entry), c.ok);
    if (!c.ok) continue;
    EXPECT_STREQ(entry.descriptor.libraryFile, c.file);
    EXPECT_STREQ(entry.descriptor.formatKey, c.extension);
    EXPECT_EQ(entry.flags, c.flags);
  }
  const std::string file255(255, 'f'), file256(256, 'f');
  ima::OpEntry entry{};
  EXPECT_TRUE(ima::ParseOPEntry(file255.c_str(), &entry));
  EXPECT_EQ(entry.descriptor.libraryFile, file255);
  EXPECT_FALSE(ima::ParseOPEntry(file256.c_str(), &entry));
  EXPECT_FALSE(ima::ParseOPEntry(("f F " + file256).c_str(), &entry));
  EXPECT_FALSE(ima::ParseOPEntry(std::string(336, 'v').c_str(), &entry));
}

}  // namespace
