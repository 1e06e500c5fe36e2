// zrhost import --export: the drawing records an import sent, drawn
// through the imaging system into a file device context of the output
// processor that the imaging system chooses for the file's extension (or,
// for a .png, into a bitmap device context), so one command turns a
// metafile, plot file or image into any output format.
//
// The records' space (y upward) is fitted to a page whose longer side is
// 800 device units at 96 a page inch. Each record takes its pens and fills
// from its attribute blocks and is drawn by the imaging slot for its kind
// in world coordinates through the device context's transform. Where that
// slot answers its failure value, lines and outlines are drawn as device
// polylines and polygons the host computes. What the processor cannot
// draw (a bitmap without its bitmap slot, a filled shape without an
// outline where it draws outlines only) is not sent to it, and that and
// whatever else failed is counted in a warning a kind.

#include "recordexport.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "host.h"
#include "output.h"
#include "picture.h"

namespace zrhost {
namespace {

constexpr int kPageSize = 800;
constexpr double kMargin = 8;

// A slot as the signature it is called with here, whether the table types
// it already or declares it by name.
template <typename F, typename G>
F As(G slot) {
  return reinterpret_cast<F>(slot);
}
using SetColorProc = int(WINAPI *)(IMA_ZDC, COLORREF);
using SetIntProc = int(WINAPI *)(IMA_ZDC, int);
using SetFloatProc = int(WINAPI *)(IMA_ZDC, float);
using SetTextProc = int(WINAPI *)(IMA_ZDC, const char *);
using SetPatternProc = int(WINAPI *)(IMA_ZDC, const void *, DWORD);
using DefineStyleProc = int(WINAPI *)(const float *, int);
using PointsProc = int(WINAPI *)(IMA_ZDC, const float *, int);
using RingsProc = int(WINAPI *)(IMA_ZDC, const float *, const INT *, int);
using DevRingsProc = int(WINAPI *)(IMA_ZDC, const POINT *, const INT *, int);
using BoxProc = int(WINAPI *)(IMA_ZDC, const float *);
using BoxRadiiProc = int(WINAPI *)(IMA_ZDC, const float *, const float *);
using PieProc = int(WINAPI *)(IMA_ZDC, const float *, const float *, const float *);
using TextOutProc = int(WINAPI *)(IMA_ZDC, const float *, const char *);
using BitmapProc = int(WINAPI *)(IMA_ZDC, const float *, const BitmapDescriptor *);

COLORREF Rgb(const ZriColor &c) { return RGB(c.red, c.green, c.blue); }

class Drawer {
 public:
  Drawer(const IMA_TABLE &ima, IMA_ZDC zdc, double scale) : ima_(ima), zdc_(zdc), scale_(scale) {}

  void Line(const LineAttr &l) {
    As<SetColorProc>(ima_.setLineColor)(zdc_, Rgb(l.color));
    int style = l.style >= ZRI_LINE_SOLID && l.style <= ZRI_LINE_INVISIBLE ? static_cast<int>(l.style) : 0;
    int dashes = LineAttrDashCount(&l);
    if (l.style == ZRI_LINE_CUSTOM && dashes > 0) {
      float lengths[ZRI_MAX_DASHES];
      for (int i = 0; i < dashes; ++i) lengths[i] = static_cast<float>(std::max(1.0, l.dashes[i] * scale_));
      int id = As<DefineStyleProc>(ima_.defineLineStyle)(lengths, std::min(dashes, IMA_MAXDASHES));
      if (id != 0) style = id;
    }
    As<SetIntProc>(ima_.setLineStyle)(zdc_, style);
    As<SetIntProc>(ima_.setLineWidth)(zdc_, static_cast<int>(lround(std::min(1e6, l.width * scale_))));
  }
  void Fill(const FillAttr &f, const std::string &pattern) {
    As<SetColorProc>(ima_.setFillColor)(zdc_, Rgb(f.fill));
    As<SetColorProc>(ima_.setFillBkColor)(zdc_, Rgb(f.background));
    As<SetIntProc>(ima_.setFillBkMode)(zdc_, static_cast<int>(f.backgroundMode));
    if (f.kind == ZRI_FILL_PATTERN && !pattern.empty())
      As<SetPatternProc>(ima_.setFillPattern)(zdc_, pattern.data(), static_cast<DWORD>(pattern.size()));
    As<SetIntProc>(ima_.setFillStyle)(zdc_, f.kind <= ZRI_FILL_PATTERN ? static_cast<int>(f.kind) : ZRI_FILL_SOLID);
  }

  // Device points of world points through the transform; false when it fails.
  bool Device(const std::vector<float> &world, std::vector<POINT> *device) {
    device->resize(world.size() / 2);
    return !device->empty() &&
           ima_.transformPoints(zdc_, world.data(), device->data(), static_cast<int>(device->size()), 5) != 0;
  }
  bool Polyline(const std::vector<float> &w) {
    int n = static_cast<int>(w.size() / 2);
    if (As<PointsProc>(ima_.polyline)(zdc_, w.data(), n)) return true;
    std::vector<POINT> d;
    return Device(w, &d) && ima_.polylineDev(zdc_, d.data(), n) != 0;
  }
  bool Polygon(const std::vector<float> &w) {
    int n = static_cast<int>(w.size() / 2);
    if (As<PointsProc>(ima_.polygon)(zdc_, w.data(), n)) return true;
    std::vector<POINT> d;
    return Device(w, &d) && ima_.polygonDev(zdc_, d.data(), n) != 0;
  }
  bool Rings(const std::vector<float> &w, const std::vector<INT> &counts) {
    if (counts.size() == 1) return Polygon(w);
    int rings = static_cast<int>(counts.size());
    if (As<RingsProc>(ima_.polyPolygon)(zdc_, w.data(), counts.data(), rings)) return true;
    std::vector<POINT> d;
    if (!Device(w, &d)) return false;
    if (As<DevRingsProc>(ima_.polyPolygonDev)(zdc_, d.data(), counts.data(), rings)) return true;
    // Each ring on its own: holes are drawn over, not cut out.
    size_t at = 0;
    bool ok = true;
    for (INT n : counts) {
      ok = ima_.polygonDev(zdc_, d.data() + at, n) != 0 && ok;
      at += static_cast<size_t>(n);
    }
    return ok;
  }
  template <typename Slot>
  bool Call(Slot slot, const float *box) {
    return As<BoxProc>(slot)(zdc_, box) != 0;
  }
  const IMA_TABLE &ima() const { return ima_; }
  IMA_ZDC zdc() const { return zdc_; }

 private:
  const IMA_TABLE &ima_;
  IMA_ZDC zdc_;
  double scale_;
};

std::vector<float> Floats(const double *points, size_t count) {
  std::vector<float> out(2 * count);
  for (size_t i = 0; i < 2 * count; ++i) out[i] = static_cast<float>(points[i]);
  return out;
}

// Points along the ellipse of the box, clockwise (y upward) from the ray
// through `from` to the ray through `to`; the whole ellipse when both are null.
std::vector<float> EllipsePoints(double left, double top, double right, double bottom, const double *from,
                                 const double *to) {
  const double cx = (left + right) / 2, cy = (top + bottom) / 2, rx = fabs(right - left) / 2,
               ry = fabs(top - bottom) / 2;
  double start = 0, sweep = 2 * M_PI;
  if (from && to) {
    start = atan2(from[1] - cy, from[0] - cx);
    double end = atan2(to[1] - cy, to[0] - cx);
    sweep = start - end;
    if (sweep <= 0) sweep += 2 * M_PI;
  }
  const int steps = std::max(8, static_cast<int>(ceil(64 * sweep / (2 * M_PI))));
  std::vector<float> out;
  for (int i = 0; i <= steps; ++i) {
    if (!from && i == steps) break;
    double a = start - sweep * i / steps;
    out.push_back(static_cast<float>(cx + rx * cos(a)));
    out.push_back(static_cast<float>(cy + ry * sin(a)));
  }
  return out;
}

std::vector<float> BoxOutline(double left, double top, double right, double bottom) {
  return {static_cast<float>(left),  static_cast<float>(top),    static_cast<float>(right), static_cast<float>(top),
          static_cast<float>(right), static_cast<float>(bottom), static_cast<float>(left),  static_cast<float>(bottom)};
}

// Draws one record; false when the imaging system cannot draw its kind yet.
bool DrawRecord(Drawer &d, const ZRI_RECORD &r, const std::string &bitmap, const std::string &pattern) {
  const IMA_TABLE &ima = d.ima();
  switch (r.head.type) {
    case ZRI_POLYLINE:
      d.Line(r.polyline.line);
      return r.polyline.pointCount < 2 || d.Polyline(Floats(r.polyline.points, r.polyline.pointCount));
    case ZRI_POLYGONSET: {
      d.Line(r.polygonSet.line);
      d.Fill(r.polygonSet.fill, pattern);
      std::vector<INT> counts;
      size_t total = 0;
      for (DWORD i = 0; i < r.polygonSet.ringCount; ++i) {
        LONG n = r.polygonSet.ringPoints[i];
        if (n > 0) counts.push_back(n);
        total += static_cast<size_t>(std::max<LONG>(0, n));
      }
      if (counts.empty()) return true;
      return d.Rings(Floats(r.polygonSet.points, total), counts);
    }
    case ZRI_RECTANGLE:
    case ZRI_ROUNDRECT: {
      const ZriRectangleRecord &q = r.rectangle;
      d.Line(q.line);
      d.Fill(q.fill, pattern);
      const float box[4] = {static_cast<float>(q.left), static_cast<float>(q.top), static_cast<float>(q.right),
                            static_cast<float>(q.bottom)};
      const float radii[2] = {static_cast<float>(q.radiusX), static_cast<float>(q.radiusY)};
      if (r.head.type == ZRI_ROUNDRECT ? As<BoxRadiiProc>(ima.roundRect)(d.zdc(), box, radii) != 0
                                       : d.Call(ima.rectangle, box))
        return true;
      return d.Polygon(BoxOutline(q.left, q.top, q.right, q.bottom));
    }
    case ZRI_ELLIPSE:
    case ZRI_ARC:
    case ZRI_PIE:
    case ZRI_CHORD: {
      const ZriEllipticRecord &e = r.elliptic;
      d.Line(e.line);
      if (r.head.type != ZRI_ARC) d.Fill(e.fill, pattern);
      const float box[4] = {static_cast<float>(e.left), static_cast<float>(e.top), static_cast<float>(e.right),
                            static_cast<float>(e.bottom)};
      const double from[2] = {e.startX, e.startY}, to[2] = {e.endX, e.endY};
      const float fromF[2] = {static_cast<float>(e.startX), static_cast<float>(e.startY)};
      const float toF[2] = {static_cast<float>(e.endX), static_cast<float>(e.endY)};
      if (r.head.type == ZRI_ELLIPSE) {
        if (d.Call(ima.ellipse, box)) return true;
        return d.Polygon(EllipsePoints(e.left, e.top, e.right, e.bottom, nullptr, nullptr));
      }
      if (r.head.type == ZRI_PIE && As<PieProc>(ima.pie)(d.zdc(), box, fromF, toF)) return true;
      std::vector<float> points = EllipsePoints(e.left, e.top, e.right, e.bottom, from, to);
      if (r.head.type == ZRI_ARC) return d.Polyline(points);
      if (r.head.type == ZRI_PIE) {
        points.push_back(static_cast<float>((e.left + e.right) / 2));
        points.push_back(static_cast<float>((e.top + e.bottom) / 2));
      }
      return d.Polygon(points);
    }
    case ZRI_TEXT: {
      const ZriTextRecord &t = r.text;
      char face[sizeof t.faceName + 1];
      snprintf(face, sizeof face, "%.*s", static_cast<int>(sizeof t.faceName), t.faceName);
      As<SetTextProc>(ima.setFaceName)(d.zdc(), face);
      As<SetFloatProc>(ima.setTextHeight)(d.zdc(), static_cast<float>(t.height));
      ima.setTextStyle(d.zdc(), static_cast<WORD>(t.style));
      ima.setPitchFamily(d.zdc(), static_cast<WORD>(t.pitchFamily));
      ima.setTextColor(d.zdc(), Rgb(t.fill.fill));
      ima.setTextAlign(d.zdc(), static_cast<WORD>(t.alignment));
      const float at[2] = {static_cast<float>(t.x), static_cast<float>(t.y)};
      bool turned = t.angle != 0 && isfinite(t.angle) && ima.pushMatrix(d.zdc());
      if (turned) {
        // Turned about the reference point, before the page transform.
        float c = static_cast<float>(cos(t.angle)), s = static_cast<float>(sin(t.angle));
        const float m[6] = {c, s, -s, c, at[0] - c * at[0] + s * at[1], at[1] - s * at[0] - c * at[1]};
        ima.combineMatrix2D(d.zdc(), m, 1);
      }
      bool drawn = As<TextOutProc>(ima.textOut)(d.zdc(), at, t.text) != 0;
      if (turned) ima.popMatrix(d.zdc());
      return drawn;
    }
    case ZRI_BITMAP: {
      if (bitmap.size() < 40) return true;
      // The imaging system draws a bitmap with its top row at the top of
      // its rectangle and mirrors it left to right only: a picture whose
      // record shows it upside down (its top edge y2 below its bottom edge
      // y1) is turned over here and drawn upright between the same edges.
      const bool upsideDown = r.bitmap.y2 < r.bitmap.y1;
      std::string turned;
      if (upsideDown && (turned = UpsideDownDib(bitmap)).empty()) return false;
      const BYTE *dib = reinterpret_cast<const BYTE *>((upsideDown ? turned : bitmap).data());
      LONG width, height;
      memcpy(&width, dib + 4, 4);
      memcpy(&height, dib + 8, 4);
      BitmapDescriptor desc{};
      desc.size = sizeof desc;
      desc.sourceWidth = width;
      desc.sourceHeight = height < 0 ? -height : height;
      desc.usage = ZROBD_RGBCOLORS;
      desc.rop = SRCCOPY;
      desc.dib = dib;
      // Left and top, right and bottom: the bottom edge last, where the
      // imaging system counts a bottom-up bitmap's rows from.
      const double top = std::max(r.bitmap.y1, r.bitmap.y2), bottom = std::min(r.bitmap.y1, r.bitmap.y2);
      const float box[4] = {static_cast<float>(r.bitmap.x1), static_cast<float>(top), static_cast<float>(r.bitmap.x2),
                            static_cast<float>(bottom)};
      return As<BitmapProc>(ima.drawBitmap)(d.zdc(), box, &desc) != 0;
    }
    default:
      return true;
  }
}

// A shape filled with no outline to draw: what a processor that draws
// outlines only loses whole.
bool FillWithoutOutline(const ZRI_RECORD &r) {
  auto filled = [](const LineAttr &line, const FillAttr &fill) {
    return line.style == ZRI_LINE_INVISIBLE && fill.kind != ZRI_FILL_HOLLOW;
  };
  switch (r.head.type) {
    case ZRI_POLYGONSET:
      return filled(r.polygonSet.line, r.polygonSet.fill);
    case ZRI_RECTANGLE:
    case ZRI_ROUNDRECT:
      return filled(r.rectangle.line, r.rectangle.fill);
    case ZRI_ELLIPSE:
    case ZRI_PIE:
    case ZRI_CHORD:
      return (r.head.mask & ZRI_FILLVALID) && filled(r.elliptic.line, r.elliptic.fill);
    default:
      return false;
  }
}

DropCount::Kind KindOf(DWORD type) {
  return type == ZRI_TEXT ? DropCount::kText : type == ZRI_BITMAP ? DropCount::kBitmap : DropCount::kShape;
}

bool EndsWithPng(const std::string &file) {
  return file.size() >= 4 && strcasecmp(file.c_str() + file.size() - 4, ".png") == 0;
}

}  // namespace

int ExportRecords(const RecordPicture &picture, const std::string &file, const std::string *options) {
  ImportExtents e;
  const std::deque<ZRI_RECORD> &records = picture.Records(&e);
  if (records.empty() || !(e.right >= e.left) || !(e.top >= e.bottom)) {
    fprintf(stderr, "zrhost import: nothing to draw into %s\n", file.c_str());
    return 1;
  }
  const double w = e.right - e.left, h = e.top - e.bottom, longer = std::max(w, h);
  const double scale = longer > 0 ? (kPageSize - 2 * kMargin) / longer : 1;
  if (!isfinite(scale) || scale <= 0) {
    fprintf(stderr, "zrhost import: the drawing's extents do not fit a page\n");
    return 1;
  }
  ExportPage page{static_cast<int>(lround(w * scale + 2 * kMargin)), static_cast<int>(lround(h * scale + 2 * kMargin))};
  ImagingSystem imaging("import");
  if (!imaging.Open()) return 1;
  // A .png is the picture of a bitmap device context, as zrhost draw makes
  // it; any other file is written by the processor its extension chooses.
  const bool png = EndsWithPng(file);
  std::optional<BitmapPicture> bitmap;
  ProcessorGaps gaps;
  ExportParams request;
  IMA_ZDC zdc = nullptr;
  OutputGuard output(file);
  if (png) {
    gaps.name = "the bitmap device context";
    bitmap.emplace(imaging, page.width, page.height);
    zdc = bitmap->zdc();
  } else {
    int index = ExportProcessor(imaging, file);
    if (index < 0) return 1;
    zdc = CreateExportZDC(imaging, file, index, page, options, &request);
    if (zdc) gaps = GapsOf(imaging, index, zdc);
  }
  if (zdc == nullptr) return 1;
  const IMA_TABLE &ima = imaging.ima;
  // Record space to page: x from the left edge, y down from the top edge.
  const float m[6] = {static_cast<float>(scale),
                      0,
                      0,
                      static_cast<float>(-scale),
                      static_cast<float>(kMargin - e.left * scale),
                      static_cast<float>(kMargin + e.top * scale)};
  ima.combineMatrix2D(zdc, m, 3);
  Drawer drawer(ima, zdc, scale);
  DropCount dropped(gaps);
  size_t drawn = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const ZRI_RECORD &r = records[i];
    if (r.head.type == ZRI_BEGIN || r.head.type == ZRI_END) continue;
    // What the processor cannot take is not sent to it.
    if (gaps.fills && FillWithoutOutline(r))
      dropped.Add(DropCount::kFillWithoutOutline);
    else if (gaps.bitmaps && r.head.type == ZRI_BITMAP)
      dropped.Add(DropCount::kBitmap);
    else if (DrawRecord(drawer, r, picture.Bitmap(i), picture.Pattern(i)))
      ++drawn;
    else
      dropped.Add(KindOf(r.head.type));
  }
  bool written = png ? bitmap->Save(file) : ima.destroyZDC(zdc) != 0;
  if (!written) return png ? 1 : CannotWrite("import", file, WriteFailure(file));
  if (drawn == 0) {
    dropped.Warn("import");
    fprintf(stderr, "zrhost import: nothing of the drawing could be drawn into %s\n", file.c_str());
    return 1;
  }
  // An error a library reported fails the conversion, which leaves no file.
  if (FailedOnErrors(0) != 0) {
    dropped.Warn("import");
    fprintf(stderr, "zrhost import: %s is not written after the error reported\n", file.c_str());
    return 1;
  }
  output.Keep();
  printf("%s: %zu records drawn through %s\n", file.c_str(), drawn,
         png ? "a bitmap device context" : request.descriptor.displayName);
  fflush(stdout);  // before the words on standard error
  dropped.Warn("import");
  return 0;
}

}  // namespace zrhost
