// The reporter and the context stacks.

#include <string.h>

#include "documents/documents.h"
#include "report.h"
#include "tests/unit.h"

namespace {

using Reporter = UnitSheet;

TEST_F(Reporter, SendsBothPhasesWithTheWorksheetsNames) {
  WKS_REPORT("wkstest", ZRMSG_FAILURE, kIdUnableToLoad, "thing");
  ASSERT_EQ(host.reports.size(), 2u);
  const auto &first = host.reports[0];
  EXPECT_EQ(first.phase, 1);
  EXPECT_EQ(first.flags, 0x8001);
  EXPECT_EQ(first.id, 10067);
  EXPECT_EQ(first.component, 100);
  EXPECT_EQ(first.componentClass, 2);
  const auto &second = host.reports[1];
  EXPECT_EQ(second.flags, 0x8001 | 0x4000);
  EXPECT_EQ(second.internalName, "ZRWKS");
  EXPECT_EQ(second.sourceModule, "wkstest");
  EXPECT_EQ(second.text, "Unable to load thing");
  EXPECT_FALSE(second.hasHelp);
  EXPECT_EQ(second.module, gWks.module);
}

TEST_F(Reporter, AnswersFollowTheFlagsAndTheHost) {
  EXPECT_EQ(WKS_REPORT("t", ZRMSG_FAILURE, kIdInternal), 0);
  EXPECT_EQ(WKS_REPORT("t", ZRMSG_WARNING, kIdInternal), 1);
  host.answer = [](const MessageRecord &, int phase) { return phase == 1 ? 1 : 3; };
  EXPECT_EQ(WKS_REPORT("t", ZRMSG_QUESTION, kIdInternal), 0);
  host.answer = [](const MessageRecord &, int) { return 0; };  // no text wanted
  host.Clear();
  EXPECT_EQ(WKS_REPORT("t", ZRMSG_QUESTION, kIdInternal), 1);
  EXPECT_EQ(host.reports.size(), 1u);
}

TEST_F(Reporter, TextsAreBoundedAndFormatsCut) {
  std::string path(300, 'p');
  WKS_REPORT("t", ZRMSG_FAILURE, kIdUnableToLoad, path.c_str());
  EXPECT_EQ(host.Texts().back().text, "Unable to load " + path.substr(0, 199 - 15));
  // An own format is used for its first 79 characters; a conversion cut
  // there is dropped.
  std::string format = std::string(78, 'f') + "%d and more";
  WKS_REPORT("t", ZRMSG_STOPWARNING, 0, format.c_str(), 5);
  EXPECT_EQ(host.Texts().back().text, std::string(78, 'f'));
  format = std::string(76, 'f') + "%d!";
  WKS_REPORT("t", ZRMSG_STOPWARNING, 0, format.c_str(), 5);
  EXPECT_EQ(host.Texts().back().text, std::string(76, 'f') + "5!");
  WKS_REPORT("t", ZRMSG_FAILURE, 9999);
  EXPECT_EQ(host.Texts().back().text, "Unable to load error message");
  EXPECT_EQ(host.Texts().back().id, 9999);
}

TEST_F(Reporter, WithoutAnInstanceNothingIsSent) {
  WksDetach();
  host.Clear();
  EXPECT_EQ(WKS_REPORT("t", ZRMSG_WARNING, kIdInternal), 1);
  EXPECT_EQ(WKS_REPORT("t", ZRMSG_FAILURE, kIdInternal), 0);
  EXPECT_TRUE(host.reports.empty());
  doc = nullptr;
}

TEST_F(Reporter, ReportsGoToTheFirstInstanceOfTheProcess) {
  static int otherCalls;
  otherCalls = 0;
  WksInitRec second = record_;
  second.hostKey = 8;
  second.callback = [](MessageRecord *) { return ++otherCalls, 0; };
  WKS_TABLE table{};
  ASSERT_EQ(WksInitEntry(&second, &table), 1);
  EXPECT_EQ(otherCalls, 0);  // even its own version report went to the first
  EXPECT_EQ(host.Texts().back().flags & ~ZRMSG_TEXT, 0x8004);
  // An instance of another process is passed over.
  auto *first = FindInstance(kKey);
  first->processId ^= 1;
  host.Clear();
  WKS_REPORT("t", ZRMSG_FAILURE, kIdInternal);
  EXPECT_EQ(otherCalls, 1);
  EXPECT_TRUE(host.reports.empty());
  first->processId ^= 1;
}

TEST_F(Reporter, TheHostMayDestroyTheCurrentDocumentFromItsCallback) {
  HWKS other = wksCreate(kKey);
  WksDoc *otherDoc = DocFromHandle(other);
  ASSERT_EQ(PushWksDoc(otherDoc), 1);
  static HWKS victim;
  victim = other;
  host.answer = [](const MessageRecord &, int phase) {
    if (phase == 2) wksDestroy(victim);
    return phase == 1 ? 1 : 0;
  };
  WKS_REPORT("t", ZRMSG_WARNING, kIdInternal);
  EXPECT_EQ(gWks.currentDoc, nullptr);  // not the freed record
  PopWksDoc();
  EXPECT_EQ(gWks.currentDoc, doc);
}

// A wrong dialog field: the report, then the focus on the field, its text
// selected when it is an edit control.
TEST_F(Reporter, DialogErrorsGoBackToTheField) {
  HWND dialog = CreateWindow("Static", "dialog", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  HWND edit = CreateWindow("Edit", "1234", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, dialog, reinterpret_cast<HMENU>(101),
                           nullptr, nullptr);
  HWND button = CreateWindow("Button", "OK", WS_CHILD | WS_VISIBLE, 0, 30, 80, 20, dialog, reinterpret_cast<HMENU>(102),
                             nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(button, nullptr);
  SendMessage(edit, EM_SETSEL, 0, 0);

  EXPECT_EQ(wksReportDialogError(dialog, 101, kIdNoMemory, "the field"), 0);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].flags, ZRMSG_FAILURE | ZRMSG_TEXT);
  EXPECT_EQ(texts[0].id, 10053);
  EXPECT_EQ(texts[0].text, "Insufficient memory:  the field");
  EXPECT_EQ(GetFocus(), edit);
  DWORD start = 9, end = 9;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 4u);

  host.Clear();
  EXPECT_EQ(wksReportDialogError(dialog, 102, 0, "%d is no column", 300), 0);
  EXPECT_EQ(host.Texts().at(0).text, "300 is no column");
  EXPECT_EQ(GetFocus(), button);
  host.Clear();
  EXPECT_EQ(wksReportDialogError(dialog, 999, kIdInternal), 0);  // no such field: the report alone
  EXPECT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(GetFocus(), button);
  DestroyWindow(dialog);
}

using Context = UnitSheet;

TEST_F(Context, StacksHoldFortyEntries) {
  PopWksDoc();
  for (int i = 0; i < kContextDepth; ++i) ASSERT_EQ(PushWksDoc(doc), 1) << i;
  host.Clear();
  EXPECT_EQ(PushWksDoc(nullptr), 0);
  EXPECT_EQ(gWks.currentDoc, doc);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "pWksDoc stack overflow\r\n!");
  EXPECT_EQ(host.Texts()[0].flags & ~ZRMSG_TEXT, 0x8003);
  for (int i = 0; i < kContextDepth; ++i) PopWksDoc();
  EXPECT_EQ(gWks.currentDoc, nullptr);
  host.Clear();
  PopWksDoc();
  EXPECT_EQ(host.Texts().back().text, "pWksDoc stack underflow\r\n!");
  PopWksWnd();
  EXPECT_EQ(host.Texts().back().text, "pWksWnd stack underflow\r\n!");
  WksWnd fake{};
  fake.signature = kWndSignature;
  EXPECT_EQ(PushWksWnd(&fake), 0);  // not in the window table
  EXPECT_EQ(host.Texts().back().text, "Bad pWksWnd pushed!\r\n");
  EXPECT_EQ(PushWksWnd(nullptr), 0);
  EXPECT_EQ(gWks.wndDepth, 0);
  PushWksDoc(doc);
}

TEST_F(Context, ADestroyedDocumentLeavesTheStacks) {
  HWKS other = wksCreate(kKey);
  WksDoc *otherDoc = DocFromHandle(other);
  ASSERT_EQ(PushWksDoc(otherDoc), 1);  // saves doc
  ASSERT_EQ(PushWksDoc(doc), 1);       // saves otherDoc
  EXPECT_EQ(wksDestroy(other), 0);
  PopWksDoc();
  EXPECT_EQ(gWks.currentDoc, nullptr);  // otherDoc was purged from the stack
  PopWksDoc();
  EXPECT_EQ(gWks.currentDoc, doc);
}

// A document is found by its path or its title, letter case ignored, among
// the documents of one host key, passing over the one to skip.
TEST_F(Context, DocumentsAreFoundByPathOrTitle) {
  WksDoc *sales = DocFromHandle(wksCreate(kKey));
  ASSERT_NE(sales, nullptr);
  strcpy(sales->path, "/data/Sales.CSV");
  WksInitRec second = record_;
  second.hostKey = kKey + 1;
  WKS_TABLE table{};
  ASSERT_EQ(WksInitEntry(&second, &table), 1);
  WksDoc *others = DocFromHandle(wksCreate(kKey + 1));
  ASSERT_NE(others, nullptr);
  strcpy(others->path, "/other/sales.csv");

  EXPECT_EQ(DocTitle(doc), "Sheet1");
  EXPECT_EQ(DocPathOrTitle(doc), "Sheet1");
  EXPECT_EQ(DocTitle(sales), "Sales.CSV");
  EXPECT_EQ(DocPathOrTitle(sales), "/data/Sales.CSV");
  struct Case {
    WKSKEY key;
    const WksDoc *skip;
    const char *name;
    const WksDoc *found;
  } cases[] = {
      {kKey, nullptr, "Sheet1", doc},
      {kKey, nullptr, "SHEET1", doc},
      {kKey, doc, "Sheet1", nullptr},
      {kKey, nullptr, "/DATA/sales.csv", sales},
      {kKey, nullptr, "sales.csv", sales},
      {kKey, sales, "sales.csv", nullptr},  // the other host's document is not this host's
      {kKey + 1, nullptr, "SALES.CSV", others},
      {kKey + 1, nullptr, "/data/Sales.CSV", nullptr},
      {kKey, nullptr, "Sheet2", nullptr},  // a named document has no sheet title
      {kKey, nullptr, nullptr, nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FindDocByName(c.key, c.skip, c.name), c.found) << c.key << " " << (c.name ? c.name : "(null)");
}

TEST_F(Context, TheSharedBrushLivesFromTheFirstInitToTheLastDone) {
  ASSERT_NE(gWks.metrics.buttonFace, nullptr);
  WksInitRec second = record_;
  second.hostKey = 8;
  WKS_TABLE table{};
  ASSERT_EQ(WksInitEntry(&second, &table), 1);
  HBRUSH brush = gWks.metrics.buttonFace;
  EXPECT_EQ(wksDone(8), 1);
  EXPECT_EQ(gWks.metrics.buttonFace, brush);
  EXPECT_EQ(wksDone(kKey), 2);  // the fixture's document goes too
  EXPECT_EQ(gWks.metrics.buttonFace, nullptr);
  EXPECT_FALSE(gWks.classesRegistered);
  doc = nullptr;
}

TEST(GreyDialogs, TheProfileDecides) {
  const struct {
    const char *dlgStyle;  // null: missing
    const char *grayDialogs;
    DWORD grey;
  } cases[] = {{nullptr, nullptr, 0}, {nullptr, "1", 1}, {nullptr, "7", 1}, {"-1", "1", 1},
               {"-1", "0", 0},        {"1", "0", 1},     {"0", "1", 0},     {"2", "1", 0}};
  for (const auto &c : cases) {
    zrtest::RecordingHost host;
    if (c.dlgStyle) host.SetProfile("Worksheet", "DlgStyle", c.dlgStyle);
    if (c.grayDialogs) host.SetProfile("Worksheet", "GrayDialogs", c.grayDialogs);
    gWks.module = GetModuleHandle(nullptr);
    WksInitRec record{};
    record.hostKey = 3;
    record.profilePath = host.profile().c_str();
    WKS_TABLE table{};
    ASSERT_EQ(WksInitEntry(&record, &table), 1);
    EXPECT_EQ(FindInstance(3)->greyDialogs, c.grey)
        << (c.dlgStyle ? c.dlgStyle : "-") << " " << (c.grayDialogs ? c.grayDialogs : "-");
    EXPECT_EQ(FindInstance(3)->saveOptions, 9);
    WksDetach();
  }
}

}  // namespace
