// The CGM processor against GNU libplot's CGM driver (binary encoding) on
// the same work: 200,000 two-point lines, each its own line, written into
// a metafile file. The processor is loaded by name and driven through its
// table as the imaging system drives it (ZRO_INFO, an instance, an export
// device context, the line slots); libplot through its reentrant calls.
// The same lines also go through the imaging system itself, its line
// colour and device polyline slots into a file device context of the
// processor, as a host draws them. At the end it prints the ratios
// libplot / ours of the fastest passes, and the same ratios from rounds in
// which libplot and each of ours run in turn (Alternate), wall-clock time
// of the whole file from its opening to its close on both sides.
//
//   build-bench/bench/cgm_processor_bench

#include <benchmark/benchmark.h>
#include <plot.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "alternate.h"
#include "ima.h"
#include "imaging_export.h"
#include "win/win.h"
#include "zro.h"

namespace {

// One pass draws 200,000 lines and changes colour every 100, so 2,000 times. An odd count of
// rounds gives Spread a true middle: of 31 sorted ratios it takes index 15 as the median, and 7
// and 23 as the quartiles.
constexpr int kLines = 200000;
constexpr int kExtent = 2000;
constexpr int kChangeEvery = 100;
constexpr int kRounds = 31;

const std::string kScratch = ZRBENCH_SCRATCH;

struct Line {
  int x0, y0, x1, y1;
};

// The fixed seed makes every call return the same list, so the benchmarks and the rounds in main
// draw the same picture. Coordinates run from 0 to kExtent, both included, and so stay on the page
// each path sets up.
std::vector<Line> Lines() {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> at(0, kExtent);
  std::vector<Line> lines(kLines);
  for (Line &l : lines) l = Line{at(random), at(random), at(random), at(random)};
  return lines;
}

// Fastest pass in seconds by contender name. Run fills it and main looks it up with the same
// strings, so the names given at registration must match those in the final loop.
std::map<std::string, double> &Best() {
  static std::map<std::string, double> best;
  return best;
}

class Processor {
 public:
  Processor() {
    module_ = LoadLibrary(ZRBENCH_BIN_DIR "/zrocgm32.so");
    auto info = module_ ? reinterpret_cast<InfoExportProc>(GetProcAddress(module_, "ZRO_INFO")) : nullptr;
    ModuleInfo mi{};
    mi.versionAsked = ZRO_VERSION;
    // Leaves instance null, which is how callers learn that loading failed. The destructor still
    // runs for this object and frees the module.
    if (info == nullptr || info(&mi, &t) != 1) return;
    CallerInfo caller{};
    caller.version = ZRO_VERSION;
    caller.appName = "Bench";
    instance = t.createInstance(&caller);
    // createExportODC is handed this second table beside the instance, filled only once the
    // instance exists; ima stays all zero.
    copy = t;
  }
  // The instance goes first, because destroyInstance is code inside the library being unloaded.
  ~Processor() {
    if (instance) t.destroyInstance(instance);
    if (module_) FreeLibrary(module_);
  }
  ZRO_TABLE t{};
  ZRO_TABLE copy{};
  IMA_TABLE ima{};
  void *instance = nullptr;

 private:
  HMODULE module_ = nullptr;
};

Processor &Cgm() {
  static Processor p;
  return p;
}

COLORREF Colour(int i) { return RGB(i * 37 % 256, i * 91 % 256, i * 13 % 256); }

bool ThroughProcessor(const std::vector<Line> &lines, const std::string &file) {
  Processor &p = Cgm();
  ExportParams request{};
  request.resolution = 1000;
  request.page = RECT{0, 0, kExtent, kExtent};
  strcpy(request.descriptor.formatKey, "CGM");
  HODC odc = p.t.createExportODC(p.instance, file.c_str(), &request, &p.ima, &p.copy);
  if (odc == nullptr) return false;
  for (int i = 0; i < kLines; ++i) {
    if (i % kChangeEvery == 0) p.t.setPenColor(odc, Colour(i));
    const Line &l = lines[static_cast<size_t>(i)];
    POINT points[2] = {{l.x0, l.y0}, {l.x1, l.y1}};
    p.t.polyline(odc, points, 2);
  }
  // Closing belongs to the pass: it is timed, and the pass counts as written only when it answers
  // 1.
  return p.t.deleteODC(odc) == 1;
}

bool ThroughImaging(const std::vector<Line> &lines, const std::string &file) {
  // Built on the first call and kept, so later passes do not pay for its set-up.
  static BenchImaging imaging(ZRBENCH_BIN_DIR, kScratch + "/cgm_bench_imaging.ini");
  if (!imaging.open()) return false;
  ExportParams request{};
  request.resolution = 1000;
  request.page = RECT{0, 0, kExtent, kExtent};
  IMA_ZDC zdc = imaging.Create(file, BenchImaging::kCgm, &request);
  if (zdc == nullptr) return false;
  auto setLineColor = reinterpret_cast<int(WINAPI *)(IMA_ZDC, COLORREF)>(imaging.ima.setLineColor);
  for (int i = 0; i < kLines; ++i) {
    if (i % kChangeEvery == 0) setLineColor(zdc, Colour(i));
    const Line &l = lines[static_cast<size_t>(i)];
    POINT points[2] = {{l.x0, l.y0}, {l.x1, l.y1}};
    imaging.ima.polylineDev(zdc, points, 2);
  }
  return imaging.ima.destroyZDC(zdc) == 1;
}

bool ThroughLibplot(const std::vector<Line> &lines, const std::string &file) {
  FILE *out = fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  plPlotterParams *params = pl_newplparams();
  // Parameters must be set before pl_newpl_r, since a plotter takes them over when it is created.
  pl_setplparam(params, "CGM_ENCODING", const_cast<char *>("binary"));
  pl_setplparam(params, "PAGESIZE", const_cast<char *>("a4"));
  plPlotter *plotter = pl_newpl_r("cgm", nullptr, out, stderr, params);
  bool ok = plotter && pl_openpl_r(plotter) >= 0;
  if (ok) {
    // Maps the 0 to kExtent square onto the plotter's page, so the same coordinates go in
    // unscaled.
    pl_fspace_r(plotter, 0, 0, kExtent, kExtent);
    for (int i = 0; i < kLines; ++i) {
      if (i % kChangeEvery == 0) {
        COLORREF c = Colour(i);
        // libplot takes 16-bit channels; multiplying by 257 stretches 8 bits over the full range,
        // 255 becoming 65535.
        pl_pencolor_r(plotter, GetRValue(c) * 257, GetGValue(c) * 257, GetBValue(c) * 257);
      }
      const Line &l = lines[static_cast<size_t>(i)];
      pl_fline_r(plotter, l.x0, l.y0, l.x1, l.y1);
      pl_endpath_r(plotter);  // each line its own, as the processor writes it
    }
    ok = pl_closepl_r(plotter) >= 0;
  }
  // Deleted before fclose, as the plotter writes to that stream.
  if (plotter) pl_deletepl_r(plotter);
  pl_deleteplparams(params);
  // fclose stands first so that the file is closed even after a failure, and its result catches a
  // failed last write.
  return fclose(out) == 0 && ok;
}

enum Path { kProcessor, kImaging, kLibplot };

void Run(benchmark::State &state, const std::string &name, int path) {
  const bool processor = path == kProcessor;
  if (processor && Cgm().instance == nullptr) {
    state.SkipWithError("zrocgm32 does not load");
    return;
  }
  // Made once, outside the timed loop, though the library may call Run several times while it
  // settles the iteration count.
  static const std::vector<Line> lines = Lines();
  std::filesystem::create_directories(kScratch);
  std::string file = kScratch + "/" + name + ".cgm";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bool ok = path == kProcessor ? ThroughProcessor(lines, file)
              : path == kImaging ? ThroughImaging(lines, file)
                                 : ThroughLibplot(lines, file);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("the metafile was not written");
      // Leaving here also keeps file_size below from throwing on a file that does not exist.
      return;
    }
    auto it = Best().find(name);
    if (it == Best().end() || seconds < it->second) Best()[name] = seconds;
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::RegisterBenchmark("zrocgm32/lines", Run, std::string("zrocgm32"), static_cast<int>(kProcessor))
      ->Unit(benchmark::kMillisecond)
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("zrimag32+zrocgm32/lines", Run, std::string("zrimag32"), static_cast<int>(kImaging))
      ->Unit(benchmark::kMillisecond)
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("libplot_cgm/lines", Run, std::string("libplot"), static_cast<int>(kLibplot))
      ->Unit(benchmark::kMillisecond)
      ->MinTime(1.0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::vector<Line> lines = Lines();
  std::filesystem::create_directories(kScratch);
  const std::string peerFile = kScratch + "/libplot-alternated.cgm";
  struct Ours {
    const char *name;
    bool (*pass)(const std::vector<Line> &, const std::string &);
  } contenders[] = {{"zrocgm32", ThroughProcessor}, {"zrimag32", ThroughImaging}};
  for (const Ours &o : contenders) {
    // Without an instance the processor's table slots cannot be called; the imaging path reports
    // its own failure through ok.
    if (o.pass == ThroughProcessor && Cgm().instance == nullptr) continue;
    const std::string file = kScratch + "/" + o.name + "-alternated.cgm";
    bool ok = true;
    // libplot is the first turn, so a ratio above 1 means ours is faster. The pass stands before
    // "&& ok" so that it still runs after an earlier failure; otherwise an empty turn would be
    // timed. The lambdas must not return a double, which TurnSeconds would take for the time
    // itself.
    const AlternatedRatio r = Alternate(
        kRounds, [&](int) { ok = ThroughLibplot(lines, peerFile) && ok; },
        [&](int) { ok = o.pass(lines, file) && ok; });
    printf("\nalternated libplot / %s, %d rounds of %d two-point lines: median %.2f (quartiles %.2f-%.2f)%s", o.name,
           kRounds, kLines, r.median, r.low, r.high, ok ? "" : " (a metafile was not written)");
  }
  auto b = Best().find("libplot");
  for (const char *ours : {"zrocgm32", "zrimag32"}) {
    auto a = Best().find(ours);
    // A benchmark left out by the filter, or one that never succeeded, has no entry, and its line
    // is not printed.
    if (a != Best().end() && b != Best().end() && a->second > 0)
      printf("\nlibplot / %s, fastest pass of %d two-point lines: %.3f s / %.3f s = %.2fx", ours, kLines, b->second,
             a->second, b->second / a->second);
  }
  printf("\n");
  return 0;
}
