// Every allocation and open of a plot-file import, failed in turn (the
// symbol engine's binding and its own calls included): the import fails
// with its report, or goes on with warnings and every record; it leaves
// nothing behind, and the next import sends every record.

#include <gtest/gtest.h>

#include "sweep.h"
#include "vcthost.h"

using namespace vcttest;

namespace {

constexpr WORD kAround = ZRIF_WAITCURSOR | ZRIF_STATUS | ZRIF_DISABLEOWNER;

std::string Seen(VctHost &vct, int result) {
  std::string seen = "result " + std::to_string(result) + "\n" + vct.Describe(result);
  for (const zrtest::Report &r : vct.host.Texts())
    if (r.id != 0) seen += "report " + std::to_string(r.id) + " flags " + std::to_string(r.flags) + "\n";
  vct.host.Clear();
  return seen;
}

void Sweep(VctHost &vct, const std::function<int()> &import) {
  const std::string plain = Seen(vct, import());
  ASSERT_EQ(plain.find("report"), std::string::npos) << plain;
  const std::string records = plain.substr(0, plain.find("report"));
  int runs = zrtest::SweepFailures(
      [&] {
        std::string seen = Seen(vct, import());
        if (!IsWindowEnabled(vct.owner)) seen += "owner left disabled\n";
        if (FindWindow(nullptr, "Import Status")) seen += "status dialog left\n";
        return seen;
      },
      [&](const std::string &seen, const zrtest::FailedCall *failed) {
        if (failed == nullptr) {
          EXPECT_EQ(seen, plain);
          return;
        }
        SCOPED_TRACE(zrtest::Describe(*failed));
        EXPECT_EQ(seen.find(" left"), std::string::npos) << seen;
        int result = std::stoi(seen.substr(7));
        if (result == ZRIR_DONE) {
          // Only warnings: the symbol engine, the status dialog; every record.
          EXPECT_EQ(seen.substr(0, records.size()), records) << seen;
          EXPECT_EQ(seen.find("flags 32769"), std::string::npos) << "an error answered as success:\n" << seen;
          return;
        }
        if (failed->kind == ZRTEST_FAIL_OPEN && (result == ZRIR_NOFILE || result == ZRIR_PRECHECKFAILED)) return;
        EXPECT_NE(seen.find("report " + std::to_string(result) + " "), std::string::npos)
            << "a failure without its report:\n"
            << seen;
      });
  EXPECT_GE(runs, 4);
}

TEST(VctSweep, FileImportsOfBothVariants) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  for (const char *name : {"mixed.txt.vct", "mixed.bin.vct"}) {
    SCOPED_TRACE(name);
    std::string path = FixturePath(name);
    Sweep(vct, [&] { return vct.Import(path, ZRIF_PRECHECK | ZRIF_IMPORT | kAround, "ForgetOptions=1"); });
  }
}

TEST(VctSweep, MemoryImportWithTheOptionsDialogAndFileInfo) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  std::string text = zrtest::ReadFile(FixturePath("long_run.txt.vct"));
  Sweep(vct, [&] {
    ZrTestScriptClear();
    ZrTestScriptDialog("VCTOPTIONSDLG");
    ZrTestScriptClick(102);
    ZrTestScriptClick(IDOK);
    return vct.ImportMemory(text, ZRIF_IMPORT | ZRIF_OPTIONS | kAround);
  });
}

}  // namespace
