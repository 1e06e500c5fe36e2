// Painting with DIB pattern brushes of growing size: a small fill should
// cost the same whatever the size of the pattern, since a pattern is read
// where it is painted, not converted whole for every call.

#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "win/win.h"

namespace {

// A 24-bit packed DIB of side n with a gradient, as a brush.
HBRUSH PatternBrush(int n) {
  size_t stride = (static_cast<size_t>(n) * 3 + 3) / 4 * 4;
  std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + stride * n);
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), n, n, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  memcpy(dib.data(), &h, sizeof h);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      BYTE *p = dib.data() + sizeof h + stride * y + 3 * x;
      p[0] = static_cast<BYTE>(x), p[1] = static_cast<BYTE>(y), p[2] = static_cast<BYTE>(x ^ y);
    }
  return CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
}

void BM_SmallFillWithPattern(benchmark::State &state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
  DeleteDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = PatternBrush(static_cast<int>(state.range(0)));
  RECT r{4, 4, 20, 20};
  for (auto _ : state) benchmark::DoNotOptimize(FillRect(dc, &r, brush));
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
BENCHMARK(BM_SmallFillWithPattern)->Arg(8)->Arg(256)->Arg(2048);

}  // namespace

BENCHMARK_MAIN();
