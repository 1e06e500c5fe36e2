// Raster files at 4000 x 3000: a drawing exported through the imaging
// system and the raster bitmap processor (drawing, then the save by the
// raster image library) to TIF, BMP, PCX, GIF and JPG, beside `gm convert`
// of the same picture from a BMP file; and those files imported through
// the bitmap filter beside `gm convert FILE null:` of the same files. gm
// writes with the settings the image library uses: TIFF with LZW, no
// predictor and a row a strip, and JPEG at quality 95 with full-resolution
// colour and the standard Huffman tables (not optimised for the picture),
// so that either side's file is the same size. Prints the ratio of each pair
// at the end, and the same ratios from rounds of ours and gm's run in turn
// (Alternate), which a shift in a shared machine's speed does not decide.
// A format the image library does not write yet is skipped with the
// library's answer, and so is its import.
//
//   build-bench/bin/raster_bench [KEY...]   (KEY: alternated rounds of only these formats)

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alternate.h"
#include "ima.h"
#include "timekeeping.h"
#include "win/test.h"
#include "win/win.h"
#include "zri.h"
#include "zro.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
const char *const kKeys[] = {"TIF", "BMP", "PCX", "GIF", "JPG"};

std::string Scratch() { return ZR_BENCH_SCRATCH; }
std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

IMA_TABLE gIma{};

// The libraries' reports, on standard error.
int CALLBACK PrintReport(MessageRecord *record) {
  if (!(record->flags & ZRMSG_TEXT)) return ZRMSG_WANTTEXT;
  if (record->id) fprintf(stderr, "raster_bench: report %u: %s\n", record->id, record->text ? record->text : "");
  return 0;
}

// The drawing: bands of filled rectangles in 24 colours under a grid of
// lines, in one pixel a unit.
void Draw(IMA_ZDC zdc) {
  SIZE extent = {kWidth - 1, kHeight - 1};
  POINT origin = {0, 0};
  gIma.setWindow(zdc, &origin, &extent);
  for (int i = 0; i < 24; ++i) {
    COLORREF c = RGB((i * 53) % 256, (i * 97) % 256, (i * 151) % 256);
    gIma.setFillColor(zdc, c);
    gIma.setLineColor(zdc, c);
    int x = (i % 6) * (kWidth / 6), y = (i / 6) * (kHeight / 4);
    POINT box[4] = {{x + 20, y + 20},
                    {x + kWidth / 6 - 20, y + 20},
                    {x + kWidth / 6 - 20, y + kHeight / 4 - 20},
                    {x + 20, y + kHeight / 4 - 20}};
    gIma.polygonDev(zdc, box, 4);
  }
  gIma.setLineColor(zdc, 0);
  for (int x = 0; x < kWidth; x += 40) {
    POINT line[2] = {{x, 0}, {x, kHeight - 1}};
    gIma.polylineDev(zdc, line, 2);
  }
  for (int y = 0; y < kHeight; y += 40) {
    POINT line[2] = {{0, y}, {kWidth - 1, y}};
    gIma.polylineDev(zdc, line, 2);
  }
}

bool OpenImaging() {
  std::string windir = Scratch() + "/raster-windows";
  mkdir(Scratch().c_str(), 0755);
  mkdir(windir.c_str(), 0755);
  ZrTestSetWindowsDirectory(windir.c_str());
  ZrTestSetScreen(kWidth, kHeight, 96, 24, FALSE);
  std::string profile = windir + "/bench.ini";
  WritePrivateProfileString("Font Engines", "TrueType", "ZFETTP32.DLL", profile.c_str());
  WritePrivateProfileString("Output Processors", nullptr, nullptr, profile.c_str());
  WritePrivateProfileString("Output Processors", "Windows GDI", "ZROGDI32.DLL;N;WMF", profile.c_str());
  for (const char *key : kKeys)
    WritePrivateProfileString("Output Processors", key, (std::string("ZROBIT32.DLL;F;") + key).c_str(),
                              profile.c_str());
  static std::string path = profile;
  HMODULE imaging = LoadLibrary(ZR_BENCH_BIN_DIR "/zrimag32.so");
  auto init = imaging ? reinterpret_cast<int(WINAPI *)(const CallerInfo *, void *)>(GetProcAddress(imaging, "ImaInit"))
                      : nullptr;
  CallerInfo caller{};
  caller.version = IMA_VERSION;
  caller.appName = "Bench";
  caller.profilePath = path.c_str();
  caller.callback = PrintReport;
  return init && init(&caller, &gIma) == 1;
}

// The picture as a BMP file, the source of gm's conversions.
std::string SourceBmp() {
  std::string file = Scratch() + "/raster-source.bmp";
  IMA_ZDC screen = gIma.createWindowZDC(nullptr, 0, 0);
  IMA_ZDC zdc = gIma.createBitmapZDC(screen, 0, 0);
  HDC dc = gIma.getDeviceHandle(zdc);
  HBITMAP bitmap = CreateCompatibleBitmap(gIma.getDeviceHandle(screen), kWidth, kHeight);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, kWidth, kHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  gIma.setMapMode(zdc, MM_ANISOTROPIC);
  SIZE viewport = {kWidth - 1, kHeight - 1};
  POINT origin = {0, 0};
  gIma.setViewport(zdc, &origin, &viewport);
  Draw(zdc);
  SelectObject(dc, old);
  ZrSaveBitmapBmp(bitmap, file.c_str());
  DeleteObject(bitmap);
  gIma.destroyZDC(zdc);
  gIma.destroyZDC(screen);
  return file;
}

std::string ExportFile(int index) { return Scratch() + "/raster-out." + Lower(kKeys[index]); }
std::string PeerFile(int index) { return Scratch() + "/raster-gm." + Lower(kKeys[index]); }

// gm's options for writing format `index` as the image library writes it.
std::string GmSettings(int index) {
  const std::string key = kKeys[index];
  if (key == "TIF") return "-compress LZW -define tiff:predictor=1 -define tiff:rows-per-strip=1 ";
  if (key == "JPG") return "-quality 95 -sampling-factor 1x1 -define jpeg:optimize-coding=false ";
  return "";
}

// The drawing exported in format `index`: null when written, else why not.
const char *ExportOnce(int index) {
  OpInfo info{};
  info.module.versionAsked = ZRO_VERSION;
  gIma.getOPInfo(index + 1, &info);
  std::string file = ExportFile(index);
  ExportParams request{};
  request.descriptor = info.descriptor;
  request.resolution = 96;
  IMA_ZDC zdc = gIma.createFileZDC(file.c_str(), &request, index + 1, 0);
  if (zdc == nullptr) return "no export device context";
  Draw(zdc);
  if (gIma.destroyZDC(zdc) != 1) {
    remove(file.c_str());
    return "the image library does not write this format (yet)";
  }
  return nullptr;
}

void Export(benchmark::State &state, int index) {
  for (auto _ : state)
    if (const char *why = ExportOnce(index)) {
      state.SkipWithError(why);
      return;
    }
}

std::string GmCommand(const std::string &from, const std::string &settings, const std::string &to) {
  return "gm convert '" + from + "' " + settings + "'" + to + "' >/dev/null 2>&1";
}

void GmConvert(benchmark::State &state, std::string command) {
  for (auto _ : state) {
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    if (system(command.c_str()) != 0) state.SkipWithError("gm failed");
    clock_gettime(CLOCK_MONOTONIC, &b);
    state.SetIterationTime(double(b.tv_sec - a.tv_sec) + 1e-9 * double(b.tv_nsec - a.tv_nsec));
  }
}

int WINAPI CountBitmaps(const ZRI_RECORD *r, ULONG_PTR user) {
  if (r->head.type == ZRI_BITMAP) ++*reinterpret_cast<int *>(user);
  return 1;
}

// The bitmap filter loaded, with an instance whose imports count the
// bitmaps they give.
class Filter {
 public:
  Filter() {
    module_ = LoadLibrary(ZR_BENCH_BIN_DIR "/zribit32.so");
    auto info = module_ ? reinterpret_cast<InfoExportProc>(GetProcAddress(module_, "ZRI_INFO")) : nullptr;
    ModuleInfo mi{};
    mi.versionAsked = ZRI_VERSION;
    if (info == nullptr || info(&mi, &table_) != 1) return;
    CallerInfo caller{};
    caller.version = ZRI_VERSION;
    caller.appName = "Bench";
    instance_ = table_.createInstance(&caller);
    table_.recordSink = CountBitmaps;
  }
  ~Filter() {
    if (instance_) table_.destroyInstance(instance_);
    if (module_) FreeLibrary(module_);
  }
  Filter(const Filter &) = delete;
  Filter &operator=(const Filter &) = delete;
  bool ok() const { return instance_ != nullptr; }
  bool Import(const std::string &file) {
    ZRI_REQUEST request{ZRIF_IMPORT, file.c_str(), &table_, reinterpret_cast<ULONG_PTR>(&bitmaps_),
                        "ForgetOptions=1"};
    return table_.importFile(instance_, &request) == ZRIR_DONE;
  }

 private:
  HMODULE module_ = nullptr;
  ZRI_TABLE table_{};
  void *instance_ = nullptr;
  int bitmaps_ = 0;
};

bool Exported(int index) {
  struct stat st;
  return stat(ExportFile(index).c_str(), &st) == 0;
}

void Import(benchmark::State &state, int index) {
  if (!Exported(index)) {
    state.SkipWithError("no file exported in this format");
    return;
  }
  Filter filter;
  if (!filter.ok()) {
    state.SkipWithError("the filter does not load");
    return;
  }
  for (auto _ : state)
    if (!filter.Import(ExportFile(index))) state.SkipWithError("the import failed");
}

// For each format, writing and then reading: gm's time over ours in
// rounds run in turn.
void PrintAlternated(const std::string &source, const std::vector<std::string> &only) {
  constexpr int kRounds = 9;
  for (int i = 0; i < 5; ++i) {
    if (!only.empty() && std::find(only.begin(), only.end(), kKeys[i]) == only.end()) continue;
    if (ExportOnce(i) != nullptr) continue;
    const std::string write = GmCommand(source, GmSettings(i), PeerFile(i));
    const std::string read = GmCommand(ExportFile(i), "", "null:");
    bool failed = false;
    AlternatedRatio w = Alternate(
        kRounds, [&](int) { failed |= system(write.c_str()) != 0; }, [&](int) { failed |= ExportOnce(i) != nullptr; });
    if (!failed)
      printf("alternated gm / zrobit32 writing %s: %.2f (quartiles %.2f-%.2f)\n", kKeys[i], w.median, w.low, w.high);
    Filter filter;
    failed = !filter.ok();
    AlternatedRatio r = Alternate(
        kRounds, [&](int) { failed |= system(read.c_str()) != 0; },
        [&](int) { failed |= !filter.ok() || !filter.Import(ExportFile(i)); });
    if (!failed)
      printf("alternated gm / zribit32 reading %s: %.2f (quartiles %.2f-%.2f)\n", kKeys[i], r.median, r.low, r.high);
  }
}

class Ratios : public TimeKeepingReporter {
  // The time of the run whose name starts with `name` and a '/'.
  double Of(const std::string &name) const {
    for (const auto &[run, time] : Times())
      if (run.rfind(name + "/", 0) == 0) return time;
    return 0;
  }

 public:
  void Finalize() override {
    TimeKeepingReporter::Finalize();
    for (const char *key : kKeys) {
      double ours = Of(std::string("zrobit32/export/") + key), peer = Of(std::string("gm/convert/") + key);
      if (ours > 0 && peer > 0)
        printf("ratio gm / zrobit32 writing %s: %.2f (%.3f s / %.3f s)\n", key, peer / ours, peer / 1e3, ours / 1e3);
      ours = Of(std::string("zribit32/import/") + key);
      peer = Of(std::string("gm/read/") + key);
      if (ours > 0 && peer > 0)
        printf("ratio gm / zribit32 reading %s: %.2f (%.3f s / %.3f s)\n", key, peer / ours, peer / 1e3, ours / 1e3);
    }
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (!OpenImaging()) {
    fprintf(stderr, "raster_bench: the imaging system does not open\n");
    return 1;
  }
  std::string source = SourceBmp();
  for (int i = 0; i < 5; ++i) {
    benchmark::RegisterBenchmark((std::string("zrobit32/export/") + kKeys[i]).c_str(), Export, i)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("gm/convert/") + kKeys[i]).c_str(), GmConvert,
                                 GmCommand(source, GmSettings(i), PeerFile(i)))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("zribit32/import/") + kKeys[i]).c_str(), Import, i)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("gm/read/") + kKeys[i]).c_str(), GmConvert,
                                 GmCommand(ExportFile(i), "", "null:"))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::Initialize(&argc, argv);
  Ratios reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintAlternated(source, std::vector<std::string>(argv + 1, argv + argc));
  benchmark::Shutdown();
  gIma.term();
  return 0;
}
