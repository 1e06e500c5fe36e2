// The test driver of the GDI processor.

#include "gdidriver.h"

#include <string.h>

namespace gditest {

std::vector<Record> Records(const std::vector<BYTE> &bits) {
  std::vector<Record> out;
  auto word = [&](size_t at) -> WORD {
    return at + 1 < bits.size() ? static_cast<WORD>(bits[at] | (bits[at + 1] << 8)) : 0;
  };
  if (bits.size() < 18) return out;
  size_t at = static_cast<size_t>(word(2)) * 2;
  while (at + 6 <= bits.size()) {
    DWORD words = word(at) | (DWORD{word(at + 2)} << 16);
    if (words < 3 || at + words * 2 > bits.size()) break;
    Record r;
    r.function = word(at + 4);
    for (DWORD i = 3; i < words; ++i) r.params.push_back(word(at + i * 2));
    out.push_back(r);
    if (r.function == 0) break;
    at += words * 2;
  }
  return out;
}

std::vector<BYTE> MetafileBits(HMETAFILE metafile) {
  UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
  std::vector<BYTE> bits(size);
  if (size) GetMetaFileBitsEx(metafile, size, bits.data());
  return bits;
}

std::vector<Record> Only(const std::vector<Record> &records, WORD function) {
  std::vector<Record> out;
  for (const Record &r : records)
    if (r.function == function) out.push_back(r);
  return out;
}

void GdiTest::SetUp() {
  ZrTestReset();
  ASSERT_TRUE(gdi.Load("ZROGDI32.DLL", "ZRO_INFO", ZRO_VERSION, ZRO_SLOTS));
  table = reinterpret_cast<const ZRO_TABLE *>(gdi.table.data());
  copy = *table;
  CallerInfo info = host.Caller("GdiTest");
  info.version = ZRO_VERSION;
  instance = gdi.Open(info);
  ASSERT_NE(instance, nullptr);
  host.Clear();
  request.resolution = 1000;
  request.bounds = RECT{0, 0, 1000, 800};
  strcpy(request.descriptor.displayName, "Windows Metafile");
  strcpy(request.descriptor.libraryFile, "ZROGDI32.DLL");
}

void GdiTest::TearDown() {
  if (screen) T().deleteODC(screen);
  for (HBITMAP b : bitmaps) DeleteObject(b);
  if (instance) gdi.Close(instance);
  gdi.Unload();
}

std::vector<std::string> GdiTest::Heard() const {
  std::vector<std::string> out;
  for (const zrtest::Report &r : host.Texts())
    out.push_back(std::to_string(r.id) + ":" + std::to_string(r.flags & ~ZRMSG_TEXT));
  return out;
}

HODC GdiTest::Bitmap(int w, int h) {
  if (screen == nullptr) screen = Window();
  HODC odc = T().createBitmapODC(instance, screen, nullptr, &copy);
  if (odc == nullptr) return nullptr;
  HDC dc = T().getDC(odc);
  HBITMAP bitmap = CreateCompatibleBitmap(T().getDC(screen), w, h);
  bitmaps.push_back(bitmap);
  SelectObject(dc, bitmap);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return odc;
}

HODC GdiTest::Export(const std::string &file, const char *key, DWORD flags) {
  strcpy(request.descriptor.formatKey, key);
  request.flags = flags;
  return T().createExportODC(instance, file.c_str(), &request, nullptr, &copy);
}

COLORREF Pixel(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

}  // namespace gditest
