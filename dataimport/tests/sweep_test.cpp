// Every allocation and open of an import, failed in turn, for each filter
// loaded by name: the import fails with its report (or, for an open, with
// the result that says the file did not open), leaves nothing behind, and
// the next import reads every cell.

#include <gtest/gtest.h>

#include "sweep.h"
#include "wsitest.h"

namespace {

using wsitest::Filter;

constexpr UINT kNoStatusDialog = 13906;

struct Case {
  const char *filter;
  const char *text;
};

class Sweep : public ::testing::TestWithParam<Case> {
 protected:
  Filter filter{GetParam().filter};
  zrtest::TempDir dir;

  // The result, the cells and the reports of one import.
  std::string Seen(int result) const {
    std::string seen = "result " + std::to_string(result) + "\n" + wsitest::Describe(filter.Cells());
    for (const zrtest::Report &r : filter.host.Texts())
      seen += "report " + std::to_string(r.id) + " flags " + std::to_string(r.flags) + " " + r.text + "\n";
    return seen;
  }

  // A failed run fails: a report of what could not be had with its result,
  // or a file that did not open with the result that says so. Only a
  // status dialog that cannot be had is a warning, and the cells all come.
  void Judge(const std::string &seen, const zrtest::FailedCall *failed, const std::string &plain) {
    if (failed == nullptr) {
      EXPECT_EQ(seen, plain);
      return;
    }
    int result = std::stoi(seen.substr(7));
    auto texts = filter.host.Texts();
    // An open whose failure changes nothing is a profile's: a settings file
    // that cannot be read gives its defaults, as the system's calls do.
    if (failed->kind == ZRTEST_FAIL_OPEN && seen == plain) return;
    if (result == WSIR_DONE && texts.size() == 1 && texts[0].id == kNoStatusDialog) {
      EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, ZRMSG_WARNING) << seen;
      EXPECT_EQ(seen.substr(0, seen.find("report")), plain) << seen;
      return;
    }
    EXPECT_NE(result, WSIR_DONE) << "a failure answered as success:\n" << seen;
    if (failed->kind == ZRTEST_FAIL_OPEN && (result == WSIR_NOFILE || result == WSIR_PRECHECKFAILED)) {
      EXPECT_TRUE(texts.empty()) << seen;
    } else {
      ASSERT_EQ(texts.size(), 1u) << seen;
      EXPECT_EQ(texts[0].id, result) << seen;
      EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, ZRMSG_FAILURE) << seen;
    }
  }
};

TEST_P(Sweep, EveryFailedCallOfAFileImportIsReportedAndTheNextImportWorks) {
  ASSERT_TRUE(filter.ok());
  std::string path = dir.Write("data.txt", GetParam().text);
  filter.ImportFile(path, WSIF_PRECHECK | WSIF_IMPORT);
  const std::string plain = Seen(filter.ImportFile(path, WSIF_PRECHECK | WSIF_IMPORT));
  ASSERT_NE(plain.find("result 1\nN 0 0 1"), std::string::npos) << plain;
  int runs = zrtest::SweepFailures(
      [&] { return Seen(filter.ImportFile(path, WSIF_PRECHECK | WSIF_IMPORT)); },
      [&](const std::string &seen, const zrtest::FailedCall *failed) { Judge(seen, failed, plain); });
  EXPECT_GE(runs, 3) << "the pre-check's open, the import's and an allocation at least";
}

// With the wait cursor, the status dialog (shown, as each cell takes 400
// ms) and the owner disabled: each is back as it was on every path.
TEST_P(Sweep, EveryFailedCallOfAnImportWithItsStatusDialogIsReportedAndTheNextImportWorks) {
  ASSERT_TRUE(filter.ok());
  filter.owner =
      CreateWindowEx(0, "STATIC", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  bool shown = false;
  filter.answer = [&](const wsitest::Cell &, size_t) {
    ZrTestAdvanceClock(400);
    HWND status = FindWindow(nullptr, "Import Status");
    shown = shown || (status && IsWindowVisible(status));
    return 1;
  };
  std::string path = dir.Write("data.txt", GetParam().text);
  const WORD flags = WSIF_PRECHECK | WSIF_IMPORT | WSIF_WAITCURSOR | WSIF_STATUS | WSIF_DISABLEOWNER;
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  auto import = [&] {
    SetCursor(arrow);
    std::string seen = Seen(filter.ImportFile(path, flags));
    if (GetCursor() != arrow) seen += "cursor not restored\n";
    if (!IsWindowEnabled(filter.owner)) seen += "owner left disabled\n";
    if (FindWindow(nullptr, "Import Status")) seen += "status dialog left\n";
    return seen;
  };
  const std::string plain = import();
  ASSERT_NE(plain.find("result 1\nN 0 0 1"), std::string::npos) << plain;
  EXPECT_TRUE(shown) << "the status dialog came up";
  int runs = zrtest::SweepFailures(import, [&](const std::string &seen, const zrtest::FailedCall *failed) {
    Judge(seen, failed, plain);
    EXPECT_EQ(seen.find("not restored"), std::string::npos) << seen;
    EXPECT_EQ(seen.find(" left"), std::string::npos) << seen;
  });
  EXPECT_GE(runs, 3);
  DestroyWindow(filter.owner);
}

TEST_P(Sweep, EveryFailedCallOfAMemoryImportIsReportedAndTheNextImportWorks) {
  ASSERT_TRUE(filter.ok());
  std::string text = GetParam().text;
  const std::string plain = Seen(filter.ImportMemory(text, WSIF_PRECHECK | WSIF_IMPORT));
  ASSERT_NE(plain.find("result 1\nN 0 0 1"), std::string::npos) << plain;
  int runs = zrtest::SweepFailures(
      [&] { return Seen(filter.ImportMemory(text, WSIF_PRECHECK | WSIF_IMPORT)); },
      [&](const std::string &seen, const zrtest::FailedCall *failed) { Judge(seen, failed, plain); });
  EXPECT_GE(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Filters, Sweep,
                         ::testing::Values(Case{"ZRWTXT32.DLL", "1\t2.5\tx\n3\t\"a b\"\t4\n"},
                                           Case{"ZRWCSV32.DLL", "1,2.5,x\n3,\"a, b\",4\n"}),
                         [](const auto &info) { return std::string(info.param.filter).substr(0, 6); });

}  // namespace
