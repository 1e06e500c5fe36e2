// Throughput of the worksheet import filters, in process through their
// interface with a counting sink, on generated files: 100 MB each of
// six-decimal numbers, 17-digit numbers, mixed numbers (four integer
// columns, three prices of two decimals and three numbers as printf's %e
// writes them), texts and quoted texts, and 1.2 M rows of five-decimal
// numbers, all ten fields a line. Beside them on the same files: a raw
// getc loop (the upper bound of reading a character at a time from a C
// stream), a plain read of the file, Python's csv.reader and pandas'
// read_csv (their own time, without the interpreter's start-up). At the
// end it prints how many times faster than the getc loop and than
// read_csv each filter is on each file; then, for the numeric files (the
// mixed one among them), how many times faster than read_csv each filter
// is in 21 rounds run in turn (median and quartiles).
// --benchmark_filter=none runs the rounds only.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "timekeeping.h"
#include "win/win.h"
#include "wsi.h"
#include "zrmodule.h"

namespace {

constexpr size_t kFileBytes = 100 * 1000 * 1000;
constexpr size_t kDecimal5Lines = 1200 * 1000;

// Deterministic numbers for the generators.
struct Random {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  double Uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(Next() >> 11) / 9007199254740992.0;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

std::string Word(Random &r) {
  std::string w;
  int n = 3 + r.Below(12);
  for (int i = 0; i < n; ++i) w += static_cast<char>('a' + r.Below(26));
  return w;
}

// One line of the kind of file named.
std::string Line(const std::string &kind, Random &r) {
  std::string line;
  char number[32];
  for (int column = 0; column < 10; ++column) {
    if (column) line += ',';
    if (kind == "numeric") {
      snprintf(number, sizeof number, "%.6f", r.Uniform(-10000, 10000));
      line += number;
    } else if (kind == "decimal5") {
      snprintf(number, sizeof number, "%.5f", r.Uniform(-1000, 1000));
      line += number;
    } else if (kind == "digits17") {
      snprintf(number, sizeof number, "%.17g", r.Uniform(-10000, 10000));
      line += number;
    } else if (kind == "mixed") {  // integers, prices and %e numbers, as a data export mixes them
      if (column < 4)
        snprintf(number, sizeof number, "%d", r.Below(2000001) - 1000000);
      else if (column < 7)
        snprintf(number, sizeof number, "%.2f", r.Uniform(0, 1000));
      else
        snprintf(number, sizeof number, "%e", r.Uniform(-1e6, 1e6));
      line += number;
    } else if (kind == "text") {
      line += Word(r);
      if (r.Below(3) == 0) line += ' ' + Word(r);
    } else {  // quoted: commas and doubled quotes inside
      line += '"' + Word(r) + ", " + Word(r) + (r.Below(4) == 0 ? " \"\"" + Word(r) + "\"\"" : "") + '"';
    }
  }
  return line + "\r\n";
}

std::string DataFile(const std::string &kind) {
  std::string dir = ZR_BENCH_SCRATCH;
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/" + kind + ".csv";
  std::string done = path + ".done";  // written once the file is whole
  struct stat st;
  if (stat(done.c_str(), &st) == 0) return path;
  FILE *f = fopen(path.c_str(), "wb");
  Random r;
  size_t written = 0, lines = 0;
  while (kind == "decimal5" ? lines < kDecimal5Lines : written < kFileBytes) {
    std::string line = Line(kind, r);
    fwrite(line.data(), 1, line.size(), f);
    written += line.size();
    ++lines;
  }
  fclose(f);
  if (FILE *d = fopen(done.c_str(), "wb")) fclose(d);
  return path;
}

size_t FileSize(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

void RawGetc(benchmark::State &state, const std::string &path) {
  for (auto _ : state) {
    FILE *f = fopen(path.c_str(), "rb");
    unsigned long sum = 0;
    for (int c; (c = getc(f)) != EOF;) sum += static_cast<unsigned>(c);
    fclose(f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
}

void PlainRead(benchmark::State &state, const std::string &path) {
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    FILE *f = fopen(path.c_str(), "rb");
    while (fread(buffer.data(), 1, buffer.size(), f) > 0) {
    }
    fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
}

struct Counts {
  uint64_t cells = 0;
};

int WINAPI CountCell(const WSI_CELLREC *record, ULONG_PTR user) {
  if (record->kind >= WSIC_NUMBER) ++reinterpret_cast<Counts *>(user)->cells;
  return 1;
}

// A filter loaded through its interface, with an instance and the
// counting sink.
class LoadedFilter {
 public:
  explicit LoadedFilter(const std::string &library) {
    std::string profile = std::string(ZR_BENCH_SCRATCH) + "/bench.ini";
    WritePrivateProfileString("Options,ZRWTXT", "Delimiter", "44", profile.c_str());
    module_ = LoadLibrary((std::string(ZR_BENCH_BIN_DIR) + "/" + library).c_str());
    auto info = module_ ? reinterpret_cast<InfoExportProc>(GetProcAddress(module_, "WSI_INFO")) : nullptr;
    ModuleInfo mi{};
    mi.versionAsked = WSI_VERSION;
    if (info == nullptr || info(&mi, &table_) != 1) return;
    CallerInfo caller{};
    caller.version = WSI_VERSION;
    caller.appName = "Bench";
    caller.profilePath = profile.c_str();
    instance_ = table_.createInstance(&caller);
    table_.cellSink = CountCell;
  }
  ~LoadedFilter() {
    if (instance_) table_.destroyInstance(instance_);
    if (module_) FreeLibrary(module_);
  }
  bool Loaded() const { return instance_ != nullptr; }
  bool Import(const std::string &path) {
    WSI_REQUEST request{WSIF_IMPORT, nullptr, path.c_str(), &table_, reinterpret_cast<ULONG_PTR>(&counts)};
    return table_.importFile(instance_, &request) == WSIR_DONE;
  }
  Counts counts;

 private:
  HMODULE module_ = nullptr;
  WSI_TABLE table_{};
  void *instance_ = nullptr;
};

void Filter(benchmark::State &state, const std::string &library, const std::string &path) {
  LoadedFilter filter(library);
  if (!filter.Loaded()) {
    state.SkipWithError("the filter does not load");
    return;
  }
  for (auto _ : state) {
    if (!filter.Import(path)) state.SkipWithError("the import failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(filter.counts.cells), benchmark::Counter::kIsRate);
}

// read_csv's own time on the file in seconds (the interpreter's start-up
// not counted), or a negative number when Python failed.
double PandasSeconds(const std::string &path) {
  std::string command = std::string("/usr/bin/python3 ") + ZR_BENCH_PYTHON + " pandas " + path;
  FILE *p = popen(command.c_str(), "r");
  double seconds = -1, fields = 0;
  if (p == nullptr || fscanf(p, "%lf %lf", &seconds, &fields) != 2) seconds = -1;
  if (p) pclose(p);
  return seconds;
}

void Python(benchmark::State &state, const std::string &reader, const std::string &path) {
  std::string command = std::string("/usr/bin/python3 ") + ZR_BENCH_PYTHON + " " + reader + " " + path;
  double fields = 0;
  for (auto _ : state) {
    FILE *p = popen(command.c_str(), "r");
    double seconds = 0;
    if (p == nullptr || fscanf(p, "%lf %lf", &seconds, &fields) != 2) state.SkipWithError("python failed");
    if (p) pclose(p);
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
  state.counters["cells/s"] =
      benchmark::Counter(fields * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Prints the filters' ratios to their peers when all ran.
class RatioReporter : public TimeKeepingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    printf("\nTimes faster than the peer on the same file (peer's time / filter's time):\n");
    for (const auto &[name, time] : Times()) {
      size_t slash = name.find('/');
      std::string who = name.substr(0, slash), rest = name.substr(slash);
      if (who != "zrwcsv32" && who != "zrwtxt32_comma") continue;
      std::string kind = rest.substr(0, rest.find('/', 1));
      printf("  %-32s", name.c_str());
      for (const char *peer : {"getc_loop", "pandas_read_csv", "python_csv_reader"}) {
        const std::string key = std::string(peer) + kind;
        double other = Time(key) > 0 ? Time(key) : Time(key + "/iterations:2/manual_time");
        if (other > 0 && time > 0) printf("  %s %.2f", peer, other / time);
      }
      printf("\n");
    }
  }
};

// Each filter and read_csv in rounds run in turn on the numeric files:
// read_csv's time over each filter's, median and quartiles.
void PrintRounds(int rounds) {
  printf("\nRounds in turn: times faster than pandas read_csv (median [quartiles]):\n");
  for (const char *kind : {"numeric", "decimal5", "digits17", "mixed"}) {
    const std::string path = DataFile(kind);
    LoadedFilter csv("zrwcsv32.so"), txt("zrwtxt32.so");
    if (!csv.Loaded() || !txt.Loaded()) {
      printf("  the filters do not load\n");
      return;
    }
    std::vector<double> csvRatios, txtRatios;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
      double t[3] = {0, 0, 0};
      for (int turn = 0; turn < 3; ++turn) {
        const int which = (turn + round) % 3;
        if (which == 2) {
          t[2] = PandasSeconds(path);
          failed = failed || t[2] < 0;
          continue;
        }
        LoadedFilter &filter = which == 0 ? csv : txt;
        const auto start = std::chrono::steady_clock::now();
        failed = failed || !filter.Import(path);
        t[which] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      csvRatios.push_back(t[2] / t[0]);
      txtRatios.push_back(t[2] / t[1]);
    }
    if (failed) {
      printf("  %-9s an import or Python failed\n", kind);
      continue;
    }
    for (auto *v : {&csvRatios, &txtRatios}) std::sort(v->begin(), v->end());
    const size_t n = csvRatios.size();
    printf("  %-9s zrwcsv32 %.2f [%.2f %.2f]  zrwtxt32 %.2f [%.2f %.2f]\n", kind, csvRatios[n / 2], csvRatios[n / 4],
           csvRatios[n - 1 - n / 4], txtRatios[n / 2], txtRatios[n / 4], txtRatios[n - 1 - n / 4]);
  }
}

}  // namespace

int main(int argc, char **argv) {
  for (const char *kind : {"numeric", "decimal5", "digits17", "mixed", "text", "quoted"}) {
    std::string path = DataFile(kind);
    std::string k = kind;
    benchmark::RegisterBenchmark(("getc_loop/" + k).c_str(), RawGetc, path)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("plain_read/" + k).c_str(), PlainRead, path)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("zrwcsv32/" + k).c_str(), Filter, "zrwcsv32.so", path)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("zrwtxt32_comma/" + k).c_str(), Filter, "zrwtxt32.so", path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("python_csv_reader/" + k).c_str(), Python, "csv", path)
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("pandas_read_csv/" + k).c_str(), Python, "pandas", path)
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRounds(21);
  benchmark::Shutdown();
  return 0;
}
