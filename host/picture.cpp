// Drawing kept records through the GDI stand-in.

#include "picture.h"

#include "host.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include <strings.h>

#include "glyph/glyph.h"
#include "typemanager.h"
#include "win/test.h"
#include "win/win.h"

namespace zrhost {
namespace {

DWORD Get32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

// Where the bits of a packed DIB start.
size_t BitsOffset(const BYTE *dib) {
  DWORD header = Get32(dib);
  WORD bits = static_cast<WORD>(dib[14] | (dib[15] << 8));
  DWORD used = Get32(dib + 32);
  size_t colours = used ? used : bits <= 8 ? 1u << bits : 0;
  return header + (Get32(dib + 16) == 3 && header == 40 ? 12 : 0) + colours * 4;
}

COLORREF Rgb(const ZriColor &c) { return RGB(c.red, c.green, c.blue); }

// Device coordinates of the output space.
struct Fit {
  double left, top, scale, margin;
  int X(double x) const { return static_cast<int>(lround(margin + (x - left) * scale)); }
  int Y(double y) const { return static_cast<int>(lround(margin + (top - y) * scale)); }
  int L(double length) const { return static_cast<int>(lround(length * scale)); }
};

void Widen(ImportExtents &e, const double *points, size_t count) {
  for (size_t i = 0; i < count; ++i) WidenExtents(&e, points[2 * i], points[2 * i + 1]);
}

HPEN PenOf(const LineAttr &l, const Fit &f) {
  static const int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
  int style = l.style >= 0 && l.style <= 5 ? kStyles[l.style] : PS_SOLID;
  int width = style == PS_SOLID ? std::max(1, f.L(l.width)) : 1;
  return CreatePen(style, width, Rgb(l.color));
}

HBRUSH BrushOf(const FillAttr &fill, const std::string &pattern) {
  if (fill.kind == ZRI_FILL_HOLLOW) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (fill.kind >= ZRI_FILL_HATCH && fill.kind <= ZRI_FILL_HATCH_DIAGCROSS)
    return CreateHatchBrush(static_cast<int>(fill.kind - ZRI_FILL_HATCH), Rgb(fill.fill));
  if (fill.kind == ZRI_FILL_PATTERN && !pattern.empty()) {
    HBRUSH b = CreateDIBPatternBrushPt(pattern.data(), DIB_RGB_COLORS);
    if (b) return b;
  }
  return CreateSolidBrush(Rgb(fill.fill));
}

void DrawBitmap(HDC dc, const ZriBitmapRecord &b, const std::string &dib, const Fit &f) {
  if (dib.size() < 40) return;
  const BYTE *p = reinterpret_cast<const BYTE *>(dib.data());
  LONG width = static_cast<LONG>(Get32(p + 4)), height = static_cast<LONG>(Get32(p + 8));
  int x = f.X(b.x1), y = f.Y(b.y2);
  StretchDIBits(dc, x, y, f.X(b.x2) - x, f.Y(b.y1) - y, 0, 0, width, height < 0 ? -height : height, p + BitsOffset(p),
                reinterpret_cast<const BITMAPINFO *>(p), DIB_RGB_COLORS, SRCCOPY);
}

// Texts in a stroke face (the symbol engine's) are drawn by their strokes,
// as the imaging system draws them, from the typeface manager's outlines of
// the face named in the record; false when there is no such face.
bool DrawStrokedText(HDC dc, const ZriTextRecord &t, const Fit &f, const TypeManager *manager) {
  if (manager == nullptr) return false;
  const TypefaceRecord *face = nullptr;
  std::vector<TypefaceRecord> faces = manager->Typefaces();
  for (const TypefaceRecord &r : faces)
    if ((r.style & ZRT_STROKED) && strncasecmp(r.name, t.faceName, sizeof r.name) == 0) face = &r;
  TypefaceMetrics metrics;
  if (face == nullptr || !manager->t().getFontMetrics(manager->instance(), face->index, &metrics) ||
      metrics.emSize <= 0)
    return false;
  FontRequest request{};
  request.typeface = face->index;
  void *context = manager->t().openFontContext(manager->instance(), &request);
  if (context == nullptr) return false;
  // Font units to output units along the baseline and across it.
  const double s = t.height / metrics.emSize, sx = s * (t.widthFactor > 0 ? t.widthFactor : 1.0);
  const double c = cos(t.angle), n = sin(t.angle);
  struct Glyph {
    std::vector<OutlinePath> paths;
    CharMetrics m;
  };
  std::vector<Glyph> glyphs;
  double advance = 0;
  for (const char *p = t.text; *p; ++p) {
    Glyph g;
    BYTE code = static_cast<BYTE>(*p);
    DWORD size = manager->t().getGlyphOutline(context, code, nullptr);
    std::vector<BYTE> data(size >> 16);
    if (size == 0 || manager->t().getGlyphOutline(context, code, data.data()) != size ||
        !ReadGlyphOutline(data.data(), data.size(), OutlineLayout::kStroke, g.paths) ||
        !manager->t().getCharMetrics(manager->instance(), face->index, code, &g.m))
      continue;
    advance += g.m.advance;
    glyphs.push_back(std::move(g));
  }
  manager->t().closeFontContext(context);
  double x0 = 0, y0 = 0;  // of the reference point, in font units
  if ((t.alignment >> 8) == 2) x0 = advance / 2;
  if ((t.alignment >> 8) == 3) x0 = advance;
  if ((t.alignment & 0xFF) == 1) y0 = metrics.ascent;
  if ((t.alignment & 0xFF) == 3) y0 = -metrics.descent;
  if ((t.alignment & 0xFF) == 4) y0 = (metrics.ascent - metrics.descent) / 2.0;
  HPEN pen = CreatePen(PS_SOLID, 1, Rgb(t.fill.fill));
  HGDIOBJ old = SelectObject(dc, pen);
  double penX = -x0;
  std::vector<POINT> points;
  for (const Glyph &g : glyphs) {
    for (const OutlinePath &path : g.paths) {
      points.clear();
      for (const OutlinePoint &pt : path) {
        double u = (penX + pt.x) * sx, v = (pt.y - y0) * s;
        points.push_back(POINT{f.X(t.x + u * c - v * n), f.Y(t.y + u * n + v * c)});
      }
      if (points.size() > 1) Polyline(dc, points.data(), static_cast<int>(points.size()));
    }
    penX += g.m.advance;
  }
  SelectObject(dc, old);
  DeleteObject(pen);
  return true;
}

void DrawTextRecord(HDC dc, const ZriTextRecord &t, const Fit &f, const TypeManager *types) {
  if ((t.style & ZRT_STROKED) && DrawStrokedText(dc, t, f, types)) return;
  int escapement = static_cast<int>(lround(t.angle * 1800 / M_PI));
  HFONT font = CreateFont(-std::max(1, f.L(t.height)), 0, escapement, escapement, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0,
                          0, 0, t.pitchFamily, t.faceName);
  HGDIOBJ old = SelectObject(dc, font);
  UINT align = 0;
  switch (t.alignment >> 8) {
    case 2:
      align |= TA_CENTER;
      break;
    case 3:
      align |= TA_RIGHT;
      break;
  }
  switch (t.alignment & 0xFF) {
    case 2:
      align |= TA_BASELINE;
      break;
    case 3:
      align |= TA_BOTTOM;
      break;
  }
  SetTextAlign(dc, align);
  SetTextColor(dc, Rgb(t.fill.fill));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, f.X(t.x), f.Y(t.y), t.text, static_cast<int>(strlen(t.text)));
  SelectObject(dc, old);
  DeleteObject(font);
}

void DrawOne(HDC dc, const ZRI_RECORD &r, const std::string &bitmap, const std::string &pattern, const Fit &f,
             const TypeManager *types) {
  DWORD type = r.head.type;
  if (type == ZRI_BITMAP) return DrawBitmap(dc, r.bitmap, bitmap, f);
  if (type == ZRI_TEXT) return DrawTextRecord(dc, r.text, f, types);
  const LineAttr *line = nullptr;
  const FillAttr *fill = nullptr;
  switch (type) {
    case ZRI_POLYLINE:
      line = &r.polyline.line;
      break;
    case ZRI_POLYGONSET:
      line = &r.polygonSet.line;
      fill = &r.polygonSet.fill;
      break;
    case ZRI_RECTANGLE:
    case ZRI_ROUNDRECT:
      line = &r.rectangle.line;
      fill = &r.rectangle.fill;
      break;
    case ZRI_ELLIPSE:
    case ZRI_ARC:
    case ZRI_PIE:
    case ZRI_CHORD:
      line = &r.elliptic.line;
      fill = type == ZRI_ARC ? nullptr : &r.elliptic.fill;
      break;
    default:
      return;
  }
  HPEN pen = PenOf(*line, f);
  HBRUSH brush = fill ? BrushOf(*fill, pattern) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  if (fill) {
    SetBkColor(dc, Rgb(fill->background));
    SetBkMode(dc, fill->backgroundMode == ZRI_BK_TRANSPARENT ? TRANSPARENT : OPAQUE);
  }
  std::vector<POINT> points;
  auto device = [&](const double *p, size_t n) {
    points.clear();
    for (size_t i = 0; i < n; ++i) points.push_back(POINT{f.X(p[2 * i]), f.Y(p[2 * i + 1])});
  };
  if (type == ZRI_POLYLINE) {
    device(r.polyline.points, r.polyline.pointCount);
    Polyline(dc, points.data(), static_cast<int>(points.size()));
  } else if (type == ZRI_POLYGONSET) {
    std::vector<INT> counts(r.polygonSet.ringPoints, r.polygonSet.ringPoints + r.polygonSet.ringCount);
    size_t total = 0;
    for (INT n : counts) total += static_cast<size_t>(std::max(0, n));
    device(r.polygonSet.points, total);
    if (!counts.empty()) PolyPolygon(dc, points.data(), counts.data(), static_cast<int>(counts.size()));
  } else if (type == ZRI_RECTANGLE || type == ZRI_ROUNDRECT) {
    const ZriRectangleRecord &q = r.rectangle;
    int l = f.X(q.left), t = f.Y(q.top), rt = f.X(q.right), b = f.Y(q.bottom);
    if (type == ZRI_RECTANGLE)
      Rectangle(dc, l, t, rt, b);
    else
      RoundRect(dc, l, t, rt, b, f.L(2 * q.radiusX), f.L(2 * q.radiusY));
  } else {
    const ZriEllipticRecord &e = r.elliptic;
    int l = f.X(e.left), t = f.Y(e.top), rt = f.X(e.right), b = f.Y(e.bottom);
    int sx = f.X(e.startX), sy = f.Y(e.startY), ex = f.X(e.endX), ey = f.Y(e.endY);
    if (type == ZRI_ELLIPSE)
      Ellipse(dc, l, t, rt, b);
    else if (type == ZRI_ARC)
      Arc(dc, l, t, rt, b, sx, sy, ex, ey);
    else if (type == ZRI_PIE)
      Pie(dc, l, t, rt, b, sx, sy, ex, ey);
    else
      Chord(dc, l, t, rt, b, sx, sy, ex, ey);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

}  // namespace

size_t PackedDibBytes(const BYTE *dib) {
  LONG width = static_cast<LONG>(Get32(dib + 4)), height = static_cast<LONG>(Get32(dib + 8));
  WORD bits = static_cast<WORD>(dib[14] | (dib[15] << 8));
  DWORD compression = Get32(dib + 16);
  size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  size_t rows = height < 0 ? static_cast<size_t>(-static_cast<int64_t>(height)) : static_cast<size_t>(height);
  return BitsOffset(dib) + (compression == 0 || compression == 3 ? stride * rows : Get32(dib + 20));
}

namespace {

void Put32(std::string &s, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Run-length coded bits, decoded by the platform into the rows of a
// 32-bit DIB given top-down and labelled bottom-up: the picture upside down.
std::string UpsideDownCoded(const std::string &dib) {
  const BYTE *p = reinterpret_cast<const BYTE *>(dib.data());
  const LONG width = static_cast<LONG>(Get32(p + 4)), height = static_cast<LONG>(Get32(p + 8));
  if (width <= 0 || height <= 0) return "";
  HBITMAP bitmap = CreateDIBitmap(nullptr, reinterpret_cast<const BITMAPINFOHEADER *>(p), CBM_INIT, p + BitsOffset(p),
                                  reinterpret_cast<const BITMAPINFO *>(p), DIB_RGB_COLORS);
  if (bitmap == nullptr) return "";
  std::string out(40 + static_cast<size_t>(width) * 4 * static_cast<size_t>(height), '\0');
  Put32(out, 0, 40);
  Put32(out, 4, static_cast<DWORD>(width));
  Put32(out, 8, static_cast<DWORD>(-height));
  Put32(out, 12, 1 | 32 << 16);  // planes, bits a pixel
  HDC dc = CreateCompatibleDC(nullptr);
  int rows = dc ? GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data() + 40,
                            reinterpret_cast<BITMAPINFO *>(out.data()), DIB_RGB_COLORS)
                : 0;
  if (dc) DeleteDC(dc);
  DeleteObject(bitmap);
  if (rows != height) return "";
  Put32(out, 8, static_cast<DWORD>(height));
  return out;
}

}  // namespace

std::string UpsideDownDib(const std::string &dib) {
  if (dib.size() < 40) return "";
  const BYTE *p = reinterpret_cast<const BYTE *>(dib.data());
  const DWORD compression = Get32(p + 16);
  if (compression == BI_RLE8 || compression == BI_RLE4) return UpsideDownCoded(dib);
  if (compression != BI_RGB && compression != BI_BITFIELDS) return "";
  const LONG width = static_cast<LONG>(Get32(p + 4)), height = static_cast<LONG>(Get32(p + 8));
  const WORD bits = static_cast<WORD>(p[14] | (p[15] << 8));
  if (width <= 0 || height == 0 || height == INT32_MIN) return "";
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t rows = static_cast<size_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  const size_t at = BitsOffset(p);
  if (at > dib.size() || rows > (dib.size() - at) / std::max<size_t>(stride, 1)) return "";
  std::string out = dib;
  for (size_t y = 0; y < rows / 2; ++y)
    std::swap_ranges(out.begin() + static_cast<ptrdiff_t>(at + y * stride),
                     out.begin() + static_cast<ptrdiff_t>(at + (y + 1) * stride),
                     out.begin() + static_cast<ptrdiff_t>(at + (rows - 1 - y) * stride));
  return out;
}

RecordPicture::RecordPicture() { InitExtents(&extents_); }

void *RecordPicture::Keep(const void *data, size_t bytes) {
  if (bytes == 0) return nullptr;
  const size_t need = (bytes + 7) / 8 * 8;
  if (need > room_) {
    // Blocks of a megabyte, or one of its own for a larger copy.
    const size_t block = std::max<size_t>(need, size_t{1} << 20);
    blocks_.push_back(std::make_unique<double[]>(block / 8));
    free_ = reinterpret_cast<BYTE *>(blocks_.back().get());
    room_ = block;
  }
  void *copy = memcpy(free_, data, bytes);
  free_ += need;
  room_ -= need;
  return copy;
}

const std::string &RecordPicture::Bitmap(size_t i) const {
  static const std::string kNone;
  auto it = bitmaps_.find(i);
  return it == bitmaps_.end() ? kNone : it->second;
}

const std::string &RecordPicture::Pattern(size_t i) const {
  static const std::string kNone;
  auto it = patterns_.find(i);
  return it == patterns_.end() ? kNone : it->second;
}

void RecordPicture::Add(const ZRI_RECORD &r) {
  ZRI_RECORD k = r;
  ImportExtents &e = extents_;
  const size_t index = records_.size();
  const FillAttr *fill = nullptr;
  switch (r.head.type) {
    case ZRI_POLYLINE: {
      const size_t n = r.polyline.pointCount;
      k.polyline.points = static_cast<const double *>(Keep(r.polyline.points, 2 * n * sizeof(double)));
      Widen(e, r.polyline.points, n);
      break;
    }
    case ZRI_POLYGONSET: {
      size_t total = 0;
      for (DWORD i = 0; i < r.polygonSet.ringCount; ++i)
        total += static_cast<size_t>(std::max<LONG>(0, r.polygonSet.ringPoints[i]));
      k.polygonSet.ringPoints =
          static_cast<const LONG *>(Keep(r.polygonSet.ringPoints, size_t{r.polygonSet.ringCount} * sizeof(LONG)));
      k.polygonSet.points = static_cast<const double *>(Keep(r.polygonSet.points, 2 * total * sizeof(double)));
      Widen(e, r.polygonSet.points, total);
      fill = &r.polygonSet.fill;
      break;
    }
    case ZRI_TEXT: {
      const char *text = r.text.text ? r.text.text : "";
      k.text.text = static_cast<const char *>(Keep(text, strlen(text) + 1));
      WidenExtents(&e, r.text.x, r.text.y);
      break;
    }
    case ZRI_BITMAP:
      if (r.bitmap.bitmap)
        bitmaps_[index].assign(reinterpret_cast<const char *>(r.bitmap.bitmap), PackedDibBytes(r.bitmap.bitmap));
      WidenExtents(&e, r.bitmap.x1, r.bitmap.y1);
      WidenExtents(&e, r.bitmap.x2, r.bitmap.y2);
      break;
    case ZRI_RECTANGLE:
    case ZRI_ROUNDRECT:
      fill = &r.rectangle.fill;
      WidenExtents(&e, r.rectangle.left, r.rectangle.top);
      WidenExtents(&e, r.rectangle.right, r.rectangle.bottom);
      break;
    case ZRI_ELLIPSE:
    case ZRI_PIE:
    case ZRI_CHORD:
      fill = &r.elliptic.fill;
      [[fallthrough]];
    case ZRI_ARC:
      WidenExtents(&e, r.elliptic.left, r.elliptic.top);
      WidenExtents(&e, r.elliptic.right, r.elliptic.bottom);
      break;
    default:
      return;  // begin and end records draw nothing
  }
  if (fill && fill->kind == ZRI_FILL_PATTERN && fill->pattern)
    patterns_[index].assign(reinterpret_cast<const char *>(fill->pattern), PackedDibBytes(fill->pattern));
  records_.push_back(k);
}

bool RecordPicture::Save(const std::string &png, int size, std::string *error) const {
  ImportExtents e;
  const std::deque<ZRI_RECORD> &records = Records(&e);
  if (records.empty() || !(e.right >= e.left) || !(e.top >= e.bottom)) {
    *error = "nothing to draw";
    return false;
  }
  const double margin = 8;
  double w = e.right - e.left, h = e.top - e.bottom;
  double longer = std::max(w, h);
  double scale = longer > 0 ? (size - 2 * margin) / longer : 1;
  Fit fit{e.left, e.top, scale, margin};
  int width = static_cast<int>(lround(w * scale + 2 * margin)), rows = static_cast<int>(lround(h * scale + 2 * margin));
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max(1, width), std::max(1, rows));
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (bitmap == nullptr || dc == nullptr) {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    *error = "no picture of " + std::to_string(width) + " x " + std::to_string(rows) + " pixels";
    return false;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, width, rows, WHITENESS);
  // The typeface manager, only for texts in a stroke face.
  TypeManager manager;
  bool stroked = false;
  for (const ZRI_RECORD &r : records) stroked = stroked || (r.head.type == ZRI_TEXT && (r.text.style & ZRT_STROKED));
  const TypeManager *types = stroked && manager.Open() ? &manager : nullptr;
  for (size_t i = 0; i < records.size(); ++i) DrawOne(dc, records[i], Bitmap(i), Pattern(i), fit, types);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  BOOL saved = ZrSaveBitmapPng(bitmap, png.c_str());
  DeleteObject(bitmap);
  if (!saved) *error = CannotBeWritten(png);
  return saved != FALSE;
}

}  // namespace zrhost
