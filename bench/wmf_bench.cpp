// The metafile filter on 100,000 ten-point polylines (4.8 MB), imported
// from the file in process through its interface into a sink that sums
// every point, beside wmf2svg (libwmf) converting the same file, with its
// process start. Prints the ratio of the two at the end: the parse alone
// against a whole conversion, which is not the same work.
//
// The same work is the whole job, so then, from rounds run in turn, whole
// processes: `zrhost import polylines.wmf --export OUT` to a metafile, a
// CGM file and a DXF file, each over `wmf2svg -o OUT.svg polylines.wmf`
// (median and quartiles of the ratio); each writer's file flushed to disk
// (zrhost's processors flush when they close it; wmf2svg's SVG is flushed
// as it ends, in its time), and what zrhost prints goes to /dev/null, as
// what wmf2svg prints does. Beside them, where the time of the job to a
// metafile goes, each round's job split into parts that add up to it, and
// each part's median and quartiles over the rounds: process start and
// library loading (the job on a metafile of one polyline), the filter's
// parse (in process, as above), the listing of the records zrhost prints,
// opening the imaging system and its processor, the imaging system's
// drawing of the polylines into the native processor (in process, as the
// job draws them), the processor's writing of the metafile, and the flush
// to disk (the same bytes written and flushed again, in process).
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

#include <functional>
#include <string>
#include <vector>

#include "alternate.h"
#include "imaging_export.h"
#include "processes.h"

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
std::string Metafile(const char *name = "polylines.wmf", int polylines = kPolylines) {
  std::string dir = ZR_BENCH_SCRATCH;
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/" + name;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return path;
  const DWORD polyWords = 3 + 1 + 2 * kPoints, penWords = 3 + 5, selectWords = 4;
  DWORD words = 9 + penWords + selectWords + static_cast<DWORD>(polylines) * polyWords + 3;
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
  for (int i = 0; i < polylines; ++i) {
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

// The job's drawing in process: the polylines, as the import sends them,
// drawn through the imaging system's world polyline slot into the native
// processor's metafile as zrhost's export draws records (the page of 800
// units, the record space fitted to it, the pen set before each polyline).
// The drawing's time, and the close's (the processor writes the metafile
// and flushes it) in `closeSeconds`; 0 on a failure.
double DrawJob(BenchImaging &imaging, const std::string &path, double *closeSeconds) {
  constexpr int kPage = 800;
  constexpr float kMargin = 8, kExtent = 20000;
  ExportParams request{};
  request.resolution = 96;
  request.bounds = request.page = RECT{0, 0, kPage, kPage};
  request.scale = 1.0f / 96;
  IMA_ZDC zdc = imaging.Create(path, BenchImaging::kNative, &request);
  if (zdc == nullptr) return 0;
  const IMA_TABLE &ima = imaging.ima;
  const float scale = (kPage - 2 * kMargin) / kExtent;
  const float m[6] = {scale, 0, 0, -scale, kMargin, kMargin + kExtent * scale};
  const double start = Now();
  ima.combineMatrix2D(zdc, m, 3);
  float points[2 * kPoints];
  bool ok = true;
  for (int i = 0; i < kPolylines; ++i) {
    for (int k = 0; k < kPoints; ++k) {
      points[2 * k] = static_cast<float>((i * 7 + k * 13) % 20000);
      points[2 * k + 1] = static_cast<float>((i * 11 + k * 17) % 20000);
    }
    ima.setLineColor(zdc, RGB(0xFF, 0, 0));
    ima.setLineStyle(zdc, 0);
    ima.setLineWidth(zdc, 0);
    ok = ima.polyline(zdc, points, kPoints) != 0 && ok;
  }
  const double drawn = Now();
  ok = ima.destroyZDC(zdc) == 1 && ok;
  *closeSeconds = Now() - drawn;
  return ok ? drawn - start : 0;
}

// The bytes of `from` written into a new file `to` with one write, then
// flushed: the flush's time, or 0 on a failure.
double FlushAgain(const std::string &from, const std::string &to) {
  FILE *f = fopen(from.c_str(), "rb");
  if (f == nullptr) return 0;
  std::string bytes;
  char block[65536];
  for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
  fclose(f);
  unlink(to.c_str());
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 0;
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const double start = Now();
  ok = fsync(fd) == 0 && ok;
  const double took = Now() - start;
  return close(fd) == 0 && ok ? took : 0;
}

double Median(std::vector<double> v) { return v.empty() ? 0 : Spread(std::move(v)).median; }

void WholeJob() {
  constexpr int kRounds = 11;
  JobWindows windows(ZR_BENCH_PROFILE_SCRIPT, ZR_BENCH_TREE);
  if (windows.dir.empty()) {
    printf("whole job: the Windows directory for zrhost could not be made\n");
    return;
  }
  const std::string big = Metafile(), tiny = Metafile("one-polyline.wmf", 1);
  const std::string out = std::string(ZR_BENCH_SCRATCH) + "/job-out";
  const std::string zrhost = std::string(ZR_BENCH_BIN_DIR) + "/zrhost";
  const std::vector<std::string> env = {"ZRWIN_WINDIR=" + windows.dir};
  BenchImaging imaging(ZR_BENCH_BIN_DIR, std::string(ZR_BENCH_SCRATCH) + "/wmf_bench_imaging.ini");
  Importer importer;
  if (!imaging.open() || !importer.Import(tiny)) {
    printf("whole job: the imaging system or the filter does not open\n");
    return;
  }
  // Each part a round; each answers its time, 0 on a failure.
  auto zrhostJob = [&](const std::string &in, const char *extension) {
    return [&, in, extension]() -> double {
      std::vector<std::string> argv = {zrhost, "import", in};
      if (extension) {
        const std::string file = out + extension;
        unlink(file.c_str());
        argv.push_back("--export");
        argv.push_back(file);
      }
      const double start = Now();
      return RunProcess(argv, env) ? Now() - start : 0;
    };
  };
  double svgFlush = 0, closeSeconds = 0;
  auto wmf2svg = [&](const std::string &in, bool flush) {
    return [&, in, flush]() -> double {
      const std::string file = out + (flush ? ".svg" : "-small.svg");
      unlink(file.c_str());
      const double start = Now();
      if (!RunProcess({"/usr/bin/wmf2svg", "-o", file, in})) return 0;
      const double ran = Now();
      if (flush && !FlushFile(file)) return 0;
      if (flush) svgFlush = Now() - ran;
      return Now() - start;
    };
  };
  enum Part {
    kToWmf,
    kToCgm,
    kToDxf,
    kSvg,
    kListing,
    kTinyListing,
    kTinyToWmf,
    kTinySvg,
    kParse,
    kDraw,
    kFlush,
    kParts
  };
  std::vector<std::function<double()>> parts(kParts);
  parts[kToWmf] = zrhostJob(big, ".wmf");
  parts[kToCgm] = zrhostJob(big, ".cgm");
  parts[kToDxf] = zrhostJob(big, ".dxf");
  parts[kSvg] = wmf2svg(big, true);
  parts[kListing] = zrhostJob(big, nullptr);
  parts[kTinyListing] = zrhostJob(tiny, nullptr);
  parts[kTinyToWmf] = zrhostJob(tiny, "-small.wmf");
  parts[kTinySvg] = wmf2svg(tiny, false);
  parts[kParse] = [&]() -> double {
    const double start = Now();
    return importer.Import(big) ? Now() - start : 0;
  };
  parts[kDraw] = [&]() -> double { return DrawJob(imaging, out + "-drawn.wmf", &closeSeconds); };
  parts[kFlush] = [&]() -> double { return FlushAgain(out + "-drawn.wmf", out + "-again.wmf"); };
  // Each part once before the rounds (the flush takes the drawn file).
  for (int part = 0; part < kParts; ++part)
    if (parts[part]() <= 0) {
      printf("whole job: part %d failed\n", part);
      return;
    }
  std::vector<double> times[kParts], closes, svgFlushes, ratios[3];
  for (int round = 0; round < kRounds; ++round) {
    double t[kParts];
    for (int turn = 0; turn < kParts; ++turn) {
      const int part = (turn + round) % kParts;
      t[part] = parts[part]();
      if (t[part] <= 0) {
        printf("whole job: part %d failed\n", part);
        return;
      }
    }
    for (int k = 0; k < kParts; ++k) times[k].push_back(t[k]);
    closes.push_back(closeSeconds);
    svgFlushes.push_back(svgFlush);
    for (int k = 0; k < 3; ++k) ratios[k].push_back(t[k] / t[kSvg]);
  }
  printf(
      "\nwhole processes, %d rounds in turn: zrhost import polylines.wmf --export OUT over wmf2svg -o OUT.svg\n"
      "polylines.wmf, each file flushed to disk (ours' time / wmf2svg's: median, quartiles):\n",
      kRounds);
  const char *names[3] = {"a metafile (.wmf)", "a CGM file (.cgm)", "a DXF file (.dxf)"};
  for (int k = 0; k < 3; ++k) {
    const AlternatedRatio r = Spread(ratios[k]);
    printf("  to %-18s %.2f (quartiles %.2f-%.2f)\n", names[k], r.median, r.low, r.high);
  }
  // Each round's split of its own job to a metafile: the parts of one
  // round add up to that round's whole job, the rest being what the named
  // parts leave. Each part's median and quartiles over the rounds; the
  // medians of the parts need not add up to the median of the whole. A
  // part whose median is below zero is smaller than the rounds' noise and
  // shown as such, not as a time.
  enum Share { kWhole, kStart, kParseShare, kListingShare, kOpening, kDrawing, kWriter, kFlushShare, kRest, kShares };
  std::vector<double> shares[kShares];
  for (int round = 0; round < kRounds; ++round) {
    auto t = [&](int part) { return 1e3 * times[part][static_cast<size_t>(round)]; };
    double s[kShares];
    s[kWhole] = t(kToWmf);
    s[kStart] = t(kTinyListing);
    s[kParseShare] = t(kParse);
    s[kListingShare] = t(kListing) - s[kStart] - s[kParseShare];
    s[kOpening] = t(kTinyToWmf) - s[kStart];
    s[kDrawing] = t(kDraw);
    s[kFlushShare] = t(kFlush);
    s[kWriter] = 1e3 * closes[static_cast<size_t>(round)] - s[kFlushShare];
    s[kRest] = s[kWhole];
    for (int k = kStart; k < kRest; ++k) s[kRest] -= s[k];
    for (int k = 0; k < kShares; ++k) shares[k].push_back(s[k]);
  }
  const char *labels[kShares] = {
      "the whole job",
      "process start and library loading (a one-polyline file)",
      "the filter's parse (in process)",
      "the listing of the records on standard output",
      "opening the imaging system and its processor",
      "the imaging system's drawing (in process)",
      "the processor writing the metafile",
      "the flush to disk (the same bytes again, in process)",
      "the rest (the records kept for the drawing, ...)",
  };
  printf(
      "where the job to a metafile goes, ms (each round split into parts that add up to its whole job;\n"
      "the median and quartiles of each part over the rounds, and medians need not add up exactly):\n");
  double sumOfMedians = 0;
  for (int k = 0; k < kShares; ++k) {
    const AlternatedRatio r = Spread(shares[k]);
    if (k != kWhole) sumOfMedians += r.median;
    if (r.median < 0)
      printf("  %-58s below the noise (median %.1f, quartiles %.1f to %.1f)\n", labels[k], r.median, r.low, r.high);
    else
      printf("  %-58s %7.1f (quartiles %.1f to %.1f)\n", labels[k], r.median, r.low, r.high);
  }
  printf("  the parts' medians add up to %.1f, the whole job's median is %.1f\n", sumOfMedians,
         Spread(shares[kWhole]).median);
  auto ms = [&](int part) { return 1e3 * Median(times[part]); };
  printf("  wmf2svg: the whole job %.1f, its process start (a one-polyline file) %.1f, the SVG's flush %.1f\n",
         ms(kSvg), ms(kTinySvg), 1e3 * Median(svgFlushes));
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
    printf(
        "ratio wmf2svg's whole conversion / zriwmf32's parse into a sink (not the same work): %.1f (%.3f s / %.3f s)\n",
        gPeerSeconds / gFilterSeconds, gPeerSeconds, gFilterSeconds);
  WholeJob();
  ObjectTableGrowth();
  PlatformObjectTableGrowth();
  return 0;
}
