#include "importsweep.h"

#include <gtest/gtest.h>

#include "sweep.h"
#include "zri.h"

namespace zrtest {

std::string ReportLines(RecordingHost &host) {
  std::string lines;
  for (const Report &r : host.Texts())
    lines += "report " + std::to_string(r.id) + " flags " + std::to_string(r.flags) + " " + r.text + "\n";
  host.Clear();
  return lines;
}

int SweepGraphicsImport(const std::function<std::string()> &import, UINT noStatusDialog) {
  const std::string plain = import();
  EXPECT_EQ(plain.rfind("result 1\n", 0), 0u) << plain;
  EXPECT_EQ(plain.find("report "), std::string::npos) << plain;
  const std::string records = plain.substr(0, plain.find("report "));
  return SweepFailures(import, [&](const std::string &seen, const FailedCall *failed) {
    if (failed == nullptr) {
      EXPECT_EQ(seen, plain);
      return;
    }
    EXPECT_EQ(seen.find(" left"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("not restored"), std::string::npos) << seen;
    if (failed->kind == ZRTEST_FAIL_OPEN && seen == plain) return;
    int result = std::stoi(seen.substr(7));
    size_t report = seen.find("report ");
    UINT id = report == std::string::npos ? 0 : static_cast<UINT>(std::stoul(seen.substr(report + 7)));
    if (result == ZRIR_DONE) {
      // Every record, and warnings only: a failed call is heard.
      EXPECT_EQ(seen.substr(0, records.size()), records) << "a failure answered as success:\n" << seen;
      EXPECT_NE(report, std::string::npos) << "a failure answered as success:\n" << seen;
      for (size_t at = report; at != std::string::npos; at = seen.find("\nreport ", at + 1)) {
        const size_t line = seen[at] == '\n' ? at + 1 : at;
        const size_t flags = seen.find(" flags ", line);
        const int f = std::stoi(seen.substr(flags + 7)) & ~ZRMSG_TEXT;
        EXPECT_EQ(f, ZRMSG_WARNING) << "an error answered as success:\n" << seen;
        if (noStatusDialog) {
          EXPECT_EQ(std::stoul(seen.substr(line + 7)), noStatusDialog) << seen;
        }
      }
    } else if (failed->kind == ZRTEST_FAIL_OPEN && (result == ZRIR_NOFILE || result == ZRIR_PRECHECKFAILED)) {
      EXPECT_EQ(report, std::string::npos) << seen;
    } else {
      EXPECT_EQ(id, static_cast<UINT>(result)) << "a failure without its report:\n" << seen;
    }
  });
}

}  // namespace zrtest
