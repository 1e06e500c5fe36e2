// Packed DIBs from outside bytes: a DIB pattern brush made of them and
// painted with, and their bits stretched, set to the device and made into
// a device bitmap. The bytes after a few call arguments are the packed DIB
// (header, colour table, bits); the calls that take the bits apart from
// the header get them only when the header says they fit in the input, as
// their callers must see to.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "gdi/objects.h"
#include "gdi_target.h"
#include "win/test.h"
#include "win/win.h"

namespace {

void PaintWithBrush(HDC dc, const std::vector<uint8_t> &dib, UINT usage) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.empty() ? 1 : dib.size());
  if (block == nullptr) return;
  if (!dib.empty()) memcpy(GlobalLock(block), dib.data(), dib.size());
  GlobalUnlock(block);
  HBRUSH brush = CreateDIBPatternBrush(block, usage);
  GlobalFree(block);
  if (brush == nullptr) return;
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, 0, 0, 64, 64, PATCOPY);
  RECT r{3, 5, 60, 40};
  FillRect(dc, &r, brush);
  SelectObject(dc, old);
  if (!DeleteObject(brush)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  UINT usage = in.ConsumeBool() ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  int args[8];
  for (int &a : args) a = in.ConsumeIntegralInRange<int>(-300, 300);
  UINT start = in.ConsumeIntegralInRange<UINT>(0, 300), lines = in.ConsumeIntegralInRange<UINT>(0, 300);
  static const DWORD kRops[] = {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, NOTSRCCOPY, PATCOPY, BLACKNESS};
  DWORD rop = kRops[in.ConsumeIntegralInRange<size_t>(0, sizeof kRops / sizeof kRops[0] - 1)];
  std::vector<uint8_t> dib = in.ConsumeRemainingBytes<uint8_t>();
  // Images up to the stand-in's 2^26 pixels are sound but take seconds
  // under the sanitizers; the fuzzer explores the small ones.
  zrwin::gdi::DibView v;
  bool parsed = zrwin::gdi::ParseDibHeader(reinterpret_cast<const BITMAPINFO *>(dib.data()), usage, v, dib.size());
  if (parsed && int64_t{v.width} * v.height > (1 << 20)) return 0;
  FuzzTarget t;
  PaintWithBrush(t.dc, dib, usage);
  if (zrwin::gdi::PackedDibSize(dib.data(), dib.size(), usage) == 0) return 0;
  if (!parsed) abort();
  const auto *info = reinterpret_cast<const BITMAPINFO *>(dib.data());
  const uint8_t *bits = dib.data() + v.headerSize + v.tableBytes;
  StretchDIBits(t.dc, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], bits, info, usage, rop);
  SetDIBitsToDevice(t.dc, args[0], args[1], static_cast<DWORD>(args[2] & 0x1FF), static_cast<DWORD>(args[3] & 0x1FF),
                    args[4], args[5], start, lines, bits, info, usage);
  if (v.headerSize >= sizeof(BITMAPINFOHEADER)) {
    if (HBITMAP b = CreateDIBitmap(t.dc, &info->bmiHeader, CBM_INIT, bits, info, usage)) {
      SetDIBits(t.dc, b, start, lines, bits, info, usage);
      if (!DeleteObject(b)) abort();
    }
  }
  return 0;
}
