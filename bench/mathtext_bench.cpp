// The math text library against Pango on the same work: markup texts
// (styles, sizes, raised and lowered pieces, colours, a face, two lines)
// measured with MTX_GETTEXTBOUNDS beside pango_layout_set_markup and
// pango_layout_get_extents on the equivalent Pango markup, and drawn with
// MTX_TEXTOUT into a bitmap device context of the imaging system beside
// pango_cairo_show_layout on a cairo image surface of the same size, with
// antialiasing off. Each iteration parses its markup afresh on both sides,
// as a host that draws a stored text does. The imaging system and the math
// text library are loaded by name with the native processor and the real
// typeface manager, as a host does. The imaging system's ImaTextOut of the
// same lines as plain text shows its share of the drawing. At the end it
// prints each ratio math text / Pango, and the same ratios from rounds of
// either side run in turn (Alternate).
//
// Warm: the same texts at the same sizes each iteration, so the typeface
// manager's glyph caches, the platform's polygon coverage and Pango's
// fonts (their cairo scaled fonts and glyphs, and their shaping) answer
// from what they keep (the markup itself is parsed afresh, as said above).
// Cold: each round a first use. Ours: the imaging system and the math text
// library opened afresh before the round (untimed), so the typeface
// manager's caches are empty, the faces matched with a "0" of each at the
// warm size, then the text at a height not used before in the process.
// Pango: the same new height, so its fonts of every size in the text, and
// their glyphs, are made in the round; what fontconfig and cairo keep of
// the font files stays, as the typeface manager's face list does.
//
//   build-bench/bench/mathtext_bench

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <string>

// glib's TRUE and FALSE give way to the platform's (the same values).
#undef TRUE
#undef FALSE
#include "alternate.h"
#include "ima.h"
#include "timekeeping.h"
#include "win/win.h"
#include "zrmath.h"

namespace {

constexpr int kWidth = 640, kHeight = 96;
// The cold rounds' surfaces: room for the texts at the largest cold size.
constexpr int kColdWidth = 1280, kColdHeight = 128;
constexpr float kTextHeight = 24;  // the face's cell, ascent plus descent
// DejaVu Sans: 2048 units to the em, a cell of 2384.
constexpr double kEmPixels = kTextHeight * 2048.0 / 2384.0;

struct Sample {
  const char *name;
  const char *mtx;
  const char *pango;
  const char *plain[2];  // its lines without markup, for ImaTextOut
};

// The same texts in either markup: percent sizes, and raises as a share of
// the height (Pango's rise is in 1/1024 points, a point a pixel here).
const Sample kSamples[] = {
    {"styles",
     "\\b Bold\\plain , {\\i italic}, {\\ul underlined} and {\\red red} {\\f\"DejaVu Serif\" serif}",
     "<b>Bold</b>, <i>italic</i>, <u>underlined</u> and <span foreground=\"red\">red</span> "
     "<span font_family=\"DejaVu Serif\">serif</span>",
     {"Bold, italic, underlined and red serif", nullptr}},
    {"formula",
     "E = mc{\\fs70 \\up60 2} + x{\\fs70 \\dn30 i} and H{\\fs70 \\dn30 2}O",
     "E = mc<span size=\"70%\" rise=\"14745\">2</span> + x<span size=\"70%\" rise=\"-7373\">i</span> and "
     "H<span size=\"70%\" rise=\"-7373\">2</span>O",
     {"E = mc2 + xi and H2O", nullptr}},
    {"lines",
     "first line of two\nthe {\\i second} {\\b line}",
     "first line of two\nthe <i>second</i> <b>line</b>",
     {"first line of two", "the second line"}},
};

int CALLBACK Silent(MessageRecord *) { return 0; }

class MathText {
 public:
  MathText(int width, int height) {
    static const std::string folder = [] {
      char pattern[] = "/tmp/zr-mathbench.XXXXXX";
      return std::string(mkdtemp(pattern) ? pattern : "");
    }();
    if (folder.empty()) return;
    dir_ = folder;
    setenv("ZRWIN_WINDIR", folder.c_str(), 1);
    profile_ = dir_ + "/bench.ini";
    WritePrivateProfileString("Output Processors", "Windows GDI", "ZROGDI32.DLL;N;WMF", profile_.c_str());
    WritePrivateProfileString("Font Engines", "TrueType", "ZFETTP32.DLL", profile_.c_str());
    imaging_ = LoadLibrary(ZRBENCH_BIN_DIR "/zrimag32.so");
    auto init = imaging_
                    ? reinterpret_cast<int(WINAPI *)(const CallerInfo *, void *)>(GetProcAddress(imaging_, "ImaInit"))
                    : nullptr;
    CallerInfo caller{};
    caller.version = IMA_VERSION;
    caller.appName = "Bench";
    caller.profilePath = profile_.c_str();
    caller.callback = Silent;
    open_ = init && init(&caller, &t) == 1;
    if (!open_) return;
    screen_ = t.createWindowZDC(nullptr, 0, 0);
    zdc = t.createBitmapZDC(screen_, 0, 0);
    bitmap_ = CreateCompatibleBitmap(t.getDeviceHandle(screen_), width, height);
    old_ = SelectObject(t.getDeviceHandle(zdc), bitmap_);
    t.setFaceName(zdc, "DejaVu Sans");
    t.setTextHeight(zdc, kTextHeight);
    t.setTextMode(zdc, 0x8000);  // outlines
    t.setTextAlign(zdc, 0x0101);
    math_ = LoadLibrary(ZRBENCH_BIN_DIR "/zrmath32.so");
    if (math_ == nullptr) return;
    auto mtxInit = reinterpret_cast<MtxInitProc>(GetProcAddress(math_, "MTX_INIT"));
    done_ = reinterpret_cast<MtxDoneProc>(GetProcAddress(math_, "MTX_DONE"));
    textOut = reinterpret_cast<MtxTextOutProc>(GetProcAddress(math_, "MTX_TEXTOUT"));
    bounds = reinterpret_cast<MtxGetTextBoundsProc>(GetProcAddress(math_, "MTX_GETTEXTBOUNDS"));
    if (mtxInit && done_ && textOut && bounds) instance = mtxInit(&caller, &t);
  }
  ~MathText() {
    if (instance) done_(instance);
    if (math_) FreeLibrary(math_);
    if (!open_) return;
    SelectObject(t.getDeviceHandle(zdc), old_);
    DeleteObject(bitmap_);
    t.destroyZDC(zdc);
    t.destroyZDC(screen_);
    t.term();
    FreeLibrary(imaging_);
  }
  bool ok() const { return open_ && zdc && instance; }
  IMA_TABLE t{};
  IMA_ZDC zdc = nullptr;
  MTX_HANDLE instance = 0;
  MtxTextOutProc textOut = nullptr;
  MtxGetTextBoundsProc bounds = nullptr;

 private:
  std::string dir_, profile_;
  HMODULE imaging_ = nullptr, math_ = nullptr;
  MtxDoneProc done_ = nullptr;
  IMA_ZDC screen_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  bool open_ = false;
};

std::unique_ptr<MathText> gMath;

MathText &Mtx() {
  if (!gMath) gMath = std::make_unique<MathText>(kWidth, kHeight);
  return *gMath;
}

// A cold round's preparation: the imaging system and the math text library
// opened again on the cold surfaces, their faces matched, and the text
// height set to `height`.
bool MtxCold(float height) {
  gMath.reset();
  gMath = std::make_unique<MathText>(kColdWidth, kColdHeight);
  float box[4];
  if (!Mtx().ok() || Mtx().bounds(Mtx().instance, Mtx().zdc, "0{\\f\"DejaVu Serif\" 0}", box) != 1) return false;
  Mtx().t.setTextHeight(Mtx().zdc, height);
  return true;
}

// The cold rounds' text heights, each taken once in the process: a quarter
// pixel apart (outlines are drawn at any height), none the warm height.
float ColdHeight() {
  static int quarters = 4 * 12;
  if (quarters == 4 * static_cast<int>(kTextHeight)) ++quarters;
  return 0.25f * static_cast<float>(quarters++);
}

// A cairo image surface and a Pango layout in DejaVu Sans of the em of a
// cell of `height`, antialiasing off.
struct Pango {
  explicit Pango(int width = kWidth, int height = kHeight) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    layout = pango_cairo_create_layout(cr);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    SetHeight(kTextHeight);
  }
  void SetHeight(float height) {
    PangoFontDescription *face = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(face, kEmPixels * height / kTextHeight * PANGO_SCALE);
    pango_layout_set_font_description(layout, face);
    pango_font_description_free(face);
  }
  ~Pango() {
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  cairo_surface_t *surface;
  cairo_t *cr;
  PangoLayout *layout;
};

// Each case's work once, as the benchmarks and the alternated rounds run it.
bool MtxBoundsOnce(const Sample &s) {
  float box[4];
  const bool measured = Mtx().bounds(Mtx().instance, Mtx().zdc, s.mtx, box) == 1;
  benchmark::DoNotOptimize(box);
  return measured;
}
void PangoExtentsOnce(Pango &p, const Sample &s) {
  PangoRectangle ink, logical;
  pango_layout_set_markup(p.layout, s.pango, -1);
  pango_layout_get_extents(p.layout, &ink, &logical);
  benchmark::DoNotOptimize(ink);
}
bool MtxDrawOnce(const Sample &s) { return Mtx().textOut(Mtx().instance, Mtx().zdc, 4, 8, s.mtx, nullptr) == 1; }
void PangoDrawOnce(Pango &p, const Sample &s) {
  pango_layout_set_markup(p.layout, s.pango, -1);
  cairo_move_to(p.cr, 4, 8);
  pango_cairo_show_layout(p.cr, p.layout);
}

void MtxBounds(benchmark::State &state, const Sample &s) {
  if (!Mtx().ok()) return state.SkipWithError("the imaging system or the math text library does not open");
  for (auto _ : state)
    if (!MtxBoundsOnce(s)) return state.SkipWithError("not measured");
  state.SetItemsProcessed(state.iterations());
}

void PangoExtents(benchmark::State &state, const Sample &s) {
  Pango p;
  for (auto _ : state) PangoExtentsOnce(p, s);
  state.SetItemsProcessed(state.iterations());
}

void MtxDraw(benchmark::State &state, const Sample &s) {
  if (!Mtx().ok()) return state.SkipWithError("the imaging system or the math text library does not open");
  for (auto _ : state)
    if (!MtxDrawOnce(s)) return state.SkipWithError("not drawn");
  state.SetItemsProcessed(state.iterations());
}

// The imaging system alone on the sample's lines as plain text: its share
// of MTX_TEXTOUT.
void ImaDraw(benchmark::State &state, const Sample &s) {
  if (!Mtx().ok()) return state.SkipWithError("the imaging system or the math text library does not open");
  IMA_TABLE &t = Mtx().t;
  t.setTextAlign(Mtx().zdc, 0x0102);
  for (auto _ : state)
    for (int line = 0; line < 2 && s.plain[line]; ++line) {
      const float at[2] = {4, 28.0f + 24 * line};
      if (t.textOut(Mtx().zdc, at, s.plain[line]) != 1) return state.SkipWithError("not drawn");
    }
  t.setTextAlign(Mtx().zdc, 0x0101);
  state.SetItemsProcessed(state.iterations());
}

void PangoDraw(benchmark::State &state, const Sample &s) {
  Pango p;
  for (auto _ : state) PangoDrawOnce(p, s);
  cairo_surface_flush(p.surface);
  state.SetItemsProcessed(state.iterations());
}

void Register() {
  for (const Sample &s : kSamples) {
    const std::string name = s.name;
    benchmark::RegisterBenchmark(("BM_MtxGetTextBounds/warm/" + name).c_str(), MtxBounds, s)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_PangoGetExtents/warm/" + name).c_str(), PangoExtents, s)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_MtxTextOut/warm/" + name).c_str(), MtxDraw, s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_ImaTextOut/warm/" + name).c_str(), ImaDraw, s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_PangoShowLayout/warm/" + name).c_str(), PangoDraw, s)
        ->Unit(benchmark::kMicrosecond);
  }
}

constexpr const char *kBoundsWarm = "MTX_GETTEXTBOUNDS / pango_layout_get_extents, warm (goal: at most 1)";
constexpr const char *kDrawWarm = "MTX_TEXTOUT / pango_cairo_show_layout, warm (goal: within 2)";

// Prints each ratio math text / peer when all ran.
class RatioReporter : public TimeKeepingReporter {
 public:
  void Ratios() const {
    struct Pair {
      std::string ours, peer, what;
    } pairs[] = {
        {"BM_MtxGetTextBounds/warm/", "BM_PangoGetExtents/warm/", kBoundsWarm},
        {"BM_MtxTextOut/warm/", "BM_PangoShowLayout/warm/", kDrawWarm},
        {"BM_ImaTextOut/warm/", "BM_PangoShowLayout/warm/",
         "ImaTextOut of the plain lines / pango_cairo_show_layout, warm"},
        {"BM_MtxTextOut/warm/", "BM_ImaTextOut/warm/", "MTX_TEXTOUT / ImaTextOut of the plain lines, warm"},
    };
    for (const Sample &s : kSamples)
      for (const Pair &p : pairs) {
        const double ours = Time(p.ours + s.name), peer = Time(p.peer + s.name);
        if (ours > 0 && peer > 0) printf("ratio %s, %s: %.2f\n", s.name, p.what.c_str(), ours / peer);
      }
  }
};

// Math text's and Pango's work in turn, each sample's warm rounds (`reps`
// times the work a round) on the warm surfaces, then its cold rounds (the
// work once after each side's first-use preparation) on the cold ones.
void PrintAlternated() {
  auto print = [](const Sample &s, const char *what, const AlternatedRatio &r) {
    printf("alternated %s, %s: %.2f (quartiles %.2f-%.2f)\n", s.name, what, r.median, r.low, r.high);
  };
  gMath.reset();
  if (!Mtx().ok()) return;
  for (const Sample &s : kSamples) {
    Pango p;
    auto repeat = [](int reps, auto &&work) {
      return [reps, &work](int) {
        for (int i = 0; i < reps; ++i) work();
      };
    };
    auto mtxBounds = [&] { MtxBoundsOnce(s); };
    auto pangoBounds = [&] { PangoExtentsOnce(p, s); };
    auto mtxDraw = [&] { MtxDrawOnce(s); };
    auto pangoDraw = [&] { PangoDrawOnce(p, s); };
    mtxBounds(), pangoBounds(), mtxDraw(), pangoDraw();
    print(s, kBoundsWarm, Alternate(31, repeat(50, mtxBounds), repeat(50, pangoBounds)));
    print(s, kDrawWarm, Alternate(31, repeat(50, mtxDraw), repeat(50, pangoDraw)));
  }
  for (const Sample &s : kSamples) {
    Pango p(kColdWidth, kColdHeight);
    auto prepare = [&p](int) {
      const float height = ColdHeight();
      if (!MtxCold(height)) abort();
      p.SetHeight(height);
    };
    print(s, "MTX_GETTEXTBOUNDS / pango_layout_get_extents, cold (a first text at a new height)",
          AlternatePrepared(
              21, prepare, [&](int) { MtxBoundsOnce(s); }, [&](int) { PangoExtentsOnce(p, s); }));
    print(s, "MTX_TEXTOUT / pango_cairo_show_layout, cold (a first text at a new height)",
          AlternatePrepared(
              21, prepare, [&](int) { MtxDrawOnce(s); }, [&](int) { PangoDrawOnce(p, s); }));
    cairo_surface_flush(p.surface);
  }
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  Register();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Ratios();
  PrintAlternated();
  gMath.reset();
  benchmark::Shutdown();
  return 0;
}
