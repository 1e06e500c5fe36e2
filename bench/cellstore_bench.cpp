// The worksheet's cell store against two baselines: a plain
// std::vector<float>::push_back of the same number of values (the speed
// ceiling of storing floats: no rows, no columns, no sparsity) and an
// unordered_map keyed by row and column; random reads and writes, which
// push_back cannot do, take a dense float vector per column instead. At the
// end it prints the store's time over each baseline's on the same work.
//
// Counters: items_per_second is cells per second; bytes_per_cell is what
// the structure holds from the allocator after the fill (malloc's own
// accounting, chunk overhead included, plus the store's mapped slabs),
// divided by the cells stored.
//
//   build-bench/bin/wks_cellstore_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "cells/blockpool.h"
#include "cells/cells.h"
#include "context.h"
#include "entries.h"
#include "tables.h"
#include "timekeeping.h"

namespace {

// Resident bytes of the process, a cross-check that counts what was touched.
size_t Resident() {
  FILE *f = fopen("/proc/self/statm", "r");
  unsigned long pages = 0, resident = 0;
  if (f) {
    if (fscanf(f, "%lu %lu", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * 4096;
}

size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// ---- The cell store, through its own operations on the current document ----

class Store {
 public:
  Store() {
    static bool opened = false;
    if (!opened) {
      WksInitRec record{};
      record.hostKey = 1;
      WKS_TABLE table{};
      WksInitEntry(&record, &table);
      opened = true;
    }
    heapBefore_ = HeapInUse();
    handle_ = wksCreate(1);
    doc_ = DocFromHandle(handle_);
    PushWksDoc(doc_);
  }
  ~Store() {
    PopWksDoc();
    wksDestroy(handle_);
  }
  void Set(LONG row, LONG column, float v) { SetCell(row, column, &v, WKS_NUMBER); }
  void SetText(LONG row, LONG column, const char *t) { SetCell(row, column, t, WKS_TEXT); }
  float Get(LONG row, LONG column) {
    float v = 0;
    GetCell(row, column, &v, sizeof v);
    return v;
  }
  size_t Bytes() const { return HeapInUse() - heapBefore_ + PoolBytes(doc_->pool); }
  HWKS handle() const { return handle_; }

 private:
  HWKS handle_;
  WksDoc *doc_;
  size_t heapBefore_;
};

// ---- Baselines -----------------------------------------------------------------

class PushBack {
 public:
  PushBack() : heapBefore_(HeapInUse()) {}
  void Set(LONG, LONG, float v) { values_.push_back(v); }
  float Get(LONG, LONG) { return values_.empty() ? 0 : values_.back(); }
  size_t Bytes() const { return HeapInUse() - heapBefore_; }

 private:
  size_t heapBefore_;
  std::vector<float> values_;
};

class Dense {
 public:
  Dense() : heapBefore_(HeapInUse()) {}
  void Set(LONG row, LONG column, float v) {
    auto &values = values_[column];
    if (static_cast<size_t>(row) >= values.size()) {
      values.resize(static_cast<size_t>(row) + 1);
      kinds_[column].resize(static_cast<size_t>(row) + 1);
    }
    values[static_cast<size_t>(row)] = v;
    kinds_[column][static_cast<size_t>(row)] = 1;
  }
  float Get(LONG row, LONG column) {
    const auto &values = values_[column];
    return static_cast<size_t>(row) < values.size() ? values[static_cast<size_t>(row)] : 0;
  }
  size_t Bytes() const { return HeapInUse() - heapBefore_; }

 private:
  size_t heapBefore_;
  std::vector<float> values_[WKS_COLUMNS];
  std::vector<uint8_t> kinds_[WKS_COLUMNS];
};

class Hashed {
 public:
  Hashed() : heapBefore_(HeapInUse()) {}
  void Set(LONG row, LONG column, float v) {
    Cell &c = cells_[Key(row, column)];
    c.kind = 1;
    c.value = v;
  }
  float Get(LONG row, LONG column) {
    auto it = cells_.find(Key(row, column));
    return it == cells_.end() ? 0 : it->second.value;
  }
  size_t Bytes() const { return HeapInUse() - heapBefore_; }

 private:
  struct Cell {
    uint8_t kind;
    float value;
  };
  static uint64_t Key(LONG row, LONG column) {
    return (static_cast<uint64_t>(column) << 32) | static_cast<uint32_t>(row);
  }
  size_t heapBefore_;
  std::unordered_map<uint64_t, Cell> cells_;
};

template <typename S>
void Report(benchmark::State &state, size_t cells, size_t bytes) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells));
  state.counters["bytes_per_cell"] = static_cast<double>(bytes) / static_cast<double>(cells);
}

// Times `fill` on a fresh S in each iteration (making and freeing S are not
// timed); reports `cells` a fill, with the bytes S holds after the last one
// and, when asked, the growth of resident memory (a cross-check for fills
// whose memory is new to the process: malloc reuses what earlier runs freed).
template <typename S, typename F>
void TimeFills(benchmark::State &state, size_t cells, F fill, bool withResident = false) {
  size_t bytes = 0, resident = 0;
  for (auto _ : state) {
    state.PauseTiming();
    size_t before = Resident();
    auto s = std::make_unique<S>();
    state.ResumeTiming();
    fill(*s);
    state.PauseTiming();
    bytes = s->Bytes();
    resident = Resident() - before;
    s.reset();
    state.ResumeTiming();
  }
  Report<S>(state, cells, bytes);
  if (withResident) state.counters["resident_per_cell"] = static_cast<double>(resident) / static_cast<double>(cells);
}

// B1: numbers down column A, rows 0 to N - 1.
template <typename S>
void SequentialWrite(benchmark::State &state) {
  const LONG n = static_cast<LONG>(state.range(0));
  TimeFills<S>(
      state, static_cast<size_t>(n),
      [n](S &s) {
        for (LONG r = 0; r < n; ++r) s.Set(r, 0, static_cast<float>(r));
        benchmark::DoNotOptimize(s.Get(n - 1, 0));
      },
      std::is_same_v<S, Store>);
}

// B2: the same, from the last row up.
template <typename S>
void DescendingWrite(benchmark::State &state) {
  const LONG n = static_cast<LONG>(state.range(0));
  TimeFills<S>(state, static_cast<size_t>(n), [n](S &s) {
    for (LONG r = n - 1; r >= 0; --r) s.Set(r, 0, static_cast<float>(r));
    benchmark::DoNotOptimize(s.Get(0, 0));
  });
}

// B3: row by row across all 256 columns.
template <typename S>
void RowMajorWrite(benchmark::State &state) {
  const LONG rows = static_cast<LONG>(state.range(0));
  TimeFills<S>(state, static_cast<size_t>(rows) * WKS_COLUMNS, [rows](S &s) {
    for (LONG r = 0; r < rows; ++r)
      for (LONG c = 0; c < WKS_COLUMNS; ++c) s.Set(r, c, 1.0f);
  });
}

// B4: random cells of a region of 250,000 rows by 256 columns, written,
// then read back (the reads are the timed part).
template <typename S>
void RandomReadWrite(benchmark::State &state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::mt19937 rng(42);
  std::vector<std::pair<LONG, LONG>> cells(n);
  for (auto &c : cells) c = {static_cast<LONG>(rng() % 250000), static_cast<LONG>(rng() % WKS_COLUMNS)};
  auto s = std::make_unique<S>();
  for (auto _ : state) {
    for (const auto &c : cells) s->Set(c.first, c.second, 2.0f);
    float sum = 0;
    for (const auto &c : cells) sum += s->Get(c.first, c.second);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n * 2));
  state.counters["bytes_per_cell"] = static_cast<double>(s->Bytes()) / static_cast<double>(n);
}

// B5: one cell a block, the sparsest a column gets.
template <typename S>
void SparseWrite(benchmark::State &state) {
  const LONG n = static_cast<LONG>(state.range(0));
  TimeFills<S>(state, static_cast<size_t>(n), [n](S &s) {
    for (LONG i = 0; i < n; ++i) s.Set(i * kBlockRows, 0, 1.0f);
  });
}

// B5b: the first and the last row in each of k columns: the block array
// spans the whole column.
void FarCorners(benchmark::State &state) {
  const LONG k = static_cast<LONG>(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    Store s;
    for (LONG c = 0; c < k; ++c) {
      s.Set(0, c, 1);
      s.Set(WKS_LASTROW, c, 1);
    }
    bytes = s.Bytes();
  }
  Report<Store>(state, static_cast<size_t>(2 * k), bytes);
}

// B6: short texts (8 characters).
void ShortTexts(benchmark::State &state) {
  const LONG n = static_cast<LONG>(state.range(0));
  TimeFills<Store>(state, static_cast<size_t>(n), [n](Store &s) {
    for (LONG r = 0; r < n; ++r) s.SetText(r, 0, "abcdefgh");
  });
}

// B7: clearing a large block, and clearing an edge cell whose opposite
// corner lies at the far end of the sheet.
void ClearLargeBlock(benchmark::State &state) {
  const LONG rows = static_cast<LONG>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Store>();
    for (LONG c = 0; c < 16; ++c)
      for (LONG r = 0; r < rows; ++r) s->Set(r, c, 1);
    state.ResumeTiming();
    ClearBlock(0, 0, rows - 1, 15);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows * 16));
}

// B7b: 256 columns, each with a cell in the first and in the last row of
// the sheet (every block array spans its whole column). Timed: the clear of
// one edge cell (0: the first row of column A, 1: the last row of column
// IV) or of a whole edge row across the columns (2: the first row, 3: the
// last); each narrows the extents.
void ClearFarEdges(benchmark::State &state) {
  const int which = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Store>();
    for (LONG c = 0; c < WKS_COLUMNS; ++c) {
      s->Set(0, c, 1);
      s->Set(WKS_LASTROW, c, 1);
    }
    state.ResumeTiming();
    switch (which) {
      case 0:
        ClearBlock(0, 0, 0, 0);
        break;
      case 1:
        ClearBlock(WKS_LASTROW, WKS_COLUMNS - 1, WKS_LASTROW, WKS_COLUMNS - 1);
        break;
      case 2:
        ClearBlock(0, 0, 0, WKS_COLUMNS - 1);
        break;
      default:
        ClearBlock(WKS_LASTROW, 0, WKS_LASTROW, WKS_COLUMNS - 1);
        break;
    }
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}

void ShrinkFarCorner(benchmark::State &state) {
  Store s;
  for (LONG c = 0; c < WKS_COLUMNS; c += 51) s.Set(WKS_LASTROW - c, c, 1);
  for (auto _ : state) {
    s.Set(0, 0, 1);
    SetCell(0, 0, nullptr, WKS_EMPTY);  // row 0 was the first row: the extents shrink
  }
}

// B8: the extents of long sparse columns.
void ColumnExtents(benchmark::State &state) {
  Store s;
  for (LONG c = 0; c < 8; ++c)
    for (LONG i = 0; i < 64; ++i) s.Set(i * 1000003 + c, c, 1);
  for (auto _ : state) {
    LONG first, last;
    for (LONG c = 0; c < 8; ++c) benchmark::DoNotOptimize(GetColExtents(c, &first, &last));
  }
  state.SetItemsProcessed(state.iterations() * 8);
}

// B9: B1 and B4 through the host's entries: handle check and context.
void HostSequentialWrite(benchmark::State &state) {
  const LONG n = static_cast<LONG>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Store>();
    state.ResumeTiming();
    for (LONG r = 0; r < n; ++r) {
      float v = static_cast<float>(r);
      wksSetCell(s->handle(), r, 0, &v, WKS_NUMBER);
    }
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void HostRandomRead(benchmark::State &state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::mt19937 rng(42);
  Store s;
  std::vector<std::pair<LONG, LONG>> cells(n);
  for (auto &c : cells) {
    c = {static_cast<LONG>(rng() % 250000), static_cast<LONG>(rng() % WKS_COLUMNS)};
    s.Set(c.first, c.second, 3);
  }
  for (auto _ : state) {
    float sum = 0, v;
    for (const auto &c : cells) {
      wksGetCell(s.handle(), c.first, c.second, &v, sizeof v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

#define DENSE_SIZES Arg(1000000)->Arg(10000000)->Arg(100000000)->Unit(benchmark::kMillisecond)->UseRealTime()

BENCHMARK(SequentialWrite<Store>)->DENSE_SIZES;
BENCHMARK(SequentialWrite<PushBack>)->DENSE_SIZES;
BENCHMARK(SequentialWrite<Hashed>)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DescendingWrite<Store>)->DENSE_SIZES;
BENCHMARK(DescendingWrite<PushBack>)->DENSE_SIZES;
BENCHMARK(DescendingWrite<Hashed>)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RowMajorWrite<Store>)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RowMajorWrite<PushBack>)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RowMajorWrite<Hashed>)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RandomReadWrite<Store>)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RandomReadWrite<Dense>)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RandomReadWrite<Hashed>)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SparseWrite<Store>)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SparseWrite<PushBack>)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SparseWrite<Hashed>)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FarCorners)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShortTexts)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClearLargeBlock)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClearFarEdges)->DenseRange(0, 3)->Iterations(50)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ShrinkFarCorner)->Unit(benchmark::kMicrosecond);
BENCHMARK(ColumnExtents)->Unit(benchmark::kMicrosecond);
BENCHMARK(HostSequentialWrite)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HostRandomRead)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints, for every benchmark of the store that has one, its time over
// each baseline's when all ran.
class RatioReporter : public TimeKeepingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    printf("\nThe store's time over the baseline's on the same work (1 is as fast):\n");
    const std::string store = "<Store>";
    for (const auto &[name, time] : Times()) {
      size_t at = name.find(store);
      if (at == std::string::npos) continue;
      printf("  %-40s", name.c_str());
      for (const char *peer : {"PushBack", "Dense", "Hashed"}) {
        double other = Time(name.substr(0, at) + "<" + peer + ">" + name.substr(at + store.size()));
        if (other > 0) printf("  %s %.2f", peer, time / other);
      }
      printf("\n");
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
