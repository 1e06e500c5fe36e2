// DrawText: lines split at line breaks (and at spaces with DT_WORDBREAK),
// '&' prefixes removed, tabs expanded, aligned in the rectangle, drawn
// clipped to it or, with DT_CALCRECT, only measured.

#include <cstring>
#include <string>
#include <vector>

#include "gdi/fonts.h"
#include "gdi/textcache.h"
#include "gdi/trace.h"

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

// Widths in logical units.
struct Measure {
  const Dc &d;
  const SizedFont &f;
  int extra, tab;  // device units
  bool expandTabs;
  int Width(const std::string &s) const {
    int w = 0;
    for (unsigned char c : s) {
      if (c == '\t' && expandTabs) {
        w = tab > 0 ? (w / tab + 1) * tab : w;
        continue;
      }
      w += KeptAdvance(f, c) + extra;
    }
    return LogicalLengthX(d, w);
  }
};

// "&x" shows x (underlined in Windows), "&&" shows "&".
std::string StripPrefixes(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
    } else if (i + 1 < s.size()) {
      out += s[++i];
    }
  }
  return out;
}

std::vector<std::string> Lines(const std::string &text, UINT format, const Measure &m, int width) {
  std::vector<std::string> paras;
  if (format & DT_SINGLELINE) {
    paras.push_back(text);
  } else {
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        paras.push_back(cur);
        cur.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        continue;
      }
      cur += text[i];
    }
    paras.push_back(cur);
  }
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) return paras;
  std::vector<std::string> lines;
  for (const std::string &p : paras) {
    std::string line;
    size_t i = 0;
    if (p.empty()) lines.push_back("");
    while (i < p.size()) {
      size_t j = p.find(' ', i);
      std::string word = p.substr(i, j == std::string::npos ? std::string::npos : j - i);
      std::string trial = line.empty() ? word : line + " " + word;
      if (!line.empty() && m.Width(trial) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = trial;
      }
      if (j == std::string::npos) break;
      i = j + 1;
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" {

int WINAPI DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  if (rect && text)
    TraceCall(dc, "DrawText", {rect->left, rect->top, rect->right, rect->bottom, static_cast<LONG_PTR>(format)},
              nullptr, 0, text, count < 0 ? static_cast<int>(strnlen(text, 64)) : count);
  Dc *d = AsDc(dc);
  if (d == nullptr || text == nullptr || rect == nullptr) return 0;
  size_t n = count < 0 ? strlen(text) : static_cast<size_t>(count);
  SizedFont f;
  if (!SizeFont(*d, f)) return 0;
  std::string s(text, strnlen(text, n));
  if (!(format & DT_NOPREFIX)) s = StripPrefixes(s);
  int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
  Measure m{*d, f, DeviceLengthX(*d, d->s.charExtra), tabChars * f.aveWidth, (format & DT_EXPANDTABS) != 0};
  int width = rect->right - rect->left;
  std::vector<std::string> lines = Lines(s, format, m, width);
  int lineHeight = LogicalLengthY(*d, f.height + ((format & DT_EXTERNALLEADING) ? f.externalLeading : 0));
  int height = static_cast<int>(lines.size()) * lineHeight;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const std::string &l : lines) widest = std::max(widest, m.Width(l));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  UINT align = GetTextAlign(dc);
  if (align != 0) SetTextAlign(dc, 0);
  UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const std::string &l : lines) {
    // Tabs are drawn as gaps: the text is split at them.
    int x0 = rect->left;
    int w = m.Width(l);
    if (format & DT_CENTER) x0 = rect->left + (width - w) / 2;
    if (format & DT_RIGHT) x0 = rect->right - w;
    std::string piece;
    int x = x0;
    for (size_t i = 0; i <= l.size(); ++i) {
      if (i == l.size() || (l[i] == '\t' && m.expandTabs)) {
        if (!piece.empty()) ExtTextOut(dc, x, y, options, rect, piece.data(), static_cast<UINT>(piece.size()), nullptr);
        x = x0 + m.Width(l.substr(0, i + 1));
        piece.clear();
        continue;
      }
      piece += l[i];
    }
    y += lineHeight;
  }
  if (align != 0) SetTextAlign(dc, align);
  return height;
}

}  // extern "C"
