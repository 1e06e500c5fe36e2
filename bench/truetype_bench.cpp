// TrueType glyphs through the typeface manager and the TrueType engine,
// made first and taken from the glyph cache, beside FreeType making the
// same glyphs of the same font at the same size directly. The ratios are
// printed at the end, and those of cold bitmaps from rounds of ours and
// FreeType's run in turn (Alternate), in processor and in wall time.
//
// Two caches lie under a first render of bitmaps: the platform keeps the
// glyph images it rasterised for the whole process, and the typeface
// manager keeps the glyphs it was given. Cold: each round at a size not
// drawn for a long while (a user's first page), so the platform rasterises
// every glyph. Warm: each round at the one size, the platform's images
// kept from the rounds before, the manager's cache empty. Cached: from the
// manager's cache. Outlines are not kept below the manager: their first
// render is cold.

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "alternate.h"
#include "win/test.h"
#include "win/win.h"
#include "zrtype.h"

namespace {

constexpr const char *kFonts = "/usr/share/fonts/truetype/dejavu";
constexpr const char *kFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPixels = 24;  // the cell height of the bitmaps
constexpr WORD kFirst = 33, kLast = 126;
constexpr int kGlyphs = kLast - kFirst + 1;

// The cell heights that cold rounds take in turn. The platform keeps at
// most 4,096 glyph images and drops them all when full: more sizes than
// that holds of these glyphs (and kPixels not among them) mean each size
// comes round again after its images have gone.
constexpr int kColdLow = 12, kColdSizes = 50;
static_assert(kColdSizes * kGlyphs > 4096 + kGlyphs && kPixels < kColdLow + kColdSizes);
int ColdSize(int n) {
  const int h = kColdLow + n % kColdSizes;
  return h >= kPixels ? h + 1 : h;  // kPixels is the warm size
}

struct Session {
  HMODULE module = nullptr;
  ZRT_TABLE t{};
  std::string dir, profile;
  WORD face = ZRT_NOMATCH;
  float aspect = 1;
  void *keeper = nullptr;  // keeps the engine's faces and metric tables

  Session() {
    ZrTestSetFontDirectory(kFonts);
    char pattern[] = "/tmp/zrbench.XXXXXX";
    dir = mkdtemp(pattern);
    profile = dir + "/bench.ini";
    WritePrivateProfileString("Font Engines", "TrueType", "ZFETTP32.DLL", profile.c_str());
    module = LoadLibrary(ZRBENCH_BIN_DIR "/ZRTYPE32.DLL");
    auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRT_INFO"));
    ModuleInfo mi{};
    mi.versionAsked = ZRT_VERSION;
    if (info == nullptr || !info(&mi, &t)) abort();
    void *instance = Open();
    std::vector<TypefaceRecord> faces(t.getTypefaces(instance, nullptr) / 64);
    t.getTypefaces(instance, faces.data());
    for (const TypefaceRecord &f : faces)
      if (strcmp(f.name, "DejaVu Sans") == 0 && f.style == 0xD104) face = f.index, aspect = f.aspect;
    keeper = instance;
    if (face == ZRT_NOMATCH) abort();
    CharMetrics unused;
    t.getCharMetrics(keeper, face, 'A', &unused);
  }
  ~Session() {
    t.destroyInstance(keeper);
    FreeLibrary(module);
    std::string command = "rm -rf '" + dir + "'";
    if (system(command.c_str()) != 0) abort();
  }
  void *Open() {
    CallerInfo caller{};
    caller.version = 1;
    caller.appName = "Bench";
    caller.profilePath = profile.c_str();
    void *instance = t.createInstance(&caller);
    // Typeface indices are valid once a listing has built the list.
    if (instance == nullptr || t.getTypefaces(instance, nullptr) == 0) abort();
    return instance;
  }
  void *Context(void *instance, bool bitmaps, int pixels = kPixels) const {
    FontRequest rq{};
    rq.typeface = face;
    if (bitmaps) {
      rq.height = pixels;
      rq.width = static_cast<LONG>(pixels / aspect + 0.5f);
    }
    void *context = t.openFontContext(instance, &rq);
    if (context == nullptr) abort();
    return context;
  }
};

Session &Shared() {
  static Session s;
  return s;
}

// The imaging system's pattern: size, then data, for each character.
void Fetch(GetGlyphProc slot, void *context, WORD code, std::vector<BYTE> &buffer) {
  DWORD size = slot(context, code, nullptr);
  buffer.resize(size >> 16);
  benchmark::DoNotOptimize(slot(context, code, buffer.data()));
}

// The cold sizes taken so far in this process.
int gColdRounds = 0;

// A fresh instance per round has empty caches: every glyph is rendered.
// The face's metric table, measured once per process life of the face
// list, stays with the session's first instance. Bitmaps at kPixels
// (warm), or at the next cold size.
void FirstRender(benchmark::State &state, bool bitmaps, bool cold) {
  Session &s = Shared();
  std::vector<BYTE> buffer;
  GetGlyphProc slot = bitmaps ? s.t.getGlyphBitmap : s.t.getGlyphOutline;
  for (auto _ : state) {
    state.PauseTiming();
    void *instance = s.Open();
    void *context = s.Context(instance, bitmaps, cold ? ColdSize(gColdRounds++) : kPixels);
    state.ResumeTiming();
    for (WORD c = kFirst; c <= kLast; ++c) Fetch(slot, context, c, buffer);
    state.PauseTiming();
    s.t.closeFontContext(context);
    s.t.destroyInstance(instance);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}

// Instances with a bitmap context each, made and dropped outside the
// time of a cold round, as FirstRender makes them.
struct ColdContexts {
  std::vector<std::pair<void *, void *>> open;  // instance, context
  void Make(int pixels) {
    Session &s = Shared();
    void *instance = s.Open();
    open.emplace_back(instance, s.Context(instance, true, pixels));
  }
  void Drop() {
    Session &s = Shared();
    for (auto &[instance, context] : open) {
      s.t.closeFontContext(context);
      s.t.destroyInstance(instance);
    }
    open.clear();
  }
  void Render() const {
    static std::vector<BYTE> buffer;
    for (const auto &[instance, context] : open)
      for (WORD c = kFirst; c <= kLast; ++c) Fetch(Shared().t.getGlyphBitmap, context, c, buffer);
  }
};

void Cached(benchmark::State &state, bool bitmaps) {
  Session &s = Shared();
  std::vector<BYTE> buffer;
  GetGlyphProc slot = bitmaps ? s.t.getGlyphBitmap : s.t.getGlyphOutline;
  void *instance = s.Open();
  void *context = s.Context(instance, bitmaps);
  for (WORD c = kFirst; c <= kLast; ++c) Fetch(slot, context, c, buffer);
  for (auto _ : state)
    for (WORD c = kFirst; c <= kLast; ++c) Fetch(slot, context, c, buffer);
  state.SetItemsProcessed(state.iterations() * kGlyphs);
  s.t.closeFontContext(context);
  s.t.destroyInstance(instance);
}

void BM_BitmapFirstRenderCold(benchmark::State &state) { FirstRender(state, true, true); }
void BM_BitmapFirstRenderWarm(benchmark::State &state) { FirstRender(state, true, false); }
void BM_BitmapCached(benchmark::State &state) { Cached(state, true); }
void BM_OutlineFirstRender(benchmark::State &state) { FirstRender(state, false, true); }
void BM_OutlineCached(benchmark::State &state) { Cached(state, false); }
BENCHMARK(BM_BitmapFirstRenderCold)->Name("BM_BitmapFirstRender/cold");
BENCHMARK(BM_BitmapFirstRenderWarm)->Name("BM_BitmapFirstRender/warm");
BENCHMARK(BM_BitmapCached)->Name("BM_BitmapCached/warm");
BENCHMARK(BM_OutlineFirstRender)->Name("BM_OutlineFirstRender/cold");
BENCHMARK(BM_OutlineCached)->Name("BM_OutlineCached/warm");

// FreeType on the same file: one-bit bitmaps at the same em size, of the
// unhinted outline as the platform rasterises it (the same pixels, so the
// same work: FreeType's hinting would be work ours does not do), and
// outlines at the same size walked point by point.
struct FreeType {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  FreeType() {
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kFile, 0, &face)) abort();
  }
  ~FreeType() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
};

// The engine's cell height of `pixels` is an em of pixels x em / cell.
void SetCellHeight(FreeType &ft, int pixels) {
  FT_Set_Pixel_Sizes(ft.face, 0, pixels * ft.face->units_per_EM / (ft.face->ascender - ft.face->descender));
}

void MonoBitmaps(FreeType &ft) {
  for (WORD c = kFirst; c <= kLast; ++c) {
    FT_Load_Char(ft.face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    benchmark::DoNotOptimize(ft.face->glyph->bitmap.buffer);
  }
}

// FreeType keeps no glyphs: at one size every round, or at the cold
// rounds' sizes, a size set each round.
void FreeTypeMono(benchmark::State &state, bool cold) {
  FreeType ft;
  SetCellHeight(ft, kPixels);
  int n = 0;
  for (auto _ : state) {
    if (cold) SetCellHeight(ft, ColdSize(n++));
    MonoBitmaps(ft);
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
void BM_FreeTypeMonoBitmap(benchmark::State &state) { FreeTypeMono(state, false); }
void BM_FreeTypeMonoBitmapNewSizes(benchmark::State &state) { FreeTypeMono(state, true); }
BENCHMARK(BM_FreeTypeMonoBitmap)->Name("BM_FreeTypeMonoBitmap/oneSize");
BENCHMARK(BM_FreeTypeMonoBitmapNewSizes)->Name("BM_FreeTypeMonoBitmap/newSizes");

int MoveTo(const FT_Vector *to, void *user) {
  static_cast<std::vector<FT_Vector> *>(user)->push_back(*to);
  return 0;
}
int LineTo(const FT_Vector *to, void *user) { return MoveTo(to, user); }
int ConicTo(const FT_Vector *control, const FT_Vector *to, void *user) {
  MoveTo(control, user);
  return MoveTo(to, user);
}
int CubicTo(const FT_Vector *, const FT_Vector *, const FT_Vector *to, void *user) { return MoveTo(to, user); }

// The engine's outlines are at the em size of a font whose cell height is
// the em: as many pixels to the em as design units, over the cell.
void BM_FreeTypeOutline(benchmark::State &state) {
  FreeType ft;
  const long em = ft.face->units_per_EM;
  FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(em * em / (ft.face->ascender - ft.face->descender)));
  FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  std::vector<FT_Vector> points;
  for (auto _ : state)
    for (WORD c = kFirst; c <= kLast; ++c) {
      FT_Load_Char(ft.face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
      points.clear();
      FT_Outline_Decompose(&ft.face->glyph->outline, &funcs, &points);
      benchmark::DoNotOptimize(points.data());
    }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_FreeTypeOutline);

// Keeps each run's processor time per glyph for the ratios (the wall
// clock of a shared machine says more about the other processes).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.iterations > 0) perGlyph[r.benchmark_name()] = r.GetAdjustedCPUTime() / kGlyphs;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> perGlyph;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto &t = reporter.perGlyph;
  auto ratio = [&](const char *a, const char *b) {
    if (t.count(a) && t.count(b) && t[b] > 0) printf("  %-28s / %-31s %7.2f\n", a, b, t[a] / t[b]);
  };
  printf("\nTime per glyph, ours over FreeType's (first renders: goal at most 2):\n");
  printf(" cold (bitmaps at a new size each round, outlines never kept):\n");
  ratio("BM_BitmapFirstRender/cold", "BM_FreeTypeMonoBitmap/newSizes");
  ratio("BM_OutlineFirstRender/cold", "BM_FreeTypeOutline");
  printf(" warm (bitmaps at one size, the platform's glyph images kept):\n");
  ratio("BM_BitmapFirstRender/warm", "BM_FreeTypeMonoBitmap/oneSize");
  printf("FreeType's first render over our cached glyph (warm: goal at least 5):\n");
  ratio("BM_FreeTypeMonoBitmap/oneSize", "BM_BitmapCached/warm");
  ratio("BM_FreeTypeOutline", "BM_OutlineCached/warm");
  // Cold bitmaps beside FreeType at the same new sizes, in turn: a few
  // sizes a round, each side's processor time (as the ratios above), then
  // the wall clock's on sizes not yet taken.
  FreeType ft;
  constexpr int kSizesPerRound = 4, kRounds = 31;
  ColdContexts contexts;
  auto alternateCold = [&](int base, auto clock) {
    const AlternatedRatio cold = AlternatePrepared(
        kRounds,
        [&](int r) {
          contexts.Drop();
          for (int k = 0; k < kSizesPerRound; ++k) contexts.Make(ColdSize(base + kSizesPerRound * r + k));
        },
        [&](int) { contexts.Render(); },
        [&](int r) {
          for (int k = 0; k < kSizesPerRound; ++k) {
            SetCellHeight(ft, ColdSize(base + kSizesPerRound * r + k));
            MonoBitmaps(ft);
          }
        },
        clock);
    contexts.Drop();
    return cold;
  };
  const AlternatedRatio cpu = alternateCold(gColdRounds, std::true_type{});
  const AlternatedRatio wall = alternateCold(gColdRounds + kSizesPerRound * kRounds, std::false_type{});
  printf("alternated cold bitmaps, ours / FreeType's, processor time (goal at most 2): %.2f (quartiles %.2f-%.2f)\n",
         cpu.median, cpu.low, cpu.high);
  printf("alternated cold bitmaps, ours / FreeType's, wall time (goal at most 2): %.2f (quartiles %.2f-%.2f)\n",
         wall.median, wall.low, wall.high);
  benchmark::Shutdown();
  return 0;
}
