// Edit controls in pixels: the text in the control's font from the first
// character (one line) or line (multi-line) in view, the selection in the
// highlight colours while the control has the focus (always with
// ES_NOHIDESEL), and the caret's place set with SetCaretPos. A multi-line
// control wraps its lines at words to its width unless it scrolls
// sideways (ES_AUTOHSCROLL); tabs stop every eight average characters.
// Scrolling is as little as keeps the caret in view, decided when the
// control paints.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "user/control_states.h"
#include "user/controls.h"
#include "user/draw.h"

namespace zrwin {
namespace {

constexpr int kMargin = 1;

struct Metrics {
  int widths[256];
  int tab = 64;
  int height = 16;
  // The x after byte `c` drawn at `x` on a line that starts at `lineX`.
  int Next(unsigned char c, int x, int lineX) const {
    if (c == '\t') return lineX + ((x - lineX) / tab + 1) * tab;
    return x + widths[c];
  }
  int Width(std::string_view s) const {
    int x = 0;
    for (unsigned char c : s) x = Next(c, x, 0);
    return x;
  }
};

// A line as shown: bytes [start, end) of the text.
struct Line {
  size_t start, end;
};

// Wraps bytes [a, b) to `width`: after the last space that fits, else after
// as many bytes as fit (one at least).
void Wrap(const std::string &t, size_t a, size_t b, int width, const Metrics &m, std::vector<Line> &out) {
  if (a == b) out.push_back({a, b});
  while (a < b) {
    size_t e = a;
    int x = 0;
    while (e < b && (x = m.Next(static_cast<unsigned char>(t[e]), x, 0)) <= width) ++e;
    if (e == b) {
      out.push_back({a, b});
      return;
    }
    size_t cut = t.find_last_of(' ', e);
    cut = (cut != std::string::npos && cut >= a && cut < e) ? cut + 1 : std::max(e, a + 1);
    out.push_back({a, cut});
    a = cut;
  }
}

std::vector<Line> Lines(const std::string &t, const Window &w, int width, const Metrics &m) {
  if (!(w.style & ES_MULTILINE)) return {{0, t.size()}};
  bool wrap = !(w.style & ES_AUTOHSCROLL);
  std::vector<Line> lines;
  size_t a = 0;
  for (;;) {
    size_t b = t.find("\r\n", a);
    size_t end = b == std::string::npos ? t.size() : b;
    if (wrap)
      Wrap(t, a, end, width, m, lines);
    else
      lines.push_back({a, end});
    if (b == std::string::npos) return lines;
    a = b + 2;
  }
}

// The line that holds the caret: the last one starting at or before it.
size_t LineOfCaret(const std::vector<Line> &lines, size_t caret) {
  size_t i = 0;
  while (i + 1 < lines.size() && lines[i + 1].start <= caret) ++i;
  return i;
}

// The first byte shown of one line: the caret in view, and no room left
// empty at the right while text lies to the left.
size_t ScrollOneLine(const std::string &t, size_t first, size_t caret, int width, const Metrics &m) {
  if (m.Width(t) < width) return 0;
  first = std::min(first, caret);
  while (first < caret && m.Width(std::string_view(t).substr(first, caret - first)) >= width) ++first;
  while (first > 0 && m.Width(std::string_view(t).substr(first - 1)) < width) --first;
  return first;
}

struct Selection {
  size_t a, b;
  bool shown;
  bool Has(size_t i) const { return shown && i >= a && i < b; }
};

// Draws bytes [from, end) at x: runs of text, and tabs as gaps (filled
// when selected).
void DrawLine(HDC dc, const Metrics &m, const std::string &t, size_t from, size_t end, int x, int y,
              const Selection &sel, COLORREF color) {
  int lineX = x;
  size_t i = from;
  while (i < end) {
    if (t[i] == '\t') {
      int next = m.Next('\t', x, lineX);
      if (sel.Has(i)) Fill(dc, RECT{x, y, next, y + m.height}, COLOR_HIGHLIGHT);
      x = next;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < end && t[j] != '\t' && sel.Has(j) == sel.Has(i)) ++j;
    x = TextRun(dc, x, y, std::string_view(t).substr(i, j - i), sel.Has(i), m.height, m.widths, color);
    i = j;
  }
}

}  // namespace

void PaintEdit(HWND window) {
  ControlPaint p(window);
  Window *w = FindWindowRecord(window);
  auto *s = ControlState<EditState>(window);
  if (!p.Ok() || w == nullptr || s == nullptr) return;
  HDC dc = p.dc();
  bool enabled = !(w->style & WS_DISABLED), multi = (w->style & ES_MULTILINE) != 0;
  RECT c = p.client();
  HBRUSH background = p.Colors(((w->style & ES_READONLY) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &c, background);
  COLORREF color = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  Metrics m;
  if (!GetCharWidth(dc, 0, 255, m.widths)) std::fill(std::begin(m.widths), std::end(m.widths), 8);
  m.height = p.metrics().tmHeight;
  m.tab = 8 * std::max<LONG>(1, p.metrics().tmAveCharWidth);
  const std::string shown = (w->style & ES_PASSWORD) ? std::string(w->text.size(), '*') : w->text;
  RECT area{c.left + kMargin, c.top + (multi ? kMargin : 0), c.right - kMargin, c.bottom};
  int width = std::max<LONG>(1, area.right - area.left);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  size_t caret = std::min(s->selEnd, shown.size());
  Selection sel{std::min(s->selStart, s->selEnd), std::max(s->selStart, s->selEnd),
                s->focus || (w->style & ES_NOHIDESEL)};
  std::vector<Line> lines = Lines(shown, *w, width, m);
  size_t caretLine = LineOfCaret(lines, caret);
  int rows = std::max(1, static_cast<int>(area.bottom - area.top) / std::max(1, m.height));
  if (multi) {
    s->firstLine = std::min(s->firstLine, caretLine);
    if (caretLine >= s->firstLine + static_cast<size_t>(rows)) s->firstLine = caretLine - static_cast<size_t>(rows) + 1;
  } else {
    s->firstChar = ScrollOneLine(shown, s->firstChar, caret, width, m);
  }
  int y = multi ? area.top : c.top + (c.bottom - c.top - m.height) / 2;
  POINT caretAt{area.left, y};
  for (size_t i = multi ? s->firstLine : 0; i < lines.size() && y < area.bottom; ++i, y += m.height) {
    size_t from = multi ? lines[i].start : s->firstChar;
    std::string_view text = std::string_view(shown).substr(from, lines[i].end - from);
    int x = area.left, lineWidth = m.Width(text);
    if (lineWidth < width && (w->style & ES_CENTER)) x += (width - lineWidth) / 2;
    if (lineWidth < width && (w->style & ES_RIGHT)) x += width - lineWidth;
    DrawLine(dc, m, shown, from, lines[i].end, x, y, sel, color);
    if (i == caretLine) {
      int cx = x;
      for (size_t k = from; k < caret; ++k) cx = m.Next(static_cast<unsigned char>(shown[k]), cx, x);
      caretAt = {cx, y};
    }
  }
  if (s->focus) SetCaretPos(caretAt.x, caretAt.y);
}

}  // namespace zrwin
