// The pen table: values of the profile and the options string, their
// faults, the write-back and its re-reading (also by Python's INI reader),
// and the symbol engine's faces for texts.

#include <gtest/gtest.h>
#include <string.h>

#include "vcthost.h"

using namespace vcttest;

namespace {

const std::string kPen2Line = "SP 2\nMA 0 0\nPA 1 1\n";

class Pens : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vct.ok()); }
  LineAttr Pen2(const char *options = nullptr, int *result = nullptr) {
    int r = vct.ImportMemory(kPen2Line, ZRIF_IMPORT, options);
    if (result) *result = r;
    return vct.records.size() > 1 ? vct.records[1].line : LineAttr{};
  }
  VctHost vct;
};

struct PenCase {
  const char *value;
  int result;
  std::vector<UINT> heard;
  int red, green, blue, style;
  double width;
  std::vector<float> dashes;
};

TEST_F(Pens, ValuesToPens) {
  const PenCase cases[] = {
      {"255;0;0;0;0.1;0", 1, {}, 255, 0, 0, 0, 0.1, {}},
      {"300;-5;7.9;2;0;0", 1, {}, 255, 0, 7, 2, 0, {}},
      {"1;2;3;-1;0.5;2;0.25;0.125", 1, {}, 1, 2, 3, -1, 0.5, {0.25f, 0.125f}},
      {"1;2;3;1;0;-4", 1, {}, 1, 2, 3, 1, 0, {}},
      {"", 1, {}, 0, 0, 255, 0, 0, {}},  // empty: the pen stays
      {"255;0;0;0;0.6;0", ZRIE_OPTIONS, {2005}, 0, 0, 0, 0, 0, {}},
      {"255;0;0;0;-0.1;0", ZRIE_OPTIONS, {2005}, 0, 0, 0, 0, 0, {}},
      {"255;0;0;0;0.1", ZRIE_OPTIONS, {ZRIE_OPTIONS}, 0, 0, 0, 0, 0, {}},
      {"red;0;0;0;0.1;0", ZRIE_OPTIONS, {2006}, 0, 0, 0, 0, 0, {}},
      {"1;2;3;-1;0;2;0.5", ZRIE_OPTIONS, {ZRIE_OPTIONS}, 0, 0, 0, 0, 0, {}},
      {"1;2;3;-1;0;1;x", ZRIE_OPTIONS, {2005}, 0, 0, 0, 0, 0, {}},
      {"1;2;3;-1;0;1;-2", ZRIE_OPTIONS, {ZRIE_OPTIONS}, 0, 0, 0, 0, 0, {}},
      {"1;2;3;-1;0;12;1;1;1;1;1;1;1;1;1;1;1;1", ZRIE_OPTIONS, {ZRIE_OPTIONS}, 0, 0, 0, 0, 0, {}},
      {"1;2;3;6;0;0", ZRIE_OPTIONS, {ZRIE_OPTIONS}, 0, 0, 0, 0, 0, {}},
      {"1;2;3;-2;0;0", ZRIE_OPTIONS, {ZRIE_OPTIONS}, 0, 0, 0, 0, 0, {}},
      {"1;2;3;0;1e999;0", ZRIE_OPTIONS, {2005}, 0, 0, 0, 0, 0, {}},
  };
  for (const PenCase &c : cases) {
    for (bool fromOptions : {false, true}) {
      SCOPED_TRACE(std::string(c.value) + (fromOptions ? " (options)" : " (profile)"));
      std::string options = std::string("ForgetOptions=1,Pen2=") + c.value;
      vct.Set("Pen2", fromOptions ? "9;9;9;0;0;0" : c.value);
      vct.host.Clear();
      int result;
      LineAttr pen = Pen2(fromOptions ? options.c_str() : "ForgetOptions=1", &result);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(vct.Heard(), c.heard);
      if (c.result != 1) continue;
      EXPECT_EQ(pen.color.red, c.red);
      EXPECT_EQ(pen.color.green, c.green);
      EXPECT_EQ(pen.color.blue, c.blue);
      EXPECT_EQ(pen.style, c.style);
      EXPECT_DOUBLE_EQ(pen.width, c.width);
      ASSERT_EQ(pen.dashCount, static_cast<LONG>(c.dashes.size()));
      for (size_t i = 0; i < c.dashes.size(); ++i) EXPECT_EQ(pen.dashes[i], c.dashes[i]);
    }
  }
}

TEST_F(Pens, DefaultsIgnoreTheProfile) {
  vct.Set("Pen1", "1;1;1;0;0;0");
  vct.Set("Pen2", "255;0;0;0;0.1;0");
  vct.Set("Defaults", "1");
  LineAttr pen = Pen2("ForgetOptions=1");
  EXPECT_EQ(BuiltinPenNumber(pen), 2);
  // Pen10 in the options string names no Pen1.
  ASSERT_EQ(vct.ImportMemory("MA 0 0\nPA 1 1\n", ZRIF_IMPORT, "ForgetOptions=1,Pen10=0;0;0;0;0.2;0"), 1);
  EXPECT_EQ(BuiltinPenNumber(vct.records[1].line), 1);
  // A pen the options string names is read.
  EXPECT_EQ(Pen2("ForgetOptions=1,Pen2=0;0;7;0;0;0").color.blue, 7);
}

TEST_F(Pens, WriteBackAndRereading) {
  vct.Set("Pen3", "0;255;0;0;0;0");  // equal to the built-in pen 3: deleted
  vct.Set("Pen5", "1;2;3;4;0.25;0");
  ASSERT_EQ(vct.ImportMemory(kPen2Line, ZRIF_IMPORT, "Pen7=9;8;7;-1;0.125;3;0.25;0.5;1e-7"), 1);
  EXPECT_EQ(vct.Setting("Pen3"), "");
  EXPECT_EQ(vct.Setting("Pen5"), "1;2;3;4;0.250000;0;");
  EXPECT_EQ(vct.Setting("Pen7"), "9;8;7;-1;0.125000;3;0.250000;0.500000;1.0000000116860974e-07;");
  for (int n : {1, 2, 4, 6, 8, 16}) EXPECT_EQ(vct.Setting(("Pen" + std::to_string(n)).c_str()), "");
  // Python's INI reader sees the same keys.
  std::string out;
  std::string script =
      "import configparser\n"
      "c = configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform = str\n"
      "c.read('" +
      vct.host.profile() +
      "')\n"
      "print(sorted(c['Options,ZRIVCT'].items()))\n";
  std::string path = vct.dir.Write("read.py", script);
  ASSERT_EQ(zrtest::RunCommand("/usr/bin/python3 " + path, &out), 0) << out;
  EXPECT_EQ(out,
            "[('Pen5', '1;2;3;4;0.250000;0;'), ('Pen7', "
            "'9;8;7;-1;0.125000;3;0.250000;0.500000;1.0000000116860974e-07;')]\n");
  // Read back, the table is the same: the next import writes the same.
  ASSERT_EQ(vct.ImportMemory("SP 7\nMA 0 0\nPA 1 1\n"), 1);
  const LineAttr &pen7 = vct.records[1].line;
  EXPECT_EQ(pen7.width, 0.125);
  ASSERT_EQ(pen7.dashCount, 3);
  EXPECT_EQ(pen7.dashes[2], 1e-7f);
  EXPECT_EQ(vct.Setting("Pen7"), "9;8;7;-1;0.125000;3;0.250000;0.500000;1.0000000116860974e-07;");
  // A value longer than 160 characters reads back whole.
  std::string eleven = "1;1;1;-1;0.5;11";
  for (int i = 0; i < 11; ++i) eleven += ";0.0001234567";
  ASSERT_EQ(vct.ImportMemory(kPen2Line, ZRIF_IMPORT, ("Pen4=" + eleven).c_str()), 1);
  std::string stored = vct.Setting("Pen4");
  EXPECT_GT(stored.size(), 160u);
  ASSERT_EQ(vct.ImportMemory("SP 4\nMA 0 0\nPA 1 1\n"), 1);
  EXPECT_EQ(vct.records[1].line.dashCount, 11);
  EXPECT_EQ(vct.records[1].line.dashes[10], 0.0001234567f);
  EXPECT_EQ(vct.Setting("Pen4"), stored);
  // ForgetOptions: nothing written.
  ASSERT_EQ(vct.ImportMemory(kPen2Line, ZRIF_IMPORT, "ForgetOptions=1,Pen9=1;1;1;0;0;0"), 1);
  EXPECT_EQ(vct.Setting("Pen9"), "");
  // "Defaults" and the write-back reset the stored pens.
  vct.Set("Defaults", "1");
  ASSERT_EQ(vct.ImportMemory(kPen2Line), 1);
  EXPECT_EQ(vct.Setting("Pen5"), "");
}

// ---- The symbol engine ---------------------------------------------------------------

std::string SymbolFile() {
  // "SYM", a space and an 'A' 14 units high with a descender to -7.
  std::string s = "SYM";
  const int records[][4] = {{32, 0, 8, 0}, {65, 0, 12, 3}};
  s += {static_cast<char>(records[0][0]), 0, 8, 0};
  s += {static_cast<char>(65), 0, 12, 3, 0, 0, 3, 6, 14, 2, 12, static_cast<char>(-7), 2};
  (void)records;
  return s;
}

TEST(VctEngine, TextsCarryTheEnginesFace) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  vct.host.SetProfile("Typefaces,ZFESYM", "%SymbolPath", (vct.host.windowsDirectory() + "/").c_str());
  vct.host.SetProfile("Typefaces,ZFESYM", "Tiny:Bold", "default;R;V;A");
  vct.host.SetProfile("Typefaces,ZFESYM", "Other", "other");
  std::string sym = SymbolFile();
  FILE *f = fopen((vct.host.windowsDirectory() + "/default.SYM").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(sym.data(), 1, sym.size(), f);
  fclose(f);
  ASSERT_EQ(vct.ImportMemory("SC 2 2\nPS 0 0 21 0 \"A\"\nSS \"x/OTHER\"\nPS 0 0 21 0 \"B\"\n"), 1);
  ASSERT_EQ(vct.records.size(), 4u);
  const Seen &t = vct.records[1];
  EXPECT_EQ(t.face, "Tiny");
  EXPECT_EQ(t.style, 0x6107);
  EXPECT_EQ(t.pitchFamily, 0x12);
  // em 21 units: 14 above and 7 below; the transform doubles it.
  EXPECT_DOUBLE_EQ(t.height, 21.0 * 21 / 21 * 2);
  // A set the engine does not know (its file is missing) falls back.
  EXPECT_EQ(vct.records[2].face, "ZR OTHER");
  EXPECT_DOUBLE_EQ(vct.records[2].height, 42.0);
}

// Each failure to bind the engine is one warning, and texts take the
// fallback face. (The engine lies in the system folder, so the search
// always finds one; WIN.INI names the others.)
TEST(VctEngine, BindingFailures) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  std::string fake = vct.dir.Write("fake.so", "not a library");
  struct Row {
    const char *what;
    std::string engine;
    UINT heard;
  } rows[] = {
      {"no library", fake, 14601},
      {"no ZFE_INFO", std::string(ZRTEST_TESTBIN_DIR) + "/zritxt32.so", 14602},
      {"a table without the slots used", std::string(ZRTEST_TESTBIN_DIR) + "/zfetest32.so", 14603},
      // A whole engine that opens no instance (its switch below).
      {"no engine instance", std::string(ZRTEST_TESTBIN_DIR) + "/zfetesta.so", 14604},
  };
  vct.host.SetWinIni("ZFETESTA", "NoInstance", "1");
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    vct.host.SetWinIni("Zarnow Software", "ZFESYM32.DLL", row.engine.c_str());
    vct.host.Clear();
    ASSERT_EQ(vct.ImportMemory("PS 0 0 1 0 \"a\"\nPS 0 0 1 0 \"b\"\n"), 1);
    EXPECT_EQ(vct.Heard(), std::vector<UINT>{row.heard});
    ASSERT_EQ(vct.records.size(), 4u);
    EXPECT_EQ(vct.records[1].face, "ZR DEFAULT");
    EXPECT_EQ(vct.records[2].face, "ZR DEFAULT");
    // The library is freed again.
    EXPECT_EQ(GetModuleHandle(row.engine.c_str()), nullptr);
  }
  vct.host.SetWinIni("Zarnow Software", "ZFESYM32.DLL", nullptr);
  vct.host.SetWinIni("ZFETESTA", "NoInstance", nullptr);
  ZrTestHideString("zrivct32.so", 2007);
  vct.host.Clear();
  ASSERT_EQ(vct.ImportMemory("FL 1\n"), 1);
  ZrTestShowStrings();
  EXPECT_EQ(vct.Heard(), std::vector<UINT>{ZRIE_RESOURCE});
}

}  // namespace
