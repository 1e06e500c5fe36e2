// Failing each allocation and open of an operation in turn.
//
// An operation is run once as it is, which counts the stand-in's heap,
// global and local allocations and file opens it makes; then once for each
// of those calls with that one call failing, and each time once more as it
// is. What the stand-in holds (live blocks and open descriptors) is the
// same after every run as before it.
#pragma once

#include <functional>
#include <string>

namespace zrtest {

// The live heap, global and local blocks of the stand-in and the open
// descriptors of the process.
struct Holdings {
  int heap = 0, global = 0, local = 0, descriptors = 0;
  bool operator==(const Holdings &) const = default;
};
Holdings Held();
std::string Describe(const Holdings &held);

// The one call that fails: its kind (ZRTEST_FAIL_HEAP, _GLOBAL, _LOCAL or
// _OPEN) and how many calls of that kind the operation made before it.
struct FailedCall {
  int kind;
  int index;
};
std::string Describe(const FailedCall &failed);

// Runs the sweep. `operation` does the whole work and gives back what the
// caller sees (results, records, reports) as a text; `check` judges each
// run, with the failed call or null for a run without one, after the
// failure injection is off again. A first run, unjudged, makes what stays
// for the process (registered classes, caches). Returns the number of
// failing runs, so a caller sees that the operation reaches the calls it
// means to sweep.
int SweepFailures(const std::function<std::string()> &operation,
                  const std::function<void(const std::string &seen, const FailedCall *failed)> &check);

}  // namespace zrtest
