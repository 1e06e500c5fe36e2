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
// Beside it, in the same rounds, the figure a user sees: the whole process
// of `zrhost draw LINES.zrd --export OUT.dxf` (a draw script of the same
// 200,000 device lines: process start, the script read, the lines drawn
// through the imaging system into the processor, the file written and
// flushed) against the whole Python process of the same ezdxf run
// (interpreter start and the import of ezdxf included), and the bytes each
// side writes.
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
#include "processes.h"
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

// ezdxf's own time for the same lines, or 0 when it failed; the whole
// process's time, from its start to its end, in `wholeSeconds`.
double Ezdxf(const char *encoding, const std::string &path, double *wholeSeconds) {
  std::string command = std::string("exec /usr/bin/python3 ") + ZR_BENCH_EZDXF + " " + encoding + " " +
                        std::to_string(kLines) + " " + path;
  const double start = MonotonicSeconds();
  FILE *p = popen(command.c_str(), "r");
  double seconds = 0;
  if (p == nullptr) return 0;
  if (fscanf(p, "%lf", &seconds) != 1) seconds = 0;
  const bool ok = pclose(p) == 0;
  *wholeSeconds = MonotonicSeconds() - start;
  return ok ? seconds : 0;
}

// The draw script of the same lines, in device units as the processor
// gets them above.
std::string LinesScript() {
  const std::string path = Scratch("dxf_bench_lines.zrd");
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) return "";
  for (int i = 0; i < kLines; ++i) {
    int x = (i % 1000) * 10, y = 10000 - (i / 1000) * 10;
    fprintf(f, "PolylineDev [%d %d %d %d]\n", x, y, x + 500, y - 250);
  }
  return fclose(f) == 0 ? path : "";
}

// The whole zrhost process drawing the script into `path`: its time, or 0
// when it failed.
double ZrhostDraw(const JobWindows &windows, const std::string &script, const char *options, const std::string &path) {
  const double start = MonotonicSeconds();
  const bool ok = RunProcess({ZR_BENCH_BIN_DIR "/zrhost", "draw", script, "--export", path, "--options", options},
                             {"ZRWIN_WINDIR=" + windows.dir});
  return ok ? MonotonicSeconds() - start : 0;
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

double FileBytes(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0;
}

// Rounds of the four in turn for one encoding (the processor alone, the
// imaging system, ezdxf, the zrhost process): ezdxf's own time over the
// processor's and over the imaging system's, and ezdxf's whole process
// over zrhost's.
void PrintRounds(const JobWindows &windows, const std::string &script, const char *encoding, const char *options,
                 const char *peerEncoding, int rounds) {
  const std::string ours = Scratch((std::string("rounds_zrodxf_") + encoding + ".dxf").c_str());
  const std::string imaged = Scratch((std::string("rounds_zrimag_") + encoding + ".dxf").c_str());
  const std::string peer = Scratch((std::string("rounds_ezdxf_") + encoding + ".dxf").c_str());
  const std::string drawn = Scratch((std::string("rounds_zrhost_") + encoding + ".dxf").c_str());
  std::vector<double> overProcessor, overImaging, wholeOverZrhost, ezdxfWhole, zrhostWhole;
  double took[4] = {0, 0, 0, 0}, peerWhole = 0;
  for (int round = 0; round < rounds; ++round) {
    bool ok = true;
    for (int turn = 0; turn < 4; ++turn) {
      const int which = (turn + round) % 4;
      if (which == 2) {
        took[2] = Ezdxf(peerEncoding, peer, &peerWhole);  // its own time
        ok = took[2] > 0 && ok;
      } else if (which == 3) {
        took[3] = ZrhostDraw(windows, script, options, drawn);
        ok = took[3] > 0 && ok;
      } else {
        const double start = Seconds();
        ok = (which == 0 ? Dxf().Write(options, ours) : DrawThroughImaging(options, imaged)) && ok;
        took[which] = Seconds() - start;
      }
    }
    if (!ok) {
      printf("  %-8s a round failed\n", encoding);
      return;
    }
    overProcessor.push_back(took[2] / took[0]);
    overImaging.push_back(took[2] / took[1]);
    wholeOverZrhost.push_back(peerWhole / took[3]);
    ezdxfWhole.push_back(peerWhole);
    zrhostWhole.push_back(took[3]);
  }
  const AlternatedRatio p = Spread(overProcessor), i = Spread(overImaging), w = Spread(wholeOverZrhost);
  printf("  %-8s the processor alone        %.1f (quartiles %.1f-%.1f)\n", encoding, p.median, p.low, p.high);
  printf("  %-8s through the imaging system %.1f (quartiles %.1f-%.1f)\n", encoding, i.median, i.low, i.high);
  printf("  %-8s whole processes            %.1f (quartiles %.1f-%.1f): ezdxf's process %.2f s, zrhost draw's %.3f s\n",
         encoding, w.median, w.low, w.high, Spread(ezdxfWhole).median, Spread(zrhostWhole).median);
  printf("  %-8s bytes written: the processor %.0f, zrhost draw %.0f, ezdxf %.0f\n", encoding, FileBytes(ours),
         FileBytes(drawn), FileBytes(peer));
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
  JobWindows windows(ZR_BENCH_PROFILE_SCRIPT, ZR_BENCH_TREE);
  const std::string script = LinesScript();
  if (windows.dir.empty() || script.empty()) {
    printf("the Windows directory for zrhost or the draw script could not be made\n");
    return 1;
  }
  printf(
      "\nTimes faster than ezdxf on the same lines, both flushing to disk (ezdxf's time / ours), %d rounds in turn;\n"
      "in process, neither side's start timed, and as whole processes, zrhost draw of a script of the lines\n"
      "beside the Python process of ezdxf:\n",
      kRounds);
  PrintRounds(windows, script, "ascii", "Defaults=1,ForgetOptions=1", "text", kRounds);
  PrintRounds(windows, script, "binary", "Defaults=1,ForgetOptions=1,FormatASCII=0", "binary", kRounds);
  return 0;
}
