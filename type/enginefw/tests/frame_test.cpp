// The font-engine frame, through a test engine loaded by name: the
// handshake, the face listing, the shared argument checks, font-context
// handles, contexts left open, the face list's lifetime and detach.

#include <gtest/gtest.h>
#include <string.h>

#include "testengine.h"
#include "zrtest.h"
#include "zrtype.h"

using namespace zrtest;

namespace {

const std::string kEngine = std::string(ZRTEST_TESTBIN_DIR) + "/ZFETESTA.DLL";

class EngineFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Load(kEngine, "ZFE_INFO", ZFE_VERSION, ZFE_SLOTS));
    memcpy(&t, lib.table.data(), sizeof t);
    calls = reinterpret_cast<TestEngineCallsProc>(GetProcAddress(lib.module, "ZfeTestCalls"));
    reinterpret_cast<TestEngineResetProc>(GetProcAddress(lib.module, "ZfeTestReset"))();
    info = host.Caller("First");
    inst = t.createInstance(&info);
    ASSERT_NE(inst, nullptr);
    host.Clear();
  }
  void TearDown() override {
    if (inst) t.destroyInstance(inst);
  }
  // Texts heard with message id `id`.
  std::vector<Report> Heard(WORD id) const {
    std::vector<Report> out;
    for (const Report &r : host.Texts())
      if (r.id == id) out.push_back(r);
    return out;
  }
  FontRequest Request(WORD face, LONG height = 20) {
    FontRequest r{};
    r.width = 10;
    r.height = height;
    r.typeface = face;
    return r;
  }

  RecordingHost host;
  Bound lib;
  ZFE_TABLE t{};
  TestEngineCallsProc calls = nullptr;
  CallerInfo info{};
  void *inst = nullptr;
};

TEST(EngineHandshake, SpeaksVersionTwo) {
  RecordingHost host;
  HMODULE m = LoadLibrary(kEngine.c_str());
  ASSERT_NE(m, nullptr);
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(m, "ZFE_INFO"));
  ModuleInfo mi{};
  mi.versionAsked = 1;
  EXPECT_EQ(info(&mi, nullptr), 0);
  EXPECT_EQ(mi.versionGiven, 2);
  std::vector<void *> table(ZFE_SLOTS, nullptr);
  mi = ModuleInfo{};
  mi.versionAsked = 2;
  mi.flags = MI_DISPLAYNAME | MI_INTERNALNAME;
  ASSERT_EQ(info(&mi, table.data()), 1);
  EXPECT_STREQ(mi.name, "Test Engine ZFETESTA");
  EXPECT_EQ(mi.kind, 0);
  EXPECT_EQ(mi.componentClass, ZR_CLASS_FONTENGINE);
  EXPECT_EQ(mi.tableSize, ZFE_SLOTS * sizeof(void *));
  for (int i = 0; i <= 10; ++i) EXPECT_NE(table[i], nullptr) << i;
  for (int i = 11; i < ZFE_SLOTS; ++i) EXPECT_EQ(table[i], nullptr) << i;
  FreeLibrary(m);
}

TEST_F(EngineFrame, ListsFacesWithTheSizeQuery) {
  EXPECT_EQ(t.getTypefaces(inst, nullptr), 2u * 64);
  TypefaceRecord r[3];
  memset(r, 0xAB, sizeof r);
  ASSERT_EQ(t.getTypefaces(inst, r), 2u);
  EXPECT_STREQ(r[0].name, "Alpha");
  EXPECT_EQ(r[0].style, 0xD104);
  EXPECT_EQ(r[0].pitchFamily, 0x22);
  EXPECT_EQ(r[1].faceIndex, 1);
  EXPECT_STREQ(r[1].name, "Beta");
  // What the engine does not fill stays as the caller left it.
  EXPECT_EQ(r[0].index, 0xABAB);
  EXPECT_EQ(r[0].reserved[19], 0xAB);
  EXPECT_EQ(r[2].style, 0xABAB);
  EXPECT_EQ(calls(kCallBuild), 1);
}

TEST_F(EngineFrame, SharedArgumentChecksReportABadParameter) {
  CharMetrics cm{};
  // Before a listing, the metrics slot has no faces at all.
  EXPECT_EQ(t.getFontMetrics(inst, 0, nullptr), 0u);
  ASSERT_EQ(t.getTypefaces(inst, nullptr), 128u);
  struct Case {
    const char *what;
    DWORD result;
  } cases[] = {
      {"metrics of face 2", t.getFontMetrics(inst, 2, nullptr)},
      {"char metrics into null", static_cast<DWORD>(t.getCharMetrics(inst, 0, 65, nullptr))},
      {"char metrics of face 2", static_cast<DWORD>(t.getCharMetrics(inst, 2, 65, &cm))},
      {"char metrics of code 256", static_cast<DWORD>(t.getCharMetrics(inst, 0, 256, &cm))},
      {"a null request", static_cast<DWORD>(t.openFontContext(inst, nullptr) != nullptr)},
  };
  for (const Case &c : cases) EXPECT_EQ(c.result, 0u) << c.what;
  auto bad = Heard(13409);
  ASSERT_EQ(bad.size(), 6u);
  for (const Report &r : bad) {
    EXPECT_EQ(r.flags, ZRMSG_FAILURE | ZRMSG_TEXT);
    EXPECT_EQ(r.text, "Font Engine passed bad parameter");
    EXPECT_EQ(r.sourceModule, "zfeinter");
    EXPECT_EQ(r.helpFile, "ZFETEST.HLP");
  }
  EXPECT_EQ(t.getCharMetrics(inst, 1, 255, &cm), 1);
  EXPECT_EQ(cm.advance, 3 * 255);
}

TEST_F(EngineFrame, ClosedAndForeignContextsShowTheEnginesBox) {
  FontRequest rq = Request(0);
  void *c = t.openFontContext(inst, &rq);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(t.closeFontContext(c), 1);
  int stranger[8] = {0x4346};
  for (void *bad : {c, static_cast<void *>(stranger), static_cast<void *>(nullptr)}) {
    int boxes = ZrTestMessageBoxCount();
    EXPECT_EQ(t.closeFontContext(bad), 0);
    EXPECT_EQ(t.getGlyphOutline(bad, 65, nullptr), 0u);
    ASSERT_EQ(ZrTestMessageBoxCount(), boxes + 2);
    const ZrMessageBoxRecord *box = ZrTestMessageBox(boxes);
    EXPECT_STREQ(box->caption, "ZFETEST Error");
    EXPECT_STREQ(box->text, "Invalid Font Context handle");
    EXPECT_EQ(box->type, static_cast<UINT>(MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK));
  }
  EXPECT_EQ(calls(kCallClose), 1);
  ZrTestHideString("zfetesta.so", 13406);
  int boxes = ZrTestMessageBoxCount();
  EXPECT_EQ(t.closeFontContext(c), 0);
  EXPECT_STREQ(ZrTestMessageBox(boxes)->text, "Invalid Font Context handle");
}

// A closed context's handle never names a later context, even one that
// gets the same memory: it is refused with the box, and the live context
// keeps working.
TEST_F(EngineFrame, AClosedContextNeverNamesALaterOne) {
  FontRequest rq = Request(0);
  void *old = t.openFontContext(inst, &rq);
  ASSERT_NE(old, nullptr);
  ASSERT_EQ(t.closeFontContext(old), 1);
  void *now = t.openFontContext(inst, &rq);
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, old);
  int boxes = ZrTestMessageBoxCount();
  EXPECT_EQ(t.closeFontContext(old), 0);
  EXPECT_EQ(ZrTestMessageBoxCount(), boxes + 1);
  EXPECT_EQ(calls(kCallClose), 1);
  EXPECT_NE(t.getGlyphOutline(now, 65, nullptr), 0u);
  EXPECT_EQ(t.closeFontContext(now), 1);
}

TEST_F(EngineFrame, ABitmapNeedsAHeight) {
  FontRequest flat = Request(0, 0), tall = Request(0, 12);
  void *c0 = t.openFontContext(inst, &flat);
  void *c1 = t.openFontContext(inst, &tall);
  ASSERT_NE(c0, nullptr);
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(t.getGlyphBitmap(c0, 65, nullptr), 0u);
  EXPECT_EQ(Heard(13409).size(), 1u);
  EXPECT_EQ(calls(kCallBitmapSize), 0);
  // Outlines do not depend on the size.
  EXPECT_NE(t.getGlyphOutline(c0, 65, nullptr), 0u);
  EXPECT_EQ(t.getGlyphBitmap(c1, 65, nullptr), ZrGlyphResult(ZrGlyphBitmapReportedSize(10, 12)));
  t.closeFontContext(c0);
  t.closeFontContext(c1);
}

TEST_F(EngineFrame, ContextsLeftOpenAreClosedWithANoteEach) {
  FontRequest rq = Request(1);
  CallerInfo second = host.Caller("Second");
  void *other = t.createInstance(&second);
  void *a = t.openFontContext(inst, &rq);
  void *b = t.openFontContext(inst, &rq);
  void *theirs = t.openFontContext(other, &rq);
  ASSERT_TRUE(a && b && theirs);
  host.Clear();
  EXPECT_EQ(t.destroyInstance(inst), 1);
  inst = nullptr;
  auto notes = Heard(13410);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].flags, ZRMSG_INFO | ZRMSG_TEXT);
  EXPECT_EQ(notes[0].text, "Font Context not closed by caller");
  EXPECT_EQ(notes[0].sourceModule, "testinter");
  EXPECT_EQ(calls(kCallClose), 2);
  // The other instance's context is still open; the closed ones are gone.
  int boxes = ZrTestMessageBoxCount();
  EXPECT_EQ(t.closeFontContext(a), 0);
  EXPECT_EQ(ZrTestMessageBoxCount(), boxes + 1);
  EXPECT_NE(t.getGlyphOutline(theirs, 66, nullptr), 0u);
  EXPECT_EQ(t.closeFontContext(theirs), 1);
  EXPECT_EQ(t.destroyInstance(other), 1);
}

// However an instance's contexts lie among another's, and whichever were
// closed by hand, closing it closes its own left open and no other.
TEST_F(EngineFrame, AnInstanceClosesOnlyItsOwnContextsLeftOpen) {
  struct Case {
    const char *what;
    std::vector<int> owners;     // of each context in the order opened: 0 the first instance, 1 the second
    std::vector<size_t> byHand;  // closed before the first instance is destroyed
  } cases[] = {
      {"interleaved", {0, 1, 0, 1, 0}, {}},
      {"its newest closed first", {0, 0, 1, 0}, {3}},
      {"its oldest closed first", {0, 1, 0}, {0}},
      {"one between closed first", {0, 0, 0}, {1}},
      {"all closed first", {0, 1, 0}, {2, 0}},
      {"the other's closed first", {1, 0, 1}, {0, 2}},
      {"none of its own", {1, 1}, {}},
  };
  FontRequest rq = Request(1);
  for (const Case &c : cases) {
    if (inst == nullptr) inst = t.createInstance(&info);
    CallerInfo second = host.Caller("Second");
    void *other = t.createInstance(&second);
    ASSERT_TRUE(inst && other) << c.what;
    void *const owners[] = {inst, other};
    std::vector<void *> contexts;
    for (int owner : c.owners) {
      contexts.push_back(t.openFontContext(owners[owner], &rq));
      ASSERT_NE(contexts.back(), nullptr) << c.what;
    }
    std::vector<bool> open(contexts.size(), true);
    for (size_t i : c.byHand) {
      EXPECT_EQ(t.closeFontContext(contexts[i]), 1) << c.what;
      open[i] = false;
    }
    int left[2] = {0, 0};
    for (size_t i = 0; i < contexts.size(); ++i) left[c.owners[i]] += open[i];

    int closes = calls(kCallClose);
    host.Clear();
    EXPECT_EQ(t.destroyInstance(inst), 1) << c.what;
    inst = nullptr;
    EXPECT_EQ(static_cast<int>(Heard(13410).size()), left[0]) << c.what;
    EXPECT_EQ(calls(kCallClose), closes + left[0]) << c.what;
    for (size_t i = 0; i < contexts.size(); ++i) {
      if (!open[i]) continue;
      int boxes = ZrTestMessageBoxCount();
      if (c.owners[i] == 0) {
        EXPECT_EQ(t.getGlyphOutline(contexts[i], 66, nullptr), 0u) << c.what << " context " << i;
        EXPECT_EQ(ZrTestMessageBoxCount(), boxes + 1) << c.what << " context " << i;
      } else {
        EXPECT_NE(t.getGlyphOutline(contexts[i], 66, nullptr), 0u) << c.what << " context " << i;
      }
    }
    host.Clear();
    EXPECT_EQ(t.destroyInstance(other), 1) << c.what;
    EXPECT_EQ(static_cast<int>(Heard(13410).size()), left[1]) << c.what;
    EXPECT_EQ(calls(kCallClose), closes + left[0] + left[1]) << c.what;
  }
}

TEST_F(EngineFrame, TheFaceListIsBuiltAgainAfterTheLastInstance) {
  ASSERT_EQ(t.getTypefaces(inst, nullptr), 128u);
  CallerInfo second = host.Caller("Second");
  void *other = t.createInstance(&second);
  EXPECT_EQ(t.destroyInstance(inst), 1);
  inst = nullptr;
  // Another instance still open: the faces stay.
  host.SetWinIni("ZFETESTA", "Face0", "Gamma,0x6007,0x12");
  EXPECT_EQ(t.getTypefaces(other, nullptr), 128u);
  EXPECT_EQ(t.destroyInstance(other), 1);
  inst = t.createInstance(&info);
  TypefaceRecord r{};
  ASSERT_EQ(t.getTypefaces(inst, &r), 1u);
  EXPECT_STREQ(r.name, "Gamma");
  EXPECT_EQ(calls(kCallBuild), 2);
}

TEST(EngineDetach, ClosesInstancesNewestFirstWithTheirContexts) {
  RecordingHost host;
  Bound lib;
  ASSERT_TRUE(lib.Load(kEngine, "ZFE_INFO", ZFE_VERSION, ZFE_SLOTS));
  ZFE_TABLE t;
  memcpy(&t, lib.table.data(), sizeof t);
  CallerInfo one = host.Caller("One");
  void *a = t.createInstance(&one);
  CallerInfo two = host.Caller("Two");
  void *b = t.createInstance(&two);
  FontRequest rq{};
  ASSERT_NE(t.openFontContext(a, &rq), nullptr);
  ASSERT_NE(b, nullptr);
  host.Clear();
  lib.Unload();
  std::vector<std::string> heard;
  for (const Report &r : host.Texts()) heard.push_back(r.id ? std::to_string(r.id) : r.text);
  EXPECT_EQ(heard, (std::vector<std::string>{"Closing Two", "13410", "Closing One"}));
}

}  // namespace
