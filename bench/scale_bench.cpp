// Handle and name lookups at 10^2 and 10^4 objects: the cost of one call
// must not grow with the number of objects there are.
//   - opening the typeface manager with N faces declared for the symbol
//     engine (per face);
//   - wksSetCell on one document of N open documents (per call);
//   - closing N typeface manager instances (per instance);
//   - closing N typeface manager instances that each hold one font context
//     left open (per instance).
// After the runs it prints, for each kind, the per-call cost at the larger
// count over that at the smaller.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "win/win.h"
#include "wks.h"
#include "zrtype.h"

namespace {

int CALLBACK Quiet(MessageRecord *) { return 0; }

std::string Scratch() {
  static std::string dir = [] {
    char pattern[] = "/tmp/zrscale.XXXXXX";
    const char *made = mkdtemp(pattern);
    if (made == nullptr) abort();
    return std::string(made);
  }();
  return dir;
}

// A profile that lists the symbol engine with `faces` faces, all of one
// symbol file; written at once, not key by key.
std::string FacesProfile(int faces) {
  std::string path = Scratch() + "/faces" + std::to_string(faces) + ".ini";
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  fprintf(f, "[Font Engines]\r\nSymbol=ZFESYM32.DLL\r\n[Typefaces,ZFESYM]\r\n%%SymbolPath=%s/\r\n", ZRBENCH_SYMBOL_DIR);
  for (int i = 0; i < faces; ++i) fprintf(f, "Face%d:Bold=futural;R\r\n", i);
  fclose(f);
  return path;
}

struct TypeManager {
  HMODULE module = LoadLibrary(ZRBENCH_BIN_DIR "/ZRTYPE32.DLL");
  // Held, so that the engine and the cache library stay loaded between rounds.
  HMODULE engine = LoadLibrary(ZRBENCH_BIN_DIR "/ZFESYM32.DLL");
  HMODULE cache = LoadLibrary(ZRBENCH_BIN_DIR "/ZRCACH32.DLL");
  ZRT_TABLE t{};
  TypeManager() {
    auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRT_INFO"));
    ModuleInfo mi{};
    mi.versionAsked = ZRT_VERSION;
    if (info == nullptr || engine == nullptr || cache == nullptr || !info(&mi, &t)) abort();
  }
  void *Open(const std::string &profile) {
    CallerInfo caller{};
    caller.version = 1;
    caller.appName = "Bench";
    caller.profilePath = profile.c_str();
    caller.callback = Quiet;
    return t.createInstance(&caller);
  }
};

TypeManager &Manager() {
  static TypeManager m;
  return m;
}

void PerCall(benchmark::State &state, double calls) {
  state.counters["calls"] = calls;
  state.SetItemsProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * calls));
}

void BM_OpenDeclaredFaces(benchmark::State &state) {
  int faces = static_cast<int>(state.range(0));
  std::string profile = FacesProfile(faces);
  TypeManager &m = Manager();
  for (auto _ : state) {
    void *instance = m.Open(profile);
    if (instance == nullptr || m.t.getTypefaces(instance, nullptr) != 64u * static_cast<DWORD>(faces)) abort();
    m.t.destroyInstance(instance);
  }
  PerCall(state, faces);
}
BENCHMARK(BM_OpenDeclaredFaces)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CloseInstances(benchmark::State &state) {
  int count = static_cast<int>(state.range(0));
  std::string profile = FacesProfile(1);
  TypeManager &m = Manager();
  std::vector<void *> instances(static_cast<size_t>(count));
  for (auto _ : state) {
    state.PauseTiming();
    for (void *&i : instances)
      if ((i = m.Open(profile)) == nullptr) abort();
    state.ResumeTiming();
    // In the order they were opened: the oldest is the farthest from the
    // front of a list that takes new ones first.
    for (void *i : instances) m.t.destroyInstance(i);
  }
  PerCall(state, count);
}
BENCHMARK(BM_CloseInstances)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// As above, each instance with a font context of its own still open, which
// its close closes and reports.
void BM_CloseInstancesWithContexts(benchmark::State &state) {
  int count = static_cast<int>(state.range(0));
  std::string profile = FacesProfile(1);
  TypeManager &m = Manager();
  std::vector<void *> instances(static_cast<size_t>(count));
  FontRequest request{};
  request.width = 10;
  request.height = 20;
  for (auto _ : state) {
    state.PauseTiming();
    for (void *&i : instances)
      if ((i = m.Open(profile)) == nullptr) abort();
    // The list is made on first use, and goes with the last instance.
    if (m.t.getTypefaces(instances.front(), nullptr) == 0) abort();
    for (void *i : instances)
      if (m.t.openFontContext(i, &request) == nullptr) abort();
    state.ResumeTiming();
    for (void *i : instances) m.t.destroyInstance(i);
  }
  PerCall(state, count);
}
BENCHMARK(BM_CloseInstancesWithContexts)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// wksSetCell on the last document made while `count` are open: the one
// farthest into the document table.
void BM_SetCellAmongDocuments(benchmark::State &state) {
  int count = static_cast<int>(state.range(0));
  HMODULE module = LoadLibrary(ZRBENCH_BIN_DIR "/ZRWKS32.DLL");
  auto init = reinterpret_cast<WksInitProc>(GetProcAddress(module, "wksInit"));
  if (init == nullptr) abort();
  std::string profile = Scratch() + "/sheet.ini";
  WksInitRec record{};
  record.hostKey = 1;
  record.appName = "Bench";
  record.profilePath = profile.c_str();
  record.callback = Quiet;
  WKS_TABLE t{};
  if (init(&record, &t) != 1) abort();
  std::vector<HWKS> docs;
  for (int i = 0; i < count; ++i) docs.push_back(t.wksCreate(1));
  if (docs.front() == nullptr || docs.back() == nullptr) abort();
  float v = 1;
  LONG row = 0;
  for (auto _ : state) {
    if (t.wksSetCell(docs.back(), row, 0, &v, WKS_NUMBER) != 1) abort();
    row = (row + 1) & 1023;
    v += 1;
  }
  PerCall(state, 1);
  t.wksDone(1);
  FreeLibrary(module);
}
// The document table holds at most 8,190 documents.
BENCHMARK(BM_SetCellAmongDocuments)->Arg(100)->Arg(8190);

// Keeps each run's cost of one call, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      auto calls = r.counters.find("calls");
      if (r.iterations == 0 || calls == r.counters.end() || calls->second.value <= 0) continue;
      // Processor time: on a shared machine the wall clock also counts the others' work.
      double perCall = r.cpu_accumulated_time / static_cast<double>(r.iterations) / calls->second.value;
      std::string name = r.benchmark_name();
      size_t slash = name.find('/');
      long n = slash == std::string::npos ? 0 : strtol(name.c_str() + slash + 1, nullptr, 10);
      costs[name.substr(0, slash)][n] = perCall;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::map<long, double>> costs;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\nper-call processor time, larger count over smaller (must stay within 2):\n");
  for (const auto &[name, byCount] : reporter.costs) {
    if (byCount.size() < 2) continue;
    const auto &[small, a] = *byCount.begin();
    const auto &[large, b] = *byCount.rbegin();
    printf("  %-28s %8.3f us at %ld, %8.3f us at %ld: ratio %.2f\n", name.c_str(), a * 1e6, small, b * 1e6, large,
           b / a);
  }
  benchmark::Shutdown();
  std::string command = "rm -rf '" + Scratch() + "'";
  return system(command.c_str()) == 0 ? 0 : 1;
}
