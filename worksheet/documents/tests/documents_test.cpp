// Documents through the host's table: sheet numbers, locks, handle checks,
// names and the entries that wait for windows and data files.

#include <string.h>

#include <functional>

#include "sweep.h"
#include "tests/wkshost.h"

namespace {

class Documents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.opened);
    host.Clear();
  }
  std::string Title(HWKS doc, int size = 32) {
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1), '#');
    int n = w.table.wksGetTitle(doc, buffer.data(), size);
    std::string text = buffer.data();
    EXPECT_EQ(static_cast<size_t>(n), text.size());
    return text;
  }
  zrtest::RecordingHost host;
  Worksheet w{host};
};

TEST_F(Documents, SheetNumbersAreNeverReused) {
  HWKS first = w.Create();
  EXPECT_EQ(Title(first), "Sheet1");
  EXPECT_EQ(w.table.wksDestroy(first), 0);
  HWKS second = w.Create();
  EXPECT_EQ(Title(second), "Sheet2");
  EXPECT_EQ(Title(w.Create()), "Sheet3");
}

TEST_F(Documents, LocksCountReferences) {
  HWKS doc = w.Create();
  EXPECT_EQ(w.table.wksLock(doc), 2);
  EXPECT_EQ(w.table.wksLock(doc), 3);
  EXPECT_EQ(w.table.wksUnlock(doc), 2);
  EXPECT_EQ(w.table.wksDestroy(doc), 1);  // one lock left: it stays
  EXPECT_EQ(w.SetNumber(doc, 0, 0, 1), 1);
  EXPECT_EQ(w.table.wksDestroy(doc), 0);
  EXPECT_TRUE(host.Texts().empty());
  EXPECT_EQ(w.table.wksDestroy(doc), -1);  // gone
  EXPECT_EQ(host.Texts().back().text, "wksDestroy - error in hWks argument");

  HWKS unlocked = w.Create();
  EXPECT_EQ(w.table.wksUnlock(unlocked), 0);  // never destroys
  EXPECT_EQ(w.table.wksUnlock(unlocked), -1);
  EXPECT_EQ(w.SetNumber(unlocked, 0, 0, 1), 1);
  EXPECT_EQ(w.table.wksDestroy(unlocked), -2);  // a count already used up
  EXPECT_EQ(w.table.wksIsDirty(unlocked), 0);
}

TEST_F(Documents, AStaleHandleNeverReachesALaterDocument) {
  HWKS old = w.Create();
  ASSERT_EQ(w.SetNumber(old, 1, 1, 1), 1);
  ASSERT_EQ(w.table.wksDestroy(old), 0);
  // The next document takes the same table slot and, most likely, the same memory.
  HWKS fresh = w.Create();
  EXPECT_NE(fresh, old);
  host.Clear();
  EXPECT_EQ(w.SetNumber(old, 2, 2, 7), 0);
  EXPECT_EQ(host.Texts().back().text, "wksSetCell - invalid hWks passed");
  LONG c1, r1, c2, r2;
  w.table.WksGetUsedLimits(fresh, &c1, &r1, &c2, &r2);
  EXPECT_EQ(c1, WKS_EMPTY_FIRST);
  EXPECT_EQ(r2, WKS_EMPTY_LAST);
}

// Every entry that takes a document, with a handle that names none.
TEST_F(Documents, BadHandlesAreReportedAndRefused) {
  HWKS bad = reinterpret_cast<HWKS>(static_cast<uintptr_t>(0x1234));
  float f = 1;
  char buffer[8];
  LONG a, b, c, d;
  HWND windows[2];
  struct Case {
    const char *diagnostic;  // null: only the internal error
    std::function<int()> call;
    int result;
  } cases[] = {
      {"wksDestroy - error in hWks argument", [&] { return w.table.wksDestroy(bad); }, -1},
      {"wksLock - error in hWks argument", [&] { return w.table.wksLock(bad); }, -1},
      {"wksUnlock - error in hWks argument", [&] { return w.table.wksUnlock(bad); }, -1},
      {"wksSetCell - invalid hWks passed", [&] { return w.table.wksSetCell(bad, 0, 0, &f, 1); }, 0},
      {"wksGetCell - invalid hWks passed", [&] { return w.table.wksGetCell(bad, 0, 0, buffer, 8); }, 0},
      {"wksGetFormattedCell - invalid hWks passed", [&] { return w.table.wksGetFormattedCell(bad, 0, 0, buffer, 8); },
       0},
      {"WksGetUsedLimits - invalid hWks passed", [&] { return w.table.WksGetUsedLimits(bad, &a, &b, &c, &d), 0; }, 0},
      {"wksGetFileName - invalid hWks passed", [&] { return w.table.wksGetFileName(bad, buffer, 8); }, 0},
      {nullptr, [&] { return w.table.wksGetTitle(bad, buffer, 8); }, 0},
      {"wksGetColumnInfo - invalid hWks passed", [&] { return w.table.wksGetColumnInfo(bad, 5, 0, nullptr); }, 0},
      {"wksIsDirty - invalid hWks passed", [&] { return w.table.wksIsDirty(bad); }, 0},
      {"WksCommand - invalid hWks passed", [&] { return w.table.WksCommand(7, bad, 0, 1, buffer); }, 0},
      {"wksSaveFile - invalid hWks passed", [&] { return w.table.wksSaveFile(nullptr, bad, nullptr); }, -3},
      {"wksQuerySaveFile - invalid hWks passed", [&] { return w.table.wksQuerySaveFile(nullptr, bad); }, -3},
      {"wksCreateWindow - error in hWks argument", [&] { return w.table.wksCreateWindow(bad, nullptr, 0) != nullptr; },
       0},
      {nullptr, [&] { return w.table.wksGetWindows(bad, windows, 2); }, 0},
  };
  for (const Case &k : cases) {
    host.Clear();
    memcpy(buffer, "#######", 8);
    EXPECT_EQ(k.call(), k.result) << (k.diagnostic ? k.diagnostic : "");
    auto texts = host.Texts();
    ASSERT_EQ(texts.size(), k.diagnostic ? 2u : 1u) << (k.diagnostic ? k.diagnostic : "");
    EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, 0xA001);
    EXPECT_EQ(texts[0].id, 10054);
    if (k.diagnostic) {
      EXPECT_EQ(texts[1].flags & ~ZRMSG_TEXT, 0x8003);
      EXPECT_EQ(texts[1].id, 0);
      EXPECT_EQ(texts[1].text, k.diagnostic);
    }
    EXPECT_NE(buffer[1], '\0');  // only an emptied text, never more
  }
}

TEST_F(Documents, NamesFollowTheBufferRules) {
  HWKS doc = w.Create();
  EXPECT_EQ(Title(doc, 10), "Sheet1");
  EXPECT_EQ(Title(doc, 4), "She");
  EXPECT_EQ(Title(doc, 1), "");
  char buffer[8] = "#######";
  EXPECT_EQ(w.table.wksGetFileName(doc, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  host.Clear();
  EXPECT_EQ(w.table.wksGetFileName(doc, buffer, 0), 0);
  EXPECT_EQ(w.table.wksGetTitle(doc, nullptr, 10), 0);
  EXPECT_EQ(w.table.wksGetTitle(doc, buffer, -1), 0);
  EXPECT_EQ(host.Texts().size(), 3u);
  for (const auto &r : host.Texts()) EXPECT_EQ(r.id, 10054);
}

TEST_F(Documents, LoadStringReadsTheLibrarysTable) {
  char buffer[32];
  EXPECT_EQ(w.table.wksLoadString(10054, buffer, sizeof buffer), 15);
  EXPECT_STREQ(buffer, "Internal Error!");
  EXPECT_EQ(w.table.wksLoadString(10053, buffer, 8), 7);
  EXPECT_EQ(w.table.wksLoadString(4, buffer, sizeof buffer), 0);
}

TEST_F(Documents, SaveQuestionsAnswerByTheUser) {
  HWKS doc = w.Create();
  EXPECT_EQ(w.table.wksQuerySaveFile(nullptr, doc), 'A');  // nothing to save
  EXPECT_EQ(ZrTestMessageBoxCount(), 0);
  ASSERT_EQ(w.SetNumber(doc, 0, 0, 1), 1);
  EXPECT_EQ(w.table.wksIsDirty(doc), 1);
  ZrTestScriptMessageBox(IDNO);
  EXPECT_EQ(w.table.wksQuerySaveFile(nullptr, doc), -1);
  ZrTestScriptMessageBox(IDCANCEL);
  EXPECT_EQ(w.table.wksQuerySaveFile(nullptr, doc), 0);
  ZrTestScriptMessageBox(IDYES);
  EXPECT_EQ(w.table.wksQuerySaveFile(nullptr, doc), -2);  // data files cannot be written yet
  ASSERT_EQ(ZrTestMessageBoxCount(), 3);
  const ZrMessageBoxRecord *box = ZrTestMessageBox(0);
  EXPECT_STREQ(box->text, "Save changes to worksheet  Sheet1 ?");
  EXPECT_STREQ(box->caption, "TestHost");
  EXPECT_EQ(box->type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));

  host.Clear();
  EXPECT_EQ(w.table.wksSaveFile(nullptr, doc, "/tmp/x.slk"), -2);
  char name[16] = "#";
  EXPECT_EQ(w.table.wksGetFileName(doc, name, sizeof name), 0);  // a failed save renames nothing
  std::string longPath(300, 'p');
  EXPECT_EQ(w.table.wksSaveFile(nullptr, doc, longPath.c_str()), -2);
}

TEST_F(Documents, WindowAndFileEntriesFailUntilTheyExist) {
  HWKS doc = w.Create();
  EXPECT_EQ(w.table.wksCreateWindow(doc, nullptr, 0), nullptr);
  EXPECT_EQ(w.table.wksLock(doc), 2);  // no window took a lock
  w.table.wksUnlock(doc);
  HWND none = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x99));
  host.Clear();
  EXPECT_EQ(w.table.wksDestroyWindow(none), 0);
  EXPECT_EQ(host.Texts().back().text, "wksDestroyWindow - invalid window handle passed");
  EXPECT_EQ(w.table.wksAssociate(none, doc), 0);
  EXPECT_EQ(host.Texts().back().text, "wksAssociate - invalid window handle passed");
  HWND windows[2] = {none, none};
  EXPECT_EQ(w.table.wksGetWindows(doc, windows, 2), 0);
  EXPECT_EQ(windows[0], none);
  host.Clear();
  EXPECT_EQ(w.table.wksLoadFile(w.record.hostKey, nullptr, "/tmp/a.txt", 0), nullptr);
  EXPECT_EQ(host.Texts().back().text, "wksLoadFile - null instance or handle passed");
  EXPECT_EQ(w.table.wksQueryLoadFile(0, none, 0), nullptr);
  EXPECT_EQ(host.Texts().back().text, "wksQueryLoadFile - null instance or handle passed");
  WORD code = 9;
  HWKSEQU equation = w.table.wksEquCreate("y = x", "x y", &code, nullptr);
  EXPECT_NE(equation, nullptr);
  EXPECT_EQ(code, 9);
  EXPECT_EQ(w.table.wksEquDestroy(equation), 1);
  EXPECT_EQ(w.table.wksEquDestroy(nullptr), 0);
  EXPECT_EQ(host.Texts().back().text, "Destroy - null pointer");
}

TEST_F(Documents, TheDocumentTableGrowsInTens) {
  std::vector<HWKS> docs;
  for (int i = 0; i < 10; ++i) docs.push_back(w.Create());
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  host.Clear();
  EXPECT_EQ(w.Create(), nullptr);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].flags & ~ZRMSG_TEXT, 0x8001);
  EXPECT_EQ(host.Texts()[0].text, "Too many worksheet documents!");
  HWKS next = w.Create();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Title(next), "Sheet11");         // the failed creation took no number
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 1, 1);  // the column table
  host.Clear();
  EXPECT_EQ(w.Create(), nullptr);
  EXPECT_EQ(host.Texts().at(0).text, "Out of local memory");
  EXPECT_EQ(Title(w.Create()), "Sheet12");
}

// Every allocation and open of a document's life (made, filled, read,
// closed), failed in turn: the call that needs it fails with its report,
// nothing is left behind, and the next document works.
TEST_F(Documents, EveryFailedCallOfADocumentIsReportedAndTheNextDocumentWorks) {
  auto life = [&] {
    host.Clear();
    std::string seen;
    HWKS doc = w.Create();
    seen += doc ? "made\n" : "not made\n";
    if (doc) {
      seen += "number " + std::to_string(w.SetNumber(doc, 0, 0, 1.5f)) + "\n";
      seen += "text " + std::to_string(w.SetText(doc, 3, 2, "beans")) + "\n";
      seen += "A1 " + w.Formatted(doc, 0, 0) + ", C4 " + w.Formatted(doc, 3, 2) + "\n";
      seen += "closed " + std::to_string(w.table.wksDestroy(doc)) + "\n";
    }
    for (const zrtest::Report &r : host.Texts()) seen += "report " + r.text + "\n";
    return seen;
  };
  const std::string plain = life();
  ASSERT_EQ(plain, "made\nnumber 1\ntext 1\nA1 1.5, C4 beans\nclosed 0\n");
  int runs = zrtest::SweepFailures(life, [&](const std::string &seen, const zrtest::FailedCall *failed) {
    if (failed == nullptr) {
      EXPECT_EQ(seen, plain);
      return;
    }
    // Either no document at all, with its report, or one whose failed call
    // answered so with its report.
    EXPECT_NE(seen, plain) << "a failure answered as success";
    EXPECT_NE(seen.find("report "), std::string::npos) << "a failure without its report:\n" << seen;
    if (seen.rfind("made", 0) == 0) {
      EXPECT_NE(seen.find("closed 0"), std::string::npos) << seen;
    }
  });
  EXPECT_GE(runs, 2) << "the document record and its column table at least";
}

}  // namespace
