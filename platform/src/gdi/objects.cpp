// The handle table, stock objects, pens and brushes, and the calls common
// to every object: GetObject, GetObjectType, DeleteObject.

#include <algorithm>
#include <cstring>

#include "gdi/objects.h"
#include "gdi/recorder.h"
#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"

namespace zrwin::gdi {
namespace {

// The live records by key: open addressing over a power-of-two array,
// probed linearly. A removed key leaves a tombstone so that later keys of
// its probe run are still found; the array is rebuilt when tombstones and
// records fill half of it.
//
// A drawing call looks up the same few keys again and again (its DC, the
// DC's surface and brush), so each of the hints (objects.h) keeps the last
// key of its kind found and its record. A hint goes when its key is taken
// out, so a hinted key is always a live one (keys are never reused;
// rebuilding the array moves no record).
class LiveTable {
 public:
  // The probe ends at the key or at the first empty slot. It must meet an empty one, because
  // Insert lets records and tombstones fill at most half of the array. The method is const yet
  // writes a hint, as the hints are global and not part of the table.
  Object *Find(uintptr_t key) const {
    if (slots_.empty()) return nullptr;
    // The mask wraps the probe: in an array of 64 slots, index 63 is followed by index 0.
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      const Slot &s = slots_[i];
      if (s.key == key) {
        // This displaces whatever key shared the hint place, which costs that key a table search
        // at its next Lookup and nothing more.
        HintOf(key) = HandleHint{key, s.object};
        return s.object;
      }
      if (s.key == kEmpty) return nullptr;
    }
  }
  // Does not look for the key first, so the caller must pass one that is not in the table;
  // AddObject does so by drawing each key from a growing counter.
  void Insert(uintptr_t key, Object *o) {
    // Checked before the probe, so that the loop below has an empty slot to stop at. The first
    // insert finds no array (2 > 0) and makes one. With 64 slots the 32nd used slot still fits (64
    // > 64 is false) and the next insert rebuilds (66 > 64).
    if ((used_ + 1) * 2 > slots_.size()) Rebuild();
    size_t i = Home(key);
    while (slots_[i].key != kEmpty && slots_[i].key != kTomb) i = (i + 1) & mask_;
    // A reused tombstone is already counted in used_, so only a formerly empty slot raises it.
    if (slots_[i].key == kEmpty) ++used_;
    slots_[i] = Slot{key, o};
  }
  // The record of the key, taken out of the table (null when absent).
  Object *Take(uintptr_t key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      Slot &s = slots_[i];
      if (s.key == kEmpty) return nullptr;
      if (s.key == key) {
        Object *o = s.object;
        // used_ stays as it is, since the tombstone still occupies the slot and still lengthens
        // probes; only Rebuild clears it away.
        s = Slot{kTomb, nullptr};
        // Lookup trusts a matching hint without searching the table, so one left here would hand
        // out a record that the caller is about to delete.
        if (HandleHint &hint = HintOf(key); hint.key == key) hint = HandleHint{};
        return o;
      }
    }
  }

 private:
  static constexpr uintptr_t kEmpty = 0, kTomb = 1;  // never keys: keys are 0x10000 and up
  struct Slot {
    uintptr_t key = kEmpty;
    Object *object = nullptr;
  };
  // Keys step by 4, so their two low bits carry nothing and are dropped. The multiplication runs
  // before the shift by 20, and the mask then keeps the result inside the array. Since the mask
  // depends on the array's size, a rebuild must place every record anew.
  size_t Home(uintptr_t key) const { return static_cast<size_t>((key >> 2) * 0x9E3779B97F4A7C15ull >> 20) & mask_; }
  void Rebuild() {
    std::vector<Slot> old = std::move(slots_);
    size_t live = 0;
    for (const Slot &s : old) live += s.key > kTomb;
    // The new array is at most a quarter full: 32 live records need 132 slots, so 64 doubles to
    // 256. It is sized by live records alone, so an array filled mostly by tombstones can stay the
    // same size or shrink.
    size_t size = 64;
    while (size < (live + 1) * 4) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    // Insert counts the records again from zero. The array was sized for all of them, so none of
    // these inserts can start another rebuild.
    used_ = 0;
    for (const Slot &s : old)
      if (s.key > kTomb) Insert(s.key, s.object);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0, used_ = 0;  // used_: records and tombstones
};

struct Table {
  LiveTable live;            // owns its records
  std::vector<Dc *> dcs;     // the live DCs, in order of creation
  uintptr_t next = 0x10000;  // keys grow by 4 and are never reused
  uintptr_t stock[18]{};
  uintptr_t stockBitmap = 0;
};

// Made on first use and never destroyed, so that objects outlive every
// static destructor that might still release them.
Table *gTable = nullptr;

inline Table &T() {
  if (gTable == nullptr) gTable = new Table;
  return *gTable;
}

// The stock mark makes DeleteObject report success while leaving the record in place, so keys kept
// in the table's stock fields stay valid through it.
uintptr_t AddStock(std::unique_ptr<Object> o) {
  o->stock = true;
  return AddObject(std::move(o));
}

std::unique_ptr<Object> StockBrush(int style, COLORREF c) {
  auto b = std::make_unique<Brush>();
  b->style = style;
  b->color = c;
  return b;
}

std::unique_ptr<Object> StockPen(int style, COLORREF c) {
  auto p = std::make_unique<Pen>();
  p->style = style;
  p->color = c;
  return p;
}

std::unique_ptr<Object> StockFont(int height, int weight, BYTE pitch, BYTE charset, const char *face) {
  auto f = std::make_unique<Font>();
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfPitchAndFamily = pitch;
  f->lf.lfCharSet = charset;
  // A face name longer than the field is cut to fit and still ends in a null character.
  snprintf(f->lf.lfFaceName, sizeof f->lf.lfFaceName, "%s", face);
  return f;
}

// The colours of the palette display that no application can change, and
// of the default palette.
const PALETTEENTRY kStatic[20] = {{0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
                                  {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
                                  {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
                                  {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
                                  {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

void MakeStock() {
  Table &t = T();
  // The white brush is the first entry filled, so a nonzero key there means the set has been
  // started and is not to be made twice.
  if (t.stock[WHITE_BRUSH] != 0) return;
  t.stock[WHITE_BRUSH] = AddStock(StockBrush(BS_SOLID, RGB(255, 255, 255)));
  t.stock[LTGRAY_BRUSH] = AddStock(StockBrush(BS_SOLID, RGB(192, 192, 192)));
  t.stock[GRAY_BRUSH] = AddStock(StockBrush(BS_SOLID, RGB(128, 128, 128)));
  t.stock[DKGRAY_BRUSH] = AddStock(StockBrush(BS_SOLID, RGB(64, 64, 64)));
  t.stock[BLACK_BRUSH] = AddStock(StockBrush(BS_SOLID, RGB(0, 0, 0)));
  t.stock[NULL_BRUSH] = AddStock(StockBrush(BS_NULL, 0));
  t.stock[WHITE_PEN] = AddStock(StockPen(PS_SOLID, RGB(255, 255, 255)));
  t.stock[BLACK_PEN] = AddStock(StockPen(PS_SOLID, 0));
  t.stock[NULL_PEN] = AddStock(StockPen(PS_NULL, 0));
  // Fonts are named by role; the font mapper gives each the nearest face.
  t.stock[OEM_FIXED_FONT] = AddStock(StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, OEM_CHARSET, "Terminal"));
  t.stock[ANSI_FIXED_FONT] = AddStock(StockFont(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, "Fixed"));
  t.stock[ANSI_VAR_FONT] = AddStock(StockFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "Sans"));
  t.stock[SYSTEM_FONT] = AddStock(StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "System"));
  t.stock[DEVICE_DEFAULT_FONT] = AddStock(StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "System"));
  t.stock[SYSTEM_FIXED_FONT] = AddStock(StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, "Fixedsys"));
  // A negative lfHeight asks for a character height, where the positive ones above ask for a cell
  // height.
  t.stock[DEFAULT_GUI_FONT] = AddStock(StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "Sans"));
  auto pal = std::make_unique<Palette>();
  pal->entries.assign(kStatic, kStatic + 20);
  t.stock[DEFAULT_PALETTE] = AddStock(std::move(pal));
  // A monochrome bitmap of one pixel, kept outside the indexed array because it has no stock
  // object number; StockKey gives it for index -1.
  auto bmp = std::make_unique<Bitmap>();
  bmp->width = bmp->height = 1;
  bmp->bitsPixel = 1;
  bmp->pixels.assign(1, 0);
  t.stockBitmap = AddStock(std::move(bmp));
}

}  // namespace

const PALETTEENTRY *StaticColors() { return kStatic; }

Object *FindHandle(uintptr_t key) { return T().live.Find(key); }

// Takes ownership: the table holds the bare pointer until Remove. A DC is also listed for LiveDcs,
// and that must happen before release() empties the smart pointer.
uintptr_t AddObject(std::unique_ptr<Object> o) {
  Table &t = T();
  uintptr_t key = t.next;
  t.next += 4;
  o->handle = key;
  if (o->type == Type::Dc) t.dcs.push_back(static_cast<Dc *>(o.get()));
  t.live.Insert(key, o.release());
  return key;
}

void Remove(Object *o) {
  Table &t = T();
  // Owns the record until the function returns, so a DC is off the list of live DCs before its
  // destructor runs. The pointer passed in is dead afterwards.
  std::unique_ptr<Object> owned(t.live.Take(o->handle));
  if (owned == nullptr || owned->type != Type::Dc) return;
  auto at = std::find(t.dcs.begin(), t.dcs.end(), owned.get());
  if (at != t.dcs.end()) t.dcs.erase(at);
}

const std::vector<Dc *> &LiveDcs() { return T().dcs; }

// Makes the stock objects on first use. Index 9 lies within the range but is not filled, so it
// gives 0, as an index out of range does.
uintptr_t StockKey(int index) {
  MakeStock();
  if (index == -1) return T().stockBitmap;
  if (index < 0 || index >= 18) return 0;
  return T().stock[index];
}

DcState DefaultState() {
  DcState s;
  s.pen = StockKey(BLACK_PEN);
  s.brush = StockKey(WHITE_BRUSH);
  s.font = StockKey(SYSTEM_FONT);
  s.palette = StockKey(DEFAULT_PALETTE);
  return s;
}

void ResetObjects() {}

// The fallback covers a key whose record is gone, so callers always get a pen. The reference is
// good only while that pen stays in the table.
const Pen &CurrentPen(const Dc &dc) {
  if (Pen *p = AsPen(reinterpret_cast<void *>(dc.s.pen))) return *p;
  return *AsPen(reinterpret_cast<void *>(StockKey(BLACK_PEN)));
}

const Brush *CurrentBrush(const Dc &dc) {
  if (Brush *b = AsBrush(reinterpret_cast<void *>(dc.s.brush))) return b;
  return AsBrush(reinterpret_cast<void *>(StockKey(WHITE_BRUSH)));
}

}  // namespace zrwin::gdi

namespace zrwin {

// Each call adds a new record, marked as stock so that an application passing it to DeleteObject
// does not destroy it.
HBRUSH CreateSystemBrush(COLORREF color) {
  return reinterpret_cast<HBRUSH>(gdi::AddStock(gdi::StockBrush(BS_SOLID, color)));
}

}  // namespace zrwin

using namespace zrwin;
using namespace zrwin::gdi;

extern "C" {

HGDIOBJ WINAPI GetStockObject(int object) {
  // Refusing negative numbers also keeps StockKey's special index -1, the default bitmap, from
  // being reached through this call.
  if (object < 0 || object > DEFAULT_GUI_FONT || object == 9) return nullptr;
  return reinterpret_cast<HGDIOBJ>(StockKey(object));
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEPEN)) return nullptr;
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  auto p = std::make_unique<Pen>();
  p->style = style;
  // A negative width becomes 0, which in GDI means a line one pixel wide whatever the mapping.
  p->width = width < 0 ? 0 : width;
  p->color = color;
  return Add<HPEN>(std::move(p));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN *pen) {
  if (pen == nullptr) return nullptr;
  // Only the x part of the width counts; y is ignored, as in Windows.
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEBRUSH)) return nullptr;
  auto b = std::make_unique<Brush>();
  b->color = color;
  return Add<HBRUSH>(std::move(b));
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEBRUSH)) return nullptr;
  auto b = std::make_unique<Brush>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return Add<HBRUSH>(std::move(b));
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
  Bitmap *bm = AsBitmap(bitmap);
  if (bm == nullptr) return nullptr;
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEBRUSH)) return nullptr;
  auto b = std::make_unique<Brush>();
  b->style = BS_PATTERN;
  b->pattern.width = bm->width;
  b->pattern.height = bm->height;
  // The pixels are copied, so the bitmap may be changed or deleted later without affecting the
  // brush.
  b->pattern.pixels = bm->pixels;
  b->pattern.monochrome = bm->bitsPixel == 1;
  return Add<HBRUSH>(std::move(b));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(LPCVOID packedDib, UINT usage) {
  if (packedDib == nullptr || usage > DIB_PAL_COLORS) return nullptr;
  const auto *p = static_cast<const uint8_t *>(packedDib);
  // A bare pointer comes with no length, so the size rests on the DIB's own header.
  // CreateDIBPatternBrush, which knows its block's size, checks against that before calling here.
  size_t size = PackedDibSize(p, SIZE_MAX, usage);
  if (size == 0) return nullptr;
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEBRUSH)) return nullptr;
  auto b = std::make_unique<Brush>();
  b->style = BS_DIBPATTERN;
  b->usage = usage;
  // On failure the unfinished brush is freed by its smart pointer and no handle has been given
  // out.
  if (!PatternFromPackedDib(p, size, usage, b->pattern)) return nullptr;
  b->packedDib.assign(p, p + size);
  return Add<HBRUSH>(std::move(b));
}

HBRUSH WINAPI CreateDIBPatternBrush(HGLOBAL packedDib, UINT usage) {
  const void *p = GlobalLock(packedDib);
  if (p == nullptr) return nullptr;
  size_t avail = GlobalSize(packedDib);
  HBRUSH b = nullptr;
  // The block is only read: it is unlocked on both outcomes and still belongs to the caller, as
  // the brush keeps its own copy of the bytes.
  if (PackedDibSize(static_cast<const uint8_t *>(p), avail, usage) != 0) b = CreateDIBPatternBrushPt(p, usage);
  GlobalUnlock(packedDib);
  return b;
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *brush) {
  if (brush == nullptr) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(brush->lbColor);
    case BS_NULL:
      // Gives the shared stock brush, not a new one; deleting it later succeeds and does nothing.
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED:
      return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    case BS_DIBPATTERN:
      // For the two DIB styles lbColor carries the colour table usage, and lbHatch the memory
      // handle or the pointer.
      return CreateDIBPatternBrush(reinterpret_cast<HGLOBAL>(brush->lbHatch), brush->lbColor);
    case BS_DIBPATTERNPT:
      return CreateDIBPatternBrushPt(reinterpret_cast<const void *>(brush->lbHatch), brush->lbColor);
  }
  return nullptr;
}

DWORD WINAPI GetObjectType(HGDIOBJ object) {
  Object *o = Lookup(object);
  if (o == nullptr) return 0;
  switch (o->type) {
    case Type::Pen:
      return OBJ_PEN;
    case Type::Brush:
      return OBJ_BRUSH;
    case Type::Palette:
      return OBJ_PAL;
    case Type::Font:
      return OBJ_FONT;
    case Type::Bitmap:
      return OBJ_BITMAP;
    case Type::Region:
      return OBJ_REGION;
    case Type::Metafile:
      return OBJ_METAFILE;
    case Type::Dc: {
      auto *d = static_cast<Dc *>(o);
      if (d->kind == DcKind::Meta) return OBJ_METADC;
      // Window surfaces, the screen, printers and information contexts all answer OBJ_DC.
      return d->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
  }
  return 0;
}

int WINAPI GetObject(HGDIOBJ object, int size, LPVOID buffer) {
  Object *o = Lookup(object);
  if (o == nullptr || size < 0) return 0;
  // A null buffer asks for the full size; a short one gets as much as fits. For a palette's
  // two-byte count, size 4 copies 2 bytes and size 1 copies 1, and the number copied is returned.
  auto give = [&](const void *data, int n) {
    if (buffer == nullptr) return n;
    int k = size < n ? size : n;
    memcpy(buffer, data, static_cast<size_t>(k));
    return k;
  };
  switch (o->type) {
    case Type::Pen: {
      auto *p = static_cast<Pen *>(o);
      LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->color};
      return give(&lp, sizeof lp);
    }
    case Type::Brush: {
      auto *b = static_cast<Brush *>(o);
      LOGBRUSH lb{static_cast<UINT>(b->style), b->color, static_cast<ULONG_PTR>(b->hatch)};
      // Reports the usage in lbColor, the same field from which CreateBrushIndirect takes it.
      if (b->style == BS_DIBPATTERN) lb.lbColor = b->usage;
      return give(&lb, sizeof lb);
    }
    case Type::Bitmap: {
      auto *b = static_cast<Bitmap *>(o);
      // For example, a monochrome bitmap 17 pixels wide gives (17 + 15) / 16 = 2 words, so 4 bytes
      // a row. The depth is the reported bitsPixel, not the 32 bits used in storage.
      LONG stride = ((b->width * b->bitsPixel + 15) / 16) * 2;  // device bitmaps: rows of whole words
      BITMAP bm{0, b->width, b->height, stride, 1, static_cast<WORD>(b->bitsPixel), nullptr};
      return give(&bm, sizeof bm);
    }
    case Type::Font:
      return give(&static_cast<Font *>(o)->lf, sizeof(LOGFONT));
    case Type::Palette: {
      WORD n = static_cast<WORD>(static_cast<Palette *>(o)->entries.size());
      return give(&n, sizeof n);
    }
    default:
      return 0;
  }
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  Object *o = Lookup(object);
  // DCs and metafiles are refused here; a metafile goes through DeleteMetaFile, which also frees
  // its memory block.
  if (o == nullptr || o->type == Type::Dc || o->type == Type::Metafile) return FALSE;
  if (o->stock) return TRUE;
  uintptr_t key = o->handle;
  // An object in use by a live DC is refused. This pass finishes before any recorder is told, so a
  // refused deletion changes nothing.
  for (Dc *d : LiveDcs()) {
    const DcState &s = d->s;
    if (s.pen == key || s.brush == key || s.font == key || s.palette == key || d->surface == key) return FALSE;
  }
  // Recorders are told while the record is still in the table, before Remove destroys it.
  for (Dc *d : LiveDcs())
    if (d->recorder) d->recorder->Forget(key);
  Remove(o);
  return TRUE;
}

HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
  Dc *d = AsDc(dc);
  if (d == nullptr) return nullptr;
  uintptr_t k = 0;
  switch (type) {
    case OBJ_PEN:
      k = d->s.pen;
      break;
    case OBJ_BRUSH:
      k = d->s.brush;
      break;
    case OBJ_FONT:
      k = d->s.font;
      break;
    case OBJ_PAL:
      k = d->s.palette;
      break;
    case OBJ_BITMAP:
      // The bitmap comes from the DC's surface, the same field that DeleteObject checks, not from
      // the state's bitmap field. A type not listed here leaves the key 0, a null handle.
      k = d->surface;
      break;
  }
  return reinterpret_cast<HGDIOBJ>(k);
}

}  // extern "C"
