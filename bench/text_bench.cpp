// The imaging system's text and markers against cairo on the same work:
// one line of DejaVu Sans drawn from glyph bitmaps (into a window) and
// from glyph outlines (into a bitmap), measured, and 100 filled and
// outlined markers, each beside cairo_show_text, cairo_text_extents and
// cairo arcs and lines on an image surface of the same size with
// antialiasing off. The imaging system is loaded by name with the native
// processor and the real typeface manager, as a host does. At the end it
// prints each ratio imaging / cairo, and the same ratio from rounds run in
// turn (Alternate). Every case is warm: the same line at the same size
// each round, so the typeface manager and cairo answer from the glyphs
// they keep.
//
//   build-bench/bench/text_bench

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "alternate.h"
#include "ima.h"
#include "win/win.h"

namespace {

constexpr int kWidth = 512, kHeight = 64;
constexpr float kTextHeight = 24;  // the face's cell, ascent plus descent
// DejaVu Sans: 2048 units to the em, a cell of 2384.
constexpr double kCairoSize = kTextHeight * 2048.0 / 2384.0;
constexpr const char *kText = "The quick brown fox jumps over the lazy dog";
constexpr int kMarkers = 100;

class Imaging {
 public:
  Imaging() {
    char folder[] = "/tmp/zr-textbench.XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    dir_ = folder;
    setenv("ZRWIN_WINDIR", folder, 1);
    profile_ = dir_ + "/bench.ini";
    WritePrivateProfileString("Output Processors", "Windows GDI", "ZROGDI32.DLL;N;WMF", profile_.c_str());
    WritePrivateProfileString("Font Engines", "TrueType", "ZFETTP32.DLL", profile_.c_str());
    module_ = LoadLibrary(ZRBENCH_BIN_DIR "/zrimag32.so");
    auto init = module_
                    ? reinterpret_cast<int(WINAPI *)(const CallerInfo *, void *)>(GetProcAddress(module_, "ImaInit"))
                    : nullptr;
    CallerInfo caller{};
    caller.version = IMA_VERSION;
    caller.appName = "Bench";
    caller.profilePath = profile_.c_str();
    open_ = init && init(&caller, &t) == 1;
    if (!open_) return;
    screen = t.createWindowZDC(nullptr, 0, 0);
    window_ = CreateWindow("STATIC", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                           nullptr);
    windowZdc = t.createWindowZDC(window_, 0, 0);
    bitmapZdc = t.createBitmapZDC(screen, 0, 0);
    bitmap_ = CreateCompatibleBitmap(t.getDeviceHandle(screen), kWidth, kHeight);
    old_ = SelectObject(t.getDeviceHandle(bitmapZdc), bitmap_);
    for (IMA_ZDC zdc : {windowZdc, bitmapZdc}) {
      t.setFaceName(zdc, "DejaVu Sans");
      t.setTextHeight(zdc, kTextHeight);
      t.setTextAlign(zdc, 0x102);
    }
    t.setTextMode(windowZdc, 0x8080);  // glyph bitmaps below 128 pixels
    t.setTextMode(bitmapZdc, 0x8000);  // outlines
  }
  ~Imaging() {
    if (!open_) return;
    SelectObject(t.getDeviceHandle(bitmapZdc), old_);
    DeleteObject(bitmap_);
    t.destroyZDC(bitmapZdc);
    t.destroyZDC(windowZdc);
    DestroyWindow(window_);
    t.destroyZDC(screen);
    t.term();
    FreeLibrary(module_);
  }
  bool ok() const { return open_ && windowZdc && bitmapZdc; }
  IMA_TABLE t{};
  IMA_ZDC screen = nullptr, windowZdc = nullptr, bitmapZdc = nullptr;

 private:
  std::string dir_, profile_;
  HMODULE module_ = nullptr;
  HWND window_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  bool open_ = false;
};

Imaging &Ima() {
  static Imaging ima;
  return ima;
}

// A cairo image surface of the same size with DejaVu Sans, antialiasing off.
struct Cairo {
  Cairo() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kCairoSize);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
  }
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  cairo_surface_t *surface;
  cairo_t *cr;
};

// Each benchmark's work once, as the benchmarks below and the alternated
// rounds at the end run it.
bool ImaText(IMA_ZDC zdc) {
  const float at[2] = {4, 40};
  return Ima().t.textOut(zdc, at, kText) != 0;
}

void CairoText(Cairo &c) {
  cairo_move_to(c.cr, 4, 40);
  cairo_show_text(c.cr, kText);
}

void ImaTextBox() {
  float box[4];
  Ima().t.getTextBox(Ima().bitmapZdc, kText, box);
  benchmark::DoNotOptimize(box);
}

void CairoTextBox(Cairo &c) {
  cairo_text_extents_t extents;
  cairo_text_extents(c.cr, kText, &extents);
  benchmark::DoNotOptimize(extents);
}

void Text(benchmark::State &state, IMA_ZDC zdc) {
  if (!Ima().ok()) return state.SkipWithError("the imaging system does not open");
  for (auto _ : state)
    if (!ImaText(zdc)) return state.SkipWithError("the text is not drawn");
  state.SetItemsProcessed(state.iterations());
}

void BM_ImaGlyphBitmapText(benchmark::State &state) { Text(state, Ima().windowZdc); }
BENCHMARK(BM_ImaGlyphBitmapText)->Unit(benchmark::kMicrosecond);

void BM_ImaOutlineText(benchmark::State &state) { Text(state, Ima().bitmapZdc); }
BENCHMARK(BM_ImaOutlineText)->Unit(benchmark::kMicrosecond);

void BM_CairoShowText(benchmark::State &state) {
  Cairo c;
  for (auto _ : state) CairoText(c);
  cairo_surface_flush(c.surface);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoShowText)->Unit(benchmark::kMicrosecond);

void BM_ImaGetTextBox(benchmark::State &state) {
  if (!Ima().ok()) return state.SkipWithError("the imaging system does not open");
  for (auto _ : state) ImaTextBox();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImaGetTextBox)->Unit(benchmark::kMicrosecond);

void BM_CairoTextExtents(benchmark::State &state) {
  Cairo c;
  for (auto _ : state) CairoTextBox(c);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoTextExtents)->Unit(benchmark::kMicrosecond);

// A row of markers: discs and circles with a plus (shapes 12 and 41), 16
// pixels across.
float gPoints[2 * kMarkers];
void MarkerPoints() {
  for (int i = 0; i < kMarkers; ++i) {
    gPoints[2 * i] = static_cast<float>(10 + (i * 5) % (kWidth - 20));
    gPoints[2 * i + 1] = static_cast<float>(10 + (i * 7) % (kHeight - 20));
  }
}

void ImaMarkers() {
  IMA_ZDC zdc = Ima().bitmapZdc;
  Ima().t.setMarkerSymbol(zdc, -13);
  Ima().t.markers(zdc, gPoints, kMarkers / 2);
  Ima().t.setMarkerSymbol(zdc, -42);
  Ima().t.markers(zdc, gPoints + kMarkers, kMarkers / 2);
}

void CairoMarkers(Cairo &c) {
  for (int i = 0; i < kMarkers / 2; ++i) {
    cairo_arc(c.cr, gPoints[2 * i], gPoints[2 * i + 1], 8, 0, 2 * M_PI);
    cairo_fill(c.cr);
  }
  for (int i = kMarkers / 2; i < kMarkers; ++i) {
    const double x = gPoints[2 * i], y = gPoints[2 * i + 1];
    cairo_new_sub_path(c.cr);
    cairo_arc(c.cr, x, y, 8, 0, 2 * M_PI);
    cairo_move_to(c.cr, x - 8, y);
    cairo_line_to(c.cr, x + 8, y);
    cairo_move_to(c.cr, x, y - 8);
    cairo_line_to(c.cr, x, y + 8);
    cairo_stroke(c.cr);
  }
}

void BM_ImaMarkers(benchmark::State &state) {
  if (!Ima().ok()) return state.SkipWithError("the imaging system does not open");
  Ima().t.setMarkerSize(Ima().bitmapZdc, 16);
  for (auto _ : state) ImaMarkers();
  state.SetItemsProcessed(state.iterations() * kMarkers);
}
BENCHMARK(BM_ImaMarkers)->Unit(benchmark::kMicrosecond);

void BM_CairoMarkers(benchmark::State &state) {
  Cairo c;
  for (auto _ : state) CairoMarkers(c);
  cairo_surface_flush(c.surface);
  state.SetItemsProcessed(state.iterations() * kMarkers);
}
BENCHMARK(BM_CairoMarkers)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> seconds;
};

// Ours and the peer's work in turn (Alternate), `reps` times each a round.
template <typename Ours, typename Peer>
void PrintAlternated(const char *what, int reps, Ours &&ours, Peer &&peer) {
  const AlternatedRatio r = Alternate(
      31,
      [&](int) {
        for (int i = 0; i < reps; ++i) ours();
      },
      [&](int) {
        for (int i = 0; i < reps; ++i) peer();
      });
  printf("alternated %s: %.2f (quartiles %.2f-%.2f)\n", what, r.median, r.low, r.high);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  MarkerPoints();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Pair {
    const char *ours, *peer, *what;
  } pairs[] = {
      {"BM_ImaGlyphBitmapText", "BM_CairoShowText", "glyph-bitmap text / cairo_show_text, warm (goal: within 2)"},
      {"BM_ImaOutlineText", "BM_CairoShowText", "outline text / cairo_show_text, warm (goal: within 4)"},
      {"BM_ImaGetTextBox", "BM_CairoTextExtents", "ImaGetTextBox / cairo_text_extents, warm (goal: at most 1)"},
      {"BM_ImaMarkers", "BM_CairoMarkers", "markers / cairo arcs and lines (goal: within 2)"},
  };
  for (const Pair &p : pairs) {
    auto ours = reporter.seconds.find(p.ours), peer = reporter.seconds.find(p.peer);
    if (ours != reporter.seconds.end() && peer != reporter.seconds.end() && peer->second > 0)
      printf("ratio %s: %.2f\n", p.what, ours->second / peer->second);
  }
  if (Ima().ok()) {
    Cairo c;
    Ima().t.setMarkerSize(Ima().bitmapZdc, 16);
    PrintAlternated(
        pairs[0].what, 100, [] { ImaText(Ima().windowZdc); }, [&c] { CairoText(c); });
    PrintAlternated(
        pairs[1].what, 100, [] { ImaText(Ima().bitmapZdc); }, [&c] { CairoText(c); });
    PrintAlternated(
        pairs[2].what, 1000, [] { ImaTextBox(); }, [&c] { CairoTextBox(c); });
    PrintAlternated(
        pairs[3].what, 5, [] { ImaMarkers(); }, [&c] { CairoMarkers(c); });
    cairo_surface_flush(c.surface);
  }
  benchmark::Shutdown();
  return 0;
}
