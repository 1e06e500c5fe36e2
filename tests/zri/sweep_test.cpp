// Every allocation and open of a graphics import, failed in turn, through
// the drawing-text filter loaded by name: the import fails with its report
// (an open that fails with the result that says the file did not open), or
// goes on with a warning when only its status dialog could not be had; it
// leaves nothing behind, and the next import sends every record.

#include "sweep.h"
#include "import_fixture.h"

namespace zritest {
namespace {

constexpr WORD kAround = ZRIF_WAITCURSOR | ZRIF_STATUS | ZRIF_DISABLEOWNER;
constexpr UINT kNoStatusDialog = 14106;

class SweepTest : public ImportTest {
 public:
  // The result, the record types and the reports of one import.
  std::string Seen(int result) {
    std::string seen = "result " + std::to_string(result) + "\nrecords";
    for (DWORD type : Types()) seen += " " + std::to_string(type);
    seen += "\n";
    for (const zrtest::Report &r : host.Texts())
      seen += "report " + std::to_string(r.id) + " flags " + std::to_string(r.flags) + " " + r.text + "\n";
    records.clear();
    host.Clear();
    return seen;
  }

  // `least`: how many calls the import makes that can fail, at least.
  void Sweep(const std::function<int()> &import, int least) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);
    const std::string plain = Seen(import());
    ASSERT_NE(plain.find("result 1\nrecords " + std::to_string(ZRI_BEGIN) + " "), std::string::npos) << plain;
    const std::string records = plain.substr(0, plain.find("report"));
    int runs = zrtest::SweepFailures(
        [&] {
          std::string seen = Seen(import());
          // The cursor, the owner and the status dialog are back as they were.
          if (GetCursor() != arrow) seen += "cursor not restored\n";
          if (!IsWindowEnabled(owner)) seen += "owner left disabled\n";
          if (FindWindow(nullptr, "Import Status")) seen += "status dialog left\n";
          return seen;
        },
        [&](const std::string &seen, const zrtest::FailedCall *failed) {
          if (failed == nullptr) {
            EXPECT_EQ(seen, plain);
            return;
          }
          // An open whose failure changes nothing is a profile's: a settings
          // file that cannot be read gives its defaults, as the system's calls do.
          if (failed->kind == ZRTEST_FAIL_OPEN && seen == plain) return;
          int result = std::stoi(seen.substr(7));
          size_t report = seen.find("report ");
          UINT id = report == std::string::npos ? 0 : static_cast<UINT>(std::stoul(seen.substr(report + 7)));
          if (result == ZRIR_DONE) {
            // Only the status dialog may be missing: a warning, and every record.
            EXPECT_EQ(id, kNoStatusDialog) << "a failure answered as success:\n" << seen;
            EXPECT_EQ(seen.substr(0, records.size()), records) << seen;
          } else if (failed->kind == ZRTEST_FAIL_OPEN && (result == ZRIR_NOFILE || result == ZRIR_PRECHECKFAILED)) {
            EXPECT_EQ(report, std::string::npos) << seen;
          } else {
            EXPECT_EQ(id, static_cast<UINT>(result)) << "a failure without its report:\n" << seen;
          }
          EXPECT_EQ(seen.find(" left"), std::string::npos) << seen;
          EXPECT_EQ(seen.find("not restored"), std::string::npos) << seen;
        });
    EXPECT_GE(runs, least);
  }
};

TEST_F(SweepTest, EveryFailedCallOfAFileImportIsReportedAndTheNextImportWorks) {
  std::string path = Write("plan.zrt", kDrawing);
  // The entry's test, the pre-check's and the import's opens; the context and the gauge.
  Sweep([&] { return Import(ZRIF_PRECHECK | ZRIF_IMPORT | kAround, path); }, 5);
  EXPECT_EQ(OpenHandles(path), 0);
}

TEST_F(SweepTest, EveryFailedCallOfAMemoryImportIsReportedAndTheNextImportWorks) {
  const std::string bytes = kDrawing;
  Sweep([&] { return ImportMemory(ZRIF_PRECHECK | ZRIF_IMPORT | kAround, "plan.zrt", &bytes); }, 2);
}

// With the options dialog, taken with OK and a new scale that the profile
// keeps, and a scale from the options string.
TEST_F(SweepTest, EveryFailedCallOfAnImportWithItsOptionsDialogIsReportedAndTheNextImportWorks) {
  std::string path = Write("plan.zrt", kDrawing);
  Sweep(
      [&] {
        ZrTestScriptClear();
        ZrTestScriptDialog("ZRTOPTIONSDLG");
        ZrTestScriptSetText(100, "3");
        ZrTestScriptClick(IDOK);
        int result = Import(ZRIF_PRECHECK | ZRIF_OPTIONS | ZRIF_IMPORT | kAround, path, "Scale=2");
        ZrTestScriptClear();
        return result;
      },
      5);
}

}  // namespace
}  // namespace zritest
