// The drawing records: lines, polygons, the elliptic and rectangular
// shapes, text, regions and blits, each turned into one drawing record
// with the attribute blocks of the selected pen and brush.

#include <stdint.h>
#include <stdlib.h>

#include "reader.h"
#include "zrmem/zrmem.h"

namespace wmf {
namespace {

constexpr WORD kTaUpdateCp = 0x0001;
constexpr WORD kBrushHollow = 1, kBrushHatched = 2, kBrushPattern = 3, kBrushDibPattern = 5;

ZriColor ZriColour(Colour c) { return ZriColor{c.blue, c.green, c.red}; }

int Format(Reader &r, int line) { return r.Fail(line, ZRIE_FORMAT); }

// `count` points of the parameters from byte `at` into the point buffer.
bool ReadPoints(Reader &r, size_t at, size_t count) {
  if (!r.Has(at + count * 4) || count > r.pointRoom) return false;
  const BYTE *p = r.params + at;
  for (size_t i = 0; i < count; ++i, p += 4) {
    r.points[2 * i] = r.X(I16(p));
    r.points[2 * i + 1] = r.Y(I16(p + 2));
  }
  return true;
}

int Polyline(Reader &r) {
  if (!r.Has(2)) return Format(r, __LINE__);
  SHORT count = I16(r.params);
  if (count < 0 || !ReadPoints(r, 2, static_cast<size_t>(count))) return Format(r, __LINE__);
  ZRI_RECORD rec;
  memset(&rec, 0, sizeof rec);
  rec.head.type = ZRI_POLYLINE;
  rec.head.mask = ZRI_LINEVALID;
  LineOf(r, rec.polyline.line);
  rec.polyline.pointCount = static_cast<DWORD>(count);
  rec.polyline.points = r.points;
  return Send(r, rec);
}

int PolygonSet(Reader &r, DWORD rings, size_t pointsAt, size_t total) {
  if (!ReadPoints(r, pointsAt, total)) return Format(r, __LINE__);
  ZRI_RECORD rec;
  memset(&rec, 0, sizeof rec);
  rec.head.type = ZRI_POLYGONSET;
  rec.head.mask = ZRI_LINEVALID | ZRI_FILLVALID;
  LineOf(r, rec.polygonSet.line);
  FillOf(r, r.state.brush, rec.polygonSet.fill);
  rec.polygonSet.ringCount = rings;
  rec.polygonSet.ringPoints = r.rings;
  rec.polygonSet.points = r.points;
  return Send(r, rec);
}

int Polygon(Reader &r) {
  if (!r.Has(2)) return Format(r, __LINE__);
  SHORT count = I16(r.params);
  if (count < 0) return Format(r, __LINE__);
  r.rings[0] = count;
  return PolygonSet(r, 1, 2, static_cast<size_t>(count));
}

int PolyPolygon(Reader &r) {
  if (!r.Has(2)) return Format(r, __LINE__);
  size_t rings = U16(r.params);
  if (!r.Has(2 + rings * 2)) return Format(r, __LINE__);
  uint64_t total = 0;
  for (size_t i = 0; i < rings; ++i) {
    SHORT n = I16(r.params + 2 + 2 * i);
    if (n < 0) return Format(r, __LINE__);
    r.rings[i] = n;
    total += static_cast<uint64_t>(n);
  }
  if (total > r.pointRoom) return Format(r, __LINE__);
  return PolygonSet(r, static_cast<DWORD>(rings), 2 + rings * 2, static_cast<size_t>(total));
}

// The box of bottom, right, top, left at byte `at`, converted.
Box BoxAt(const Reader &r, size_t at) {
  const BYTE *p = r.params + at;
  return Box{r.X(I16(p + 6)), r.Y(I16(p + 4)), r.X(I16(p + 2)), r.Y(I16(p))};
}

void PutBox(ZriRectangleRecord &rec, const Box &b) {
  rec.left = b.left;
  rec.top = b.top;
  rec.right = b.right;
  rec.bottom = b.bottom;
  rec.x = (b.left + b.right) / 2;
  rec.y = (b.top + b.bottom) / 2;
}

int Rectangle(Reader &r, bool rounded) {
  size_t at = rounded ? 4 : 0;
  if (!r.Has(at + 8)) return Format(r, __LINE__);
  ZRI_RECORD rec;
  memset(&rec, 0, sizeof rec);
  rec.head.type = rounded ? ZRI_ROUNDRECT : ZRI_RECTANGLE;
  rec.head.mask = ZRI_LINEVALID | ZRI_FILLVALID;
  LineOf(r, rec.rectangle.line);
  FillOf(r, r.state.brush, rec.rectangle.fill);
  PutBox(rec.rectangle, BoxAt(r, at));
  if (rounded) {
    rec.rectangle.radiusY = I16(r.params) / 2.0;
    rec.rectangle.radiusX = I16(r.params + 2) / 2.0;
  }
  return Send(r, rec);
}

// ELLIPSE, ARC, PIE and CHORD.
int Elliptic(Reader &r, DWORD type) {
  bool radials = type != ZRI_ELLIPSE;
  size_t at = radials ? 8 : 0;
  if (!r.Has(at + 8)) return Format(r, __LINE__);
  ZRI_RECORD rec;
  memset(&rec, 0, sizeof rec);
  ZriEllipticRecord &e = rec.elliptic;
  rec.head.type = type;
  rec.head.mask = type == ZRI_ARC ? ZRI_LINEVALID : ZRI_LINEVALID | ZRI_FILLVALID;
  LineOf(r, e.line);
  if (type != ZRI_ARC) FillOf(r, r.state.brush, e.fill);
  Box b = BoxAt(r, at);
  e.left = b.left;
  e.top = b.top;
  e.right = b.right;
  e.bottom = b.bottom;
  e.x = (b.left + b.right) / 2;
  e.y = (b.top + b.bottom) / 2;
  if (radials) {
    const BYTE *p = r.params;
    e.endY = r.Y(I16(p));
    e.endX = r.X(I16(p + 2));
    e.startY = r.Y(I16(p + 4));
    e.startX = r.X(I16(p + 6));
  }
  return Send(r, rec);
}

int LineTo(Reader &r) {
  if (!r.Has(4)) return Format(r, __LINE__);
  double y = I16(r.params), x = I16(r.params + 2);
  r.points[0] = r.X(r.currentX);
  r.points[1] = r.Y(r.currentY);
  r.points[2] = r.X(x);
  r.points[3] = r.Y(y);
  r.currentX = x;
  r.currentY = y;
  ZRI_RECORD rec;
  memset(&rec, 0, sizeof rec);
  rec.head.type = ZRI_POLYLINE;
  rec.head.mask = ZRI_LINEVALID;
  LineOf(r, rec.polyline.line);
  rec.polyline.pointCount = 2;
  rec.polyline.points = r.points;
  return Send(r, rec);
}

WORD Alignment(WORD flags) {
  WORD horizontal = (flags & 6) == 6 ? ZRI_ALIGN_CENTER : (flags & 6) == 2 ? ZRI_ALIGN_RIGHT : ZRI_ALIGN_LEFT;
  WORD vertical = (flags & 0x18) == 0x18 ? ZRI_ALIGN_BASELINE : (flags & 0x18) == 8 ? ZRI_ALIGN_BOTTOM : ZRI_ALIGN_TOP;
  return static_cast<WORD>(horizontal | vertical);
}

// A text at (x, y) of the metafile, `count` characters at byte `at`.
int Text(Reader &r, double x, double y, size_t at, size_t count) {
  if (!r.Has(at + count)) return Format(r, __LINE__);
  // A copy of its own: the terminator never lands on a field after it.
  memcpy(r.text, r.params + at, count);
  r.text[count] = '\0';
  if (r.state.textAlign & kTaUpdateCp) {
    x = r.currentX;
    y = r.currentY;
  }
  const Font &f = r.state.font;
  ZRI_RECORD rec;
  memset(&rec, 0, sizeof rec);
  ZriTextRecord &t = rec.text;
  rec.head.type = ZRI_TEXT;
  rec.head.mask = ZRI_FILLVALID;
  t.x = r.X(x);
  t.y = r.Y(y);
  t.height = abs(f.height);
  t.widthFactor = 1.0;
  t.angle = f.escapement * 0.0017453293;
  strcpy(t.faceName, f.face);
  t.style = 0x104;
  t.pitchFamily = f.pitchFamily;
  FillOf(r, r.state.brush, t.fill);
  // A hollow or hatched brush never hides a text.
  t.fill.kind = ZRI_FILL_SOLID;
  t.fill.pattern = nullptr;
  t.fill.fill = ZriColour(r.state.text);
  t.alignment = Alignment(r.state.textAlign);
  t.text = r.text;
  return Send(r, rec);
}

// TEXTOUT: count, the string padded to a word, y, x.
int TextOut(Reader &r) {
  if (!r.Has(2)) return Format(r, __LINE__);
  SHORT count = I16(r.params);
  if (count < 0) return Format(r, __LINE__);
  size_t padded = (static_cast<size_t>(count) + 1) & ~size_t{1};
  if (!r.Has(2 + padded + 4)) return Format(r, __LINE__);
  const BYTE *p = r.params + 2 + padded;
  return Text(r, I16(p + 2), I16(p), 2, static_cast<size_t>(count));
}

// EXTTEXTOUT: y, x, count, options, a rectangle when the options are not
// 0, the string; the spacing after it is not used.
int ExtTextOut(Reader &r) {
  if (!r.Has(8)) return Format(r, __LINE__);
  SHORT count = I16(r.params + 4);
  if (count < 0) return Format(r, __LINE__);
  size_t at = U16(r.params + 6) ? 16 : 8;
  return Text(r, I16(r.params + 2), I16(r.params), at, static_cast<size_t>(count));
}

int PaintRegion(Reader &r) {
  if (!r.Has(2)) return Format(r, __LINE__);
  WORD index = U16(r.params);
  if (index >= r.objectCount || r.objects[index].kind != kRegion) return Format(r, __LINE__);
  return SendFilledBox(r, r.objects[index].region);
}

// The corners of a blit's destination (x, y, width, height in the
// metafile's coordinates).
void Corners(const Reader &r, double x, double y, double w, double h, ZriBitmapRecord &b) {
  double X = r.X(x), Y = r.Y(y);
  if (r.MirroredX()) w = -w;
  if (r.MirroredY()) h = -h;
  b.x1 = X;
  b.y1 = Y + h;
  b.x2 = X + w;
  b.y2 = Y;
}

// PATBLT, and a blit without a bitmap: the brush over the rectangle.
int PatternBlit(Reader &r, double x, double y, double w, double h) {
  const Brush &b = r.state.brush;
  if ((b.style == kBrushPattern || b.style == kBrushDibPattern) && b.pattern) {
    ZRI_RECORD rec;
    memset(&rec, 0, sizeof rec);
    rec.head.type = ZRI_BITMAP;
    rec.bitmap.bitmap = b.pattern->data();
    Corners(r, x, y, w, h, rec.bitmap);
    return Send(r, rec);
  }
  // Solid and hatched brushes, and a pattern style without a pattern, which
  // fills solid.
  if (b.style != kBrushHollow) return SendFilledBox(r, Box{r.X(x), r.Y(y), r.X(x + w), r.Y(y + h)});
  if (!r.blitWarned) {
    r.blitWarned = true;
    r.Fail(__LINE__, kBlitNotDrawn, ZRMSG_WARNING);
  }
  return ZRIR_DONE;
}

// PATBLT: raster operation, height, width, y, x.
int PatBlt(Reader &r) {
  if (!r.Has(12)) return Format(r, __LINE__);
  const BYTE *p = r.params;
  return PatternBlit(r, I16(p + 10), I16(p + 8), I16(p + 6), I16(p + 4));
}

// A DIB of the record at byte `at` over the destination, cropped to the
// source rectangle.
int DibBlit(Reader &r, size_t at, WORD usage, LONG sx, LONG sy, LONG sw, LONG sh, double x, double y, double w,
            double h) {
  Dib dib;
  UINT error = ReadDib(r.params + at, r.paramBytes - at, usage, &dib);
  if (error) return r.Fail(__LINE__, error);
  Crop crop;
  if (!ClipToDib(dib, sx, sy, sw, sh, &crop)) return ZRIR_DONE;
  DWORD bytes = 0;
  BYTE *copy = CopyDib(r, dib, usage, &crop, &bytes, &error);
  if (!copy) return r.Fail(__LINE__, error);
  ZRI_RECORD rec;
  memset(&rec, 0, sizeof rec);
  rec.head.type = ZRI_BITMAP;
  rec.bitmap.bitmap = copy;
  Corners(r, x, y, w, h, rec.bitmap);
  int result = Send(r, rec);
  MemFree(copy);
  return result;
}

// DIBBITBLT: raster operation, y and x of the source, height, width, y
// and x of the destination, the DIB; without a bitmap one word more
// before the height and no DIB.
int DibBitBlt(Reader &r) {
  const BYTE *p = r.params;
  if (r.paramBytes == 18) return PatternBlit(r, I16(p + 16), I16(p + 14), I16(p + 12), I16(p + 10));
  if (!r.Has(16)) return Format(r, __LINE__);
  SHORT h = I16(p + 8), w = I16(p + 10);
  return DibBlit(r, 16, 0, I16(p + 6), I16(p + 4), w, h, I16(p + 14), I16(p + 12), w, h);
}

// DIBSTRETCHBLT: raster operation, source height, width, y, x,
// destination height, width, y, x, the DIB.
int DibStretchBlt(Reader &r) {
  const BYTE *p = r.params;
  if (r.paramBytes == 22) return PatternBlit(r, I16(p + 20), I16(p + 18), I16(p + 16), I16(p + 14));
  if (!r.Has(20)) return Format(r, __LINE__);
  return DibBlit(r, 20, 0, I16(p + 10), I16(p + 8), I16(p + 6), I16(p + 4), I16(p + 18), I16(p + 16), I16(p + 14),
                 I16(p + 12));
}

// STRETCHDIB: raster operation, colour usage, then as DIBSTRETCHBLT.
int StretchDib(Reader &r) {
  const BYTE *p = r.params;
  if (!r.Has(22)) return Format(r, __LINE__);
  return DibBlit(r, 22, U16(p + 4), I16(p + 12), I16(p + 10), I16(p + 8), I16(p + 6), I16(p + 20), I16(p + 18),
                 I16(p + 16), I16(p + 14));
}

}  // namespace

void LineOf(const Reader &r, LineAttr &line) {
  const Pen &pen = r.state.pen;
  memset(&line, 0, sizeof line);
  line.color = ZriColour(pen.colour);
  int style = pen.style & 0x0F;
  line.style = style >= 1 && style <= 5 ? style : ZRI_LINE_SOLID;
  line.width = pen.widthX;
}

void FillOf(const Reader &r, const Brush &brush, FillAttr &fill) {
  memset(&fill, 0, sizeof fill);
  fill.fill = ZriColour(brush.colour);
  fill.background = ZriColour(r.state.background);
  fill.backgroundMode = r.state.bkMode;
  switch (brush.style) {
    case kBrushHollow:
      fill.kind = ZRI_FILL_HOLLOW;
      break;
    case kBrushHatched:
      fill.kind = brush.hatch <= 5 ? ZRI_FILL_HATCH + brush.hatch : ZRI_FILL_SOLID;
      break;
    case kBrushPattern:
    case kBrushDibPattern:
      fill.kind = brush.pattern ? ZRI_FILL_PATTERN : ZRI_FILL_SOLID;
      fill.pattern = brush.pattern ? brush.pattern->data() : nullptr;
      break;
    default:
      fill.kind = ZRI_FILL_SOLID;
  }
}

int Send(Reader &r, ZRI_RECORD &record) { return r.io.send(r.io.user, record); }

int SendFilledBox(Reader &r, const Box &box) {
  ZRI_RECORD rec;
  memset(&rec, 0, sizeof rec);
  rec.head.type = ZRI_RECTANGLE;
  rec.head.mask = ZRI_LINEVALID | ZRI_FILLVALID;
  LineOf(r, rec.rectangle.line);
  rec.rectangle.line.style = ZRI_LINE_INVISIBLE;
  FillOf(r, r.state.brush, rec.rectangle.fill);
  PutBox(rec.rectangle, box);
  return Send(r, rec);
}

int DrawRecord(Reader &r) {
  switch (r.function) {
    case kLineTo:
      return LineTo(r);
    case kPolyline:
      return Polyline(r);
    case kPolygon:
      return Polygon(r);
    case kPolyPolygon:
      return PolyPolygon(r);
    case kRectangle:
      return Rectangle(r, false);
    case kRoundRect:
      return Rectangle(r, true);
    case kEllipse:
      return Elliptic(r, ZRI_ELLIPSE);
    case kArc:
      return Elliptic(r, ZRI_ARC);
    case kPie:
      return Elliptic(r, ZRI_PIE);
    case kChord:
      return Elliptic(r, ZRI_CHORD);
    case kTextOut:
      return TextOut(r);
    case kExtTextOut:
      return ExtTextOut(r);
    case kPaintRegion:
      return PaintRegion(r);
    case kPatBlt:
      return PatBlt(r);
    case kDibBitBlt:
      return DibBitBlt(r);
    case kDibStretchBlt:
      return DibStretchBlt(r);
    case kStretchDib:
      return StretchDib(r);
    default:
      return -1;
  }
}

}  // namespace wmf
