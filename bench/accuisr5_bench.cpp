// The raster image library on a 4000 × 3000 drawing: saved as TIF, GIF
// (after its reduction to 256 colours) and JPG, and those files read back,
// beside GraphicsMagick's `gm convert` of the same picture from a BMP file
// and `gm convert FILE null:`, with their process start. gm writes with
// the settings the library uses: TIFF with LZW, no predictor and a row a
// strip, and JPEG at quality 95 with full-resolution colour and the
// standard Huffman tables. Prints the ratios at the end (below 1: the
// library is faster).

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "accuisr5.h"
#include "timekeeping.h"
#include "win/win.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

struct Lib {
  HMODULE module = LoadLibrary(ZR_BENCH_BIN_DIR "/ACCUISR5.DLL");
  ImageLibTable t{};
  Lib() {
    auto *slots = reinterpret_cast<FARPROC *>(&t);
#define ACCU_BIND(n, name) slots[n] = module ? GetProcAddress(module, #name) : nullptr;
    ACCUISR5_NAMES(ACCU_BIND)
#undef ACCU_BIND
  }
};

Lib &L() {
  static Lib lib;
  return lib;
}

std::string Scratch(const std::string &name) {
  std::string dir = ZR_BENCH_SCRATCH;
  mkdir(dir.c_str(), 0755);
  return dir + "/" + name;
}

// A drawing: white, with bands of colour, rectangles and diagonals.
int Drawing() {
  std::vector<uint32_t> px(size_t(kWidth) * kHeight, 0xFFFFFF);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t &p = px[size_t(y) * kWidth + size_t(x)];
      if ((y / 200) % 3 == 0 && x < kWidth / 2) p = 0x204080 + uint32_t(y / 200) * 0x100010;
      if ((x / 300 + y / 300) % 5 == 0) p = 0xE0C020;
      if ((x + y) % 97 < 2 || (x - y + kHeight) % 131 < 2) p = 0x000000;
    }
  HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SetDIBits(nullptr, bitmap, 0, kHeight, px.data(), &info, DIB_RGB_COLORS);
  int image = L().t.createHandleDdb(bitmap, nullptr);
  DeleteObject(bitmap);
  return image;
}

struct Format {
  const char *name;
  int type;
  bool reduce;             // by popularity first
  const char *gmSettings;  // gm's options for writing it as the library does
};
const Format kFormats[] = {
    {"tif", IMG_TYPE_TIF, false, "-compress LZW -define tiff:predictor=1 -define tiff:rows-per-strip=1 "},
    {"gif", IMG_TYPE_GIF, true, ""},
    {"jpg", IMG_TYPE_JPG, false, "-quality 95 -sampling-factor 1x1 -define jpeg:optimize-coding=false "}};

void Save(benchmark::State &state, const Format &f) {
  int image = Drawing();
  std::string file = Scratch(std::string("drawing.") + f.name);
  for (auto _ : state) {
    state.PauseTiming();
    int work = image;
    if (f.reduce) {
      // A copy of the drawing for each reduction.
      work = Drawing();
    }
    state.ResumeTiming();
    if (f.reduce && L().t.popularityColor(work) != 0) state.SkipWithError("reduction failed");
    if (L().t.saveBitmap(work, file.c_str(), f.type) != 0) state.SkipWithError("save failed");
    if (work != image) L().t.deleteBitmap(work);
  }
  L().t.deleteBitmap(image);
}

void Read(benchmark::State &state, const Format &f) {
  std::string file = Scratch(std::string("drawing.") + f.name);
  for (auto _ : state) {
    HFILE h = _lopen(file.c_str(), OF_READ);
    int image = L().t.decompressBitmapFd(h, 0, 0);
    _lclose(h);
    if (image < 0) state.SkipWithError("read failed");
    L().t.deleteBitmap(image);
  }
}

void Run(benchmark::State &state, const std::string &command) {
  for (auto _ : state)
    if (system((command + " >/dev/null 2>&1").c_str()) != 0) state.SkipWithError(command.c_str());
}

class Ratios : public TimeKeepingReporter {
 public:
  void Print() const {
    for (const Format &f : kFormats)
      for (const char *what : {"Save", "Read"}) {
        const std::string runs = "/iterations:3";
        double ours = Time(std::string(what) + "/" + f.name + runs),
               peer = Time(std::string("Gm") + what + "/" + f.name + runs);
        if (ours > 0 && peer > 0) printf("%s %s: library / gm = %.2f\n", what, f.name, ours / peer);
      }
  }
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (L().t.saveBitmap == nullptr) {
    fprintf(stderr, "accuisr5_bench: the image library does not load\n");
    return 1;
  }
  // The peer's source: the same drawing as a BMP file, made by gm from our TIFF.
  int image = Drawing();
  std::string tif = Scratch("source.tif"), bmp = Scratch("source.bmp");
  L().t.saveBitmap(image, tif.c_str(), IMG_TYPE_TIF);
  L().t.deleteBitmap(image);
  if (system(("gm convert '" + tif + "' bmp3:'" + bmp + "'").c_str()) != 0) return 1;
  for (const Format &f : kFormats) {
    std::string name = f.name;
    benchmark::RegisterBenchmark(("Save/" + name).c_str(), Save, f)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(("GmSave/" + name).c_str(), Run,
                                 "gm convert '" + bmp + "' " + f.gmSettings + "'" + Scratch("gm." + name) + "'")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("Read/" + name).c_str(), Read, f)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(("GmRead/" + name).c_str(), Run,
                                 "gm convert '" + Scratch("drawing." + name) + "' null:")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  Ratios reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Print();
  return 0;
}
