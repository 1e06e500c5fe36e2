// The native output processor's own cost: 10^5 filled polygons and 10^5
// polylines through zrogdi32's table (loaded by name, as the imaging system
// does) beside the same GDI calls made directly on the stand-in, into a
// bitmap device context and into a metafile. The pen and brush change
// every 100 shapes on both sides; each shape lies within a 32-pixel box. At the end it prints the ratio
// processor / direct of each pair, from the fastest passes and from rounds
// of either side run in turn (Alternate).
//
// Under both sides the platform keeps the pixels of small polygons it has
// filled before (a polygon met again, moved by whole pixels). Cold: every
// polygon of its own shape, none kept. Warm: the polygons of 64 shapes,
// each moved by whole pixels, as a text's glyphs are. Polylines and
// metafiles are not kept.
//
//   build-bench/bench/gdi_processor_bench   (or build-bench/bin/...)

#include <benchmark/benchmark.h>
#include <stdio.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alternate.h"
#include "win/win.h"
#include "zro.h"

namespace {

constexpr int kShapes = 100000;
constexpr int kSize = 512;
constexpr int kPoints = 6;
constexpr int kChangeEvery = 100;

// Shapes of a drawing: each within a 32-pixel box somewhere on the bitmap,
// of its own shape, or (`repeated`) of one of 64 shapes.
std::vector<POINT> Points(bool repeated) {
  constexpr size_t kRepeatedShapes = 64;
  std::mt19937 random(7);
  std::uniform_int_distribution<LONG> at(0, kSize - 33), near(0, 32);
  std::mt19937 shapesRandom(8);
  std::vector<POINT> shapes(kRepeatedShapes * kPoints);
  for (POINT &point : shapes) point = POINT{near(shapesRandom), near(shapesRandom)};
  std::vector<POINT> p(static_cast<size_t>(kShapes) * kPoints);
  for (size_t i = 0; i < p.size(); i += kPoints) {
    POINT base{at(random), at(random)};
    const POINT *shape = &shapes[(i / kPoints) % kRepeatedShapes * kPoints];
    for (int k = 0; k < kPoints; ++k)
      p[i + static_cast<size_t>(k)] = repeated ? POINT{base.x + shape[k].x, base.y + shape[k].y}
                                               : POINT{base.x + near(random), base.y + near(random)};
  }
  return p;
}

COLORREF Colour(int i) { return RGB(i * 37 % 256, i * 91 % 256, i * 13 % 256); }

// Seconds of one pass of each benchmark, the fastest one kept.
std::map<std::string, double> &Best() {
  static std::map<std::string, double> best;
  return best;
}

class Processor {
 public:
  Processor() {
    module_ = LoadLibrary(ZRBENCH_BIN_DIR "/zrogdi32.so");
    auto info = module_ ? reinterpret_cast<InfoExportProc>(GetProcAddress(module_, "ZRO_INFO")) : nullptr;
    ModuleInfo mi{};
    mi.versionAsked = ZRO_VERSION;
    if (info == nullptr || info(&mi, &t) != 1) return;
    CallerInfo caller{};
    caller.version = ZRO_VERSION;
    caller.appName = "Bench";
    instance = t.createInstance(&caller);
    copy = t;
  }
  ~Processor() {
    if (instance) t.destroyInstance(instance);
    if (module_) FreeLibrary(module_);
  }
  ZRO_TABLE t{};
  ZRO_TABLE copy{};
  void *instance = nullptr;

 private:
  HMODULE module_ = nullptr;
};

Processor &Gdi() {
  static Processor p;
  return p;
}

enum Target { kBitmap, kMetafile };
enum Shape { kPolygon, kPolyline };

// A target device context made by the processor (bitmap or metafile), or
// the same made directly.
struct Surface {
  HODC screen = nullptr, odc = nullptr;
  HDC dc = nullptr, screenDc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  Target target;
  bool processor;

  Surface(Target t, bool viaProcessor) : target(t), processor(viaProcessor) {
    Processor &p = Gdi();
    if (processor) {
      if (target == kBitmap) {
        screen = p.t.createWindowODC(p.instance, nullptr, nullptr, &p.copy);
        odc = p.t.createBitmapODC(p.instance, screen, nullptr, &p.copy);
      } else {
        odc = p.t.createMetafileODC(p.instance, nullptr, &p.copy);
      }
      dc = p.t.getDC(odc);
    } else if (target == kBitmap) {
      screenDc = GetDC(nullptr);
      dc = CreateCompatibleDC(screenDc);
    } else {
      dc = CreateMetaFile(nullptr);
    }
    if (target == kBitmap) {
      HDC ref = processor ? p.t.getDC(screen) : screenDc;
      bitmap = CreateCompatibleBitmap(ref, kSize, kSize);
      oldBitmap = SelectObject(dc, bitmap);
    }
  }
  ~Surface() {
    Processor &p = Gdi();
    if (bitmap) SelectObject(dc, oldBitmap);
    if (processor) {
      LONG_PTR r = p.t.deleteODC(odc);
      if (target == kMetafile && r) DeleteMetaFile(reinterpret_cast<HMETAFILE>(r));
      if (screen) p.t.deleteODC(screen);
    } else if (target == kBitmap) {
      DeleteDC(dc);
      ReleaseDC(nullptr, screenDc);
    } else {
      DeleteMetaFile(CloseMetaFile(dc));
    }
    if (bitmap) DeleteObject(bitmap);
  }
};

void ThroughProcessor(const Surface &s, Shape shape, const std::vector<POINT> &points) {
  const ZRO_TABLE &t = Gdi().t;
  for (int i = 0; i < kShapes; ++i) {
    if (i % kChangeEvery == 0) {
      t.setPenColor(s.odc, Colour(i));
      t.setBrushColor(s.odc, Colour(i + 1));
    }
    const POINT *p = &points[static_cast<size_t>(i) * kPoints];
    if (shape == kPolygon)
      t.polygon(s.odc, p, kPoints);
    else
      t.polyline(s.odc, p, kPoints);
  }
}

// The calls the processor makes, made directly: the same pen and brush
// changes, and on a device the polyline's last segment apart, one pixel on.
void Direct(const Surface &s, Shape shape, const std::vector<POINT> &points) {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  bool device = s.target == kBitmap;
  for (int i = 0; i < kShapes; ++i) {
    if (i % kChangeEvery == 0) {
      HPEN newPen = CreatePen(PS_SOLID, 0, Colour(i));
      SelectObject(s.dc, newPen);
      if (pen) DeleteObject(pen);
      pen = newPen;
      HBRUSH newBrush = CreateSolidBrush(Colour(i + 1));
      if (device) SetBrushOrgEx(s.dc, 0, 0, nullptr);
      SelectObject(s.dc, newBrush);
      if (brush) DeleteObject(brush);
      brush = newBrush;
    }
    const POINT *p = &points[static_cast<size_t>(i) * kPoints];
    if (shape == kPolygon) {
      Polygon(s.dc, p, kPoints);
    } else if (!device) {
      Polyline(s.dc, p, kPoints);
    } else {
      Polyline(s.dc, p, kPoints - 1);
      POINT segment[2] = {p[kPoints - 2], p[kPoints - 1]};
      LPtoDP(s.dc, segment, 2);
      LONG dx = segment[1].x - segment[0].x, dy = segment[1].y - segment[0].y;
      LONG sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
      LONG ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
      if (ay > ax) {
        segment[1].y += sy;
        if (2 * ax > ay) segment[1].x += sx;
      } else {
        segment[1].x += sx;
        if (2 * ay > ax) segment[1].y += sy;
      }
      DPtoLP(s.dc, segment, 2);
      Polyline(s.dc, segment, 2);
    }
  }
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

void Run(benchmark::State &state, const std::string &name, Target target, Shape shape, bool repeated, bool processor) {
  if (Gdi().instance == nullptr) {
    state.SkipWithError("zrogdi32 does not load");
    return;
  }
  static const std::vector<POINT> own = Points(false), kept = Points(true);
  const std::vector<POINT> &points = repeated ? kept : own;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Surface s(target, processor);
      state.ResumeTiming();
      auto start = std::chrono::steady_clock::now();
      if (processor)
        ThroughProcessor(s, shape, points);
      else
        Direct(s, shape, points);
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      auto it = Best().find(name);
      if (it == Best().end() || seconds < it->second) Best()[name] = seconds;
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

// The processor's pass and the direct one in turn, each on a surface made
// before the round (untimed).
AlternatedRatio Alternated(Target target, Shape shape, bool repeated) {
  static const std::vector<POINT> own = Points(false), kept = Points(true);
  const std::vector<POINT> &points = repeated ? kept : own;
  std::unique_ptr<Surface> viaProcessor, direct;
  const AlternatedRatio r = AlternatePrepared(
      15,
      [&](int) {
        viaProcessor.reset();
        direct.reset();
        viaProcessor = std::make_unique<Surface>(target, true);
        direct = std::make_unique<Surface>(target, false);
      },
      [&](int) { ThroughProcessor(*viaProcessor, shape, points); }, [&](int) { Direct(*direct, shape, points); });
  return r;
}

}  // namespace

int main(int argc, char **argv) {
  struct Pair {
    const char *name;
    Target target;
    Shape shape;
    bool repeated;
  };
  const Pair pairs[] = {{"polygons/bitmap/cold", kBitmap, kPolygon, false},
                        {"polygons/bitmap/warm", kBitmap, kPolygon, true},
                        {"polylines/bitmap", kBitmap, kPolyline, false},
                        {"polygons/metafile", kMetafile, kPolygon, false},
                        {"polylines/metafile", kMetafile, kPolyline, false}};
  for (const Pair &p : pairs) {
    std::string processor = std::string("zrogdi32/") + p.name, direct = std::string("direct_gdi/") + p.name;
    benchmark::RegisterBenchmark(processor.c_str(), Run, processor, p.target, p.shape, p.repeated, true)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(direct.c_str(), Run, direct, p.target, p.shape, p.repeated, false)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printf("\nprocessor / direct, fastest pass of %d shapes:\n", kShapes);
  for (const Pair &p : pairs) {
    auto a = Best().find(std::string("zrogdi32/") + p.name), b = Best().find(std::string("direct_gdi/") + p.name);
    if (a != Best().end() && b != Best().end() && b->second > 0)
      printf("  %-20s %.3f s / %.3f s = %.2fx\n", p.name, a->second, b->second, a->second / b->second);
  }
  if (Gdi().instance == nullptr) return 0;
  for (const Pair &p : pairs) {
    const AlternatedRatio r = Alternated(p.target, p.shape, p.repeated);
    printf("alternated processor / direct, %s: %.2f (quartiles %.2f-%.2f)\n", p.name, r.median, r.low, r.high);
  }
  return 0;
}
