// The imaging system's text and markers against cairo on the same work:
// one line of DejaVu Sans drawn from glyph bitmaps (into a window) and
// from glyph outlines (into a bitmap), measured, and 100 filled and
// outlined markers, each beside cairo_show_text, cairo_text_extents and
// cairo arcs and lines on an image surface of the same size with
// antialiasing off. The imaging system is loaded by name with the native
// processor and the real typeface manager, as a host does. At the end it
// prints each ratio imaging / cairo, and the same ratio from rounds run in
// turn (Alternate). The warm ratios are of processor time (the thread's,
// which the other processes of a shared machine do not lengthen: warm
// work waits on nothing but the processor); the cold ones of wall time.
//
// Warm: the same line (or markers) at the same size each round, so the
// typeface manager's glyph caches, the platform's glyph images and
// polygon coverage, and cairo's scaled font and its glyphs answer from
// what they keep. Cold: each round a first use. Ours: the imaging system
// opened afresh before the round (untimed), so its typeface manager's
// outline and bitmap caches are empty, its face matched with a "0" at the
// warm size, then the line at a cell height not drawn before in the
// process, so the platform has no glyph images or coverage of that size
// either. Cairo: the same new size, so its scaled font and that font's
// glyphs are made in the round; what it keeps of the font file (the
// FreeType face under every size) stays open, as the typeface manager's
// face list and the engine's face do. Cold markers: a marker size not
// drawn before (the platform's coverage kept of none of its shapes; cairo
// keeps nothing of arcs).
//
//   build-bench/bench/text_bench

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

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
// The cold rounds' surfaces: room for the line at the largest cold size.
constexpr int kColdWidth = 2048, kColdHeight = 96;
constexpr float kColdBaseline = 76;

class Imaging {
 public:
  Imaging(int width, int height) {
    // One Windows directory for the run, removed with what it holds when
    // the run ends (its name is never freed, so that it outlives every
    // static the exit destroys).
    static const std::string &folder = *[] {
      char pattern[] = "/tmp/zr-textbench.XXXXXX";
      auto *made = new std::string(mkdtemp(pattern) ? pattern : "");
      if (!made->empty()) atexit([] { std::filesystem::remove_all(folder); });
      return made;
    }();
    if (folder.empty()) return;
    dir_ = folder;
    setenv("ZRWIN_WINDIR", folder.c_str(), 1);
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
    window_ =
        CreateWindow("STATIC", "bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    windowZdc = t.createWindowZDC(window_, 0, 0);
    bitmapZdc = t.createBitmapZDC(screen, 0, 0);
    bitmap_ = CreateCompatibleBitmap(t.getDeviceHandle(screen), width, height);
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

std::unique_ptr<Imaging> gImaging;

Imaging &Ima() {
  if (!gImaging) gImaging = std::make_unique<Imaging>(kWidth, kHeight);
  return *gImaging;
}

// The imaging system closed and opened again on the cold rounds' surfaces:
// a typeface manager instance of empty caches, its face matched.
bool Reopen() {
  gImaging.reset();
  gImaging = std::make_unique<Imaging>(kColdWidth, kColdHeight);
  if (!Ima().ok()) return false;
  const float at[2] = {4, kColdBaseline};
  for (IMA_ZDC zdc : {Ima().windowZdc, Ima().bitmapZdc})
    if (Ima().t.textOut(zdc, at, "0") == 0) return false;
  return true;
}

// The cold rounds' cell heights, each taken once in the process: of whole
// pixels for glyph bitmaps (the size they are made at), a half and a
// quarter over for outlines and for text boxes, none the warm height.
enum ColdKind { kColdBitmaps, kColdOutlines, kColdBox };
float ColdHeight(ColdKind kind) {
  static int next[3] = {10, 10, 10};
  if (next[kind] == static_cast<int>(kTextHeight)) ++next[kind];
  return static_cast<float>(next[kind]++) + (kind == kColdBitmaps ? 0 : kind == kColdOutlines ? 0.5f : 0.25f);
}
// Cold marker sizes, each taken once, none the warm size.
float ColdMarkerSize() {
  static int next = 8;
  if (next == 16) ++next;
  return static_cast<float>(next++);
}

// A cairo image surface with DejaVu Sans, antialiasing off.
struct Cairo {
  explicit Cairo(int width = kWidth, int height = kHeight) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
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
bool ImaText(IMA_ZDC zdc, float baseline = 40) {
  const float at[2] = {4, baseline};
  return Ima().t.textOut(zdc, at, kText) != 0;
}

void CairoText(Cairo &c, double baseline = 40) {
  cairo_move_to(c.cr, 4, baseline);
  cairo_show_text(c.cr, kText);
}

// A cold round's preparation on either side: a new imaging system at the
// cell height, the cairo context at the em of the same cell height.
bool ImaCold(float height) {
  if (!Reopen()) return false;
  for (IMA_ZDC zdc : {Ima().windowZdc, Ima().bitmapZdc}) Ima().t.setTextHeight(zdc, height);
  return true;
}
void CairoCold(Cairo &c, float height) { cairo_set_font_size(c.cr, height * 2048.0 / 2384.0); }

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

// The warm cases run on the first imaging system, opened before any cold
// round (the cold cases are registered after them).
void BM_ImaGlyphBitmapText(benchmark::State &state) { Text(state, Ima().windowZdc); }
BENCHMARK(BM_ImaGlyphBitmapText)->Name("BM_ImaGlyphBitmapText/warm")->Unit(benchmark::kMicrosecond);

void BM_ImaOutlineText(benchmark::State &state) { Text(state, Ima().bitmapZdc); }
BENCHMARK(BM_ImaOutlineText)->Name("BM_ImaOutlineText/warm")->Unit(benchmark::kMicrosecond);

void BM_CairoShowText(benchmark::State &state) {
  Cairo c;
  for (auto _ : state) CairoText(c);
  cairo_surface_flush(c.surface);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoShowText)->Name("BM_CairoShowText/warm")->Unit(benchmark::kMicrosecond);

void BM_ImaGetTextBox(benchmark::State &state) {
  if (!Ima().ok()) return state.SkipWithError("the imaging system does not open");
  for (auto _ : state) ImaTextBox();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImaGetTextBox)->Name("BM_ImaGetTextBox/warm")->Unit(benchmark::kMicrosecond);

void BM_CairoTextExtents(benchmark::State &state) {
  Cairo c;
  for (auto _ : state) CairoTextBox(c);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoTextExtents)->Name("BM_CairoTextExtents/warm")->Unit(benchmark::kMicrosecond);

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

void CairoMarkers(Cairo &c, double size = 16) {
  const double r = size / 2;
  for (int i = 0; i < kMarkers / 2; ++i) {
    cairo_arc(c.cr, gPoints[2 * i], gPoints[2 * i + 1], r, 0, 2 * M_PI);
    cairo_fill(c.cr);
  }
  for (int i = kMarkers / 2; i < kMarkers; ++i) {
    const double x = gPoints[2 * i], y = gPoints[2 * i + 1];
    cairo_new_sub_path(c.cr);
    cairo_arc(c.cr, x, y, r, 0, 2 * M_PI);
    cairo_move_to(c.cr, x - r, y);
    cairo_line_to(c.cr, x + r, y);
    cairo_move_to(c.cr, x, y - r);
    cairo_line_to(c.cr, x, y + r);
    cairo_stroke(c.cr);
  }
}

void BM_ImaMarkers(benchmark::State &state) {
  if (!Ima().ok()) return state.SkipWithError("the imaging system does not open");
  Ima().t.setMarkerSize(Ima().bitmapZdc, 16);
  for (auto _ : state) ImaMarkers();
  state.SetItemsProcessed(state.iterations() * kMarkers);
}
BENCHMARK(BM_ImaMarkers)->Name("BM_ImaMarkers/warm")->Unit(benchmark::kMicrosecond);

void BM_CairoMarkers(benchmark::State &state) {
  Cairo c;
  for (auto _ : state) CairoMarkers(c);
  cairo_surface_flush(c.surface);
  state.SetItemsProcessed(state.iterations() * kMarkers);
}
BENCHMARK(BM_CairoMarkers)->Name("BM_CairoMarkers/warm")->Unit(benchmark::kMicrosecond);

// The cold cases, a first use each iteration as the cold rounds below:
// few iterations, since each takes sizes of its own.
constexpr int kColdIterations = 8;

void ImaColdCase(benchmark::State &state, ColdKind kind) {
  if (!Ima().ok()) return state.SkipWithError("the imaging system does not open");
  for (auto _ : state) {
    state.PauseTiming();
    if (!ImaCold(ColdHeight(kind))) return state.SkipWithError("the imaging system does not open again");
    state.ResumeTiming();
    if (kind == kColdBox)
      ImaTextBox();
    else if (!ImaText(kind == kColdBitmaps ? Ima().windowZdc : Ima().bitmapZdc, kColdBaseline))
      return state.SkipWithError("the text is not drawn");
  }
  state.SetItemsProcessed(state.iterations());
}

void CairoColdCase(benchmark::State &state, ColdKind kind) {
  Cairo c(kColdWidth, kColdHeight);
  for (auto _ : state) {
    CairoCold(c, ColdHeight(kind));
    if (kind == kColdBox)
      CairoTextBox(c);
    else
      CairoText(c, kColdBaseline);
  }
  cairo_surface_flush(c.surface);
  state.SetItemsProcessed(state.iterations());
}

void BM_ImaGlyphBitmapTextCold(benchmark::State &state) { ImaColdCase(state, kColdBitmaps); }
void BM_CairoShowTextColdBitmapSizes(benchmark::State &state) { CairoColdCase(state, kColdBitmaps); }
void BM_ImaOutlineTextCold(benchmark::State &state) { ImaColdCase(state, kColdOutlines); }
void BM_CairoShowTextColdOutlineSizes(benchmark::State &state) { CairoColdCase(state, kColdOutlines); }
void BM_ImaGetTextBoxCold(benchmark::State &state) { ImaColdCase(state, kColdBox); }
void BM_CairoTextExtentsCold(benchmark::State &state) { CairoColdCase(state, kColdBox); }
BENCHMARK(BM_ImaGlyphBitmapTextCold)
    ->Name("BM_ImaGlyphBitmapText/cold")
    ->Iterations(kColdIterations)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoShowTextColdBitmapSizes)
    ->Name("BM_CairoShowText/cold/bitmapSizes")
    ->Iterations(kColdIterations)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImaOutlineTextCold)
    ->Name("BM_ImaOutlineText/cold")
    ->Iterations(kColdIterations)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoShowTextColdOutlineSizes)
    ->Name("BM_CairoShowText/cold/outlineSizes")
    ->Iterations(kColdIterations)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImaGetTextBoxCold)
    ->Name("BM_ImaGetTextBox/cold")
    ->Iterations(kColdIterations)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoTextExtentsCold)
    ->Name("BM_CairoTextExtents/cold")
    ->Iterations(kColdIterations)
    ->Unit(benchmark::kMicrosecond);

void BM_ImaMarkersCold(benchmark::State &state) {
  if (!Ima().ok()) return state.SkipWithError("the imaging system does not open");
  for (auto _ : state) {
    state.PauseTiming();
    Ima().t.setMarkerSize(Ima().bitmapZdc, ColdMarkerSize());
    state.ResumeTiming();
    ImaMarkers();
  }
  state.SetItemsProcessed(state.iterations() * kMarkers);
}
BENCHMARK(BM_ImaMarkersCold)->Name("BM_ImaMarkers/cold")->Iterations(kColdIterations)->Unit(benchmark::kMicrosecond);

void BM_CairoMarkersCold(benchmark::State &state) {
  Cairo c(kColdWidth, kColdHeight);
  for (auto _ : state) CairoMarkers(c, ColdMarkerSize());
  cairo_surface_flush(c.surface);
  state.SetItemsProcessed(state.iterations() * kMarkers);
}
BENCHMARK(BM_CairoMarkersCold)
    ->Name("BM_CairoMarkers/cold")
    ->Iterations(kColdIterations)
    ->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's wall and processor time per iteration for the
// ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        cpuSeconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
  }
  std::map<std::string, double> seconds, cpuSeconds;
};

// Ours and the peer's work in turn, `reps` times each a round, each once
// before the rounds: the ratio of the thread's processor times.
template <typename Ours, typename Peer>
void PrintAlternated(const char *what, int reps, Ours &&ours, Peer &&peer) {
  ours();
  peer();
  const AlternatedRatio r = AlternatePrepared(
      31, [](int) {},
      [&](int) {
        for (int i = 0; i < reps; ++i) ours();
      },
      [&](int) {
        for (int i = 0; i < reps; ++i) peer();
      },
      std::true_type{});
  printf("alternated %s, processor time: %.2f (quartiles %.2f-%.2f)\n", what, r.median, r.low, r.high);
}

// Cold rounds in turn: each side's first use prepared (untimed), then the
// work once; the ratio of wall times.
template <typename ImaPrepare, typename CairoPrepare, typename Ours, typename Peer>
void PrintAlternatedCold(const char *what, ImaPrepare &&imaPrepare, CairoPrepare &&cairoPrepare, Ours &&ours,
                         Peer &&peer) {
  const AlternatedRatio r = AlternatePrepared(
      21,
      [&](int) {
        imaPrepare();
        cairoPrepare();
      },
      [&](int) { ours(); }, [&](int) { peer(); });
  printf("alternated %s, wall time: %.2f (quartiles %.2f-%.2f)\n", what, r.median, r.low, r.high);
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
      {"BM_ImaGlyphBitmapText/warm", "BM_CairoShowText/warm",
       "glyph-bitmap text / cairo_show_text, warm (goal: within 2)"},
      {"BM_ImaOutlineText/warm", "BM_CairoShowText/warm", "outline text / cairo_show_text, warm (goal: within 4)"},
      {"BM_ImaGetTextBox/warm", "BM_CairoTextExtents/warm",
       "ImaGetTextBox / cairo_text_extents, warm (goal: at most 1)"},
      {"BM_ImaMarkers/warm", "BM_CairoMarkers/warm", "markers / cairo arcs and lines, warm (goal: within 2)"},
      {"BM_ImaGlyphBitmapText/cold", "BM_CairoShowText/cold/bitmapSizes",
       "glyph-bitmap text / cairo_show_text, cold (a first line at a new size)"},
      {"BM_ImaOutlineText/cold", "BM_CairoShowText/cold/outlineSizes",
       "outline text / cairo_show_text, cold (a first line at a new size)"},
      {"BM_ImaGetTextBox/cold", "BM_CairoTextExtents/cold",
       "ImaGetTextBox / cairo_text_extents, cold (a first box at a new size)"},
      {"BM_ImaMarkers/cold", "BM_CairoMarkers/cold", "markers / cairo arcs and lines, cold (a new marker size)"},
  };
  for (const Pair &p : pairs) {
    // The warm cases in processor time, the cold in wall time.
    const bool warm = strstr(p.ours, "/warm") != nullptr;
    const auto &times = warm ? reporter.cpuSeconds : reporter.seconds;
    // The cold cases run a fixed count of iterations, which their names carry.
    const std::string suffix = warm ? "" : "/iterations:" + std::to_string(kColdIterations);
    auto ours = times.find(p.ours + suffix), peer = times.find(p.peer + suffix);
    if (ours != times.end() && peer != times.end() && peer->second > 0)
      printf("ratio %s%s, separate runs: %.2f\n", p.what, warm ? ", processor time" : "", ours->second / peer->second);
  }
  // The warm rounds on an imaging system of the warm surfaces.
  gImaging.reset();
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
  if (Ima().ok()) {
    Cairo c(kColdWidth, kColdHeight);
    const ColdKind kinds[] = {kColdBitmaps, kColdOutlines, kColdBox};
    for (int k = 0; k < 3; ++k) {
      const ColdKind kind = kinds[k];
      float height = 0;
      PrintAlternatedCold(
          pairs[4 + k].what,
          [&] {
            height = ColdHeight(kind);
            if (!ImaCold(height)) abort();
          },
          [&] { CairoCold(c, height); },
          [&] {
            if (kind == kColdBox)
              ImaTextBox();
            else
              ImaText(kind == kColdBitmaps ? Ima().windowZdc : Ima().bitmapZdc, kColdBaseline);
          },
          [&] {
            if (kind == kColdBox)
              CairoTextBox(c);
            else
              CairoText(c, kColdBaseline);
          });
    }
    cairo_surface_flush(c.surface);
    Cairo m(kColdWidth, kColdHeight);
    float size = 0;
    PrintAlternatedCold(
        pairs[7].what,
        [&] {
          size = ColdMarkerSize();
          Ima().t.setMarkerSize(Ima().bitmapZdc, size);
        },
        [] {}, [] { ImaMarkers(); }, [&] { CairoMarkers(m, size); });
    cairo_surface_flush(m.surface);
  }
  gImaging.reset();
  benchmark::Shutdown();
  return 0;
}
