// Painting the gauge: the frame, the bar and the percent text inverted
// over it.

#include <stdio.h>
#include <string.h>

#include "gauge/gauge.h"

namespace {

// a x b / c rounded half away from zero, for c > 0, without overflow.
LONG ScaleRounded(LONG a, DWORD b, DWORD c) {
  long long n = static_cast<long long>(a) * b, half = c / 2;
  return static_cast<LONG>(n >= 0 ? (n + half) / c : -((-n + half) / c));
}

LONG Clamp(LONG v, LONG low, LONG high) { return v < low ? low : v > high ? high : v; }

}  // namespace

GaugeLayout LayOutGauge(const RECT &client, const GaugeState &state) {
  GaugeLayout g{};
  g.inner = client;
  InflateRect(&g.inner, -1, -1);
  DWORD r = state.range ? state.range : 1;
  DWORD p = state.position < r ? state.position : r;
  g.split = ScaleRounded(g.inner.right, p, r) + 1;
  LONG right = g.inner.right > g.inner.left ? g.inner.right : g.inner.left;
  LONG cut = Clamp(g.split, g.inner.left, right);
  g.bar = {g.inner.left, g.inner.top, cut, g.inner.bottom};
  g.rest = {cut, g.inner.top, right, g.inner.bottom};
  if (!(state.flags & kGaugeNoText)) {
    unsigned percent = static_cast<unsigned>(static_cast<unsigned long long>(p) * 100 / r);
    snprintf(g.text, sizeof g.text, "%3u%%", percent);
  }
  return g;
}

void PaintGauge(HDC dc, const RECT &client, const GaugeState &state) {
  HGDIOBJ oldFont = state.font ? SelectObject(dc, state.font) : nullptr;
  FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  GaugeLayout g = LayOutGauge(client, state);
  UINT n = static_cast<UINT>(strlen(g.text));
  SIZE extent{0, 0};
  if (n) GetTextExtentPoint(dc, g.text, static_cast<int>(n), &extent);
  int x = g.inner.left + (g.inner.right - g.inner.left - extent.cx) / 2;
  int y = g.inner.top + (g.inner.bottom - g.inner.top - extent.cy) / 2;
  SetBkColor(dc, state.bar);
  SetTextColor(dc, state.background);
  ExtTextOut(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &g.bar, g.text, n, nullptr);
  SetBkColor(dc, state.background);
  SetTextColor(dc, state.bar);
  ExtTextOut(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &g.rest, g.text, n, nullptr);
  if (oldFont) SelectObject(dc, oldFont);
}
