// The metafile filter on 100,000 ten-point polylines (4.8 MB), imported
// from the file in process through its interface into a sink that sums
// every point, beside wmf2svg (libwmf) converting the same file, with its
// process start. Prints the ratio of the two at the end.
//
// Then the object table's growth: files of the same 160,000 records that
// fill a table of 10^2 to 6 x 10^4 objects and then delete and make one
// object again and again, each in turn with the file of the smallest
// table, in alternated rounds: the time per record at each size, and the
// ratio to the smallest table's (flat when making an object costs the same
// however full the table is). The same for the platform's metafile
// recorder and player: a metafile drawn with that many pens and then
// played.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

#include "alternate.h"

#include "win/win.h"
#include "zri.h"
#include "zrmodule.h"

namespace {

constexpr int kPolylines = 100000;
constexpr int kPoints = 10;

double gFilterSeconds = 0, gPeerSeconds = 0;

void Put16(FILE *f, int v) {
  fputc(v & 0xFF, f);
  fputc((v >> 8) & 0xFF, f);
}
void Put32(FILE *f, DWORD v) {
  Put16(f, static_cast<int>(v & 0xFFFF));
  Put16(f, static_cast<int>(v >> 16));
}

// A plain metafile: header, a pen, the polylines, the end record.
std::string Metafile() {
  std::string dir = ZR_BENCH_SCRATCH;
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/polylines.wmf";
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return path;
  const DWORD polyWords = 3 + 1 + 2 * kPoints, penWords = 3 + 5, selectWords = 4;
  DWORD words = 9 + penWords + selectWords + kPolylines * polyWords + 3;
  FILE *f = fopen(path.c_str(), "wb");
  Put16(f, 1);
  Put16(f, 9);
  Put16(f, 0x0300);
  Put32(f, words);
  Put16(f, 1);
  Put32(f, polyWords);
  Put16(f, 0);
  Put32(f, penWords);  // CREATEPENINDIRECT, SELECTOBJECT 0
  Put16(f, 0x02FA);
  for (int v : {0, 1, 0, 0xFF, 0}) Put16(f, v);
  Put32(f, selectWords);
  Put16(f, 0x012D);
  Put16(f, 0);
  for (int i = 0; i < kPolylines; ++i) {
    Put32(f, polyWords);
    Put16(f, 0x0325);
    Put16(f, kPoints);
    for (int k = 0; k < kPoints; ++k) {
      Put16(f, (i * 7 + k * 13) % 20000);
      Put16(f, (i * 11 + k * 17) % 20000);
    }
  }
  Put32(f, 3);
  Put16(f, 0);
  fclose(f);
  return path;
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Sum {
  double total = 0;
  size_t points = 0;
};

int WINAPI SumPoints(const ZRI_RECORD *r, ULONG_PTR user) {
  auto *sum = reinterpret_cast<Sum *>(user);
  if (r->head.type == ZRI_POLYLINE) {
    const double *p = r->polyline.points;
    for (DWORD i = 0; i < 2 * r->polyline.pointCount; ++i) sum->total += p[i];
    sum->points += r->polyline.pointCount;
  }
  return 1;
}

void Filter(benchmark::State &state, const std::string &path) {
  HMODULE module = LoadLibrary(ZR_BENCH_BIN_DIR "/zriwmf32.so");
  auto info = module ? reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRI_INFO")) : nullptr;
  ModuleInfo mi{};
  mi.versionAsked = ZRI_VERSION;
  ZRI_TABLE table{};
  if (info == nullptr || info(&mi, &table) != 1) {
    state.SkipWithError("the filter does not load");
    return;
  }
  CallerInfo caller{};
  caller.version = ZRI_VERSION;
  caller.appName = "Bench";
  void *instance = table.createInstance(&caller);
  table.recordSink = SumPoints;
  Sum sum;
  ZRI_REQUEST request{ZRIF_IMPORT, path.c_str(), &table, reinterpret_cast<ULONG_PTR>(&sum), nullptr};
  double seconds = 0;
  for (auto _ : state) {
    double start = Now();
    if (table.importFile(instance, &request) != ZRIR_DONE) state.SkipWithError("the import failed");
    seconds += Now() - start;
  }
  gFilterSeconds = seconds / static_cast<double>(state.iterations());
  state.counters["points"] = static_cast<double>(sum.points / state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 48 * kPolylines);
  table.destroyInstance(instance);
  FreeLibrary(module);
}

void Wmf2svg(benchmark::State &state, const std::string &path) {
  std::string command = "wmf2svg -o " + std::string(ZR_BENCH_SCRATCH) + "/polylines.svg " + path + " >/dev/null 2>&1";
  double seconds = 0;
  for (auto _ : state) {
    double start = Now();
    if (system(command.c_str()) != 0) state.SkipWithError("wmf2svg failed");
    double took = Now() - start;
    seconds += took;
    state.SetIterationTime(took);
  }
  gPeerSeconds = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 48 * kPolylines);
}

// A plain metafile of `objects` pens made, then delete and make pairs (the
// deleted slot spread over the table) up to `records` records.
std::string ObjectsMetafile(int objects, int records) {
  std::string dir = ZR_BENCH_SCRATCH;
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/objects" + std::to_string(objects) + ".wmf";
  const DWORD penWords = 3 + 5, deleteWords = 4;
  const int pairs = (records - objects) / 2;
  DWORD words = 9 + static_cast<DWORD>(objects) * penWords + static_cast<DWORD>(pairs) * (deleteWords + penWords) + 3;
  FILE *f = fopen(path.c_str(), "wb");
  Put16(f, 1);
  Put16(f, 9);
  Put16(f, 0x0300);
  Put32(f, words);
  Put16(f, objects);
  Put32(f, penWords);
  Put16(f, 0);
  auto pen = [&](int k) {
    Put32(f, penWords);
    Put16(f, 0x02FA);
    for (int v : {0, 1, 0, k & 0xFF, 0}) Put16(f, v);
  };
  for (int k = 0; k < objects; ++k) pen(k);
  for (int i = 0; i < pairs; ++i) {
    Put32(f, deleteWords);
    Put16(f, 0x01F0);
    Put16(f, static_cast<int>((static_cast<long long>(i) * 7919 + objects / 2) % objects));
    pen(i);
  }
  Put32(f, 3);
  Put16(f, 0);
  fclose(f);
  return path;
}

// One filter loaded for imports of whole files.
struct Importer {
  HMODULE module = LoadLibrary(ZR_BENCH_BIN_DIR "/zriwmf32.so");
  ZRI_TABLE table{};
  void *instance = nullptr;
  Sum sum;
  Importer() {
    auto info = module ? reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRI_INFO")) : nullptr;
    ModuleInfo mi{};
    mi.versionAsked = ZRI_VERSION;
    if (info == nullptr || info(&mi, &table) != 1) return;
    CallerInfo caller{};
    caller.version = ZRI_VERSION;
    caller.appName = "Bench";
    instance = table.createInstance(&caller);
    table.recordSink = SumPoints;
  }
  ~Importer() {
    if (instance) table.destroyInstance(instance);
    if (module) FreeLibrary(module);
  }
  bool Import(const std::string &path) {
    ZRI_REQUEST request{ZRIF_IMPORT, path.c_str(), &table, reinterpret_cast<ULONG_PTR>(&sum), nullptr};
    return instance && table.importFile(instance, &request) == ZRIR_DONE;
  }
};

void ObjectTableGrowth() {
  constexpr int kRecords = 160000, kRounds = 9;
  Importer importer;
  const std::string smallest = ObjectsMetafile(100, kRecords);
  if (!importer.Import(smallest)) {
    printf("object table: the import failed\n");
    return;
  }
  printf("object table, %d records a file, %d alternated rounds with the file of 100 objects:\n", kRecords, kRounds);
  for (int objects : {100, 1000, 10000, 30000, 60000}) {
    const std::string path = ObjectsMetafile(objects, kRecords);
    std::vector<double> times;
    bool ok = true;
    AlternatedRatio ratio = Alternate(
        kRounds,
        [&](int) {
          double start = Now();
          ok = importer.Import(path) && ok;
          times.push_back(Now() - start);
        },
        [&](int) { ok = importer.Import(smallest) && ok; });
    std::sort(times.begin(), times.end());
    printf("  %6d objects: %7.1f ns a record (median); ratio to 100 objects: median %.3f, quartiles %.3f-%.3f%s\n",
           objects, times[times.size() / 2] * 1e9 / kRecords, ratio.median, ratio.low, ratio.high,
           ok ? "" : " (an import failed)");
  }
}

// Records `objects` pens selected into a metafile DC, then delete and make
// pairs up to `operations` pens in all, and plays the metafile into a
// memory DC. The records of the metafile.
size_t RecordAndPlay(int objects, int operations) {
  HDC m = CreateMetaFile(nullptr);
  std::vector<HPEN> pens;
  for (int k = 0; k < objects; ++k) {
    pens.push_back(CreatePen(PS_SOLID, 1, RGB(k & 0xFF, 0, 0)));
    SelectObject(m, pens.back());
  }
  for (int i = 0; objects + i < operations; ++i) {
    size_t slot = static_cast<size_t>((static_cast<long long>(i) * 7919 + objects / 2) % objects);
    SelectObject(m, GetStockObject(BLACK_PEN));
    DeleteObject(pens[slot]);
    pens[slot] = CreatePen(PS_SOLID, 1, RGB(i & 0xFF, 0, 0));
    SelectObject(m, pens[slot]);
  }
  SelectObject(m, GetStockObject(BLACK_PEN));
  HMETAFILE mf = CloseMetaFile(m);
  for (HPEN pen : pens) DeleteObject(pen);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  PlayMetaFile(dc, mf);
  DeleteDC(dc);
  UINT bytes = GetMetaFileBitsEx(mf, 0, nullptr);
  DeleteMetaFile(mf);
  return bytes;
}

void PlatformObjectTableGrowth() {
  constexpr int kOperations = 60000, kRounds = 5;
  printf("platform metafile recorder and player, %d pens made a metafile, %d alternated rounds with 100 objects:\n",
         kOperations, kRounds);
  for (int objects : {100, 1000, 10000, 30000, 60000}) {
    std::vector<double> times;
    AlternatedRatio ratio = Alternate(
        kRounds,
        [&](int) {
          double start = Now();
          RecordAndPlay(objects, kOperations);
          times.push_back(Now() - start);
        },
        [&](int) { RecordAndPlay(100, kOperations); });
    std::sort(times.begin(), times.end());
    printf("  %6d objects: %7.1f ns a pen (median); ratio to 100 objects: median %.3f, quartiles %.3f-%.3f\n", objects,
           times[times.size() / 2] * 1e9 / kOperations, ratio.median, ratio.low, ratio.high);
  }
}

}  // namespace

int main(int argc, char **argv) {
  std::string path = Metafile();
  benchmark::RegisterBenchmark("zriwmf32/polylines", Filter, path)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("wmf2svg/polylines", Wmf2svg, path)
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gFilterSeconds > 0 && gPeerSeconds > 0)
    printf("ratio wmf2svg / zriwmf32: %.1f (%.3f s / %.3f s)\n", gPeerSeconds / gFilterSeconds, gPeerSeconds,
           gFilterSeconds);
  ObjectTableGrowth();
  PlatformObjectTableGrowth();
  return 0;
}
