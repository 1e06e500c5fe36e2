// Sorting rows of the worksheet (SortRows through the cell store, 4 numeric
// columns keyed on the first) beside std::sort of a std::vector of the same
// rows in the same order with the same key, and std::sort of the bare keys.
// Shapes: random, reversed, few distinct keys, and at 5,000 rows the input
// a lazy adversary builds against this quicksort. Stepped sorts with the
// progress steps of the Sort command, Store without. At the end it prints the
// store's time over each peer's, and time / (n log2 n) in nanoseconds.
//
//   build-bench/bin/wks_sort_bench

#include <benchmark/benchmark.h>
#include <math.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cells.h"
#include "context.h"
#include "entries.h"
#include "sort.h"
#include "tables.h"
#include "timekeeping.h"

namespace {

constexpr int kColumns = 4;
struct Row {
  float c[kColumns];
};

enum Shape { kRandom, kReversed, kFewDistinct, kAdversarial };

// The keys of McIlroy's adversary against SortRows itself.
std::vector<float> AdversarialKeys(LONG n) {
  static std::vector<int> value, at;
  static int gas, candidate, solid;
  value.assign(n, n);
  at.resize(n);
  for (LONG i = 0; i < n; ++i) at[i] = i;
  gas = n;
  candidate = 0;
  solid = 0;
  value[1] = solid++;
  auto compare = [](LONG a, LONG b) {
    int x = at[a], y = at[b];
    if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
    if (value[x] == gas)
      candidate = x;
    else if (value[y] == gas)
      candidate = y;
    return value[x] < value[y] ? -1 : value[x] > value[y] ? 1 : 0;
  };
  SortRows(0, n, compare, [](LONG a, LONG b) { std::swap(at[a], at[b]); });
  std::vector<float> keys(n);
  for (LONG i = 0; i < n; ++i) keys[i] = static_cast<float>(value[i] == gas ? solid++ : value[i]);
  return keys;
}

std::vector<Row> MakeRows(Shape shape, LONG n) {
  std::mt19937 rng(115);
  std::vector<Row> rows(n);
  std::vector<float> adversarial = shape == kAdversarial ? AdversarialKeys(n) : std::vector<float>();
  for (LONG r = 0; r < n; ++r) {
    float key = shape == kRandom        ? static_cast<float>(rng() % (1u << 24))
                : shape == kReversed    ? static_cast<float>(n - r)
                : shape == kFewDistinct ? static_cast<float>(rng() % 4)
                                        : adversarial[r];
    rows[r] = {{key, static_cast<float>(r), static_cast<float>(rng() % 1000), 0.5f}};
  }
  return rows;
}

class Sheet {
 public:
  Sheet() {
    static bool opened = false;
    if (!opened) {
      WksInitRec record{};
      record.hostKey = 1;
      WKS_TABLE table{};
      WksInitEntry(&record, &table);
      opened = true;
    }
    handle_ = wksCreate(1);
    PushWksDoc(DocFromHandle(handle_));
  }
  ~Sheet() {
    PopWksDoc();
    wksDestroy(handle_);
  }
  void Fill(const std::vector<Row> &rows) {
    for (LONG r = 0; r < static_cast<LONG>(rows.size()); ++r)
      for (int c = 0; c < kColumns; ++c) SetCell(r, c, &rows[r].c[c], WKS_NUMBER);
  }

 private:
  HWKS handle_;
};

void SortSheet(benchmark::State &state, Shape shape, SortStep step) {
  LONG n = static_cast<LONG>(state.range(0));
  std::vector<Row> rows = MakeRows(shape, n);
  Sheet sheet;
  SetSortStep(step);
  for (auto _ : state) {
    state.PauseTiming();
    sheet.Fill(rows);
    state.ResumeTiming();
    SortRows(0, n, CompareRows, SwapRows);
  }
  SetSortStep(nullptr);
  state.SetItemsProcessed(state.iterations() * n);
}

void Store(benchmark::State &state, Shape shape) { SortSheet(state, shape, nullptr); }
// With the progress steps of the Sort command (a step that never cancels).
void Stepped(benchmark::State &state, Shape shape) {
  SortSheet(state, shape, [](LONG, LONG) { return 0; });
}

void Rows(benchmark::State &state, Shape shape) {
  LONG n = static_cast<LONG>(state.range(0));
  std::vector<Row> rows = MakeRows(shape, n), work;
  for (auto _ : state) {
    state.PauseTiming();
    work = rows;
    state.ResumeTiming();
    std::sort(work.begin(), work.end(), [](const Row &a, const Row &b) { return a.c[0] < b.c[0]; });
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void Keys(benchmark::State &state, Shape shape) {
  LONG n = static_cast<LONG>(state.range(0));
  std::vector<Row> rows = MakeRows(shape, n);
  std::vector<float> keys(n), work;
  for (LONG r = 0; r < n; ++r) keys[r] = rows[r].c[0];
  for (auto _ : state) {
    state.PauseTiming();
    work = keys;
    state.ResumeTiming();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

#define SHAPE(name, shape)                                                                                          \
  BENCHMARK_CAPTURE(Store, name, shape)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(Stepped, name, shape)->Arg(1000000)->Unit(benchmark::kMillisecond);                             \
  BENCHMARK_CAPTURE(Rows, name, shape)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);  \
  BENCHMARK_CAPTURE(Keys, name, shape)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
SHAPE(random, kRandom)
SHAPE(reversed, kReversed)
SHAPE(few_distinct, kFewDistinct)
BENCHMARK_CAPTURE(Store, adversarial, kAdversarial)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stepped, adversarial, kAdversarial)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rows, adversarial, kAdversarial)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keys, adversarial, kAdversarial)->Arg(5000)->Unit(benchmark::kMillisecond);

class RatioReporter : public TimeKeepingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    printf("\nSortRows' time over the peers' (1 is as fast), and its ns / (n log2 n):\n");
    for (const auto &[name, time] : Times()) {
      const size_t slash = name.find('/');
      if (slash == std::string::npos ||
          (name.compare(0, slash, "Store") != 0 && name.compare(0, slash, "Stepped") != 0))
        continue;
      std::string rest = name.substr(slash);
      double rows = Time("Rows" + rest), keys = Time("Keys" + rest);
      double n = atof(rest.substr(rest.rfind('/') + 1).c_str());
      printf("  %-32s rows %.2f  keys %.2f  %.2f ns\n", name.c_str(), rows > 0 ? time / rows : 0,
             keys > 0 ? time / keys : 0, time * 1e6 / (n * log2(n)));
    }
  }
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
