// The DXF processor writing 200,000 two-point lines, as the imaging system
// sends them (slot 44, one line a call), into an ASCII and a binary file,
// and the same lines drawn through the imaging system itself (its device
// polyline slot into a file device context of the processor), beside
// ezdxf writing them as R12 LINE entities in both encodings. Prints how
// many times faster each path is.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "imaging_export.h"
#include "imamatrix.h"
#include "timekeeping.h"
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

void Processor(benchmark::State &state, const char *options, const char *file) {
  HMODULE module = LoadLibrary(ZR_BENCH_BIN_DIR "/zrodxf32.so");
  auto info = module ? reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRO_INFO")) : nullptr;
  ModuleInfo mi{};
  mi.versionAsked = ZRO_VERSION;
  ZRO_TABLE t{};
  if (info == nullptr || info(&mi, &t) != 1) {
    state.SkipWithError("zrodxf32 does not load");
    return;
  }
  CallerInfo caller = Caller();
  void *instance = t.createInstance(&caller);
  ZRO_TABLE copy = t;
  IMA_TABLE ima = imamatrix::Table();
  std::string path = Scratch(file);
  for (auto _ : state) {
    ExportParams request = Request(options);
    strcpy(request.descriptor.displayName, "AutoCAD DXF");
    HODC odc = t.createExportODC(instance, path.c_str(), &request, &ima, &copy);
    if (odc == nullptr) {
      state.SkipWithError("no export");
      break;
    }
    for (int i = 0; i < kLines; ++i) {
      int x = (i % 1000) * 10, y = 10000 - (i / 1000) * 10;
      POINT line[2] = {{x, y}, {x + 500, y - 250}};
      t.polyline(odc, line, 2);
    }
    if (t.deleteODC(odc) != 1) state.SkipWithError("close failed");
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  t.destroyInstance(instance);
  FreeLibrary(module);
}

// The same lines through the imaging system, as a host draws them.
void Imaging(benchmark::State &state, const char *options, const char *file) {
  static BenchImaging imaging(ZR_BENCH_BIN_DIR, Scratch("dxf_bench_imaging.ini"));
  if (!imaging.open()) {
    state.SkipWithError("zrimag32 does not open");
    return;
  }
  std::string path = Scratch(file);
  for (auto _ : state) {
    ExportParams request = Request(options);
    IMA_ZDC zdc = imaging.Create(path, BenchImaging::kDxf, &request);
    if (zdc == nullptr) {
      state.SkipWithError("no export device context");
      break;
    }
    for (int i = 0; i < kLines; ++i) {
      int x = (i % 1000) * 10, y = 10000 - (i / 1000) * 10;
      POINT line[2] = {{x, y}, {x + 500, y - 250}};
      imaging.ima.polylineDev(zdc, line, 2);
    }
    if (imaging.ima.destroyZDC(zdc) != 1) state.SkipWithError("close failed");
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void Ezdxf(benchmark::State &state, const char *encoding, const char *file) {
  std::string command = std::string("/usr/bin/python3 ") + ZR_BENCH_EZDXF + " " + encoding + " " +
                        std::to_string(kLines) + " " + Scratch(file);
  for (auto _ : state) {
    FILE *p = popen(command.c_str(), "r");
    double seconds = 0;
    if (p == nullptr || fscanf(p, "%lf", &seconds) != 1) state.SkipWithError("ezdxf failed");
    if (p) pclose(p);
    state.SetIterationTime(seconds);
  }
}

class RatioReporter : public TimeKeepingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    printf("\nTimes faster than ezdxf on the same lines (ezdxf's time / ours):\n");
    for (const char *encoding : {"ascii", "binary"}) {
      double processor = Time(std::string("zrodxf32/") + encoding);
      double imaging = Time(std::string("zrimag32+zrodxf32/") + encoding);
      double peer = Time(std::string("ezdxf/") + encoding + "/iterations:1/manual_time");
      if (processor > 0 && peer > 0) printf("  %-8s the processor alone      %.1f\n", encoding, peer / processor);
      if (imaging > 0 && peer > 0) printf("  %-8s through the imaging system %.1f\n", encoding, peer / imaging);
    }
  }
};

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
  benchmark::RegisterBenchmark("ezdxf/ascii", Ezdxf, "text", "ezdxf_ascii.dxf")
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ezdxf/binary", Ezdxf, "binary", "ezdxf_binary.dxf")
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
