// The Transform run (TransformColumn: per row the source cells read, the
// formula evaluated, the result stored as a float cell, with progress and
// its message pumps every 500 rows) over a column of 10^7 float cells,
// against muparser evaluating the same formula row by row over the same
// floats in a vector and storing each result as a float, in the same run.
// Ends with each formula's ratio of rows per second (Transform / muparser;
// above 1 is faster) and whether the two columns agree, and the same ratio
// from rounds run in turn (Alternated): each round one run of each over
// the whole column, muparser's time over Transform's.
//
//   build-bench/bin/wks_transform_bench

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "alternate.h"
#include "cells/cells.h"
#include "commands/transform.h"
#include "context.h"
#include "entries.h"
#include "tables.h"
#include "timekeeping.h"

namespace {

constexpr LONG kRows = 10000000;

struct Formula {
  const char *name;
  const char *worksheet;  // A into B
  const char *muparser;   // over a
};

const Formula kFormulas[] = {
    {"linear", "B = 1.5*A + 0.25", "1.5*a + 0.25"},
    {"rational", "B = (A*A + 2) / (A + 2) - A", "(a*a + 2) / (a + 2) - a"},
    {"root", "B = sqrt(A*A + 1.5) / (A + 0.25)", "sqrt(a*a + 1.5) / (a + 0.25)"},
    {"trig", "B = sin(A)*cos(A) + exp(-A/10)", "sin(a)*cos(a) + exp(-a/10)"},
};

const std::vector<float> &Column() {
  static std::vector<float> column = [] {
    std::vector<float> c(kRows);
    for (LONG i = 0; i < kRows; ++i) c[i] = 0.5f + static_cast<float>(i % 10007) * 0.001f;
    return c;
  }();
  return column;
}

// One document with column A (and B), current for the whole program.
WksDoc *Sheet() {
  static WksDoc *doc = [] {
    gWks.module = GetModuleHandle(nullptr);  // the program holds the dialog templates
    WksInitRec record{};
    record.hostKey = 1;
    WKS_TABLE table{};
    WksInitEntry(&record, &table);
    WksDoc *d = DocFromHandle(wksCreate(1));
    PushWksDoc(d);
    const std::vector<float> &column = Column();
    // Column B holds numbers already, as muparser's vector for its results
    // is made before its timing: every formula stores over existing cells.
    const float zero = 0;
    for (LONG r = 0; r < kRows; ++r) {
      SetCell(r, 0, &column[r], WKS_NUMBER);
      SetCell(r, 1, &zero, WKS_NUMBER);
    }
    return d;
  }();
  return doc;
}

std::map<std::string, std::vector<float>> gResults;

void Record(benchmark::State &state) { state.SetItemsProcessed(state.iterations() * kRows); }

void Transform(benchmark::State &state, const Formula &f) {
  Sheet();
  for (auto _ : state) {
    if (TransformColumn(nullptr, f.worksheet, 1, kRows, 1) != 1) {
      state.SkipWithError("the formula does not compile");
      return;
    }
  }
  Record(state);
  std::vector<float> &out = gResults[std::string("transform/") + f.name];
  out.resize(kRows);
  for (LONG r = 0; r < kRows; r += 997) GetCell(r, 1, &out[r], sizeof(float));
}

void Muparser(benchmark::State &state, const Formula &f) {
  mu::Parser p;
  double a = 0;
  p.DefineVar("a", &a);
  p.SetExpr(f.muparser);
  p.Eval();  // parsed once; later calls run its byte code
  const std::vector<float> &column = Column();
  std::vector<float> out(kRows);
  for (auto _ : state) {
    for (LONG r = 0; r < kRows; ++r) {
      a = column[r];
      out[r] = static_cast<float>(p.Eval());
    }
    benchmark::DoNotOptimize(out.data());
  }
  Record(state);
  gResults[std::string("muparser/") + f.name] = std::move(out);
}

// Transform and muparser in turn over the whole column, a run of each a
// round (the run the rates above time), both storing over floats that are
// there already.
AlternatedRatio Alternated(const Formula &f, int rounds) {
  Sheet();
  mu::Parser p;
  double a = 0;
  p.DefineVar("a", &a);
  p.SetExpr(f.muparser);
  p.Eval();
  const std::vector<float> &column = Column();
  std::vector<float> out(kRows);
  bool compiled = true;
  const AlternatedRatio r = Alternate(
      rounds,
      [&](int) {
        for (LONG row = 0; row < kRows; ++row) {
          a = column[row];
          out[row] = static_cast<float>(p.Eval());
        }
        benchmark::DoNotOptimize(out.data());
      },
      [&](int) { compiled = compiled && TransformColumn(nullptr, f.worksheet, 1, kRows, 1) == 1; });
  if (!compiled) return {0, 0, 0};
  return r;
}

// The console's report, its times kept for the ratios.
class Times : public TimeKeepingReporter {
 public:
  using TimeKeepingReporter::Time;
};

}  // namespace

int main(int argc, char **argv) {
  for (const Formula &f : kFormulas) {
    benchmark::RegisterBenchmark((std::string("transform/") + f.name).c_str(), Transform, f)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("muparser/") + f.name).c_str(), Muparser, f)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  Times reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printf(
      "\nTransform's rows per second over muparser's (above 1 is faster; * where a result differs by more than "
      "one float unit):\n");
  printf("  %-10s %8s %30s\n", "formula", "rates", "Transform, alternated (11 rounds)");
  for (const Formula &f : kFormulas) {
    double ours = reporter.Time(std::string("transform/") + f.name + "/iterations:3");
    double theirs = reporter.Time(std::string("muparser/") + f.name + "/iterations:3");
    if (ours <= 0 || theirs <= 0) continue;
    const std::vector<float> &a = gResults[std::string("transform/") + f.name];
    const std::vector<float> &b = gResults[std::string("muparser/") + f.name];
    bool agree = a.size() == b.size();
    for (size_t r = 0; agree && r < a.size(); r += 997)
      agree = std::fabs(a[r] - b[r]) <= std::fabs(std::nextafter(b[r], INFINITY) - b[r]);
    const AlternatedRatio paired = Alternated(f, 11);
    printf("  %-10s %7.2f%s %14.2f (quartiles %.2f-%.2f)\n", f.name, theirs / ours, agree ? " " : "*", paired.median,
           paired.low, paired.high);
  }
  return 0;
}
