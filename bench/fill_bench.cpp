// The imaging system's world polygons, clipped polygons and dashed
// polylines drawn through the native output processor into a 512 x 512
// bitmap, beside cairo's image surface of the same size filling the same
// polygons and stroking the same dashed lines, without antialiasing; and
// the library's pipeline alone (transform, clipping, dashing) on a
// processor that only counts the points it is given. At the end it prints
// the ratio imaging / cairo of each pair and the pipeline's share, and
// the same ratios from rounds of either side run in turn (Alternate).
//
// The platform keeps the pixels of small polygons it has filled before
// (a polygon met again, moved by whole pixels); cairo keeps nothing of a
// path. Cold: 20,000 polygons of as many shapes, so that none is kept.
// Warm: 20,000 polygons of 64 shapes, each moved by whole pixels, as a
// text's glyphs are, so that all but the first of each are kept. Dashed
// polylines are not kept by either side.
//
//   build-bench/bench/fill_bench

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdio.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "alternate.h"
#include "draw.h"
#include "timekeeping.h"
#include "win/win.h"
#include "zrmem/zrmem.h"

namespace {

constexpr int kSize = 512;
constexpr int kPolygons = 20000;
constexpr int kPolygonPoints = 6;
constexpr int kLines = 5000;
constexpr int kLinePoints = 8;
constexpr float kDash[2] = {6, 3};
const float kClip[4] = {64, 448, 448, 64};  // left, top, right, bottom

// Polygons within 40-unit boxes over the whole surface, so that clipping
// keeps some whole, cuts some and drops the rest.
std::vector<float> Polygons() {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> at(0, kSize - 41), near(0, 40);
  std::vector<float> p;
  for (int i = 0; i < kPolygons; ++i) {
    const float x = at(random), y = at(random);
    for (int k = 0; k < kPolygonPoints; ++k) p.push_back(x + near(random)), p.push_back(y + near(random));
  }
  return p;
}

std::vector<float> Lines() {
  std::mt19937 random(12);
  std::uniform_real_distribution<float> at(20, kSize - 21), step(-20, 20);
  std::vector<float> p;
  for (int i = 0; i < kLines; ++i) {
    float x = at(random), y = at(random);
    for (int k = 0; k < kLinePoints; ++k) {
      p.push_back(x), p.push_back(y);
      x = std::clamp(x + step(random), 0.0f, kSize - 1.0f);
      y = std::clamp(y + step(random), 0.0f, kSize - 1.0f);
    }
  }
  return p;
}

// The same count of polygons of kShapes shapes, each placed at whole units.
constexpr int kShapes = 64;
std::vector<float> RepeatedPolygons() {
  std::mt19937 random(13);
  std::uniform_real_distribution<float> near(0, 40);
  std::uniform_int_distribution<int> at(0, kSize - 41);
  std::vector<float> shapes;
  for (int i = 0; i < kShapes * kPolygonPoints; ++i) shapes.push_back(near(random)), shapes.push_back(near(random));
  std::vector<float> p;
  for (int i = 0; i < kPolygons; ++i) {
    const float x = static_cast<float>(at(random)), y = static_cast<float>(at(random));
    const float *shape = &shapes[2 * kPolygonPoints * static_cast<size_t>(i % kShapes)];
    for (int k = 0; k < kPolygonPoints; ++k) p.push_back(x + shape[2 * k]), p.push_back(y + shape[2 * k + 1]);
  }
  return p;
}

const std::vector<float> &PolygonData(bool repeated = false) {
  static const std::vector<float> p = Polygons(), r = RepeatedPolygons();
  return repeated ? r : p;
}
const std::vector<float> &LineData() {
  static const std::vector<float> p = Lines();
  return p;
}

// A device context of the library's own record, without an instance table
// entry: its processor table, output device context, identity transform
// and the one user style {6, 3}.
struct Context {
  explicit Context(const ZRO_TABLE &table, HODC odc) {
    zdc.magic = ima::kZdcMagic;
    zdc.instance = &instance;
    zdc.table = table;
    zdc.odc = odc;
    zdc.lineStyleScale = 1;
    zdc.lineEndSize = 1;
    zdc.dash.x = zdc.dash.y = 0x7FFFFFFF;
    ImaIdentity3D(zdc.matrix);
    style.count = 2;
    style.lengths[0] = kDash[0], style.lengths[1] = kDash[1];
    instance.lineStyles = &style;
    instance.lineStyleCount = instance.lineStyleCapacity = 1;
  }
  ~Context() {
    ima::FreeClipChain(zdc.clip);
    if (zdc.points) MemFree(zdc.points);
  }
  void Clip(bool on) {
    ima::FreeClipChain(zdc.clip);
    zdc.clip = nullptr;
    if (on && ima::BuildClipChain(kClip, &zdc.clip)) memcpy(zdc.clipRect, kClip, sizeof kClip);
  }
  void Dashed(bool on) { zdc.userStyle = on ? 1000 : 0; }
  ima::ImaInstance instance{};
  LineStyleDef style{};
  ima::Zdc zdc{};
};

// The native processor, loaded by name, with a bitmap device context.
class Native {
 public:
  Native() {
    module_ = LoadLibrary(ZRBENCH_BIN_DIR "/zrogdi32.so");
    auto info = module_ ? reinterpret_cast<InfoExportProc>(GetProcAddress(module_, "ZRO_INFO")) : nullptr;
    ModuleInfo mi{};
    mi.versionAsked = ZRO_VERSION;
    if (info == nullptr || info(&mi, &t_) != 1) return;
    CallerInfo caller{};
    caller.version = ZRO_VERSION;
    caller.appName = "Bench";
    instance_ = t_.createInstance(&caller);
    ZRO_TABLE copy = t_;
    screen_ = t_.createWindowODC(instance_, nullptr, &kImaTable, &copy);
    copy = t_;
    odc_ = t_.createBitmapODC(instance_, screen_, &kImaTable, &copy);
    table_ = copy;
    dc_ = t_.getDC(odc_);
    bitmap_ = CreateCompatibleBitmap(t_.getDC(screen_), kSize, kSize);
    old_ = SelectObject(dc_, bitmap_);
    t_.setBrushColor(odc_, RGB(40, 120, 200));
    context = new Context(table_, odc_);
  }
  ~Native() {
    delete context;
    if (dc_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (odc_) t_.deleteODC(odc_);
    if (screen_) t_.deleteODC(screen_);
    if (instance_) t_.destroyInstance(instance_);
    if (module_) FreeLibrary(module_);
  }
  void Clear() { PatBlt(dc_, 0, 0, kSize, kSize, WHITENESS); }
  bool ok() const { return context != nullptr && dc_ != nullptr; }
  Context *context = nullptr;

 private:
  HMODULE module_ = nullptr;
  ZRO_TABLE t_{}, table_{};
  void *instance_ = nullptr;
  HODC screen_ = nullptr, odc_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

Native &Gdi() {
  static Native native;
  return native;
}

// A processor that only counts the points it is given.
long long gCounted = 0;
int WINAPI CountPoints(HODC, const POINT *, int count) {
  gCounted += count;
  return 1;
}
LONG WINAPI NoCaps(HODC, int) { return 0; }
ZRO_TABLE CountingTable() {
  ZRO_TABLE table{};
  table.polyline = CountPoints;
  table.polygon = CountPoints;
  table.getOutputCaps = NoCaps;
  return table;
}
Context &Counting() {
  static Context context(CountingTable(), nullptr);
  return context;
}

void DrawPolygons(Context &c, bool clip, bool repeated = false) {
  c.Clip(clip);
  const std::vector<float> &p = PolygonData(repeated);
  for (int i = 0; i < kPolygons; ++i)
    ima::PolygonWorld(&c.zdc, p.data() + 2 * kPolygonPoints * static_cast<size_t>(i), kPolygonPoints);
}

void DrawDashed(Context &c) {
  c.Clip(false);
  c.Dashed(true);
  const std::vector<float> &p = LineData();
  for (int i = 0; i < kLines; ++i)
    ima::PolylineWorld(&c.zdc, p.data() + 2 * kLinePoints * static_cast<size_t>(i), kLinePoints);
  c.Dashed(false);
}

// The kinds of work: filled polygons (cold, then warm), clipped, dashed.
enum Kind { kFilled, kFilledRepeated, kClipped, kDashed };
int Shapes(Kind kind) { return kind == kDashed ? kLines : kPolygons; }

void ImagingOnce(Context &c, Kind kind) {
  kind == kDashed ? DrawDashed(c) : DrawPolygons(c, kind == kClipped, kind == kFilledRepeated);
}

template <Kind kKind>
void BM_Imaging(benchmark::State &state) {
  Native &gdi = Gdi();
  if (!gdi.ok()) return state.SkipWithError("zrogdi32 does not load");
  for (auto _ : state) {
    gdi.Clear();
    ImagingOnce(*gdi.context, kKind);
  }
  state.SetItemsProcessed(state.iterations() * Shapes(kKind));
}

template <Kind kKind>
void BM_Pipeline(benchmark::State &state) {
  for (auto _ : state) {
    gCounted = 0;
    ImagingOnce(Counting(), kKind);
    benchmark::DoNotOptimize(gCounted);
  }
  state.SetItemsProcessed(state.iterations() * Shapes(kKind));
}

// Cairo's image surface of the same size, and the same work on it.
struct Cairo {
  Cairo() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_width(cr, 1);
  }
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void Draw(Kind kind);
  cairo_surface_t *surface;
  cairo_t *cr;
};

void Cairo::Draw(Kind kind) {
  const double dash[2] = {kDash[0], kDash[1]};
  const std::vector<float> &p = kind == kDashed ? LineData() : PolygonData(kind == kFilledRepeated);
  const int shapes = Shapes(kind), n = kind == kDashed ? kLinePoints : kPolygonPoints;
  {
    cairo_reset_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (kind == kClipped) {
      cairo_rectangle(cr, kClip[0], kClip[3], kClip[2] - kClip[0], kClip[1] - kClip[3]);
      cairo_clip(cr);
    }
    cairo_set_dash(cr, dash, kind == kDashed ? 2 : 0, 0);
    for (int i = 0; i < shapes; ++i) {
      const float *s = p.data() + 2 * static_cast<size_t>(n) * i;
      cairo_move_to(cr, s[0], s[1]);
      for (int k = 1; k < n; ++k) cairo_line_to(cr, s[2 * k], s[2 * k + 1]);
      if (kind == kDashed) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
      } else {
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.78, 0.47, 0.16);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
      }
    }
    cairo_surface_flush(surface);
  }
}

template <Kind kKind>
void BM_Cairo(benchmark::State &state) {
  Cairo c;
  for (auto _ : state) c.Draw(kKind);
  state.SetItemsProcessed(state.iterations() * Shapes(kKind));
}

BENCHMARK(BM_Imaging<kFilled>)->Name("Imaging/FilledPolygons/cold")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo<kFilled>)->Name("Cairo/FilledPolygons/cold")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline<kFilled>)->Name("Pipeline/FilledPolygons/cold")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Imaging<kFilledRepeated>)->Name("Imaging/FilledPolygons/warm")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo<kFilledRepeated>)->Name("Cairo/FilledPolygons/warm")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline<kFilledRepeated>)->Name("Pipeline/FilledPolygons/warm")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Imaging<kClipped>)->Name("Imaging/ClippedPolygons/cold")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo<kClipped>)->Name("Cairo/ClippedPolygons/cold")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline<kClipped>)->Name("Pipeline/ClippedPolygons/cold")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Imaging<kDashed>)->Name("Imaging/DashedPolylines")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo<kDashed>)->Name("Cairo/DashedPolylines")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipeline<kDashed>)->Name("Pipeline/DashedPolylines")->Unit(benchmark::kMillisecond);

const char *const kWorks[] = {"FilledPolygons/cold", "FilledPolygons/warm", "ClippedPolygons/cold", "DashedPolylines"};

class Ratios : public TimeKeepingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char *work : kWorks) {
      const std::string w = work;
      const double ours = Time("Imaging/" + w), theirs = Time("Cairo/" + w), alone = Time("Pipeline/" + w);
      if (ours > 0 && theirs > 0)
        printf("%-20s imaging / cairo = %.2f; the pipeline alone is %.0f%% of the imaging time\n", work, ours / theirs,
               100 * alone / ours);
    }
  }
};

// Each work of imaging's and cairo's in turn, once a round, after a pass
// of each: a warm round finds the shapes its pass kept.
void PrintAlternated() {
  Native &gdi = Gdi();
  if (!gdi.ok()) return;
  Cairo c;
  for (int k = kFilled; k <= kDashed; ++k) {
    const Kind kind = static_cast<Kind>(k);
    auto ours = [&](int) {
      gdi.Clear();
      ImagingOnce(*gdi.context, kind);
    };
    auto theirs = [&](int) { c.Draw(kind); };
    ours(0), theirs(0);
    const AlternatedRatio r = Alternate(15, ours, theirs);
    printf("alternated %-20s imaging / cairo = %.2f (quartiles %.2f-%.2f)\n", kWorks[k], r.median, r.low, r.high);
  }
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  Ratios reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintAlternated();
  benchmark::Shutdown();
  return 0;
}
