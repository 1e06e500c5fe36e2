// Glyph outlines through the typeface manager and the symbol engine: a
// request the cache answers (warm) against one the engine makes (cold: a
// fresh instance each round, its cache empty), and the glyph cache
// library's own store and fetch, cold where its limit holds fewer values
// than are fetched round robin (every fetch misses and stores) and warm
// where it holds them all.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "win/win.h"
#include "zrcache.h"
#include "zrtype.h"

namespace {

struct Session {
  HMODULE module = nullptr;
  ZRT_TABLE t{};
  void *instance = nullptr;
  void *context = nullptr;
  std::string dir;

  Session() {
    char pattern[] = "/tmp/zrbench.XXXXXX";
    dir = mkdtemp(pattern);
    std::string profile = dir + "/bench.ini";
    WritePrivateProfileString("Font Engines", "Symbol", "ZFESYM32.DLL", profile.c_str());
    WritePrivateProfileString("Typefaces,ZFESYM", "%SymbolPath", ZRBENCH_SYMBOL_DIR "/", profile.c_str());
    WritePrivateProfileString("Typefaces,ZFESYM", "Sans", "futural", profile.c_str());
    module = LoadLibrary(ZRBENCH_BIN_DIR "/ZRTYPE32.DLL");
    auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRT_INFO"));
    ModuleInfo mi{};
    mi.versionAsked = ZRT_VERSION;
    info(&mi, &t);
    CallerInfo caller{};
    caller.version = 1;
    caller.appName = "Bench";
    caller.profilePath = profile.c_str();
    instance = t.createInstance(&caller);
    if (instance == nullptr || t.getTypefaces(instance, nullptr) == 0) abort();
    FontRequest rq{};
    context = t.openFontContext(instance, &rq);
  }
  ~Session() {
    t.closeFontContext(context);
    t.destroyInstance(instance);
    FreeLibrary(module);
    std::string command = "rm -rf '" + dir + "'";
    if (system(command.c_str()) != 0) abort();
  }
};

Session &Shared() {
  static Session s;
  return s;
}

// The imaging system's pattern: size, then data, for each character.
void Outline(Session &s, WORD code, std::vector<BYTE> &buffer) {
  DWORD size = s.t.getGlyphOutline(s.context, code, nullptr);
  buffer.resize(size >> 16);
  benchmark::DoNotOptimize(s.t.getGlyphOutline(s.context, code, buffer.data()));
}

void BM_OutlineFromCache(benchmark::State &state) {
  Session &s = Shared();
  std::vector<BYTE> buffer;
  for (WORD c = 32; c < 128; ++c) Outline(s, c, buffer);
  WORD code = 32;
  for (auto _ : state) {
    Outline(s, code, buffer);
    code = code == 127 ? 32 : code + 1;
  }
}
BENCHMARK(BM_OutlineFromCache)->Name("BM_OutlineFromCache/warm");

// A fresh instance per round has empty caches: every glyph comes from the engine.
void BM_OutlineFromEngine(benchmark::State &state) {
  Session &s = Shared();
  std::vector<BYTE> buffer;
  for (auto _ : state) {
    state.PauseTiming();
    CallerInfo caller{};
    caller.version = 1;
    caller.appName = "Bench";
    std::string profile = s.dir + "/bench.ini";
    caller.profilePath = profile.c_str();
    void *instance = s.t.createInstance(&caller);
    FontRequest rq{};
    void *context = s.t.openFontContext(instance, &rq);
    state.ResumeTiming();
    for (WORD c = 32; c < 128; ++c) {
      DWORD size = s.t.getGlyphOutline(context, c, nullptr);
      buffer.resize(size >> 16);
      benchmark::DoNotOptimize(s.t.getGlyphOutline(context, c, buffer.data()));
    }
    state.PauseTiming();
    s.t.closeFontContext(context);
    s.t.destroyInstance(instance);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 96);
}
BENCHMARK(BM_OutlineFromEngine)->Name("BM_OutlineFromEngine/cold");

// The cache library alone: a full cache of bitmap-sized values, fetched
// round robin, with stores that evict.
void BM_CacheStoreAndFetch(benchmark::State &state) {
  HMODULE m = LoadLibrary(ZRBENCH_BIN_DIR "/ZRCACH32.DLL");
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(m, "ZRC_INFO"));
  ZRC_TABLE t{};
  ModuleInfo mi{};
  mi.versionAsked = ZRC_VERSION;
  info(&mi, &t);
  CallerInfo caller{};
  void *inst = t.createInstance(&caller);
  void *cache = t.createCache(inst, "Bench", 16);
  t.setLimit(cache, static_cast<DWORD>(state.range(0)) * 1024);
  std::vector<BYTE> value(400, 1), out(400);
  BYTE key[16] = {};
  DWORD i = 0;
  for (auto _ : state) {
    memcpy(key, &i, sizeof i);
    if (t.fetch(cache, key, out.data()) == 0) t.store(cache, key, value.data(), 400);
    i = (i + 1) % 4096;
  }
  t.destroyInstance(inst);
  FreeLibrary(m);
}
// 4,096 values of 400 bytes: a limit of 256 KB holds too few (cold), one of
// 4,096 KB holds them all (warm).
BENCHMARK(BM_CacheStoreAndFetch)->Name("BM_CacheStoreAndFetch/cold/limitKB")->Arg(256);
BENCHMARK(BM_CacheStoreAndFetch)->Name("BM_CacheStoreAndFetch/warm/limitKB")->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
