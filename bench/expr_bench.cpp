// The worksheet's expression evaluator, called as a host calls it
// (wksEquEvaluate, once a value), against muparser's byte-code evaluator
// (Parser::Eval, once a value) on the same formulas over the same column of
// 10^7 values, in the same run. Ends with each formula's ratio of
// evaluations per second (worksheet / muparser; above 1 is faster), and
// the same ratio from rounds run in turn (Alternated), timed in the
// thread's processor time, which the other processes of a loaded machine
// do not lengthen.
//
//   build-bench/bench/expr_bench

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "alternate.h"
#include "entries.h"
#include "expr/expr.h"

namespace {

constexpr size_t kRows = 10000000;

struct Formula {
  const char *name;
  const char *worksheet;  // over a, x, b; the result is y
  const char *muparser;
};

const Formula kFormulas[] = {
    {"linear", "y = a*x + b", "a*x + b"},
    {"rational", "y = (a*x*x + b) / (x + 2) - x", "(a*x*x + b) / (x + 2) - x"},
    {"root", "y = sqrt(x*x + a) / (x + b)", "sqrt(x*x + a) / (x + b)"},
    {"trig", "y = sin(x)*cos(x) + exp(-x/10)", "sin(x)*cos(x) + exp(-x/10)"},
    {"power", "y = pow(x, 2.5) - log(x) * a", "x^2.5 - ln(x) * a"},
};

const std::vector<double> &Column() {
  static std::vector<double> column = [] {
    std::vector<double> c(kRows);
    for (size_t i = 0; i < kRows; ++i) c[i] = 0.5 + static_cast<double>(i % 10007) * 0.001;
    return c;
  }();
  return column;
}

std::map<std::string, double> gRates, gSums;

void Record(benchmark::State &state, const std::string &key, double sum) {
  double evaluations = static_cast<double>(state.iterations()) * kRows;
  state.counters["evals_per_second"] = benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
  gSums[key] = sum;
}

void Worksheet(benchmark::State &state, const Formula &f) {
  HWKSEQU h = wksEquCreate(f.worksheet, "a x b y", nullptr, nullptr);
  if (h == nullptr) {
    state.SkipWithError("the formula does not compile");
    return;
  }
  const std::vector<double> &column = Column();
  double sum = 0;
  for (auto _ : state) {
    double values[4] = {1.5, 0, 0.25, 0};
    sum = 0;
    for (double x : column) {
      values[1] = x;
      wksEquEvaluate(h, values);
      sum += values[3];
    }
    benchmark::DoNotOptimize(sum);
  }
  wksEquDestroy(h);
  Record(state, std::string("zrwks/") + f.name, sum);
}

// The evaluator alone, as the Transform command runs it once a row: the
// value put into its slot, then the guarded evaluation of the structure.
void Evaluator(benchmark::State &state, const Formula &f) {
  ParseStruct ps{};
  double **slots = nullptr;
  if (!ALLOCPARSE(&ps) || ParseVariableList("a x b y", nullptr) != 1 || !FindDestination(f.worksheet) ||
      !CompileExpression(f.worksheet, &slots, nullptr, nullptr, nullptr)) {
    state.SkipWithError("the formula does not compile");
    return;
  }
  *slots[0] = 1.5;
  *slots[2] = 0.25;
  const std::vector<double> &column = Column();
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (double x : column) {
      *slots[1] = x;
      sum += EvaluateParseStruct(&ps);
    }
    benchmark::DoNotOptimize(sum);
  }
  FreeParseStruct(&ps);
  Record(state, std::string("evaluator/") + f.name, sum);
}

// muparser on a formula over a, x and b, parsed once: later calls run its
// byte code. Not to be copied or moved: the parser holds the variables'
// addresses.
struct Muparsed {
  explicit Muparsed(const Formula &f) {
    p.DefineVar("a", &a);
    p.DefineVar("x", &x);
    p.DefineVar("b", &b);
    p.SetExpr(f.muparser);
    p.Eval();
  }
  Muparsed(const Muparsed &) = delete;
  Muparsed &operator=(const Muparsed &) = delete;
  mu::Parser p;
  double a = 1.5, x = 0, b = 0.25;
};

void Muparser(benchmark::State &state, const Formula &f) {
  Muparsed m(f);
  mu::Parser &p = m.p;
  double &x = m.x;
  const std::vector<double> &column = Column();
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (double v : column) {
      x = v;
      sum += p.Eval();
    }
    benchmark::DoNotOptimize(sum);
  }
  Record(state, std::string("muparser/") + f.name, sum);
}

// The worksheet's entry and muparser in turn over the same stretch of the
// column, a stretch a round (Alternate): muparser's time over ours.
AlternatedRatio Alternated(const Formula &f) {
  constexpr size_t kStretch = 500000;
  HWKSEQU h = wksEquCreate(f.worksheet, "a x b y", nullptr, nullptr);
  if (h == nullptr) return {0, 0, 0};
  Muparsed m(f);
  mu::Parser &p = m.p;
  double &x = m.x;
  const std::vector<double> &column = Column();
  auto stretch = [&](int round) {
    return column.data() + (static_cast<size_t>(round) * kStretch) % (kRows - kStretch + 1);
  };
  double sums = 0;
  const AlternatedRatio r = AlternatePrepared(
      31, [](int) {},
      [&](int round) {
        const double *from = stretch(round);
        double sum = 0;
        for (size_t i = 0; i < kStretch; ++i) {
          x = from[i];
          sum += p.Eval();
        }
        sums += sum;
      },
      [&](int round) {
        const double *from = stretch(round);
        double values[4] = {1.5, 0, 0.25, 0}, sum = 0;
        for (size_t i = 0; i < kStretch; ++i) {
          values[1] = from[i];
          wksEquEvaluate(h, values);
          sum += values[3];
        }
        sums += sum;
      },
      std::true_type{});
  benchmark::DoNotOptimize(sums);
  wksEquDestroy(h);
  return r;
}

// Keeps each benchmark's rate for the ratios printed at the end.
class Ratios : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      auto it = run.counters.find("evals_per_second");
      if (it != run.counters.end()) gRates[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char **argv) {
  Column();
  for (const Formula &f : kFormulas) {
    benchmark::RegisterBenchmark((std::string("zrwks/") + f.name).c_str(), Worksheet, f)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("evaluator/") + f.name).c_str(), Evaluator, f)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("muparser/") + f.name).c_str(), Muparser, f)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  Ratios reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printf(
      "\nratio of evaluations per second to muparser's (above 1 is faster; * where the results differ by more than "
      "1e-12):\n");
  printf("  %-10s %12s %12s %30s\n", "formula", "wksEquEvaluate", "evaluator", "wksEquEvaluate, alternated");
  for (const Formula &f : kFormulas) {
    auto rate = [&](const char *who) { return gRates[std::string(who) + "/" + f.name + "/iterations:3"]; };
    auto agrees = [&](const char *who) {
      double s1 = gSums[std::string(who) + "/" + f.name], s2 = gSums[std::string("muparser/") + f.name];
      return std::fabs(s1 - s2) <= 1e-12 * std::fabs(s2) ? " " : "*";
    };
    double theirs = rate("muparser");
    if (theirs <= 0) continue;
    const AlternatedRatio paired = Alternated(f);
    printf("  %-10s %11.2f%s %11.2f%s %14.2f (quartiles %.2f-%.2f)\n", f.name, rate("zrwks") / theirs, agrees("zrwks"),
           rate("evaluator") / theirs, agrees("evaluator"), paired.median, paired.low, paired.high);
  }
  return 0;
}
