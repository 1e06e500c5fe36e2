// The console's report, keeping each run's real time by benchmark name, for
// a benchmark program that prints its ratios to its peers when all ran.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimeKeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

 protected:
  // The time of an iteration in the benchmark's own unit, or 0 when it did
  // not run.
  double Time(const std::string &name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }
  const std::map<std::string, double> &Times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};
