// Device contexts: creation of each kind, selection of objects, saved
// states and the attribute calls. A metafile DC records each setting and
// keeps the state as well, so that its getters answer what was set.

#include <cstring>

#include "gdi/objects.h"
#include "gdi/printers.h"
#include "gdi/recorder.h"
#include "gdi/trace.h"
#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"

namespace zrwin::gdi {

// Keeps drawing state in a table of objects reached by handle: a creation call makes the entry,
// and later calls look it up and fail on a handle that doesn't resolve. A DC holds its surface as
// a key, and an ordinary bitmap notes in selectedIn the memory DC that holds it, so both sides
// must change together. Surface DCs share a bitmap without that note; a scan of the live DCs
// decides when a retired one may go. Setters check their input first, then pass the call to the
// recorder if there is one, then swap the state and return the old value.
Dc::Dc() : Object(Type::Dc) {}
Dc::~Dc() = default;

namespace {

// Holds the shared screen bitmap by key rather than pointer, so a bitmap that is gone looks up as
// null and is made again. A change of screen size also replaces it, with a white one of the new
// size.
Bitmap *ScreenBitmap() {
  static uintptr_t key = 0;
  Screen &s = ScreenSettings();
  Bitmap *b = AsBitmap(reinterpret_cast<void *>(key));
  if (b == nullptr || b->width != s.width || b->height != s.height) {
    if (b != nullptr) Remove(b);
    auto nb = std::make_unique<Bitmap>();
    nb->width = s.width;
    nb->height = s.height;
    nb->bitsPixel = 32;
    nb->pixels.assign(static_cast<size_t>(s.width) * s.height, 0xFFFFFF);
    // SelectObject skips the one-DC rule for stock bitmaps and leaves their selectedIn alone.
    nb->stock = true;
    key = AddObject(std::move(nb));
    b = AsBitmap(reinterpret_cast<void *>(key));
  }
  return b;
}

// Sets the kind and default state but no surface; a caller that needs one must assign it
// afterwards.
HDC NewDc(DcKind kind) {
  auto d = std::make_unique<Dc>();
  d->kind = kind;
  d->s = DefaultState();
  return Add<HDC>(std::move(d));
}

// Gives up the DC's claim on its bitmap. The claim is cleared only if it names this DC, so a
// bitmap held elsewhere keeps its holder. Call it before changing d.surface, since the bitmap is
// found through that field.
void ReleaseBitmap(Dc &d) {
  if (Bitmap *b = SurfaceOf(d))
    if (b->selectedIn == d.handle) b->selectedIn = 0;
}

template <typename T>
T Swap(T &field, T value) {
  T old = field;
  field = value;
  return old;
}

}  // namespace

HDC CreateDisplayDc(bool info) {
  HDC h = NewDc(info ? DcKind::Info : DcKind::Screen);
  // An information DC gets no surface here, as it only answers questions.
  if (!info) AsDc(h)->surface = ScreenBitmap()->handle;
  return h;
}

}  // namespace zrwin::gdi

using namespace zrwin;
using namespace zrwin::gdi;

namespace zrwin {

// Zero sizes are accepted and give an empty bitmap. The product is taken in 64 bits so that it
// can't overflow before the limit of 67,108,864 pixels is tested: 8192 x 8192 just passes.
HBITMAP CreateSurfaceBitmap(int width, int height) {
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > (1 << 26)) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->width = width;
  b->height = height;
  b->bitsPixel = 32;
  b->pixels.assign(static_cast<size_t>(width) * height, 0xFFFFFF);
  return Add<HBITMAP>(std::move(b));
}

// The bitmap's selectedIn is left alone, so several surface DCs can draw on one bitmap at once.
// End such a DC with ReleaseSurfaceDC; DeleteDC refuses it.
HDC CreateSurfaceDC(HWND window, HBITMAP surface, int originX, int originY, const RECT &visible) {
  Bitmap *b = AsBitmap(surface);
  if (b == nullptr) return nullptr;
  HDC h = NewDc(DcKind::Surface);
  Dc *d = AsDc(h);
  d->window = window;
  d->surface = b->handle;
  d->origin = POINT{originX, originY};
  d->hasVisible = true;
  d->visible = visible;
  return h;
}

// Starts on the same stock bitmap as a DC from CreateCompatibleDC, but needs no reference DC.
HDC CreateMeasuringDC() {
  HDC h = NewDc(DcKind::Memory);
  AsDc(h)->surface = StockKey(-1);
  return h;
}

namespace {

// Compares keys over all live DCs, so the cost grows with their number, but there is no use count
// to keep in step.
bool SurfaceInUse(uintptr_t key) {
  for (Dc *d : LiveDcs())
    if (d->surface == key) return true;
  return false;
}

}  // namespace

void ReleaseSurfaceDC(HDC dc) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind != DcKind::Surface) return;
  // The key is copied out first because d is gone after Remove. The DC must also leave the table
  // before the scan below, or it would count itself as a user and the retired bitmap would stay.
  uintptr_t surface = d->surface;
  Remove(d);
  Bitmap *b = AsBitmap(reinterpret_cast<void *>(surface));
  if (b != nullptr && b->retired && !SurfaceInUse(surface)) Remove(b);
}

// Deletes the bitmap at once if no DC draws on it. Otherwise it is only marked, and the
// ReleaseSurfaceDC call that ends its last use removes it.
void RetireSurfaceBitmap(HBITMAP surface) {
  Bitmap *b = AsBitmap(surface);
  if (b == nullptr) return;
  if (SurfaceInUse(b->handle))
    b->retired = true;
  else
    Remove(b);
}

}  // namespace zrwin

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC dc) {
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEDC)) return nullptr;
  // A metafile DC has no device: its compatible DC is the screen's.
  Dc *ref = nullptr;
  // A null handle means the screen and goes on with ref null; a handle that isn't a DC fails.
  if (dc != nullptr && (ref = AsDc(dc)) == nullptr) return nullptr;
  // A plotter draws with pens and has no bitmaps: nothing is compatible.
  PrinterCaps caps;
  if (ref != nullptr && ref->kind != DcKind::Meta && !ref->printerName.empty() &&
      FindPrinterCaps(ref->printerName, caps) && caps.plotter)
    return nullptr;
  HDC h = NewDc(DcKind::Memory);
  // A new memory DC starts on the stock bitmap until the caller selects one of its own.
  AsDc(h)->surface = StockKey(-1);
  if (ref != nullptr && ref->kind != DcKind::Meta) {
    // With the printer's name and orientation copied, DeviceCaps answers for the printer when
    // asked about the memory DC.
    AsDc(h)->printerName = ref->printerName;
    AsDc(h)->landscape = ref->landscape;
  }
  return h;
}

HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE *mode) {
  (void)port;
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEDC)) return nullptr;
  // The device name wins and the driver name stands in when it is null. "DISPLAY" in either place,
  // in any case of letters, gives a screen DC; other names go to the printer code.
  const char *name = device != nullptr ? device : driver;
  if ((driver != nullptr && EqualNoCase(driver, "DISPLAY")) || (name != nullptr && EqualNoCase(name, "DISPLAY")))
    return CreateDisplayDc(false);
  return CreatePrinterDc(name, mode, false);
}

// Chooses between screen and printer by the same rule as CreateDC, but asks for the information
// kind of each.
HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE *mode) {
  (void)port;
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEDC)) return nullptr;
  const char *name = device != nullptr ? device : driver;
  if ((driver != nullptr && EqualNoCase(driver, "DISPLAY")) || (name != nullptr && EqualNoCase(name, "DISPLAY")))
    return CreateDisplayDc(true);
  return CreatePrinterDc(name, mode, true);
}

BOOL WINAPI DeleteDC(HDC dc) {
  Dc *d = AsDc(dc);
  // Surface DCs are turned away because their end must go through ReleaseSurfaceDC, which also
  // disposes of a retired bitmap.
  if (d == nullptr || d->kind == DcKind::Surface) return FALSE;
  if (d->kind == DcKind::Printer) ClosePrinterDc(*d);
  // Without this the bitmap would go on naming a DC that no longer exists. It has to run while d
  // is still valid.
  ReleaseBitmap(*d);
  Remove(d);
  return TRUE;
}

// The object's own type decides which slot it fills, and the previous handle of that slot is
// returned so the caller can put it back. Bitmaps and regions have their own rules below.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  TraceCall(dc, "SelectObject", {reinterpret_cast<LONG_PTR>(object)});
  Dc *d = AsDc(dc);
  Object *o = Lookup(object);
  if (d == nullptr || o == nullptr) return nullptr;
  DcState &s = d->s;
  switch (o->type) {
    case Type::Pen:
    case Type::Brush:
    case Type::Font: {
      if (o->type == Type::Font && FailThisCall(ZRTEST_FAIL_GDI_SELECTFONT)) return nullptr;
      // A recorder that refuses the object ends the call before the state changes, so record and
      // state stay in agreement.
      if (d->recorder && !d->recorder->Select(*o)) return nullptr;
      uintptr_t &field = o->type == Type::Pen ? s.pen : (o->type == Type::Brush ? s.brush : s.font);
      return reinterpret_cast<HGDIOBJ>(Swap(field, o->handle));
    }
    case Type::Bitmap: {
      if (d->kind != DcKind::Memory) return nullptr;
      if (FailThisCall(ZRTEST_FAIL_GDI_SELECTBITMAP)) return nullptr;
      auto *b = static_cast<Bitmap *>(o);
      // An ordinary bitmap can be in one DC at a time. Selecting it again into the same DC is
      // allowed, and a holder whose key no longer resolves doesn't block it.
      if (!b->stock && b->selectedIn != 0 && b->selectedIn != d->handle && FromKey(b->selectedIn) != nullptr)
        return nullptr;
      // Release comes before the new claim. When the same bitmap is selected again, the reverse
      // order would wipe out the claim just made.
      ReleaseBitmap(*d);
      uintptr_t old = Swap(d->surface, b->handle);
      if (!b->stock) b->selectedIn = d->handle;
      return reinterpret_cast<HGDIOBJ>(old);
    }
    case Type::Region:
      // For a region the result is the integer from SelectClipRgn carried in a handle, not a
      // previous object to select back.
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    default:
      return nullptr;
  }
}

// Returns the new depth of the stack, which is also the level RestoreDC takes: the first save
// gives 1, and 0 means failure.
int WINAPI SaveDC(HDC dc) {
  TraceCall(dc, "SaveDC", {});
  Dc *d = AsDc(dc);
  if (d == nullptr || FailThisCall(ZRTEST_FAIL_GDI_SAVEDC)) return 0;
  if (d->recorder) d->recorder->Record(META_SAVEDC, {});
  d->saved.push_back(d->s);
  // The current bitmap lives in the DC and not in its state, so it is added to the saved copy for
  // RestoreDC to find.
  d->saved.back().bitmap = d->surface;
  return static_cast<int>(d->saved.size());
}

BOOL WINAPI RestoreDC(HDC dc, int savedDc) {
  TraceCall(dc, "RestoreDC", {savedDc});
  Dc *d = AsDc(dc);
  if (d == nullptr || savedDc == 0 || FailThisCall(ZRTEST_FAIL_GDI_RESTOREDC)) return FALSE;
  int n = static_cast<int>(d->saved.size());
  // A negative level counts back from the newest. With 3 states saved, -1 gives 3 and -3 gives 1,
  // while -4 gives 0 and is refused.
  int level = savedDc < 0 ? n + savedDc + 1 : savedDc;
  if (level < 1 || level > n) return FALSE;
  if (d->recorder) d->recorder->Record(META_RESTOREDC, {savedDc});
  // Copied before the resize, which discards this level along with those above it.
  DcState s = d->saved[static_cast<size_t>(level - 1)];
  d->saved.resize(static_cast<size_t>(level - 1));
  DcState def = DefaultState();
  // An object may have been deleted since the save. Its key then no longer resolves, and the
  // default takes its place so that the DC isn't left with a dead handle.
  if (AsPen(reinterpret_cast<void *>(s.pen)) == nullptr) s.pen = def.pen;
  if (AsBrush(reinterpret_cast<void *>(s.brush)) == nullptr) s.brush = def.brush;
  if (AsFont(reinterpret_cast<void *>(s.font)) == nullptr) s.font = def.font;
  if (AsPalette(reinterpret_cast<void *>(s.palette)) == nullptr) s.palette = def.palette;
  if (d->kind == DcKind::Memory && s.bitmap != d->surface) {
    Bitmap *b = AsBitmap(reinterpret_cast<void *>(s.bitmap));
    // The saved bitmap returns only if it still exists and no other DC has claimed it meanwhile;
    // otherwise the DC keeps its current one.
    if (b != nullptr && (b->stock || b->selectedIn == 0)) {
      ReleaseBitmap(*d);
      d->surface = b->handle;
      if (!b->stock) b->selectedIn = d->handle;
    }
  }
  d->s = std::move(s);
  return TRUE;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
  TraceCall(dc, "SetBkColor", {static_cast<LONG_PTR>(color)});
  Dc *d = AsDc(dc);
  if (d == nullptr) return CLR_INVALID;
  // The record takes 16-bit words, low word first: 0x00123456 is passed as 0x3456 and 0x0012.
  if (d->recorder)
    d->recorder->Record(META_SETBKCOLOR, {static_cast<int>(color & 0xFFFF), static_cast<int>(color >> 16)});
  return Swap(d->s.bk, color);
}

COLORREF WINAPI GetBkColor(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? CLR_INVALID : d->s.bk;
}

int WINAPI SetBkMode(HDC dc, int mode) {
  TraceCall(dc, "SetBkMode", {mode});
  Dc *d = AsDc(dc);
  // Unknown modes are refused before recording. Valid modes are nonzero, so a return of 0 can only
  // mean failure.
  if (d == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  if (d->recorder) d->recorder->Record(META_SETBKMODE, {mode});
  return Swap(d->s.bkMode, mode);
}

int WINAPI GetBkMode(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? 0 : d->s.bkMode;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
  TraceCall(dc, "SetTextColor", {static_cast<LONG_PTR>(color)});
  Dc *d = AsDc(dc);
  if (d == nullptr) return CLR_INVALID;
  // Split into low and high words as in SetBkColor.
  if (d->recorder)
    d->recorder->Record(META_SETTEXTCOLOR, {static_cast<int>(color & 0xFFFF), static_cast<int>(color >> 16)});
  return Swap(d->s.text, color);
}

COLORREF WINAPI GetTextColor(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? CLR_INVALID : d->s.text;
}

int WINAPI SetROP2(HDC dc, int mode) {
  TraceCall(dc, "SetROP2", {mode});
  Dc *d = AsDc(dc);
  // The valid modes form one unbroken range, so testing both ends is enough.
  if (d == nullptr || mode < R2_BLACK || mode > R2_WHITE) return 0;
  if (d->recorder) d->recorder->Record(META_SETROP2, {mode});
  return Swap(d->s.rop2, mode);
}

int WINAPI GetROP2(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? 0 : d->s.rop2;
}

int WINAPI SetPolyFillMode(HDC dc, int mode) {
  TraceCall(dc, "SetPolyFillMode", {mode});
  Dc *d = AsDc(dc);
  if (d == nullptr || (mode != ALTERNATE && mode != WINDING)) return 0;
  if (d->recorder) d->recorder->Record(META_SETPOLYFILLMODE, {mode});
  return Swap(d->s.fillMode, mode);
}

int WINAPI GetPolyFillMode(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? 0 : d->s.fillMode;
}

int WINAPI SetStretchBltMode(HDC dc, int mode) {
  TraceCall(dc, "SetStretchBltMode", {mode});
  Dc *d = AsDc(dc);
  if (d == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  if (d->recorder) d->recorder->Record(META_SETSTRETCHBLTMODE, {mode});
  return Swap(d->s.stretchMode, mode);
}

int WINAPI GetStretchBltMode(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? 0 : d->s.stretchMode;
}

// The flags are stored unchecked; only a bad DC fails, with GDI_ERROR.
UINT WINAPI SetTextAlign(HDC dc, UINT align) {
  TraceCall(dc, "SetTextAlign", {static_cast<LONG_PTR>(align)});
  Dc *d = AsDc(dc);
  if (d == nullptr) return GDI_ERROR;
  if (d->recorder) d->recorder->Record(META_SETTEXTALIGN, {static_cast<int>(align)});
  return Swap(d->s.align, align);
}

UINT WINAPI GetTextAlign(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? GDI_ERROR : d->s.align;
}

int WINAPI SetTextCharacterExtra(HDC dc, int extra) {
  TraceCall(dc, "SetTextCharacterExtra", {extra});
  Dc *d = AsDc(dc);
  // Zero and negative spacings are valid values, so failure needs this extreme number instead of
  // 0.
  if (d == nullptr) return static_cast<int>(0x80000000);
  if (d->recorder) d->recorder->Record(META_SETTEXTCHAREXTRA, {extra});
  return Swap(d->s.charExtra, extra);
}

int WINAPI GetTextCharacterExtra(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? static_cast<int>(0x80000000) : d->s.charExtra;
}

// Changes the DC's state only; nothing goes to the recorder. The old origin is written out before
// the new one replaces it, and previous may be null.
BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  TraceCall(dc, "SetBrushOrgEx", {x, y});
  Dc *d = AsDc(dc);
  if (d == nullptr) return FALSE;
  if (previous != nullptr) *previous = d->s.brushOrg;
  d->s.brushOrg = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT origin) {
  Dc *d = AsDc(dc);
  if (d == nullptr || origin == nullptr) return FALSE;
  *origin = d->s.brushOrg;
  return TRUE;
}

// On failure the caller's point is left untouched.
BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT position) {
  Dc *d = AsDc(dc);
  if (d == nullptr || position == nullptr) return FALSE;
  *position = d->s.position;
  return TRUE;
}

BOOL WINAPI GdiFlush(void) { return TRUE; }

// Hands out the stored key without looking it up, so the result doesn't prove that the bitmap
// still exists. The caller gets no ownership.
HBITMAP ZrDcBitmap(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? nullptr : reinterpret_cast<HBITMAP>(d->surface);
}

}  // extern "C"
