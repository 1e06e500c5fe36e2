// The DXF processor writing 200,000 two-point lines, as the imaging system
// sends them (slot 44, one line a call), into an ASCII and a binary file,
// beside ezdxf writing the same lines as R12 LINE entities in both
// encodings. Prints how many times faster the processor is.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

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
    ExportParams request{};
    request.scale = 1;
    request.originY = 10000;
    request.resolution = 1000;
    request.page = RECT{0, 0, 10000, 10000};
    request.target = ZroRectF{0, 10, 10, 0};
    request.options = options;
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
    printf("\nTimes faster than ezdxf on the same lines (ezdxf's time / the processor's time):\n");
    for (const char *encoding : {"ascii", "binary"}) {
      double ours = Time(std::string("zrodxf32/") + encoding);
      double peer = Time(std::string("ezdxf/") + encoding + "/iterations:1/manual_time");
      if (ours > 0 && peer > 0) printf("  %-8s %.1f\n", encoding, peer / ours);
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
