// The symbol engine loaded by name: faces from the profile, symbol files
// read on demand, metrics from the symbols' bounds, stroke outlines, the
// face found by its file, and the symbols kept while they are used.

#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "glyph/glyph.h"
#include "sweep.h"
#include "symbuild.h"
#include "zrtest.h"
#include "zrtype.h"

using namespace zrtest;
using namespace symtest;

namespace {

const std::string kEngine = std::string(ZRTEST_BIN_DIR) + "/ZFESYM32.DLL";
constexpr const char *kSection = "Typefaces,ZFESYM";
constexpr int M = kPenMove, D = kPenDraw;

// A face file used by several tests: 'A' and 'i' and a dot, no space.
SymFile Crafted() {
  SymFile f;
  f.Symbol('A', -9, 9, {{-8, 0, M}, {0, 21, D}, {8, 0, D}, {-5, 7, M}, {5, 7, D}});
  f.Symbol('i', -3, 3, {{0, 14, M}, {0, 0, D}, {0, 20, M}, {1, 21, D}});
  f.Symbol('g', -9, 10, {{6, 14, M}, {6, -7, D}});
  return f;
}

class SymbolEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Load(kEngine, "ZFE_INFO", ZFE_VERSION, ZFE_SLOTS));
    memcpy(&t, lib.table.data(), sizeof t);
    host.SetProfile(kSection, "%SymbolPath", (host.windowsDirectory() + "/").c_str());
  }
  void TearDown() override {
    if (inst) t.destroyInstance(inst);
  }
  void Open() {
    info = host.Caller();
    inst = t.createInstance(&info);
    ASSERT_NE(inst, nullptr);
  }
  void Write(const std::string &file, const std::string &bytes) {
    std::ofstream(host.Path(file), std::ios::binary) << bytes;
  }
  void Declare(const char *key, const char *value) { host.SetProfile(kSection, key, value); }
  std::vector<Report> Heard(WORD id) const {
    std::vector<Report> out;
    for (const Report &r : host.Texts())
      if (r.id == id) out.push_back(r);
    return out;
  }
  std::vector<TypefaceRecord> Faces() {
    std::vector<TypefaceRecord> r(t.getTypefaces(inst, nullptr) / 64);
    if (!r.empty()) {
      EXPECT_EQ(t.getTypefaces(inst, r.data()), r.size());
    }
    return r;
  }
  void *Context(WORD face) {
    FontRequest rq{};
    rq.typeface = face;
    return t.openFontContext(inst, &rq);
  }
  // The outline of `code` read back; the slot's answer in `result`.
  std::vector<OutlinePath> Outline(void *context, WORD code, DWORD *result = nullptr) {
    DWORD size = t.getGlyphOutline(context, code, nullptr);
    if (result) *result = size;
    std::vector<OutlinePath> paths;
    if (size == 0) return paths;
    std::vector<BYTE> buffer(size >> 16);
    EXPECT_EQ(t.getGlyphOutline(context, code, buffer.data()), size);
    EXPECT_TRUE(ReadGlyphOutline(buffer.data(), buffer.size(), OutlineLayout::kStroke, paths));
    return paths;
  }
  FontMetrics Metrics(WORD face) {
    FontMetrics m{};
    EXPECT_EQ(t.getFontMetrics(inst, face, nullptr) & 0xFFFF, 1088u);
    EXPECT_EQ(t.getFontMetrics(inst, face, &m), 1u);
    return m;
  }

  RecordingHost host;
  Bound lib;
  ZFE_TABLE t{};
  CallerInfo info{};
  void *inst = nullptr;
};

// The engine's own names, numbers and texts, where the frame shows them:
// the handshake, the version report, the boxes and the notes.
TEST(SymbolEngineIdentity, NamesItselfInTheHandshakeReportsAndBoxes) {
  RecordingHost host;
  HMODULE m = LoadLibrary(kEngine.c_str());
  ASSERT_NE(m, nullptr);
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(m, "ZFE_INFO"));
  ASSERT_NE(info, nullptr);
  ModuleInfo mi{};
  mi.versionAsked = 1;
  EXPECT_EQ(info(&mi, nullptr), 0);
  EXPECT_EQ(mi.versionGiven, 2);
  struct Case {
    WORD flags;
    const char *name;
  } cases[] = {{MI_DISPLAYNAME, "Zarnow Software Symbol"}, {MI_INTERNALNAME, "ZFESYM"}};
  for (const Case &c : cases) {
    mi = ModuleInfo{};
    mi.versionAsked = 2;
    mi.flags = c.flags;
    ASSERT_EQ(info(&mi, nullptr), 1) << c.name;
    EXPECT_STREQ(mi.name, c.name);
    EXPECT_EQ(mi.kind, 0);
    EXPECT_EQ(mi.component, 101);
    EXPECT_EQ(mi.componentClass, 4);
    EXPECT_EQ(mi.tableSize, ZFE_SLOTS * sizeof(void *));
  }
  ZFE_TABLE t{};
  mi = ModuleInfo{};
  mi.versionAsked = 2;
  ASSERT_EQ(info(&mi, &t), 1);

  // The version report of a new instance.
  host.SetProfile(kSection, "%SymbolPath", (host.windowsDirectory() + "/").c_str());
  std::ofstream(host.Path("a.sym"), std::ios::binary) << Crafted().bytes();
  host.SetProfile(kSection, "A", "a.sym");
  CallerInfo ci = host.Caller("Identity");
  void *inst = t.createInstance(&ci);
  ASSERT_NE(inst, nullptr);
  std::vector<Report> heard = host.Texts();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].text.rfind("Version: 1.07\r\n", 0), 0u) << heard[0].text;
  EXPECT_NE(heard[0].text.find("zfesym32.so"), std::string::npos) << heard[0].text;
  EXPECT_EQ(heard[0].flags, ZRMSG_INFO | ZRMSG_TEXT);
  EXPECT_EQ(heard[0].sourceModule, "zfecom");
  EXPECT_EQ(heard[0].component, 101);
  EXPECT_EQ(heard[0].componentClass, 4);
  EXPECT_EQ(heard[0].internalName, "ZFESYM");
  EXPECT_EQ(heard[0].helpFile, "ZFESYM.HLP");

  // A closed context and a stranger show the engine's box.
  ASSERT_EQ(t.getTypefaces(inst, nullptr), 64u);
  FontRequest rq{};
  void *closed = t.openFontContext(inst, &rq);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(t.closeFontContext(closed), 1);
  int boxes = ZrTestMessageBoxCount();
  EXPECT_EQ(t.getGlyphOutline(closed, 'A', nullptr), 0u);
  ASSERT_EQ(ZrTestMessageBoxCount(), boxes + 1);
  EXPECT_STREQ(ZrTestMessageBox(boxes)->caption, "ZFESYM Error");
  EXPECT_STREQ(ZrTestMessageBox(boxes)->text, "Invalid Font Context handle");
  int stranger[16] = {0x4E49};
  EXPECT_EQ(t.getTypefaces(stranger, nullptr), 0u);
  ASSERT_EQ(ZrTestMessageBoxCount(), boxes + 2);
  EXPECT_STREQ(ZrTestMessageBox(boxes + 1)->text, "Invalid Font Engine caller instance handle");
  EXPECT_STREQ(ZrTestMessageBox(boxes + 1)->caption, "Error");

  // Contexts left open are closed at destroy, a note each.
  ASSERT_NE(t.openFontContext(inst, &rq), nullptr);
  ASSERT_NE(t.openFontContext(inst, &rq), nullptr);
  host.Clear();
  EXPECT_EQ(t.destroyInstance(inst), 1);
  heard = host.Texts();
  ASSERT_EQ(heard.size(), 2u);
  for (const Report &r : heard) {
    EXPECT_EQ(r.id, 13410);
    EXPECT_EQ(r.text, "Font Context not closed by caller");
    EXPECT_EQ(r.flags, ZRMSG_INFO | ZRMSG_TEXT);
    EXPECT_EQ(r.sourceModule, "syminter");
  }
  FreeLibrary(m);
}

TEST_F(SymbolEngine, ListsTheDeclaredFacesWhoseFilesExist) {
  Write("script.SYM", Crafted().bytes());
  Write("plain.dat", Crafted().bytes());
  Declare("%Comment", "not a face");
  Declare("Script:Bold Italic", "script;S;V;A");
  Declare("Gone", "missing");
  Declare(std::string(32, 'x').c_str(), "script");
  Declare("Plain", "plain.dat;R;F;S");
  Open();
  std::vector<TypefaceRecord> faces = Faces();
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_STREQ(faces[0].name, "Script");
  EXPECT_EQ(faces[0].style, 0x6117);
  EXPECT_EQ(faces[0].pitchFamily, 0x22);
  EXPECT_EQ(faces[0].aspect, 1.0f);
  EXPECT_EQ(faces[0].faceIndex, 0);
  EXPECT_STREQ(faces[1].name, "Plain");
  EXPECT_EQ(faces[1].style, 0x6204);
  EXPECT_EQ(faces[1].pitchFamily, 0x11);
  EXPECT_EQ(faces[1].faceIndex, 1);

  auto missing = Heard(10201);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].text, "Symbol file not found: " + host.windowsDirectory() + "/missing.SYM");
  EXPECT_EQ(missing[0].flags, ZRMSG_WARNING | ZRMSG_TEXT);
  EXPECT_EQ(missing[0].sourceModule, "syminter");
  auto bad = Heard(10202);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].text, "Error parsing .INI file line: " + std::string(32, 'x'));
  // The files are read only when needed.
  EXPECT_TRUE(Heard(10204).empty());
}

// The section is read whole, and each declaration's value is what a lookup
// of its key gives: quotes dropped, a repeated key (in any letter case)
// with the first line's value, a value cut to 79 characters.
TEST_F(SymbolEngine, DeclarationsReadAsALookupOfEachKeyReadsThem) {
  Write("script.SYM", Crafted().bytes());
  Write("plain.dat", Crafted().bytes());
  std::ofstream(host.profile(), std::ios::binary)
      << "[" << kSection << "]\r\n%SymbolPath=" << host.windowsDirectory() << "/\r\n"
      << "  Quoted:Italic  =  \"script;R\"  \r\n"
      << "; a comment\r\n"
      << "Dup=script;S\r\n"
      << "DUP=plain.dat;R\r\n"
      << "Long=script;" << std::string(72, ' ') << ";F\r\n";
  Open();
  std::vector<TypefaceRecord> faces = Faces();
  ASSERT_EQ(faces.size(), 4u);
  EXPECT_STREQ(faces[0].name, "Quoted");
  EXPECT_TRUE(faces[0].style & ZRT_ITALIC);
  EXPECT_EQ(faces[0].pitchFamily, ZRT_FAMILY_ROMAN | ZRT_PITCH_VARIABLE);
  EXPECT_STREQ(faces[1].name, "Dup");
  EXPECT_STREQ(faces[2].name, "DUP");
  EXPECT_EQ(faces[1].pitchFamily, ZRT_FAMILY_SWISS | ZRT_PITCH_VARIABLE);
  EXPECT_EQ(faces[2].pitchFamily, faces[1].pitchFamily);
  EXPECT_EQ(t.findTypeface(inst, "plain.dat"), ZRT_NOMATCH);
  EXPECT_STREQ(faces[3].name, "Long");
  EXPECT_EQ(faces[3].pitchFamily, ZRT_FAMILY_ANY | ZRT_PITCH_VARIABLE);  // ";F" is cut off
}

TEST_F(SymbolEngine, WithoutDeclarationsThereAreNoFaces) {
  Open();
  EXPECT_EQ(t.getTypefaces(inst, nullptr), 0u);
  EXPECT_EQ(t.findTypeface(inst, "x.sym"), ZRT_NOMATCH);
  EXPECT_EQ(Context(0), nullptr);
  EXPECT_EQ(Heard(13404).size(), 1u);
}

TEST_F(SymbolEngine, RefusesBrokenFilesWhenAContextOpens) {
  struct Case {
    const char *file;
    std::string bytes;
    WORD id;
    const char *text;
  } cases[] = {
      {"magic.sym", "SYN", 10204, "Invalid symbol file: "},
      {"partial.sym", Crafted().Raw({66, 0}).bytes(), 10204, "Invalid symbol file: "},
      {"short.sym", SymFile().Head(65, 0, 1, 3).Raw({1, 2, 3}).bytes(), 10204, "Invalid symbol file: "},
      {"count.sym", SymFile().Head(65, 0, 1, 0x90).bytes(), 10204, "Invalid symbol file: "},
      {"twice.sym", Crafted().Symbol('A', 0, 1, {}).bytes(), 10200, "Duplicate symbols found: "},
  };
  for (const Case &c : cases) {
    Write(c.file, c.bytes);
    Declare(c.file, c.file);
  }
  Open();
  ASSERT_EQ(Faces().size(), 5u);
  for (WORD i = 0; i < 5; ++i) {
    host.Clear();
    EXPECT_EQ(Context(i), nullptr) << cases[i].file;
    auto r = Heard(cases[i].id);
    ASSERT_EQ(r.size(), 1u) << cases[i].file;
    EXPECT_EQ(r[0].text, cases[i].text + host.windowsDirectory() + "/" + cases[i].file);
    EXPECT_EQ(r[0].flags, ZRMSG_FAILURE | ZRMSG_TEXT);
    EXPECT_EQ(r[0].sourceModule, "symio");
    // The face stays listed; its metrics fail the same way.
    host.Clear();
    EXPECT_EQ(t.getFontMetrics(inst, i, nullptr), 0u);
    EXPECT_EQ(Heard(cases[i].id).size(), 1u);
  }
}

TEST_F(SymbolEngine, AFileGoneAfterListingIsReadAgainNextTime) {
  Write("face.sym", Crafted().bytes());
  Declare("Face", "face.sym");
  Open();
  ASSERT_EQ(Faces().size(), 1u);
  unlink(host.Path("face.sym").c_str());
  EXPECT_EQ(Context(0), nullptr);
  auto r = Heard(10203);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "Can't open symbol file: " + host.Path("face.sym"));
  Write("face.sym", Crafted().bytes());
  void *c = Context(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Outline(c, 'A').size(), 2u);
  EXPECT_EQ(t.closeFontContext(c), 1);
}

// A file that cannot be read, or is no regular file, is reported as one
// that cannot be got at, not as an invalid one; a pipe never blocks.
TEST_F(SymbolEngine, AFileThatCannotBeReadIsNoInvalidOne) {
  Write("face.sym", Crafted().bytes());
  Declare("Face", "face.sym");
  ASSERT_EQ(mkfifo(host.Path("pipe.sym").c_str(), 0600), 0);
  Declare("Pipe", "pipe.sym");
  Open();
  ASSERT_EQ(Faces().size(), 2u);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 1);
  EXPECT_EQ(Context(0), nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 0);
  EXPECT_TRUE(Heard(10204).empty());
  auto r = Heard(10203);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "Can't open symbol file: " + host.Path("face.sym"));
  host.Clear();
  alarm(20);
  EXPECT_EQ(Context(1), nullptr);
  alarm(0);
  EXPECT_EQ(Heard(10203).size(), 1u);
  void *c = Context(0);
  ASSERT_NE(c, nullptr) << "read whole, the file is good";
  EXPECT_EQ(t.closeFontContext(c), 1);
}

TEST_F(SymbolEngine, MetricsComeFromTheSymbolsBounds) {
  Write("face.sym", Crafted().bytes());
  Declare("Face:Italic", "face.sym");
  Declare("Upright", "face.sym");
  Open();
  ASSERT_EQ(Faces().size(), 2u);
  FontMetrics m = Metrics(0);
  EXPECT_EQ(m.ascent, 21);
  EXPECT_EQ(m.descent, 7);
  EXPECT_EQ(m.emSize, 28);
  EXPECT_EQ(m.internalLeading, 0);
  EXPECT_EQ(m.externalLeading, 0);
  // Advances 18, 6, 19 and the space's 0: average 43 / 4.
  EXPECT_EQ(m.averageWidth, 10);
  EXPECT_EQ(m.maximumWidth, 19);
  EXPECT_EQ(m.italicAngle, -150);
  EXPECT_EQ(m.obliqueAngle, -150);
  EXPECT_EQ(m.smallestSize, 5);
  EXPECT_EQ(m.strikeoutThickness, 1);
  EXPECT_EQ(m.strikeoutPosition, 7);
  EXPECT_EQ(m.underlineThickness, 1);
  EXPECT_EQ(m.underlinePosition, -3);
  EXPECT_EQ(m.defaultChar, 32);
  EXPECT_EQ(m.breakChar, 32);
  EXPECT_EQ(m.pairCount, 0);
  EXPECT_EQ(m.widths['A'], 18);
  EXPECT_EQ(m.widths['g'], 19);
  EXPECT_EQ(m.widths['B'], 0);
  EXPECT_EQ(Metrics(1).italicAngle, 0);

  struct Case {
    WORD code;
    CharMetrics want;
  } cases[] = {
      {'A', {16, 21, -8, 21, 18}}, {'i', {1, 21, 0, 21, 6}}, {'g', {0, 21, 6, 14, 19}},
      {' ', {0, 0, 0, 0, 0}},      {'B', {0, 0, 0, 0, 0}},  // missing codes take the space's
      {255, {0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    CharMetrics got{};
    ASSERT_EQ(t.getCharMetrics(inst, 0, c.code, &got), 1) << c.code;
    EXPECT_EQ(memcmp(&got, &c.want, sizeof got), 0) << c.code << ": " << got.blackBoxWidth << " " << got.blackBoxHeight
                                                    << " " << got.left << " " << got.top << " " << got.advance;
  }
}

TEST_F(SymbolEngine, FacesWithoutHeightOrWidthAreRefused) {
  Write("magic.sym", "SYM");
  Write("flat.sym", SymFile().Symbol('-', 0, 8, {{0, 0, M}, {8, 0, D}}).bytes());
  Write("thin.sym", SymFile().Symbol('|', 0, 0, {{0, 0, M}, {0, 9, D}}).bytes());
  Write("back.sym", SymFile().Symbol('|', 4, 0, {{0, 0, M}, {0, 9, D}}).Symbol('x', 0, 6, {}).bytes());
  Declare("Magic", "magic.sym");
  Declare("Flat", "flat.sym");
  Declare("Thin", "thin.sym");
  Declare("Back", "back.sym");
  Open();
  ASSERT_EQ(Faces().size(), 4u);
  for (WORD i = 0; i < 3; ++i) {
    host.Clear();
    EXPECT_EQ(t.getFontMetrics(inst, i, nullptr), 0u) << i;
    CharMetrics cm;
    EXPECT_EQ(t.getCharMetrics(inst, i, 'x', &cm), 0) << i;
    EXPECT_EQ(Heard(10204).size(), 2u) << i;
  }
  // A backward advance counts as none, not as 65,532.
  FontMetrics m = Metrics(3);
  EXPECT_EQ(m.widths['|'], 0);
  EXPECT_EQ(m.maximumWidth, 6);
  EXPECT_EQ(m.averageWidth, 2);
  // A magic-only face still draws its empty space.
  void *c = Context(0);
  ASSERT_NE(c, nullptr);
  DWORD result = 0;
  EXPECT_TRUE(Outline(c, ' ', &result).empty());
  EXPECT_EQ(result, 0x00020001u);
  t.closeFontContext(c);
}

TEST_F(SymbolEngine, OutlinesAreStrokes) {
  SymFile f;
  f.Symbol('a', 0, 9, {{0, 0, M}, {1, 1, D}, {2, 0, D}, {5, 5, M}, {6, 6, D}});
  f.Symbol('b', 0, 9, {{0, 0, M}, {1, 1, D}, {9, 9, M}});
  f.Symbol('c', 0, 9, {{3, 3, D}, {4, 4, D}, {0, 0, M}, {1, 1, D}});
  f.Symbol(' ', 0, 9, {});
  Write("f.sym", f.bytes());
  Declare("F", "f.sym");
  Open();
  ASSERT_EQ(Faces().size(), 1u);
  void *ctx = Context(0);
  ASSERT_NE(ctx, nullptr);

  DWORD result = 0;
  auto a = Outline(ctx, 'a', &result);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].size(), 3u);
  EXPECT_EQ(a[1].size(), 2u);
  EXPECT_EQ(a[1][1].x, 6.f);
  EXPECT_EQ(a[1][1].y, 6.f);
  EXPECT_EQ(result, static_cast<DWORD>((2 + 4 + 24 + 4 + 16) << 16 | 1));
  // A final move leaves a zero count after the strokes.
  DWORD bsize = t.getGlyphOutline(ctx, 'b', nullptr);
  std::vector<BYTE> b(bsize >> 16);
  ASSERT_EQ(b.size(), 2u + 4 + 16 + 4);
  t.getGlyphOutline(ctx, 'b', b.data());
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(std::vector<BYTE>(b.end() - 4, b.end()), std::vector<BYTE>(4, 0));
  // Points before the first move are a stroke of their own.
  auto c = Outline(ctx, 'c');
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0][0].x, 3.f);
  // An empty symbol and a code without one: two bytes, no strokes.
  for (WORD code : {WORD(' '), WORD('z')}) {
    EXPECT_TRUE(Outline(ctx, code, &result).empty());
    EXPECT_EQ(result, 0x00020001u) << code;
  }
  host.Clear();
  EXPECT_EQ(t.getGlyphOutline(ctx, 256, nullptr), 0u);
  auto bad = Heard(13409);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].sourceModule, "syminter");
  // The engine makes no bitmaps.
  FontRequest tall{};
  tall.height = 20;
  void *sized = t.openFontContext(inst, &tall);
  EXPECT_EQ(t.getGlyphBitmap(sized, 'a', nullptr), 0u);
  t.closeFontContext(sized);
  EXPECT_EQ(t.closeFontContext(ctx), 1);
}

TEST_F(SymbolEngine, OutlinesOfAGeneratedFaceAreItsHersheyStrokes) {
  Write("futural.sym", ReadFile(kFixtures + "/futural.sym"));
  Declare("Hershey Sans", "futural");
  Open();
  ASSERT_EQ(Faces().size(), 1u);
  std::vector<HersheyGlyph> glyphs = ReadHershey(ReadFile(kFixtures + "/futural.jhf"));
  void *ctx = Context(0);
  ASSERT_NE(ctx, nullptr);
  for (WORD code : {WORD('A'), WORD('g'), WORD('8'), WORD('@')}) {
    std::vector<OutlinePath> got = Outline(ctx, code);
    const HersheyGlyph &g = glyphs[code - 32];
    ASSERT_EQ(got.size(), g.strokes.size()) << code;
    for (size_t s = 0; s < got.size(); ++s) {
      ASSERT_EQ(got[s].size(), g.strokes[s].size()) << code;
      for (size_t k = 0; k < got[s].size(); ++k) {
        EXPECT_EQ(got[s][k].x, static_cast<float>(g.strokes[s][k].x)) << code;
        EXPECT_EQ(got[s][k].y, static_cast<float>(g.strokes[s][k].y)) << code;
      }
    }
  }
  FontMetrics m = Metrics(0);
  EXPECT_EQ(m.widths['A'], glyphs['A' - 32].right - glyphs['A' - 32].left);
  t.closeFontContext(ctx);
}

// A word set with the pen at each glyph's origin, moved on by each advance:
// every glyph's ink lies in its own advance box, and neighbours stand the
// face's usual 5 to 8 units apart.
TEST_F(SymbolEngine, AWordOfAGeneratedFaceIsEvenlySpaced) {
  Write("futural.sym", ReadFile(kFixtures + "/futural.sym"));
  Declare("Hershey Sans", "futural");
  Open();
  void *ctx = Context(0);
  ASSERT_NE(ctx, nullptr);
  FontMetrics m = Metrics(0);
  const std::string word = "Hello, World";
  int pen = 0;
  float lastInk = 0;  // right end of the previous glyph's ink
  bool lastInked = false;
  for (char ch : word) {
    BYTE code = static_cast<BYTE>(ch);
    int advance = m.widths[code];
    EXPECT_GT(advance, 0) << ch;
    std::vector<OutlinePath> paths = Outline(ctx, code);
    float lo = 1e9f, hi = -1e9f;
    for (const OutlinePath &p : paths)
      for (const OutlinePoint &pt : p) {
        lo = std::min(lo, pen + pt.x);
        hi = std::max(hi, pen + pt.x);
      }
    if (paths.empty()) {
      lastInked = false;  // the space: no ink, its advance alone
    } else {
      EXPECT_GE(lo, pen) << "'" << ch << "' starts before its advance";
      EXPECT_LE(hi, pen + advance) << "'" << ch << "' ends beyond its advance";
      if (lastInked) {
        EXPECT_GE(lo - lastInk, 5) << "gap before '" << ch << "'";
        EXPECT_LE(lo - lastInk, 8) << "gap before '" << ch << "'";
      }
      lastInk = hi;
      lastInked = true;
    }
    pen += advance;
  }
  t.closeFontContext(ctx);
}

TEST_F(SymbolEngine, FindsAFaceByItsFileName) {
  Write("script.sym", Crafted().bytes());
  Write("other.sym", Crafted().bytes());
  Declare("Other", "other.sym");
  Declare("Script", "script.sym");
  Open();
  EXPECT_EQ(t.findTypeface(inst, "SCRIPT.SYM"), 1);
  EXPECT_EQ(t.findTypeface(inst, "other.sym"), 0);
  EXPECT_EQ(t.findTypeface(inst, "script"), ZRT_NOMATCH);
  EXPECT_EQ(t.findTypeface(inst, nullptr), ZRT_NOMATCH);
  int stranger = 0x4E49;
  EXPECT_EQ(t.findTypeface(&stranger, "script.sym"), ZRT_NOMATCH);
}

TEST_F(SymbolEngine, SymbolsStayLoadedWhileAContextUsesThem) {
  SymFile before;
  before.Symbol('a', 0, 4, {{0, 0, M}, {1, 1, D}});
  before.Symbol('b', 0, 4, {{0, 0, M}, {1, 1, D}});
  SymFile after;
  after.Symbol('a', 0, 4, {{0, 0, M}, {2, 2, D}, {3, 3, M}, {4, 4, D}});
  after.Symbol('b', 0, 4, {{0, 0, M}, {2, 2, D}, {3, 3, M}, {4, 4, D}});
  Write("u.sym", before.bytes());
  Declare("U", "u.sym");
  Open();
  ASSERT_EQ(Faces().size(), 1u);
  void *one = Context(0);
  void *two = Context(0);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(Outline(one, 'a').size(), 1u);
  Write("u.sym", after.bytes());
  EXPECT_EQ(t.closeFontContext(one), 1);
  // Still the symbols read first.
  EXPECT_EQ(Outline(two, 'b').size(), 1u);
  EXPECT_EQ(t.closeFontContext(two), 1);
  // Nobody used them any more: the next context reads the file afresh.
  void *three = Context(0);
  EXPECT_EQ(Outline(three, 'a').size(), 2u);
  EXPECT_EQ(t.closeFontContext(three), 1);

  // A metrics build holds the symbols only while it runs, also when it fails.
  Write("u.sym", "SYM");
  EXPECT_EQ(t.getFontMetrics(inst, 0, nullptr), 0u);
  Write("u.sym", after.bytes());
  void *four = Context(0);
  EXPECT_EQ(Outline(four, 'b').size(), 2u);
  EXPECT_EQ(t.getFontMetrics(inst, 0, nullptr) & 0xFFFF, 1088u);
  t.closeFontContext(four);
}

TEST_F(SymbolEngine, ASectionOfManyFacesIsReadWhole) {
  Write("a.sym", Crafted().bytes());
  // Some 2,500 bytes of keys: more than the first reading takes.
  for (int i = 0; i < 80; ++i) {
    char key[40];
    snprintf(key, sizeof key, "Face number %02d with a long name", i);
    Declare(key, "a.sym");
  }
  Open();
  auto faces = Faces();
  ASSERT_EQ(faces.size(), 80u);
  EXPECT_STREQ(faces[79].name, "Face number 79 with a long name");
  EXPECT_TRUE(Heard(10202).empty());
}

TEST_F(SymbolEngine, ExhaustedMemoryIsReported) {
  Write("a.sym", Crafted().bytes());
  Declare("A", "a.sym");
  Open();
  ASSERT_EQ(Faces().size(), 1u);
  // The context, the file's bytes, the table: each in turn cannot be had.
  for (int skip = 0; skip < 3; ++skip) {
    host.Clear();
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, skip, 1);
    EXPECT_EQ(Context(0), nullptr) << skip;
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
    auto r = Heard(13403);
    ASSERT_EQ(r.size(), 1u) << skip;
    EXPECT_EQ(r[0].flags, ZRMSG_FAILURE | ZRMSG_TEXT);
  }
  void *c = Context(0);
  ASSERT_NE(c, nullptr);
  // An outline that cannot be made is a failure with its report, not an
  // empty glyph, and the next request makes it.
  host.Clear();
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1);
  EXPECT_EQ(t.getGlyphOutline(c, 'A', nullptr), 0u);
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
  auto r = Heard(13403);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].flags, ZRMSG_FAILURE | ZRMSG_TEXT);
  EXPECT_EQ(Outline(c, 'A').size(), 2u);
  t.closeFontContext(c);
}

// Every allocation and open of an instance's life (its face list, a
// context, an outline), failed in turn: the call that needs it fails with
// the engine's report, nothing is left behind, and the next instance has
// every face again.
TEST_F(SymbolEngine, EveryFailedCallOfAnInstanceIsReportedAndTheNextInstanceWorks) {
  Write("a.sym", Crafted().bytes());
  Write("b.sym", Crafted().bytes());
  Declare("First", "a.sym");
  Declare("Second:Bold", "b.sym");
  CallerInfo ci = host.Caller();
  auto life = [&] {
    host.Clear();
    std::string seen;
    void *instance = t.createInstance(&ci);
    if (instance == nullptr) seen += "no instance\n";
    if (instance) {
      seen += "faces " + std::to_string(t.getTypefaces(instance, nullptr) / 64) + "\n";
      FontRequest rq{};
      rq.typeface = 1;
      if (void *c = t.openFontContext(instance, &rq)) {
        seen += "outline " + std::to_string(t.getGlyphOutline(c, 'A', nullptr) >> 16) + "\n";
        seen += "closed " + std::to_string(t.closeFontContext(c)) + "\n";
      } else {
        seen += "no context\n";
      }
      seen += "destroyed " + std::to_string(t.destroyInstance(instance)) + "\n";
    }
    // The close of the last instance notes the engine's version (id 0).
    for (const Report &r : host.Texts())
      if (r.id != 0) seen += "report " + std::to_string(r.id) + " " + r.text + "\n";
    return seen;
  };
  const std::string plain = life();
  ASSERT_EQ(plain.substr(0, 8), "faces 2\n") << plain;
  ASSERT_EQ(plain.find("report"), std::string::npos) << plain;
  int runs = zrtest::SweepFailures(life, [&](const std::string &seen, const zrtest::FailedCall *failed) {
    if (failed == nullptr) {
      EXPECT_EQ(seen, plain);
      return;
    }
    // An instance that cannot be made is none, as the frame answers it;
    // any later failure is reported and the instance still closes.
    EXPECT_NE(seen, plain) << "a failure answered as success";
    if (seen.rfind("no instance", 0) == 0) return;
    EXPECT_NE(seen.find("report "), std::string::npos) << "a failure without its report:\n" << seen;
    EXPECT_NE(seen.find("destroyed 1"), std::string::npos) << seen;
  });
  EXPECT_GE(runs, 4) << "the face list, the symbol file, the context and an outline at least";
}

TEST_F(SymbolEngine, AChangedProfileTakesEffectAfterTheLastInstance) {
  Write("a.sym", Crafted().bytes());
  Declare("First", "a.sym");
  Open();
  ASSERT_EQ(Faces().size(), 1u);
  Declare("Second", "a.sym");
  EXPECT_EQ(Faces().size(), 1u);
  EXPECT_EQ(t.destroyInstance(inst), 1);
  inst = nullptr;
  Open();
  auto faces = Faces();
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_STREQ(faces[1].name, "Second");
}

}  // namespace
