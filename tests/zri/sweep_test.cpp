// Every allocation and open of a graphics import, failed in turn, through
// the drawing-text filter loaded by name: the import fails with its report
// (an open that fails with the result that says the file did not open), or
// goes on with a warning when only its status dialog could not be had; it
// leaves nothing behind, and the next import sends every record.

#include "import_fixture.h"
#include "importsweep.h"

namespace zritest {
namespace {

constexpr WORD kAround = ZRIF_WAITCURSOR | ZRIF_STATUS | ZRIF_DISABLEOWNER;
constexpr UINT kNoStatusDialog = 14106;

class SweepTest : public ImportTest {
 public:
  // `least`: how many calls the import makes that can fail, at least.
  void Sweep(const std::function<int()> &import, int least) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);
    int runs = zrtest::SweepGraphicsImport(
        [&] {
          std::string seen = "result " + std::to_string(import()) + "\nrecords";
          for (DWORD type : Types()) seen += " " + std::to_string(type);
          seen += "\n" + zrtest::ReportLines(host);
          records.clear();
          // The cursor, the owner and the status dialog are back as they were.
          if (GetCursor() != arrow) seen += "cursor not restored\n";
          if (!IsWindowEnabled(owner)) seen += "owner left disabled\n";
          if (FindWindow(nullptr, "Import Status")) seen += "status dialog left\n";
          return seen;
        },
        kNoStatusDialog);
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
