// The library as a host binds it: the handshake, wksInit and its version
// report, the table, instances and wksDone.

#include <string.h>

#include "tests/wkshost.h"

namespace {

// Binds the library as a host does and checks return values, the reports the host receives and the
// lifetime of what each instance owns. The order is handshake, then wksInit with a record and an
// empty table, then calls through that table, then wksDone with the same host key. Initialising
// reports the version by itself, so tests that count later reports clear the host first. wksDone
// answers 1 for an instance without documents, 2 when it had to destroy some and 0 for an unknown
// key.
TEST(Library, HandshakeAnswersVersionFourOnly) {
  zrtest::RecordingHost host;
  Worksheet w(host);
  ASSERT_NE(w.getInfo, nullptr);
  for (WORD asked : {4, 3, 5, 0}) {
    WKS_INFO info = {asked, 0};
    // versionGiven is filled in even when the answer is 0, so a refused host can still learn which
    // version is on offer.
    EXPECT_EQ(w.getInfo(&info), asked == 4 ? 1 : 0) << asked;
    EXPECT_EQ(info.versionGiven, 4) << asked;
  }
}

TEST(Library, InitFillsTheTableAndReportsTheVersion) {
  zrtest::RecordingHost host;
  Worksheet w(host);
  ASSERT_TRUE(w.opened);
  auto slots = reinterpret_cast<void *const *>(&w.table);
  // The table is read as a plain array of pointers: slots 0 to 26 must be filled and the remaining
  // ones null, so adding or moving an entry shows here.
  for (int i = 0; i < WKS_SLOTS; ++i) EXPECT_EQ(slots[i] != nullptr, i < 27) << "slot " << i;
  ASSERT_NE(w.record.accelerators, nullptr);
  ACCEL keys[16];
  // The buffer has room for 16 entries, so a fourteenth accelerator would change the count instead
  // of being cut off.
  ASSERT_EQ(CopyAcceleratorTable(w.record.accelerators, keys, 16), 13);
  EXPECT_EQ(keys[0].key, VK_F3);
  EXPECT_EQ(keys[0].cmd, 10126);
  EXPECT_EQ(keys[12].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(keys[12].key, 'N');
  EXPECT_EQ(keys[12].cmd, 10121);

  // Initialising makes two reports: one that only identifies the component, then one with the
  // version text and the module's path.
  ASSERT_EQ(host.reports.size(), 2u);
  EXPECT_EQ(host.reports[0].flags, 0x8004);
  EXPECT_EQ(host.reports[0].id, 0);
  EXPECT_EQ(host.reports[0].component, 100);
  EXPECT_EQ(host.reports[0].componentClass, 2);
  const zrtest::Report &r = host.reports[1];
  char path[1024];
  GetModuleFileName(w.module, path, sizeof path);
  EXPECT_EQ(r.flags, 0xC004);
  EXPECT_EQ(r.text, std::string("Version: 2.24\r\n") + path);
  EXPECT_EQ(r.internalName, "ZRWKS");
  EXPECT_EQ(r.sourceModule, "wksinter");
  EXPECT_EQ(r.module, w.module);
}

TEST(Library, TheFrameHearsTheHelpContextAroundEachReport) {
  zrtest::RecordingHost host;
  RecordingWindow frame;
  ASSERT_NE(frame.window, nullptr);
  Worksheet w(host, 1, "ZRWKS32.DLL", frame.window);
  ASSERT_TRUE(w.opened);
  EXPECT_EQ(RecordingWindow::Of(WKSM_HELPCONTEXT).size(), 2u);  // the version report
  // The message log is shared by all recording windows, so the two messages of the version report
  // have to go before the next count.
  RecordingWindow::Messages().clear();
  EXPECT_EQ(w.table.wksCreate(9), nullptr);  // two reports: 10054, then the diagnostic
  auto help = RecordingWindow::Of(WKSM_HELPCONTEXT);
  ASSERT_EQ(help.size(), 4u);
  // Each report sends its id before and a 0 after. The first gives 10054, 0; the diagnostic has no
  // id of its own, so it gives 0, 0.
  const WPARAM ids[] = {10054, 0, 0, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(help[i].wParam, ids[i]) << i;
    EXPECT_EQ(help[i].lParam, 0) << i;
  }
}

TEST(Library, TheVersionReportCarriesALongPathUnformatted) {
  zrtest::RecordingHost host;
  // A folder whose module path is 200 characters, with a '%' in it.
  std::string dir = host.windowsDirectory() + "/100%d";
  std::string file = "/zrwks32.so";
  // The 1 stands for the slash put before the filler. The directory so far has to be short enough
  // to leave room, since the subtraction is unsigned.
  size_t fill = 200 - dir.size() - file.size() - 1;
  dir.append("/").append(fill, 'x');
  std::string path = dir + file;
  ASSERT_EQ(path.size(), 200u);
  ASSERT_EQ(system(("mkdir -p '" + dir + "' && cp " ZRTEST_BIN_DIR "/zrwks32.so '" + path + "'").c_str()), 0);
  {
    Worksheet w(host, 1, path.c_str());
    ASSERT_TRUE(w.opened);
    std::string expected = "Version: 2.24\r\n" + path;
    // The prefix has 15 characters, so prefix and path make 215 and the text is cut to 199, which
    // leaves 184 of the path. The "%d" must come through literally, not be taken as a format.
    EXPECT_EQ(host.Texts().at(0).text, expected.substr(0, 199));
  }
}

TEST(Library, ANullRecordOrTableFails) {
  zrtest::RecordingHost host;
  Worksheet w(host);
  ASSERT_TRUE(w.opened);
  host.Clear();
  WKS_TABLE table{};
  EXPECT_EQ(w.init(nullptr, &table), 0);
  // The callback arrives in the record, so without a record nothing is reported; with a record but
  // no table, the failure reaches the host.
  EXPECT_TRUE(host.reports.empty());
  WksInitRec record = w.Record(2);
  EXPECT_EQ(w.init(&record, nullptr), 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].id, 10054);
  EXPECT_EQ(w.table.wksDone(2), 0);  // no instance was made
}

TEST(Library, InstancesAreKnownByTheirHostKey) {
  zrtest::RecordingHost host;
  Worksheet w(host, 11);
  ASSERT_TRUE(w.opened);
  WksInitRec second = w.Record(22);
  WKS_TABLE table{};
  // Both instances live in one loaded module, and either table works for both: the key passed in a
  // call picks the instance, not the table.
  ASSERT_EQ(w.init(&second, &table), 1);
  HWKS doc = w.table.wksCreate(22);
  EXPECT_NE(doc, nullptr);
  host.Clear();
  // An unknown key gives two texts, the message with an id and then a diagnostic naming the
  // function. Key 0 is caught earlier and has a message of its own.
  EXPECT_EQ(w.table.wksCreate(33), nullptr);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, 0xA001);
  EXPECT_EQ(texts[0].id, 10054);
  EXPECT_EQ(texts[1].flags & ~ZRMSG_TEXT, 0x8003);
  EXPECT_EQ(texts[1].text, "wksCreate - Call WksInitialize first");
  host.Clear();
  EXPECT_EQ(w.table.wksCreate(0), nullptr);
  EXPECT_EQ(host.Texts().at(0).id, 10055);
  EXPECT_EQ(host.Texts().at(0).text, "Internal Error!\nNull instance");

  host.Clear();
  EXPECT_EQ(w.table.wksDone(22), 2);  // its document is destroyed
  EXPECT_EQ(host.Texts().at(0).id, 10052);
  EXPECT_EQ(host.Texts().at(0).text, "Outstanding worksheets not freed: 1");
  // A handle to a destroyed document is answered with 0, so the library must recognise it as stale
  // and not follow it.
  EXPECT_EQ(w.table.wksIsDirty(doc), 0);  // gone
  host.Clear();
  EXPECT_EQ(w.table.wksDone(22), 0);
  EXPECT_EQ(host.Texts().at(1).text, "wksDone - Cannot find instance");
  EXPECT_EQ(w.table.wksDone(0), 0);
}

// The instance keeps copies of the host's texts: the application name cut
// to 19 characters (the caption of the library's message boxes) and the
// profile path (whose "bug" key decides how range errors are reported),
// whatever the host does with its own buffers afterwards.
TEST(Library, TheInstanceKeepsItsOwnCopiesOfTheHostsTexts) {
  zrtest::RecordingHost host;
  Worksheet w(host, 1);
  ASSERT_TRUE(w.opened);
  // Set before the second wksInit, and found only through the profile path passed there.
  host.SetProfile("Worksheet", "bug", "1");
  std::string name = "An Application Name Longer Than Nineteen";
  std::string profile = host.profile();
  WksInitRec second = w.Record(2);
  second.appName = name.c_str();
  second.profilePath = profile.c_str();
  WKS_TABLE table{};
  ASSERT_EQ(w.init(&second, &table), 1);
  // Same length, so the strings are overwritten in place: an instance that had kept the host's
  // pointers would now read only '#' characters.
  name.assign(name.size(), '#');
  profile.assign(profile.size(), '#');

  HWKS doc = w.table.wksCreate(2);
  ASSERT_NE(doc, nullptr);
  // A changed cell makes the document dirty; otherwise there would be nothing to ask about and no
  // message box whose caption could be checked.
  ASSERT_EQ(w.SetNumber(doc, 0, 0, 1), 1);
  ZrTestScriptMessageBox(IDCANCEL);
  EXPECT_EQ(w.table.wksQuerySaveFile(nullptr, doc), 0);
  ASSERT_EQ(ZrTestMessageBoxCount(), 1);
  EXPECT_STREQ(ZrTestMessageBox(0)->caption, "An Application Name");

  host.Clear();
  // Column 256 is one past the last. The text report appears because of the "bug" key, which shows
  // that the copied profile path is still good.
  EXPECT_EQ(w.SetNumber(doc, 0, 256, 1), 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].flags & ~ZRMSG_TEXT, 0x8003);
  EXPECT_EQ(host.Texts()[0].text, "SetCell: Invalid column\r\n");
  EXPECT_EQ(w.table.wksDone(2), 2);
}

// Each instance's accelerator table lives until wksDone, or until the
// library goes without it; none is left behind.
TEST(Library, TheAcceleratorTableGoesWithItsInstance) {
  zrtest::RecordingHost host;
  HACCEL first, second;
  {
    Worksheet w(host, 1);
    ASSERT_TRUE(w.opened);
    WksInitRec other = w.Record(2);
    WKS_TABLE table{};
    ASSERT_EQ(w.init(&other, &table), 1);
    first = w.record.accelerators;
    second = other.accelerators;
    ASSERT_NE(first, second);
    // With no buffer the call returns the number of entries, so 13 means the table is alive and 0
    // that its handle is gone.
    EXPECT_EQ(CopyAcceleratorTable(second, nullptr, 0), 13);
    EXPECT_EQ(table.wksDone(2), 1);
    EXPECT_EQ(CopyAcceleratorTable(second, nullptr, 0), 0);
    // Ending the second instance must not touch the first one's table.
    EXPECT_EQ(CopyAcceleratorTable(first, nullptr, 0), 13);
  }
  EXPECT_EQ(CopyAcceleratorTable(first, nullptr, 0), 0);
  // A library unloaded without wksDone frees the table of its instance.
  HMODULE module = LoadLibrary("ZRWKS32.DLL");
  ASSERT_NE(module, nullptr);
  auto init = reinterpret_cast<WksInitProc>(GetProcAddress(module, "wksInit"));
  WksInitRec record{};
  record.hostKey = 3;
  record.appName = "TestHost";
  record.profilePath = host.profile().c_str();
  record.callback = zrtest::RecordingHost::Callback();
  WKS_TABLE table{};
  ASSERT_EQ(init(&record, &table), 1);
  EXPECT_EQ(CopyAcceleratorTable(record.accelerators, nullptr, 0), 13);
  // The wrapper above has left its scope and released its module, so this call drops the last
  // reference and the library's detach code has to free the table.
  FreeLibrary(module);
  EXPECT_EQ(CopyAcceleratorTable(record.accelerators, nullptr, 0), 0);
}

TEST(Library, DoneDestroysTheInstancesDocuments) {
  zrtest::RecordingHost host;
  Worksheet w(host, 5);
  ASSERT_TRUE(w.opened);
  HWKS a = w.Create(), b = w.Create();
  // One document is locked and the other has changes; neither keeps wksDone from destroying it,
  // and both are counted in the one report.
  ASSERT_EQ(w.table.wksLock(a), 2);
  ASSERT_EQ(w.SetNumber(b, 4, 4, 1), 1);
  host.Clear();
  EXPECT_EQ(w.table.wksDone(5), 2);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].flags & ~ZRMSG_TEXT, 0x8003);
  EXPECT_EQ(host.Texts()[0].text, "Outstanding worksheets not freed: 2");
  // The instance has been ended by hand, so the wrapper must not end it a second time when it
  // goes.
  w.opened = false;
  // The last instance is gone: a new one starts from scratch.
  WKS_TABLE table{};
  WksInitRec again = w.Record(5);
  ASSERT_EQ(w.init(&again, &table), 1);
  EXPECT_EQ(table.wksDone(5), 1);
}

TEST(Library, AFailedInitLeavesNoInstance) {
  zrtest::RecordingHost host;
  Worksheet w(host, 1);
  ASSERT_TRUE(w.opened);
  // Each local allocation a second instance makes, failed in turn: the
  // instance table (full after five), then the instance record.
  WKS_TABLE table{};
  // With the wrapper's key 1 these make five instances, which fills the table. The sixth therefore
  // needs two allocations, first a larger table and then its own record; without this filling, the
  // skip counts below would hit other allocations.
  for (WKSKEY key = 2; key <= 5; ++key) {
    WksInitRec r = w.Record(key);
    ASSERT_EQ(w.init(&r, &table), 1);
  }
  struct Case {
    int skip;
    UINT flags;
    UINT id;
    const char *text;
  } cases[] = {
      {0, 0x8001, 10065, "Instance table full"},
      {1, 0xA001, 10053, "Insufficient memory:  wksInit"},
  };
  for (const Case &c : cases) {
    host.Clear();
    // Skips the given number of local allocations and fails the next one: skip 0 hits the table's
    // growth, skip 1 the instance record. It is switched off right after the call, so the checks
    // and later calls allocate normally.
    ZrTestFailCalls(ZRTEST_FAIL_LOCAL, c.skip, 1);
    WksInitRec r = w.Record(6);
    EXPECT_EQ(w.init(&r, &table), 0) << c.skip;
    ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 0);
    ASSERT_EQ(host.Texts().size(), 1u) << c.skip;
    EXPECT_EQ(host.Texts()[0].flags & ~ZRMSG_TEXT, c.flags);
    EXPECT_EQ(host.Texts()[0].id, c.id);
    EXPECT_EQ(host.Texts()[0].text, c.text);
    EXPECT_EQ(w.table.wksCreate(6), nullptr) << c.skip;  // no instance with the key
  }
  // The same key succeeds once memory is available, so neither failure left a half-made entry
  // behind.
  WksInitRec r = w.Record(6);
  EXPECT_EQ(w.init(&r, &table), 1);
  for (WKSKEY key = 2; key <= 6; ++key) EXPECT_EQ(w.table.wksDone(key), 1);
}

TEST(Library, AReloadedLibraryStartsAfresh) {
  zrtest::RecordingHost host;
  HMODULE module = nullptr;
  for (int load = 0; load < 2; ++load) {
    Worksheet w(host, 1);
    ASSERT_TRUE(w.opened);
    HWKS doc = w.Create();
    char title[16];
    w.table.wksGetTitle(doc, title, sizeof title);
    // The number in the title starts at 1 again on the second load, so no counter survives the
    // unloading.
    EXPECT_STREQ(title, "Sheet1") << load;
    EXPECT_TRUE(GetClassInfo(w.module, "WksDoc", nullptr));
    EXPECT_TRUE(GetClassInfo(w.module, "WksClient", nullptr));
    // Kept past the unloading only as a value to look the window classes up by.
    module = w.module;
    w.opened = false;  // unloaded without wksDone: detach frees what is left
  }
  // The classes went with the module, whose window procedures they named.
  EXPECT_FALSE(GetClassInfo(module, "WksDoc", nullptr));
  EXPECT_FALSE(GetClassInfo(module, "WksClient", nullptr));
}

}  // namespace
