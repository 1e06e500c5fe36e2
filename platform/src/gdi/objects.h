// The GDI object model of the stand-in: the handle table, the records of
// pens, brushes, bitmaps, palettes, regions, fonts, metafiles and device
// contexts, and the helpers that drawing code shares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/polyspans.h"
#include "gdi/region.h"
#include "win/gdi.h"

namespace zrwin::gdi {

enum class Type : uint8_t { Pen = 1, Brush, Dc, Palette, Font, Bitmap, Region, Metafile };

constexpr uint32_t kMagic = 0x47444930;  // "GDI0"

// Every handle is the key of a record in the table of live objects. Keys
// are never reused, so a stale handle stays invalid.
struct Object {
  explicit Object(Type t) : type(t) {}
  virtual ~Object() { magic = 0; }
  uint32_t magic = kMagic;
  Type type;
  bool stock = false;
  uintptr_t handle = 0;
};

struct Pen : Object {
  Pen() : Object(Type::Pen) {}
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
};

// A pattern image of a brush: 32-bit pixels, or palette indexes resolved
// through the DC's palette when it is used.
struct Pattern {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, or palette index for usage DIB_PAL_COLORS
  bool paletteIndexes = false;
  bool monochrome = false;  // from a 1-bit device bitmap: 0 = text colour, 1 = background
};

struct Brush : Object {
  Brush() : Object(Type::Brush) {}
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  Pattern pattern;
  std::vector<uint8_t> packedDib;  // for DIB pattern brushes: the packed DIB as given
  UINT usage = DIB_RGB_COLORS;
};

struct Bitmap : Object {
  Bitmap() : Object(Type::Bitmap) {}
  int width = 0, height = 0;
  int bitsPixel = 32;            // 1 for monochrome; storage is always 32 bits a pixel
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  uintptr_t selectedIn = 0;      // the DC holding it
  bool retired = false;          // a window's old surface, deleted with its last DC
  uint32_t &At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Palette : Object {
  Palette() : Object(Type::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct RegionObject : Object {
  RegionObject() : Object(Type::Region) {}
  Region region;
};

struct Face;
struct Font : Object {
  Font() : Object(Type::Font) {}
  LOGFONT lf{};
};

struct Metafile : Object {
  Metafile() : Object(Type::Metafile) {}
  std::vector<uint8_t> bytes;
  HGLOBAL block = nullptr;  // from SetMetaFileBits: freed with the metafile
};

enum class DcKind : uint8_t { Memory, Surface, Screen, Printer, Info, Meta };

struct DcState {
  uintptr_t pen = 0, brush = 0, font = 0, palette = 0, bitmap = 0;
  COLORREF text = 0, bk = 0xFFFFFF;
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, fillMode = ALTERNATE, stretchMode = BLACKONWHITE;
  UINT align = 0;
  int charExtra = 0;
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0}, viewportOrg{0, 0};
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  POINT brushOrg{0, 0};
  POINT position{0, 0};
  bool hasClip = false;
  Region clip;  // device coordinates
};

struct Printer;
class Recorder;

struct Dc : Object {
  Dc();
  ~Dc() override;
  DcKind kind = DcKind::Memory;
  DcState s;
  std::vector<DcState> saved;
  // Drawing surface: the selected bitmap (memory), the window's surface or
  // the printer's page. Device point (0, 0) is `origin` of the bitmap.
  uintptr_t surface = 0;
  POINT origin{0, 0};
  bool hasVisible = false;
  RECT visible{0, 0, 0, 0};  // bitmap coordinates
  HWND window = nullptr;
  bool paletteDevice = false;
  // Printers and plotters.
  std::string printerName;
  bool landscape = false;  // the printer's sides swapped by its settings
  bool inDoc = false, inPage = false;
  std::unique_ptr<Recorder> recorder;  // metafile DCs
};

// ---- The handle table ----
// A few keys lately found in the table and their records, chosen by the
// key's low bits: a key is here only while its record is live, so a
// lookup that finds its key here needs no search of the table.
struct HandleHint {
  uintptr_t key = 0;
  Object *object = nullptr;
};
inline constexpr size_t kHandleHints = 8;
inline HandleHint gHandleHints[kHandleHints];
inline HandleHint &HintOf(uintptr_t key) { return gHandleHints[(key >> 2) & (kHandleHints - 1)]; }
// The record of a key in the table (objects.cpp), hinted when found.
Object *FindHandle(uintptr_t key);
// The live object of a handle, or null.
inline Object *Lookup(const void *handle) {
  const auto key = reinterpret_cast<uintptr_t>(handle);
  if (key == 0) return nullptr;
  const HandleHint &hint = HintOf(key);
  Object *o = hint.key == key ? hint.object : FindHandle(key);
  return o != nullptr && o->magic == kMagic ? o : nullptr;
}
template <typename T>
T *As(const void *handle, Type type) {
  Object *o = Lookup(handle);
  return (o != nullptr && o->type == type) ? static_cast<T *>(o) : nullptr;
}
inline Pen *AsPen(const void *h) { return As<Pen>(h, Type::Pen); }
inline Brush *AsBrush(const void *h) { return As<Brush>(h, Type::Brush); }
inline Bitmap *AsBitmap(const void *h) { return As<Bitmap>(h, Type::Bitmap); }
inline Palette *AsPalette(const void *h) { return As<Palette>(h, Type::Palette); }
inline RegionObject *AsRegion(const void *h) { return As<RegionObject>(h, Type::Region); }
inline Font *AsFont(const void *h) { return As<Font>(h, Type::Font); }
inline Metafile *AsMetafile(const void *h) { return As<Metafile>(h, Type::Metafile); }
inline Dc *AsDc(const void *h) { return As<Dc>(h, Type::Dc); }
inline Object *FromKey(uintptr_t key) { return Lookup(reinterpret_cast<void *>(key)); }

// Adds the record to the table; returns its handle.
template <typename H>
H Add(std::unique_ptr<Object> o);
uintptr_t AddObject(std::unique_ptr<Object> o);
template <typename H>
H Add(std::unique_ptr<Object> o) {
  return reinterpret_cast<H>(AddObject(std::move(o)));
}
void Remove(Object *o);
// Every live DC, for the rules on selected objects; not to be held across
// a call that makes or removes a DC.
const std::vector<Dc *> &LiveDcs();
void ResetObjects();

uintptr_t StockKey(int index);
// The default objects a new DC starts with.
DcState DefaultState();

// ---- Colours (colors.cpp) ----
// Stores the low `bytes` bytes of `v` at `at`, little-endian, as files and
// metafile records keep their numbers.
inline void StoreLe(std::vector<uint8_t> &b, size_t at, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ToColorRef(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }
// The pixel a colour gives on the DC: palette-relative colours through its
// palette to the nearest system colour on the palette display, plain RGB
// there to the nearest static colour, black or white on a monochrome bitmap.
uint32_t DevicePixel(const Dc &dc, COLORREF color);
// A 0x00RRGGBB pixel as the DC's surface would store it.
uint32_t QuantizePixel(const Dc &dc, uint32_t pixel);
uint32_t MonoPixel(uint32_t pixel);
uint32_t SystemNearest(uint32_t pixel);
// QuantizePixel for the many pixels of one call: what the DC's surface is
// is looked up once, not for every pixel.
class PixelQuantizer {
 public:
  PixelQuantizer() : mono_(false), palette_(false) {}
  explicit PixelQuantizer(const Dc &dc);
  uint32_t operator()(uint32_t p) const { return mono_ ? MonoPixel(p) : palette_ ? SystemNearest(p) : p & 0xFFFFFF; }
  // Colours pass as they are (but for the unused top byte).
  bool Identity() const { return !mono_ && !palette_; }
  // A colour surface of the palette display.
  bool Palette() const { return palette_; }

 private:
  bool mono_, palette_;
};
// DevicePixel with the DC's quantizer already made.
uint32_t DevicePixel(const Dc &dc, COLORREF color, const PixelQuantizer &quantize);
const Palette &DcPalette(const Dc &dc);

// ---- Surfaces ----
inline Bitmap *SurfaceOf(const Dc &dc) { return AsBitmap(reinterpret_cast<void *>(dc.surface)); }
inline bool IsMonochrome(const Dc &dc) {
  Bitmap *b = SurfaceOf(dc);
  return b != nullptr && b->bitsPixel == 1;
}
// The region a DC may paint, in device coordinates.
Region PaintableRegion(const Dc &dc, bool withClip = true);
// Device capabilities (devcaps.cpp); a palette display DC (palette.cpp).
int DeviceCaps(const Dc &dc, int index);
bool PaletteDevice(const Dc &dc);

// ---- Screen settings (devcaps.cpp) ----
struct Screen {
  int width = 1024, height = 768, dpi = 96, bitsPixel = 24;
  bool paletteDisplay = false;
};
Screen &ScreenSettings();

// ---- Mapping (mapping.cpp) ----
POINT ToDevice(const Dc &dc, int x, int y);
// ToDevice of n points.
void ToDevice(const Dc &dc, const POINT *points, POINT *out, size_t n);
// Whether ToDevice leaves points as they are, but for holding them
// within 2^30 units of the origin.
bool MapsToItself(const Dc &dc);
constexpr LONG kDeviceReach = LONG{1} << 30;
POINT ToLogical(const Dc &dc, int x, int y);
// A logical length along x or y in device units (absolute).
int DeviceLengthX(const Dc &dc, int length);
int DeviceLengthY(const Dc &dc, int length);
// A device length in logical units (absolute).
int LogicalLengthX(const Dc &dc, int length);
int LogicalLengthY(const Dc &dc, int length);
RECT ToDeviceRect(const Dc &dc, const RECT &r);

// ---- Painting (paint.cpp) ----
// How pixels are written: a pattern (1 x 1 for a solid colour) anchored at
// `origin` (device coordinates), with a binary raster operation; masked
// pattern pixels are left alone (transparent hatch gaps).
// An ink's colours, held in place so that making an ink allocates
// nothing: one for a solid colour (0 until set), or a hatch's 8 x 8.
class InkPixels {
 public:
  static constexpr size_t kMost = 64;
  InkPixels() { v_[0] = 0; }
  uint32_t &operator[](size_t i) { return v_[i]; }
  uint32_t operator[](size_t i) const { return v_[i]; }

 private:
  uint32_t v_[kMost];
};
struct Ink {
  int width = 1, height = 1;
  InkPixels pixels;  // width x height of them
  std::vector<uint8_t> masked;  // empty: nothing masked
  POINT origin{0, 0};
  int rop2 = R2_COPYPEN;
  bool none = false;  // a null pen or brush: nothing is drawn
  // A pattern brush's image, read in place: a pixel's colour on the DC is
  // found when the pixel is painted, so that the cost of a call follows
  // the area painted, not the size of the pattern.
  const Pattern *pattern = nullptr;
  uint32_t fg = 0, bg = 0;              // a monochrome pattern's colours
  std::vector<uint32_t> paletteColors;  // a palette-index pattern's colours (one at least)
  PixelQuantizer quantize;
  uint32_t At(int x, int y) const;
  bool Masked(int x, int y) const;
};
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dest);
uint32_t Rop3(uint8_t rop, uint32_t pattern, uint32_t source, uint32_t dest);
Ink SolidInk(const Dc &dc, COLORREF color);
Ink BrushInk(const Dc &dc, const Brush *brush);
Ink PenInk(const Dc &dc, const Pen *pen);

// A painter for one drawing call: the clip is computed once.
class Painter {
 public:
  explicit Painter(Dc &dc);
  bool Ok() const { return bitmap_ != nullptr; }
  // Device coordinates; the span is [x0, x1).
  void Span(int y, int x0, int x1, const Ink &ink);
  void Pixel(int x, int y, const Ink &ink);
  // Pixels (x + i, y) for each i < n whose bit is set in `bits` (bit
  // 7 - i % 8 of byte i / 8), as Pixel paints.
  void Pixels(int x, int y, const uint8_t *bits, int n, const Ink &ink);
  void Pixel(int x, int y, uint32_t pixel, int rop2);
  bool Visible(int x, int y) const;
  uint32_t Get(int x, int y) const;
  void Put(int x, int y, uint32_t pixel);
  const Region &clip();
  // The clip is one rectangle, ClipBox().
  bool Rectangular() const { return rect_; }
  // The clip's spans of row y within [x0, x1), as pairs in a buffer the
  // painter keeps (valid until the next call).
  const std::vector<int> &RowSpans(int y, int x0, int x1);
  // The surface's row for device row y (Ok() painters; the row must lie
  // inside the surface), indexed by device x + OriginX().
  uint32_t *SurfaceRow(int y) { return &bitmap_->pixels[static_cast<size_t>(y + dc_.origin.y) * bitmap_->width]; }
  int OriginX() const { return dc_.origin.x; }
  // The surface's width in pixels, the length of each SurfaceRow.
  int SurfaceWidth() const { return bitmap_->width; }
  // Pixels from one surface row to the next (Ok() painters).
  ptrdiff_t SurfaceStride() const { return bitmap_->width; }
  // The clip's bounding box, and that box grown by a pixel.
  const RECT &ClipBox() const { return box_; }
  RECT Limit() const { return RECT{box_.left - 1, box_.top - 1, box_.right + 1, box_.bottom + 1}; }
  Dc &dc() { return dc_; }

 private:
  Dc &dc_;
  Bitmap *bitmap_;
  Region clip_;
  bool rect_ = false;  // the clip is one rectangle, box_
  RECT box_{0, 0, 0, 0};
  std::vector<int> spans_;
};

// ---- Shapes in device space (raster.cpp) ----
// Rasterising stays inside a limit: a DC's clip box, or for regions a
// box of 2^16 units around the origin.
constexpr RECT kRasterLimit{-65536, -65536, 65536, 65536};
std::vector<Span> PolygonSpans(const std::vector<std::vector<POINT>> &rings, int fillMode,
                               const RECT &limit = kRasterLimit);
// The same for rings in one run of points, into `out` (cleared first).
void PolygonSpans(const RingList &rings, int fillMode, const RECT &limit, std::vector<Span> &out);
void FillSpans(Painter &p, const std::vector<Span> &spans, const Ink &ink);
// The fill and the closed outlines of a polygon whose brush and solid
// cosmetic pen are one colour in copy mode, through a clip of one
// rectangle, in one walk of its points: the pixels of FillSpans and then
// DrawPolyline of each ring. False, drawing nothing, for any other.
// `bounds`: the rings' PointBounds when the caller has them (null: they
// are found here).
bool FillAndOutline(Painter &p, const RingList &rings, const RECT *bounds, int fillMode, const Ink &brush,
                    const Pen &pen, const Ink &penInk);
// A cosmetic or wide line from a to b in device space; `styleCounter`
// carries the dash position across segments.
void DrawLine(Painter &p, POINT a, POINT b, const Pen &pen, const Ink &ink, int &styleCounter, bool lastPixel);
void DrawPolyline(Painter &p, const std::vector<POINT> &pts, const Pen &pen, bool closed);
// The same for n points with the pen's ink, made once for several lines.
void DrawPolyline(Painter &p, const POINT *pts, size_t n, const Pen &pen, const Ink &ink, bool closed);
// A cosmetic styled pen along a curve's one-pixel band around (cx, cy),
// the pattern starting at angle `start` (radians, y up) and running
// counter-clockwise as seen on screen.
void DrawStyledOutline(Painter &p, const Region &band, double cx, double cy, double start, const Pen &pen,
                       const Ink &ink);
// The DC's selected pen and brush (stock defaults for dead handles).
const Pen &CurrentPen(const Dc &dc);
const Brush *CurrentBrush(const Dc &dc);

// ---- Checks ----
// The DC of a handle, or null (and for a DC that cannot draw).
inline Dc *DrawingDc(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr || d->kind == DcKind::Info ? nullptr : d;
}
inline bool IsMeta(const Dc &dc) { return dc.kind == DcKind::Meta; }

// ---- DIBs (dib.cpp) ----
inline bool ValidBitCount(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}
// A decoded DIB: checked against the bytes it came with.
struct DibView {
  int width = 0, height = 0;  // height > 0
  int bitCount = 0;
  int colors = 0;
  int compression = BI_RGB;
  uint32_t masks[3]{0, 0, 0};
  bool topDown = false;
  bool paletteIndexes = false;
  uint8_t entryBytes = 0;
  size_t headerSize = 0;
  size_t tableBytes = 0;
  size_t stride = 0;
  size_t imageSize = 0;  // biSizeImage as given
  // The colour table as given, `colors` entries of `entryBytes` each (blue,
  // green, red, or a palette index of two bytes), read where it lies: the
  // view lives no longer than the header it was read from.
  const uint8_t *table = nullptr;
};
// Reads a header and colour table; false for a bad or unsupported header.
bool ParseDibHeader(const BITMAPINFO *info, UINT usage, DibView &out, size_t available = SIZE_MAX);
size_t DibImageBytes(const DibView &v);
// The colour of a table index of a DIB of 8 bits or fewer on the DC.
uint32_t DibTableColor(const DibView &v, uint32_t index, const Dc *dc);
// The pixel at (x, y), y counted from the top of the image.
uint32_t DibPixel(const DibView &v, const uint8_t *bits, int x, int y, const Dc *dc);
// Decodes the bits into 32-bit pixels, top row first. RLE is expanded.
bool DecodeDib(const DibView &v, const uint8_t *bits, size_t bitsSize, const Dc *dc, std::vector<uint32_t> &out);
// The packed DIB's total length (header, table, bits), 0 when invalid.
size_t PackedDibSize(const uint8_t *dib, size_t available, UINT usage);
// Builds a pattern from a packed DIB.
bool PatternFromPackedDib(const uint8_t *dib, size_t size, UINT usage, Pattern &out);
// Writes `bitmap` as a DIB of `bitCount` (1, 4, 8, 24 or 32) bits.
std::vector<uint8_t> EncodeDibBits(const Bitmap &b, int bitCount, const std::vector<uint32_t> &table, bool topDown);
std::vector<uint32_t> DefaultTable(int bitCount, const Dc *dc);

// ---- Metafile recording hooks (metafile/recorder.cpp) ----
Recorder *RecorderOf(HDC dc);

}  // namespace zrwin::gdi
