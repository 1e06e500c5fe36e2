// TextOut and ExtTextOut: glyphs rendered 1-bit with FreeType in the text
// colour, the cell filled with the background colour in OPAQUE mode,
// alignment, escapement about the reference point, character spacing,
// clipping and opaquing rectangles, underline and strike-out.

#include "gdi/glyphs.h"
#include "gdi/trace.h"

#include FT_TRUETYPE_TABLES_H

#include <cmath>

#include "gdi/recorder.h"
#include "gdi/shapes.h"
#include "gdi/textcache.h"
#include "internal.h"
#include "win/test.h"

namespace zrwin::gdi {
namespace {
int gRendered = 0;
}
void ResetTextRecords() { gRendered = 0; }
}  // namespace zrwin::gdi

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

struct Vec {
  double x, y;
};

// Fills the quadrilateral a + s u + t v for s in [0, len), t in [t0, t1).
void FillBand(Painter &p, Vec a, Vec u, Vec v, double len, double t0, double t1, const Ink &ink, const Region *clip) {
  auto at = [&](double s, double t) {
    return POINT{static_cast<LONG>(std::lround(a.x + s * u.x + t * v.x)),
                 static_cast<LONG>(std::lround(a.y + s * u.y + t * v.y))};
  };
  std::vector<Span> spans;
  if (u.x == 1 && u.y == 0 && v.x == 0 && v.y == 1) {
    // Upright: the rectangle's rows, as the polygon fill gives them.
    POINT c0 = at(0, t0), c1 = at(len, t1);
    RECT limit = p.Limit();
    int x0 = std::max<int>(std::min(c0.x, c1.x), limit.left), x1 = std::min<int>(std::max(c0.x, c1.x), limit.right);
    int y0 = std::max<int>(std::min(c0.y, c1.y), limit.top), y1 = std::min<int>(std::max(c0.y, c1.y), limit.bottom);
    if (x0 < x1 && y0 < y1) {
      spans.reserve(static_cast<size_t>(y1 - y0));
      for (int y = y0; y < y1; ++y) spans.push_back({y, x0, x1});
    }
  } else {
    std::vector<std::vector<POINT>> ring{{at(0, t0), at(len, t0), at(len, t1), at(0, t1)}};
    spans = PolygonSpans(ring, ALTERNATE, p.Limit());
  }
  for (const Span &s : spans) {
    if (clip == nullptr) {
      p.Span(s.y, s.x0, s.x1, ink);
      continue;
    }
    std::vector<int> xs;
    clip->RowSpans(s.y, s.x0, s.x1, xs);
    for (size_t i = 0; i + 1 < xs.size(); i += 2) p.Span(s.y, xs[i], xs[i + 1], ink);
  }
}

BOOL RecordText(Recorder &r, int x, int y, UINT options, const RECT *rect, const char *text, UINT count, const INT *dx,
                bool plain) {
  if (count > 0x7FFF) return FALSE;
  if (plain) {
    r.Begin(META_TEXTOUT);
    r.Word(static_cast<int>(count));
    r.Bytes(text, count);
    r.Word(y);
    r.Word(x);
    r.End();
    return TRUE;
  }
  // The rectangle follows exactly when the options name it: without one,
  // the options that would need it are left out, as drawing ignores them.
  if (rect == nullptr) options &= ~static_cast<UINT>(ETO_OPAQUE | ETO_CLIPPED);
  r.Begin(META_EXTTEXTOUT);
  r.Word(y);
  r.Word(x);
  r.Word(static_cast<int>(count));
  r.Word(static_cast<int>(options));
  if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
    r.Word(rect->left);
    r.Word(rect->top);
    r.Word(rect->right);
    r.Word(rect->bottom);
  }
  r.Bytes(text, count);
  if (dx != nullptr)
    for (UINT i = 0; i < count; ++i) r.Word(dx[i]);
  r.End();
  return TRUE;
}

BOOL DrawRun(Dc &d, int x, int y, UINT options, const RECT *rect, const char *text, UINT count, const INT *dx) {
  Painter p(d);
  if (!p.Ok()) return FALSE;
  Region clipRect;
  bool clipped = false;
  if (rect != nullptr && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    RECT r = ToDeviceRect(d, *rect);
    Region box = Region::Rect(r.left, r.top, r.right, r.bottom);
    if (options & ETO_OPAQUE) {
      Ink bk = SolidInk(d, d.s.bk);
      bk.rop2 = R2_COPYPEN;
      PaintRegion(p, box, bk);
    }
    if (options & ETO_CLIPPED) {
      clipRect = box;
      clipped = true;
    }
  }
  if (count == 0) return TRUE;
  SizedFont f;
  if (!SizeFont(d, f)) return FALSE;
  bool updateCp = d.s.align & TA_UPDATECP;
  POINT ref = updateCp ? d.s.position : POINT{x, y};
  POINT o = ToDevice(d, ref.x, ref.y);
  double ca = std::cos(f.angle), sa = std::sin(f.angle);
  Vec u{ca, -sa}, v{sa, ca};
  FT_Matrix rot{static_cast<FT_Fixed>(std::lround(ca * 65536)), static_cast<FT_Fixed>(std::lround(-sa * 65536)),
                static_cast<FT_Fixed>(std::lround(sa * 65536)), static_cast<FT_Fixed>(std::lround(ca * 65536))};
  // Upright text takes its advances and images from those kept
  // (textcache.h). A single character turned is loaded once: its advance
  // is taken from the glyph that is then drawn.
  const bool upright = f.angle == 0;
  // One upright character at the left of its reference point, on its own
  // ink alone, needs no advance: it is drawn at the point.
  const UINT across = d.s.align & TA_CENTER;
  const bool advances = !upright || count > 1 || across == TA_CENTER || across == TA_RIGHT ||
                        d.s.bkMode == OPAQUE || f.lf.lfUnderline || f.lf.lfStrikeOut || updateCp;
  FT_Outline *single = nullptr;
  std::vector<double> adv(advances ? count : 0);
  double total = 0;
  int extra = DeviceLengthX(d, d.s.charExtra);
  for (UINT i = 0; advances && i < count; ++i) {
    if (dx != nullptr) {
      adv[i] = dx[i] < 0 ? -DeviceLengthX(d, -dx[i]) : DeviceLengthX(d, dx[i]);
    } else {
      int a = 0;
      if (upright)
        a = KeptAdvance(f, static_cast<unsigned char>(text[i]));
      else if (count == 1 &&
               (single = LoadGlyph(f, GlyphOfCode(f, static_cast<unsigned char>(text[0])), &rot, nullptr)) != nullptr)
        a = static_cast<int>(std::lround(f.face->ft->glyph->linearHoriAdvance / 65536.0));
      else
        a = Advance(f, static_cast<unsigned char>(text[i]));
      adv[i] = a + extra;
    }
    total += adv[i];
  }
  double h = 0, vOff = 0;
  switch (d.s.align & TA_CENTER) {
    case TA_CENTER:
      h = -total / 2;
      break;
    case TA_RIGHT:
      h = -total;
      break;
    default:
      break;
  }
  switch (d.s.align & TA_BASELINE) {
    case TA_BASELINE:
      vOff = 0;
      break;
    case TA_BOTTOM:
      vOff = -f.descent;
      break;
    default:
      vOff = f.ascent;
      break;
  }
  Vec base{o.x + h * u.x + vOff * v.x, o.y + h * u.y + vOff * v.y};
  const Region *clip = clipped ? &clipRect : nullptr;
  if (d.s.bkMode == OPAQUE) {
    Ink bk = SolidInk(d, d.s.bk);
    bk.rop2 = R2_COPYPEN;
    FillBand(p, base, u, v, total, -f.ascent, f.descent, bk, clip);
  }
  Ink ink = SolidInk(d, d.s.text);
  ink.rop2 = R2_COPYPEN;
  double s = 0;
  for (UINT i = 0; i < count; ++i) {
    double px = base.x + s * u.x, py = base.y + s * u.y;
    if (advances) s += adv[i];
    long ix = std::lround(px), iy = std::lround(py);
    const FT_Pos fx = std::lround((px - ix) * 64), fy = std::lround(-(py - iy) * 64);
    GlyphImage turned;
    const GlyphImage *kept = nullptr;
    if (upright) {
      kept = KeptGlyphImage(f, GlyphOfCode(f, static_cast<unsigned char>(text[i])), fx, fy);
      if (kept == nullptr) continue;
    } else {
      FT_Outline *ol =
          single != nullptr ? single : LoadGlyph(f, GlyphOfCode(f, static_cast<unsigned char>(text[i])), &rot, nullptr);
      if (ol == nullptr || !RenderMono(ol, fx, fy, turned)) continue;
    }
    const GlyphImage &img = kept != nullptr ? *kept : turned;
    ++gRendered;
    if (clip == nullptr) {
      for (int gy = 0; gy < img.height; ++gy)
        p.Pixels(static_cast<int>(ix) + img.left, static_cast<int>(iy) + img.top + gy, img.Row(gy), img.width, ink);
      continue;
    }
    for (int gy = 0; gy < img.height; ++gy)
      for (int gx = 0; gx < img.width; ++gx) {
        if (!img.Ink(gx, gy)) continue;
        int X = static_cast<int>(ix) + img.left + gx, Y = static_cast<int>(iy) + img.top + gy;
        if (clip != nullptr && !clip->Contains(X, Y)) continue;
        p.Pixel(X, Y, ink);
      }
  }
  if (f.lf.lfUnderline || f.lf.lfStrikeOut) {
    auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(f.face->ft, FT_SFNT_POST));
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(f.face->ft, FT_SFNT_OS2));
    double sc = f.ppemY / f.face->upem;
    if (f.lf.lfUnderline && post != nullptr) {
      double pos = -post->underlinePosition * sc, th = std::max(1.0, std::round(post->underlineThickness * sc));
      FillBand(p, base, u, v, total, std::round(pos), std::round(pos) + th, ink, clip);
    }
    if (f.lf.lfStrikeOut && os2 != nullptr) {
      double pos = -os2->yStrikeoutPosition * sc, th = std::max(1.0, std::round(os2->yStrikeoutSize * sc));
      FillBand(p, base, u, v, total, std::round(pos), std::round(pos) + th, ink, clip);
    }
  }
  if (updateCp) {
    POINT end = ToLogical(d, static_cast<int>(std::lround(o.x + total * u.x)),
                          static_cast<int>(std::lround(o.y + total * u.y)));
    d.s.position = end;
  }
  return TRUE;
}

void TraceExtTextOut(HDC dc, int x, int y, UINT options, const RECT *rect, const char *text, UINT count,
                     const INT *dx) {
  if (!Tracing()) return;
  RECT r = rect != nullptr ? *rect : RECT{0, 0, 0, 0};
  int n = static_cast<int>(std::min<UINT>(count, 64));
  std::vector<POINT> adv;
  if (dx != nullptr)
    for (int i = 0; i < n; ++i) adv.push_back(POINT{dx[i], 0});
  TraceCall(dc, "ExtTextOut",
            {x, y, static_cast<LONG_PTR>(options), r.left, r.top, r.right, r.bottom, static_cast<LONG_PTR>(count)},
            adv.empty() ? nullptr : adv.data(), static_cast<int>(adv.size()), text, text ? n : 0);
}

}  // namespace

extern "C" {

BOOL WINAPI ExtTextOut(HDC dc, int x, int y, UINT options, const RECT *rect, LPCSTR text, UINT count, const INT *dx) {
  TraceExtTextOut(dc, x, y, options, rect, text, count, dx);
  Dc *d = DrawingDc(dc);
  if (d == nullptr || (text == nullptr && count > 0) || count > 0x7FFFFFF) return FALSE;
  if (FailThisCall(ZRTEST_FAIL_GDI_TEXTOUT)) return FALSE;
  if (d->recorder) return RecordText(*d->recorder, x, y, options, rect, text, count, dx, false);
  return DrawRun(*d, x, y, options, rect, text, count, dx);
}

BOOL WINAPI TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  TraceCall(dc, "TextOut", {x, y, count}, nullptr, 0, text, count);
  Dc *d = DrawingDc(dc);
  if (d == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  if (FailThisCall(ZRTEST_FAIL_GDI_TEXTOUT)) return FALSE;
  if (d->recorder) return RecordText(*d->recorder, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr, true);
  return DrawRun(*d, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int ZrTestGlyphRenderCount(void) { return gRendered; }

}  // extern "C"
