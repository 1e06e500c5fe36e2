// Failing each allocation and open of a graphics import in turn: the
// judging that every graphics-import filter's sweep shares.
#pragma once

#include <functional>
#include <string>

#include "win/win.h"
#include "zrtest.h"

namespace zrtest {

// The reports the host heard, a line "report ID flags F TEXT" each, and
// clears them.
std::string ReportLines(RecordingHost &host);

// Sweeps `import` (SweepFailures), which answers what the caller saw:
// "result N", a line, the records as the test writes them, then the
// report lines, then a line ending in " left" or "not restored" for
// anything the import should have put back and did not. A run without a
// failure sees what the first one saw, with no report. A failing run
// either fails with its report (an open that fails with the result that
// says the file did not open, unreported), or goes on with every record
// and at most warnings: the status dialog (`noStatusDialog`) or another
// call the import does without. An open whose failure changes nothing is
// a profile's. Answers the number of failing runs.
int SweepGraphicsImport(const std::function<std::string()> &import, UINT noStatusDialog);

}  // namespace zrtest
