// Caller instances of the typeface manager: the handshake, the engines of
// the profile and how each can fail, the merged list, bad handles.

#include <fstream>

#include "typemgr.h"

using namespace typemgrtest;
using zrtest::Report;

namespace {

TEST(TypeMgrHandshake, WritesItsVersionIntoTheFirstWordAndTestsNothing) {
  zrtest::RecordingHost host;
  HMODULE m = LoadLibrary(kManager.c_str());
  ASSERT_NE(m, nullptr);
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(m, "ZRT_INFO"));
  EXPECT_EQ(info(nullptr, nullptr), 0);
  ModuleInfo mi{};
  mi.versionAsked = 7;
  mi.versionGiven = 0x5555;
  memset(mi.name, 'x', sizeof mi.name);
  EXPECT_EQ(info(&mi, nullptr), 1);
  EXPECT_EQ(mi.versionAsked, 2);
  EXPECT_EQ(mi.versionGiven, 0x5555);
  EXPECT_EQ(mi.name[0], 'x');  // flags 0: no name
  EXPECT_EQ(mi.kind, 1);
  EXPECT_EQ(mi.component, 103);
  EXPECT_EQ(mi.componentClass, 10);
  EXPECT_EQ(mi.tableSize, ZRT_SLOTS * sizeof(void *));
  struct Case {
    WORD flags;
    const char *name;
  } cases[] = {{1, "ZR Typeface Manager"}, {2, "ZRTYPE"}, {3, "ZR Typeface Manager"}};
  for (const Case &c : cases) {
    mi.flags = c.flags;
    EXPECT_EQ(info(&mi, nullptr), 1);
    EXPECT_STREQ(mi.name, c.name) << c.flags;
  }
  std::vector<void *> table(ZRT_SLOTS, reinterpret_cast<void *>(1));
  mi.flags = 0;
  ASSERT_EQ(info(&mi, table.data()), 1);
  for (int i = 0; i <= 12; ++i) EXPECT_NE(table[i], nullptr) << i;
  for (int i = 13; i < ZRT_SLOTS; ++i) EXPECT_EQ(table[i], nullptr) << i;
  FreeLibrary(m);
}

TEST_F(TypeMgr, MergesTheFacesOfTheEnginesInProfileOrder) {
  TwoEngines();
  Faces("ZFETESTA", {"Times,0xD104,0x12", "Arial,0xD107,0x22"});
  Faces("ZFETESTB", {"Script,0x6004,0x42"});
  Open();
  auto version = host.Texts();
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(version[0].text.rfind("Version: 1.07\r\n", 0), 0u);
  EXPECT_NE(version[0].text.find("zrtype32.so"), std::string::npos);
  EXPECT_EQ(version[0].sourceModule, "zrtcom");
  EXPECT_EQ(version[0].internalName, "ZRTYPE");
  EXPECT_EQ(version[0].component, 103);
  EXPECT_EQ(version[0].componentClass, 2);
  EXPECT_EQ(version[0].helpFile, "ZRTYPE.HLP");

  EXPECT_EQ(t.getTypefaces(inst, nullptr), 3u * 64);
  TypefaceRecord r[4];
  memset(r, 0xAB, sizeof r);
  ASSERT_EQ(t.getTypefaces(inst, r), 3u);
  const char *names[] = {"Times", "Arial", "Script"};
  for (WORD i = 0; i < 3; ++i) {
    EXPECT_STREQ(r[i].name, names[i]);
    EXPECT_EQ(r[i].index, i);
    EXPECT_EQ(r[i].faceIndex, 0);
    EXPECT_EQ(r[i].aspect, 2.0f);
    EXPECT_EQ(r[i].reserved[0], 0xAB);  // not written
  }
  EXPECT_EQ(r[2].style, 0x6004);
  EXPECT_EQ(r[2].pitchFamily, 0x42);
  EXPECT_EQ(r[3].style, 0xABAB);

  TypefaceRecord one;
  memset(&one, 0, sizeof one);
  ASSERT_EQ(t.getTypeface(inst, 1, &one), 1);
  EXPECT_STREQ(one.name, "Arial");
  EXPECT_EQ(one.index, 1);
  EXPECT_EQ(one.style, 0xD107);

  host.Clear();
  EXPECT_EQ(t.getTypeface(inst, 3, &one), 0);
  EXPECT_EQ(t.getTypeface(inst, 0, nullptr), 0);
  auto bad = Heard(10614);
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad[0].flags, ZRMSG_FAILURE | ZRMSG_TEXT);
  EXPECT_EQ(bad[0].text, "Type Manager passed bad parameter");
}

TEST_F(TypeMgr, WithoutEnginesThereAreNoFaces) {
  Open();
  EXPECT_EQ(t.getTypefaces(inst, nullptr), 0u);
  TypefaceRecord r{};
  EXPECT_EQ(t.getTypefaces(inst, &r), 0u);
  EXPECT_EQ(t.matchTypeface(inst, &r), ZRT_NOMATCH);
  EXPECT_TRUE(Heard(10603).empty());
  Close();
  host.SetProfile(kEngines, "%only", "a comment");
  Open();
  EXPECT_EQ(t.matchTypeface(inst, &r), ZRT_NOMATCH);
}

// The merged list cannot be had: its first record, or its growth for the
// first engine's faces, fails the call with the report; the first engine
// that cannot list its own faces is left out of that one answer. Either
// way no instance keeps the short list: the next call makes it whole.
TEST_F(TypeMgr, ATypefaceListThatCannotBeMadeIsReportedAndMadeLater) {
  TwoEngines();
  struct Case {
    const char *what;
    int skip;        // the list's record, the first engine's own faces, the list grown
    DWORD bytes;     // what the failing call answers
    size_t reports;  // 10603 from the typeface manager
  } cases[] = {
      {"the first record", 0, 0, 1}, {"the first engine's own faces", 1, 2 * 64, 0}, {"the list grown", 2, 0, 1}};
  for (const Case &c : cases) {
    Open();
    host.Clear();
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, c.skip, 1);
    EXPECT_EQ(t.getTypefaces(inst, nullptr), c.bytes) << c.what;
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
    auto r = Heard(10603);
    ASSERT_EQ(r.size(), c.reports) << c.what;
    if (c.reports) {
      EXPECT_EQ(r[0].text, "Out of global memory");
      EXPECT_EQ(r[0].flags, ZRMSG_FAILURE | ZRMSG_TEXT);
    }
    // Another instance sees the whole list too, while the first stays open.
    void *first = inst;
    Open("Second");
    EXPECT_EQ(List().size(), 4u) << c.what;
    Close();
    inst = first;
    EXPECT_EQ(List().size(), 4u) << c.what;
    TypefaceRecord r0{};
    EXPECT_EQ(t.getTypeface(inst, 3, &r0), 1) << c.what;
    Close();
  }
}

TEST_F(TypeMgr, AMissingEngineFileLeavesThatEngineOut) {
  host.SetProfile(kEngines, "Gone", "ZFEGONE.DLL");
  Engine("There", "ZFETESTA.DLL", "zfetesta.so");
  Open();
  auto missing = Heard(10607);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].flags, ZRMSG_WARNING | ZRMSG_TEXT);
  EXPECT_EQ(missing[0].text, "Can't locate font engine\nZFEGONE.DLL");
  EXPECT_EQ(missing[0].sourceModule, "zrtbuild");
  EXPECT_EQ(List().size(), 2u);
}

// Each broken engine makes the creation fail with its report, and leaves
// nothing loaded: neither the engines loaded before it nor the cache library.
TEST_F(TypeMgr, ABrokenEngineFailsTheInstanceWithItsReport) {
  std::string text = host.Path("text.so");
  std::ofstream(text) << "not a library";
  struct Case {
    const char *what;
    const char *winIni;  // WIN.INI setting of the test engine B
    std::string file;
    WORD id;
    std::string message;
    const char *module;
  } cases[] = {
      {"not a library", nullptr, text, 10608, "Problem loading font engine\n", "zrtfe"},
      {"no ZFE_INFO", nullptr, kTestBin + "/zrcnoinfo.so", 10612, "GetProcAddress failure for ZFE_INFO\n", "zrtfe"},
      {"refuses version 2", "Refuse", kTestBin + "/zfetestb.so", 10609,
       "Font engine not compatible with Type Manager\n", "zrtfe"},
      {"lacks the face and glyph slots", "NoSlots", kTestBin + "/zfetestb.so", 10609,
       "Font engine not compatible with Type Manager\n", "zrtfe"},
      {"opens no instance", "NoInstance", kTestBin + "/zfetestb.so", 10610,
       "Could not establish a font engine instance", "zrtinter"},
  };
  for (const Case &c : cases) {
    host.Clear();
    Engine("First", "ZFETESTA.DLL", "zfetesta.so");
    host.SetWinIni(kMaker, "BROKEN.DLL", c.file.c_str());
    host.SetProfile(kEngines, "Broken", "BROKEN.DLL");
    host.SetWinIni("ZFETESTB", "Refuse", nullptr);
    host.SetWinIni("ZFETESTB", "NoInstance", nullptr);
    host.SetWinIni("ZFETESTB", "NoSlots", nullptr);
    if (c.winIni) host.SetWinIni("ZFETESTB", c.winIni, "1");
    CallerInfo ci = host.Caller();
    EXPECT_EQ(t.createInstance(&ci), nullptr) << c.what;
    auto r = Heard(c.id);
    ASSERT_EQ(r.size(), 1u) << c.what;
    std::string path = c.id == 10610 ? "" : c.file;
    EXPECT_EQ(r[0].text, c.message + path) << c.what;
    EXPECT_EQ(r[0].flags, ZRMSG_FAILURE | ZRMSG_TEXT) << c.what;
    EXPECT_EQ(r[0].sourceModule, c.module) << c.what;
    EXPECT_FALSE(Loaded("zfetesta.so")) << c.what;
    EXPECT_FALSE(Loaded("zfetestb.so")) << c.what;
    EXPECT_FALSE(Loaded("zrcnoinfo.so")) << c.what;
    EXPECT_FALSE(Loaded("zrcach32.so")) << c.what;
  }
  // Mended, the next instance opens: the table is built anew.
  host.SetProfile(kEngines, "Broken", nullptr);
  Open();
  EXPECT_EQ(List().size(), 2u);
}

// The first engine opens no instance: the engines after it were never
// opened, and nothing is closed for them.
TEST_F(TypeMgr, AFailedEngineOpenClosesOnlyWhatWasOpened) {
  Engine("First", "ZFETESTB.DLL", "zfetestb.so");
  Engine("Second", "ZFETESTA.DLL", "zfetesta.so");
  Engine("Third", "ZFETESTC.DLL", "zfetesta.so");
  host.SetWinIni("ZFETESTB", "NoInstance", "1");
  int boxes = ZrTestMessageBoxCount();
  CallerInfo ci = host.Caller();
  EXPECT_EQ(t.createInstance(&ci), nullptr);
  EXPECT_EQ(Heard(10610).size(), 1u);
  EXPECT_EQ(ZrTestMessageBoxCount(), boxes);  // no engine was handed a handle it never gave
  for (const Report &r : host.Texts()) EXPECT_EQ(r.text.rfind("Closing ", 0), std::string::npos) << r.text;
  EXPECT_FALSE(Loaded("zfetesta.so"));
  EXPECT_FALSE(Loaded("zfetestb.so"));
  // The engine mended, all three open and close.
  host.SetWinIni("ZFETESTB", "NoInstance", nullptr);
  Open();
  EXPECT_EQ(List().size(), 6u);
  host.Clear();
  Close();
  int closing = 0;
  for (const Report &r : host.Texts()) closing += r.text.rfind("Closing ", 0) == 0;
  EXPECT_EQ(closing, 3);
}

TEST_F(TypeMgr, AnEngineThatFailsToCloseMakesDestroyAnswerZero) {
  TwoEngines();
  host.SetWinIni("ZFETESTB", "FailDestroy", "1");
  Open();
  host.Clear();
  EXPECT_EQ(t.destroyInstance(inst), 0);
  inst = nullptr;
  auto note = Heard(10611);
  ASSERT_EQ(note.size(), 1u);
  EXPECT_EQ(note[0].flags, ZRMSG_INFO | ZRMSG_TEXT);
  EXPECT_EQ(note[0].text, "Error closing font engine instance");
  EXPECT_FALSE(Loaded("zfetestb.so"));
}

// A closed instance's handle never names a later instance, even one that
// gets the same memory; the same holds for font contexts.
TEST_F(TypeMgr, ClosedHandlesNeverNameLaterInstancesOrContexts) {
  TwoEngines();
  CallerInfo first = host.Caller("First");
  void *old = t.createInstance(&first);
  ASSERT_NE(old, nullptr);
  ASSERT_EQ(t.destroyInstance(old), 1);
  Open("Second");
  EXPECT_NE(inst, old);
  int boxes = ZrTestMessageBoxCount();
  EXPECT_EQ(t.destroyInstance(old), 0);
  EXPECT_EQ(ZrTestMessageBoxCount(), boxes + 1);
  ASSERT_EQ(List().size(), 4u);  // still open

  FontRequest rq{};
  rq.width = 10;
  rq.height = 20;
  void *gone = t.openFontContext(inst, &rq);
  ASSERT_NE(gone, nullptr);
  ASSERT_EQ(t.closeFontContext(gone), 1);
  void *now = t.openFontContext(inst, &rq);
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, gone);
  boxes = ZrTestMessageBoxCount();
  EXPECT_EQ(t.closeFontContext(gone), 0);
  EXPECT_EQ(t.getGlyphOutline(gone, 65, nullptr), 0u);
  EXPECT_EQ(ZrTestMessageBoxCount(), boxes + 2);
  EXPECT_STREQ(ZrTestMessageBox(boxes)->text, "Invalid Type Manager Font Context handle");
  EXPECT_EQ(Calls("zfetesta.so", kCallClose), 1);
  EXPECT_NE(t.getGlyphOutline(now, 65, nullptr), 0u);
  EXPECT_EQ(t.closeFontContext(now), 1);
}

TEST_F(TypeMgr, BadHandlesShowOneBoxPerCall) {
  TwoEngines();
  Open();
  TypefaceRecord r{};
  CharMetrics cm;
  TypefaceMetrics tm;
  PairEntry pairs[1];
  FontRequest rq{};
  int stranger[64] = {0x4E49};
  CallerInfo second = host.Caller("Closed");
  void *closed = t.createInstance(&second);
  ASSERT_EQ(t.destroyInstance(closed), 1);
  for (void *bad : {static_cast<void *>(stranger), closed, static_cast<void *>(nullptr)}) {
    int boxes = ZrTestMessageBoxCount();
    EXPECT_EQ(t.destroyInstance(bad), 0);
    EXPECT_EQ(t.getTypefaces(bad, nullptr), 0u);
    EXPECT_EQ(t.getTypeface(bad, 0, &r), 0);
    EXPECT_EQ(t.matchTypeface(bad, &r), ZRT_NOMATCH);
    EXPECT_EQ(t.getFontMetrics(bad, 0, &tm), 0);
    EXPECT_EQ(t.getCharMetrics(bad, 0, 65, &cm), 0);
    EXPECT_EQ(t.getPairs(bad, 0, pairs), 0);
    EXPECT_EQ(t.openFontContext(bad, &rq), nullptr);
    ASSERT_EQ(ZrTestMessageBoxCount(), boxes + 8);
    const ZrMessageBoxRecord *box = ZrTestMessageBox(boxes);
    EXPECT_STREQ(box->text, "Invalid Type Manager caller instance handle");
    EXPECT_STREQ(box->caption, "Error");
    EXPECT_EQ(box->owner, nullptr);
    EXPECT_EQ(box->type, static_cast<UINT>(MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK));
  }
  // The live instance is untouched.
  EXPECT_EQ(List().size(), 4u);
}

TEST_F(TypeMgr, NamesAreCutAndPassedToTheEngines) {
  Engine("First", "ZFETESTA.DLL", "zfetesta.so");
  std::string longName(50, 'n');
  Open(longName.c_str());
  host.Clear();
  Close();
  std::vector<std::string> closing;
  for (const Report &r : host.Texts())
    if (r.text.rfind("Closing ", 0) == 0) closing.push_back(r.text.substr(8));
  EXPECT_EQ(closing, std::vector<std::string>{std::string(39, 'n')});
}

TEST_F(TypeMgr, TheEngineTableIsReadAgainAfterTheLastInstance) {
  Engine("First", "ZFETESTA.DLL", "zfetesta.so");
  Open();
  CallerInfo second = host.Caller("Second");
  void *other = t.createInstance(&second);
  ASSERT_NE(other, nullptr);
  // The table is the process's: a change waits for the last instance to go.
  Engine("Second", "ZFETESTB.DLL", "zfetestb.so");
  EXPECT_EQ(t.getTypefaces(other, nullptr), 2u * 64);
  EXPECT_EQ(t.destroyInstance(other), 1);
  Close();
  EXPECT_FALSE(Loaded("zfetesta.so"));
  Open();
  EXPECT_EQ(List().size(), 4u);
}

// Global indices are 16 bits and 0xFFFF means none: the list keeps the
// faces that an index reaches, however many an engine lists.
TEST_F(TypeMgr, TheListHoldsTheFacesA16BitIndexReaches) {
  TwoEngines();
  host.SetWinIni("ZFETESTB", "ManyFaces", "65535");
  Open();
  EXPECT_EQ(t.getTypefaces(inst, nullptr), 65535u * 64);
  std::vector<TypefaceRecord> faces = List();
  ASSERT_EQ(faces.size(), 65535u);
  EXPECT_STREQ(faces[1].name, "Beta");
  EXPECT_STREQ(faces[2].name, "Many0");
  EXPECT_STREQ(faces[65534].name, "Many65532");
  EXPECT_EQ(faces[65534].index, 65534);
  TypefaceRecord request{};
  strcpy(request.name, "Many65532");
  EXPECT_EQ(t.matchTypeface(inst, &request), 65534);
  strcpy(request.name, "Many65533");  // left out
  TypefaceRecord best{};
  ASSERT_EQ(t.getTypeface(inst, t.matchTypeface(inst, &request), &best), 1);
  EXPECT_STRNE(best.name, "Many65533");
  Close();
  host.SetWinIni("ZFETESTB", "ManyFaces", nullptr);
}

TEST_F(TypeMgr, NoMoreThanEightEnginesAreUsed) {
  host.SetWinIni(kMaker, "ZFETESTA.DLL", (kTestBin + "/zfetesta.so").c_str());
  for (int i = 0; i < 9; ++i) host.SetProfile(kEngines, ("Engine" + std::to_string(i)).c_str(), "ZFETESTA.DLL");
  Open();
  auto left = Heard(10601);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].flags, ZRMSG_WARNING | ZRMSG_TEXT);
  EXPECT_EQ(left[0].text, "Error reading Type Manager profile information\nZFETESTA.DLL");
  EXPECT_EQ(List().size(), 16u);
}

TEST_F(TypeMgr, ProcessDetachFreesOpenInstancesWithoutCallingTheEngines) {
  TwoEngines();
  Open();
  ASSERT_EQ(List().size(), 4u);
  FontRequest rq{};
  ASSERT_NE(t.openFontContext(inst, &rq), nullptr);
  // Hold the engine, so that its counters outlive the manager.
  HMODULE engine = LoadLibrary((kTestBin + "/zfetesta.so").c_str());
  int closes = Calls("zfetesta.so", kCallClose);
  lib.Unload();
  inst = nullptr;
  EXPECT_EQ(Calls("zfetesta.so", kCallClose), closes);
  FreeLibrary(engine);
  // The manager went without freeing its engines and its cache library:
  // free them here, so that the next test loads them afresh.
  for (const char *name : {"zfetesta.so", "zfetestb.so", "zrcach32.so"}) {
    for (int i = 0; i < 16 && Loaded(name); ++i) FreeLibrary(GetModuleHandle(name));
    EXPECT_FALSE(Loaded(name)) << name;
  }
}

}  // namespace
