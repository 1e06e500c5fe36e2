// The DXF processor writing 200,000 two-point lines, as the imaging system
// sends them (slot 44, one line a call), into an ASCII and a binary file,
// and the same lines drawn through the imaging system itself (its device
// polyline slot into a file device context of the processor), beside
// ezdxf writing the same entities (a POLYLINE of two VERTEX entities and a
// SEQEND a line, on the same layer, in the same encoding). Both sides flush
// their file to disk before their time ends (the processor when it closes
// the file, dxf_ezdxf.py with os.fsync), and neither side's time holds its
// process start or the loading of its libraries. At the end, from rounds
// run in turn (each round the processor alone, through the imaging system
// and ezdxf, in an order that turns each round), how many times faster
// each path is: ezdxf's time over ours, median and quartiles.
//
//   build-bench/bin/dxf_bench [--benchmark_filter=none]  (rounds only)

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alternate.h"
#include "imaging_export.h"
#include "imamatrix.h"
#include "win/win.h"
#include "zro.h"

namespace {

constexpr int kLines = 200000;

std::string Scratch(const char *name) {
  mkdir(ZR_BENCH_SCRATCH, 0755);
  return std::string(ZR_BENCH_SCRATCH) + "/" + name;
}

CallerInfo Caller() {
  static std::string profile = Scratch("dxf_bench.ini");
  CallerInfo info{};
  info.version = ZRO_VERSION;
  info.appName = "DxfBench";
  info.profilePath = profile.c_str();
  return info;
}

ExportParams Request(const char *options) {
  ExportParams request{};
  request.scale = 1;
  request.originY = 10000;
  request.resolution = 1000;
  request.page = RECT{0, 0, 10000, 10000};
  request.target = ZroRectF{0, 10, 10, 0};
  request.options = options;
  return request;
}

// The processor's table and an instance, loaded once.
struct DxfProcessor {
  HMODULE module = LoadLibrary(ZR_BENCH_BIN_DIR "/zrodxf32.so");
  ZRO_TABLE t{};
  void *instance = nullptr;
  DxfProcessor() {
    auto info = module ? reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRO_INFO")) : nullptr;
    ModuleInfo mi{};
    mi.versionAsked = ZRO_VERSION;
    if (info == nullptr || info(&mi, &t) != 1) return;
    CallerInfo caller = Caller();
    instance = t.createInstance(&caller);
  }
  ~DxfProcessor() {
    if (instance) t.destroyInstance(instance);
    if (module) FreeLibrary(module);
  }
  // The lines into `path`, the file closed (and flushed): false on a failure.
  bool Write(const char *options, const std::string &path) {
    if (instance == nullptr) return false;
    ZRO_TABLE copy = t;
    IMA_TABLE ima = imamatrix::Table();
    ExportParams request = Request(options);
    strcpy(request.descriptor.displayName, "AutoCAD DXF");
    HODC odc = t.createExportODC(instance, path.c_str(), &request, &ima, &copy);
    if (odc == nullptr) return false;
    for (int i = 0; i < kLines; ++i) {
      int x = (i % 1000) * 10, y = 10000 - (i / 1000) * 10;
      POINT line[2] = {{x, y}, {x + 500, y - 250}};
      t.polyline(odc, line, 2);
    }
    return t.deleteODC(odc) == 1;
  }
};

DxfProcessor &Dxf() {
  static DxfProcessor processor;
  return processor;
}

BenchImaging &ImagingSystem() {
  static BenchImaging imaging(ZR_BENCH_BIN_DIR, Scratch("dxf_bench_imaging.ini"));
  return imaging;
}

// The same lines through the imaging system, as a host draws them.
bool DrawThroughImaging(const char *options, const std::string &path) {
  BenchImaging &imaging = ImagingSystem();
  if (!imaging.open()) return false;
  ExportParams request = Request(options);
  IMA_ZDC zdc = imaging.Create(path, BenchImaging::kDxf, &request);
  if (zdc == nullptr) return false;
  for (int i = 0; i < kLines; ++i) {
    int x = (i % 1000) * 10, y = 10000 - (i / 1000) * 10;
    POINT line[2] = {{x, y}, {x + 500, y - 250}};
    imaging.ima.polylineDev(zdc, line, 2);
  }
  return imaging.ima.destroyZDC(zdc) == 1;
}

// ezdxf's own time for the same lines, or 0 when it failed.
double Ezdxf(const char *encoding, const std::string &path) {
  std::string command =
      std::string("/usr/bin/python3 ") + ZR_BENCH_EZDXF + " " + encoding + " " + std::to_string(kLines) + " " + path;
  FILE *p = popen(command.c_str(), "r");
  double seconds = 0;
  if (p == nullptr) return 0;
  if (fscanf(p, "%lf", &seconds) != 1) seconds = 0;
  return pclose(p) == 0 ? seconds : 0;
}

void Processor(benchmark::State &state, const char *options, const char *file) {
  const std::string path = Scratch(file);
  for (auto _ : state)
    if (!Dxf().Write(options, path)) return state.SkipWithError("zrodxf32 does not write the file");
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void Imaging(benchmark::State &state, const char *options, const char *file) {
  const std::string path = Scratch(file);
  for (auto _ : state)
    if (!DrawThroughImaging(options, path)) return state.SkipWithError("zrimag32 does not write the file");
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Rounds of the three in turn for one encoding: ezdxf's time over the
// processor's and over the imaging system's.
void PrintRounds(const char *encoding, const char *options, const char *peerEncoding, int rounds) {
  const std::string ours = Scratch((std::string("rounds_zrodxf_") + encoding + ".dxf").c_str());
  const std::string imaged = Scratch((std::string("rounds_zrimag_") + encoding + ".dxf").c_str());
  const std::string peer = Scratch((std::string("rounds_ezdxf_") + encoding + ".dxf").c_str());
  std::vector<double> overProcessor, overImaging;
  double took[3] = {0, 0, 0};
  for (int round = 0; round < rounds; ++round) {
    bool ok = true;
    for (int turn = 0; turn < 3; ++turn) {
      const int which = (turn + round) % 3;
      if (which == 2) {
        took[2] = Ezdxf(peerEncoding, peer);  // its own time
        ok = took[2] > 0 && ok;
        continue;
      }
      const double start = Seconds();
      ok = (which == 0 ? Dxf().Write(options, ours) : DrawThroughImaging(options, imaged)) && ok;
      took[which] = Seconds() - start;
    }
    if (!ok) {
      printf("  %-8s a round failed\n", encoding);
      return;
    }
    overProcessor.push_back(took[2] / took[0]);
    overImaging.push_back(took[2] / took[1]);
  }
  struct stat a, b;
  const bool sized = stat(ours.c_str(), &a) == 0 && stat(peer.c_str(), &b) == 0;
  const AlternatedRatio p = Spread(overProcessor), i = Spread(overImaging);
  printf("  %-8s the processor alone       %.1f (quartiles %.1f-%.1f)\n", encoding, p.median, p.low, p.high);
  printf("  %-8s through the imaging system %.1f (quartiles %.1f-%.1f)", encoding, i.median, i.low, i.high);
  if (sized) printf("   files: ours %.1f MB, ezdxf's %.1f MB", a.st_size / 1e6, b.st_size / 1e6);
  printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::RegisterBenchmark("zrodxf32/ascii", Processor, "Defaults=1,ForgetOptions=1", "zrodxf_ascii.dxf")
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zrodxf32/binary", Processor, "Defaults=1,ForgetOptions=1,FormatASCII=0",
                               "zrodxf_binary.dxf")
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zrimag32+zrodxf32/ascii", Imaging, "Defaults=1,ForgetOptions=1", "zrimag_ascii.dxf")
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zrimag32+zrodxf32/binary", Imaging, "Defaults=1,ForgetOptions=1,FormatASCII=0",
                               "zrimag_binary.dxf")
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // ezdxf takes most of a minute a file: few rounds.
  constexpr int kRounds = 5;
  printf(
      "\nTimes faster than ezdxf on the same lines, both flushing to disk (ezdxf's time / ours), %d rounds in turn:\n",
      kRounds);
  PrintRounds("ascii", "Defaults=1,ForgetOptions=1", "text", kRounds);
  PrintRounds("binary", "Defaults=1,ForgetOptions=1,FormatASCII=0", "binary", kRounds);
  return 0;
}
