// The Vectrine plot-file filter on 100,000 ten-point polylines, as a binary
// and as a text plot file, imported into a counting sink, beside wmf2svg on
// a metafile of the same polylines (written by the stand-in's metafile DC);
// and one run of 10^6 points, whose cost a point must stay that of the
// short runs.

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "timekeeping.h"
#include "win/win.h"
#include "zri.h"

namespace {

constexpr int kPolylines = 100000;
constexpr int kPoints = 10;
constexpr int kLongRun = 1000000;

std::string Scratch(const std::string &name) {
  mkdir(ZR_BENCH_SCRATCH, 0755);
  return std::string(ZR_BENCH_SCRATCH) + "/" + name;
}

void PutFloat(std::string &s, float v) {
  char b[4];
  memcpy(b, &v, 4);
  s.append(b, 4);
}

// The same points in every file, and those of the metafile benchmark's
// drawing (wmf_bench.cpp).
void Point(int i, int k, int *x, int *y) {
  *x = (i * 7 + k * 13) % 20000;
  *y = (i * 11 + k * 17) % 20000;
}

std::string Write(const std::string &name, const std::string &bytes) {
  std::string path = Scratch(name);
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return path;
}

std::string BinaryFile(int polylines, int points) {
  std::string s = "102758" + std::string(250, '\0');
  for (int i = 0; i < polylines; ++i)
    for (int k = 0; k < points; ++k) {
      int x, y;
      Point(i, k, &x, &y);
      s += static_cast<char>(k == 0 ? 2 : 1);
      PutFloat(s, static_cast<float>(x));
      PutFloat(s, static_cast<float>(y));
    }
  return s;
}

std::string TextFile(int polylines, int points) {
  std::string s;
  char line[64];
  for (int i = 0; i < polylines; ++i)
    for (int k = 0; k < points; ++k) {
      int x, y;
      Point(i, k, &x, &y);
      snprintf(line, sizeof line, "%s %d %d\n", k == 0 ? "MA" : "PA", x, y);
      s += line;
    }
  return s;
}

std::string MetafileOf(const std::string &name) {
  std::string path = Scratch(name);
  HDC dc = CreateMetaFile(path.c_str());
  std::vector<POINT> pts(kPoints);
  for (int i = 0; i < kPolylines; ++i) {
    for (int k = 0; k < kPoints; ++k) {
      int x, y;
      Point(i, k, &x, &y);
      pts[k] = POINT{x, y};
    }
    Polyline(dc, pts.data(), kPoints);
  }
  DeleteMetaFile(CloseMetaFile(dc));
  return path;
}

struct Counts {
  long records = 0, points = 0;
} gCounts;

int WINAPI CountingSink(const ZRI_RECORD *r, ULONG_PTR) {
  ++gCounts.records;
  if (r->head.type == ZRI_POLYLINE) gCounts.points += r->polyline.pointCount;
  return 1;
}

int CALLBACK Quiet(MessageRecord *) { return 0; }

struct Filter {
  ZRI_TABLE table{};
  void *instance = nullptr;
  Filter() {
    HMODULE module = LoadLibrary(ZR_BENCH_BIN_DIR "/ZRIVCT32.DLL");
    auto info = module ? reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRI_INFO")) : nullptr;
    ModuleInfo mi{};
    mi.versionAsked = ZRI_VERSION;
    if (info == nullptr || info(&mi, &table) != 1) return;
    table.recordSink = CountingSink;
    std::string profile = Scratch("vct-bench.ini");
    static std::string keep = profile;
    CallerInfo caller{1, 0, "Bench", keep.c_str(), Quiet, nullptr};
    instance = table.createInstance(&caller);
  }
};

Filter &TheFilter() {
  static Filter f;
  return f;
}

void Import(benchmark::State &state, const std::string &path, long expectedPoints) {
  Filter &f = TheFilter();
  if (f.instance == nullptr) {
    state.SkipWithError("zrivct32 does not load");
    return;
  }
  ZRI_REQUEST request{ZRIF_IMPORT, path.c_str(), &f.table, 0, "ForgetOptions=1"};
  for (auto _ : state) {
    gCounts = Counts{};
    int result = f.table.importFile(f.instance, &request);
    if (result != 1 || gCounts.points != expectedPoints) {
      state.SkipWithError("the import failed");
      return;
    }
  }
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(expectedPoints), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ns/point"] = benchmark::Counter(
      static_cast<double>(expectedPoints), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Wmf2svg(benchmark::State &state, const std::string &path) {
  std::string command = "wmf2svg -o " + Scratch("vct-polylines.svg") + " " + path + " >/dev/null 2>&1";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (system(command.c_str()) != 0) {
      state.SkipWithError("wmf2svg failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

class RatioReporter : public TimeKeepingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    double peer = Time("wmf2svg/polylines/iterations:2/manual_time");
    double binary = Time("zrivct32/binary/polylines"), text = Time("zrivct32/text/polylines");
    double longRun = Time("zrivct32/binary/long_run");
    const double points = static_cast<double>(kPolylines) * kPoints;
    printf("\nPer point: binary %.1f ns, text %.1f ns, long binary run %.1f ns\n", binary * 1e6 / points,
           text * 1e6 / points, longRun * 1e6 / kLongRun);
    if (peer > 0 && binary > 0 && text > 0)
      printf("Times faster than wmf2svg on the same polylines: binary %.2f, text %.2f\n", peer / binary, peer / text);
    if (binary > 0 && longRun > 0)
      printf("Long run's cost a point / the short runs': %.2f\n", (longRun / kLongRun) / (binary / points));
  }
};

}  // namespace

int main(int argc, char **argv) {
  std::string binary = Write("vct-polylines.vct", BinaryFile(kPolylines, kPoints));
  std::string text = Write("vct-polylines.txt.vct", TextFile(kPolylines, kPoints));
  std::string longRun = Write("vct-long-run.vct", BinaryFile(1, kLongRun));
  std::string metafile = MetafileOf("vct-polylines.wmf");
  const long points = static_cast<long>(kPolylines) * kPoints;
  benchmark::RegisterBenchmark("zrivct32/binary/polylines", Import, binary, points)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zrivct32/text/polylines", Import, text, points)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zrivct32/binary/long_run", Import, longRun, static_cast<long>(kLongRun))
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("wmf2svg/polylines", Wmf2svg, metafile)
      ->UseManualTime()
      ->Iterations(2)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
