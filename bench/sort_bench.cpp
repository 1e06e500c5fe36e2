// Sorting rows of the worksheet (SortRows through the cell store, 4 numeric
// columns keyed on the first) beside std::sort of a std::vector of the same
// rows in the same order with the same key, and std::sort of the bare keys.
// Shapes: random, distinct (a shuffled 0 .. n-1, no two keys tie),
// reversed, few distinct keys, and at 5,000 rows the input a lazy
// adversary builds against this quicksort. Stepped sorts with the progress
// steps of the Sort command, Store without. At the end it prints the
// store's time over each peer's, and time / (n log2 n) in nanoseconds; then
// the same from rounds run in turn with std::sort of the rows and of the
// keys, in processor time (the median and quartiles of the ratios), up to
// 10^7 random and distinct rows, with how each side's time per n log2 n
// grows from 10^4 rows: the store's, std::sort's of the rows and
// std::sort's of the keys;
// and the random and distinct rows once more with every part through the
// quicksort ("qs"), the quicker sort of parts whose keys do not tie turned
// off, for the growth of the quicksort itself. The last line is the
// largest median of the store's time over std::sort's of the rows, against
// the goal of at most 1.5 at every size and shape.
//
//   build-bench/bin/wks_sort_bench [--benchmark_filter=none]  (rounds only)

#include <benchmark/benchmark.h>
#include <math.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "alternate.h"
#include "cells/cells.h"
#include "commands/sort.h"
#include "context.h"
#include "entries.h"
#include "tables.h"
#include "timekeeping.h"

namespace {

constexpr int kColumns = 4;
struct Row {
  float c[kColumns];
};

enum Shape { kRandom, kDistinct, kReversed, kFewDistinct, kAdversarial };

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

// 0 .. n-1 shuffled: keys of which no two tie (floats hold every integer
// up to 2^24 exactly).
std::vector<float> DistinctKeys(LONG n, std::mt19937 &rng) {
  std::vector<float> keys(n);
  for (LONG i = 0; i < n; ++i) keys[i] = static_cast<float>(i);
  std::shuffle(keys.begin(), keys.end(), rng);
  return keys;
}

std::vector<Row> MakeRows(Shape shape, LONG n) {
  std::mt19937 rng(115);
  std::vector<Row> rows(n);
  std::vector<float> given = shape == kAdversarial ? AdversarialKeys(n)
                             : shape == kDistinct  ? DistinctKeys(n, rng)
                                                   : std::vector<float>();
  for (LONG r = 0; r < n; ++r) {
    float key = shape == kRandom        ? static_cast<float>(rng() % (1u << 24))
                : shape == kReversed    ? static_cast<float>(n - r)
                : shape == kFewDistinct ? static_cast<float>(rng() % 4)
                                        : given[r];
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
BENCHMARK_CAPTURE(Store, random, kRandom)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rows, random, kRandom)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keys, random, kRandom)->Arg(10000000)->Unit(benchmark::kMillisecond);
SHAPE(distinct, kDistinct)
BENCHMARK_CAPTURE(Store, distinct, kDistinct)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rows, distinct, kDistinct)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keys, distinct, kDistinct)->Arg(10000000)->Unit(benchmark::kMillisecond);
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

// The store's sort and std::sort of the same rows and of the bare keys in
// turn, each round on freshly filled rows (the filling and copying
// untimed), the three in an order that turns each round, each timed in the
// thread's processor time: ratios of the
// store's time over the rows' and over the keys', and each side's
// ns / (n log2 n), each as median and quartiles.
struct Rounds {
  AlternatedRatio rows, keys, perStore, perRows, perKeys;
};
Rounds AlternateSorts(Shape shape, LONG n, int rounds, bool keySort) {
  std::vector<Row> rows = MakeRows(shape, n), work;
  std::vector<float> keys(n), keyWork;
  for (LONG r = 0; r < n; ++r) keys[r] = rows[r].c[0];
  Sheet sheet;
  SetSortStep(nullptr);
  SetSortKeySort(keySort);
  std::vector<double> per[3], ratioRows, ratioKeys;
  // The thread's processor time, which the other processes of a shared
  // machine do not lengthen (a sort waits on nothing but the processor and
  // its memory).
  auto timed = [](auto &&f) {
    const double start = Seconds<true>();
    f();
    return Seconds<true>() - start;
  };
  const double nlogn = static_cast<double>(n) * log2(static_cast<double>(n));
  for (int round = 0; round < rounds; ++round) {
    double t[3] = {0, 0, 0};
    for (int turn = 0; turn < 3; ++turn) {
      const int which = (turn + round) % 3;
      if (which == 0) {
        sheet.Fill(rows);
        t[0] = timed([&] { SortRows(0, n, CompareRows, SwapRows); });
      } else if (which == 1) {
        work = rows;
        t[1] = timed(
            [&] { std::sort(work.begin(), work.end(), [](const Row &a, const Row &b) { return a.c[0] < b.c[0]; }); });
        benchmark::DoNotOptimize(work.data());
      } else {
        keyWork = keys;
        t[2] = timed([&] { std::sort(keyWork.begin(), keyWork.end()); });
        benchmark::DoNotOptimize(keyWork.data());
      }
    }
    for (int k = 0; k < 3; ++k) per[k].push_back(t[k] * 1e9 / nlogn);
    ratioRows.push_back(t[0] / t[1]);
    ratioKeys.push_back(t[0] / t[2]);
  }
  SetSortKeySort(true);
  return {Spread(ratioRows), Spread(ratioKeys), Spread(per[0]), Spread(per[1]), Spread(per[2])};
}

void PrintRounds() {
  struct Case {
    const char *name;
    Shape shape;
    LONG n;
    int rounds;
    bool keySort = true;
  };
  const Case cases[] = {
      {"random", kRandom, 10000, 41},
      {"random", kRandom, 100000, 21},
      {"random", kRandom, 1000000, 11},
      {"random", kRandom, 10000000, 5},
      {"distinct", kDistinct, 10000, 41},
      {"distinct", kDistinct, 100000, 21},
      {"distinct", kDistinct, 1000000, 11},
      {"distinct", kDistinct, 10000000, 5},
      {"reversed", kReversed, 10000, 41},
      {"reversed", kReversed, 100000, 21},
      {"reversed", kReversed, 1000000, 11},
      {"few_distinct", kFewDistinct, 10000, 41},
      {"few_distinct", kFewDistinct, 100000, 21},
      {"few_distinct", kFewDistinct, 1000000, 11},
      {"adversarial", kAdversarial, 5000, 41},
      // Every part through the quicksort, also where no keys tie.
      {"random (qs)", kRandom, 10000, 41, false},
      {"random (qs)", kRandom, 100000, 21, false},
      {"random (qs)", kRandom, 1000000, 11, false},
      {"random (qs)", kRandom, 10000000, 5, false},
      {"distinct (qs)", kDistinct, 10000, 41, false},
      {"distinct (qs)", kDistinct, 100000, 21, false},
      {"distinct (qs)", kDistinct, 1000000, 11, false},
      {"distinct (qs)", kDistinct, 10000000, 5, false},
  };
  printf(
      "\nRounds in turn, processor time: SortRows' time over std::sort's of the rows and of the keys\n"
      "(median [quartiles]), and ns / (n log2 n) of SortRows, of std::sort of the rows and of the keys;\n"
      "for the random and distinct rows, how each of the three grows from 10^4 rows (its median over its\n"
      "median at 10^4):\n");
  std::map<std::string, Rounds> first;
  double worst = 0;
  std::string worstCase;
  for (const Case &c : cases) {
    const Rounds r = AlternateSorts(c.shape, c.n, c.rounds, c.keySort);
    printf("  %-13s %9ld  rows %.2f [%.2f %.2f]  keys %.2f [%.2f %.2f]  ns: %.2f [%.2f %.2f]  rows %.2f  keys %.2f",
           c.name, static_cast<long>(c.n), r.rows.median, r.rows.low, r.rows.high, r.keys.median, r.keys.low,
           r.keys.high, r.perStore.median, r.perStore.low, r.perStore.high, r.perRows.median, r.perKeys.median);
    if (c.shape == kRandom || c.shape == kDistinct) {
      const Rounds &from = first.emplace(c.name, r).first->second;
      printf("  growth SortRows %.2f  std::sort rows %.2f  keys %.2f", r.perStore.median / from.perStore.median,
             r.perRows.median / from.perRows.median, r.perKeys.median / from.perKeys.median);
    }
    printf("\n");
    if (c.keySort && r.rows.median > worst) {
      worst = r.rows.median;
      worstCase = std::string(c.name) + " " + std::to_string(c.n);
    }
  }
  printf(
      "largest median of SortRows over std::sort of the rows (goal: at most 1.5 at every size and shape): %.2f (%s)\n",
      worst, worstCase.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRounds();
  benchmark::Shutdown();
  return 0;
}
