// Declared printers, their DCs and the pages they keep.

#include "gdi/printers.h"

#include <map>

#include "internal.h"
#include "win/test.h"

namespace zrwin::gdi {
namespace {

// A declared printer owns the bitmaps of its finished pages by key. A printer DC draws into a page
// of its own; EndPage moves that page here and gives the DC a blank one, and ResetPrinters frees
// what was kept. DCs hold the printer's name, not a pointer, and look it up again when a page
// ends.
struct PrinterRecord {
  std::string name;
  PrinterCaps caps;
  std::vector<uintptr_t> pages;  // kept bitmaps, oldest first
};

// Adding a printer may move the records, so a pointer from Find holds only until the next
// push_back.
std::vector<PrinterRecord> &Printers() {
  static auto *p = new std::vector<PrinterRecord>;
  return *p;
}

PrinterRecord *Find(const std::string &name) {
  for (PrinterRecord &p : Printers())
    if (EqualNoCase(p.name, name)) return &p;
  return nullptr;
}

// A white page of the printer's size (landscape swaps the sides).
uintptr_t NewPage(int width, int height) {
  auto b = std::make_unique<Bitmap>();
  b->width = width;
  b->height = height;
  b->bitsPixel = 32;
  b->pixels.assign(static_cast<size_t>(width) * height, 0xFFFFFF);
  return AddObject(std::move(b));
}

void DropPage(Dc &d) {
  if (Bitmap *b = SurfaceOf(d)) Remove(b);
  d.surface = 0;
}

}  // namespace

bool FindPrinterCaps(const std::string &name, PrinterCaps &caps) {
  PrinterRecord *p = Find(name);
  if (p == nullptr) return false;
  caps = p->caps;
  return true;
}

HDC CreatePrinterDc(const char *name, const DEVMODE *mode, bool info) {
  if (name == nullptr) return nullptr;
  PrinterRecord *p = Find(name);
  if (p == nullptr) return nullptr;
  auto d = std::make_unique<Dc>();
  d->kind = info ? DcKind::Info : DcKind::Printer;
  d->s = DefaultState();
  d->printerName = p->name;
  // The orientation counts only when dmFields marks it as set; otherwise the page stays upright.
  d->landscape = mode != nullptr && (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
  if (!info) {
    int w = p->caps.width, h = p->caps.height;
    // A 2400 by 3200 printer gets a 3200 by 2400 page in landscape.
    if (d->landscape) std::swap(w, h);
    d->surface = NewPage(w, h);
  }
  return Add<HDC>(std::move(d));
}

// Frees only the page still being drawn; finished ones belong to the printer's record and outlive
// the DC.
void ClosePrinterDc(Dc &d) { DropPage(d); }

void ResetPrinters() {
  // The bitmaps go before the records, which hold their only list of keys; a key that no longer
  // finds an object is skipped.
  for (PrinterRecord &p : Printers())
    for (uintptr_t k : p.pages)
      if (Object *o = FromKey(k)) Remove(o);
  Printers().clear();
}

}  // namespace zrwin::gdi

using namespace zrwin;
using namespace zrwin::gdi;

extern "C" {

void ZrTestAddPrinter(const char *name, int widthPixels, int heightPixels, int dpi, BOOL plotter) {
  if (name == nullptr || widthPixels <= 0 || heightPixels <= 0 || dpi <= 0) return;
  // The product is taken in 64 bits so that it can't overflow; 8192 by 8192, exactly 2^26 pixels,
  // still passes.
  if (static_cast<int64_t>(widthPixels) * heightPixels > (1 << 26)) return;
  PrinterRecord *p = Find(name);
  if (p == nullptr) {
    Printers().push_back(PrinterRecord{name, {}, {}});
    p = &Printers().back();
  }
  // Declaring a name again, in any letter case, replaces the sizes but keeps the pages; DCs
  // already open keep their page size.
  p->caps = PrinterCaps{widthPixels, heightPixels, dpi, plotter != FALSE};
}

void ZrTestRemovePrinters(void) { ResetPrinters(); }

int ZrTestPrinterPageCount(const char *name) {
  PrinterRecord *p = name ? Find(name) : nullptr;
  return p == nullptr ? 0 : static_cast<int>(p->pages.size());
}

HBITMAP ZrTestPrinterPage(const char *name, int index) {
  PrinterRecord *p = name ? Find(name) : nullptr;
  if (p == nullptr || index < 0 || index >= static_cast<int>(p->pages.size())) return nullptr;
  return reinterpret_cast<HBITMAP>(p->pages[static_cast<size_t>(index)]);
}

int WINAPI StartDoc(HDC dc, const DOCINFO *info) {
  (void)info;
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind != DcKind::Printer || d->inDoc) return SP_ERROR;
  d->inDoc = true;
  return 1;
}

int WINAPI StartPage(HDC dc) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind != DcKind::Printer || !d->inDoc) return SP_ERROR;
  // Whatever was drawn before the page began, or left by an aborted one, is wiped here.
  if (Bitmap *b = SurfaceOf(*d)) std::fill(b->pixels.begin(), b->pixels.end(), 0xFFFFFFu);
  d->inPage = true;
  return 1;
}

int WINAPI EndPage(HDC dc) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind != DcKind::Printer || !d->inPage) return SP_ERROR;
  Bitmap *b = SurfaceOf(*d);
  PrinterRecord *p = Find(d->printerName);
  if (b == nullptr || p == nullptr) return SP_ERROR;
  // The page is kept; the DC goes on with a fresh one.
  p->pages.push_back(b->handle);
  // The size comes from the finished page, so landscape carries over without another swap.
  d->surface = NewPage(b->width, b->height);
  d->inPage = false;
  return 1;
}

int WINAPI EndDoc(HDC dc) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind != DcKind::Printer || !d->inDoc) return SP_ERROR;
  // A page still open is kept as if EndPage had been called.
  if (d->inPage) EndPage(dc);
  d->inDoc = false;
  return 1;
}

int WINAPI AbortDoc(HDC dc) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind != DcKind::Printer) return SP_ERROR;
  // Pages ended earlier in the document stay with the printer.
  d->inDoc = d->inPage = false;
  return 1;
}

}  // extern "C"
