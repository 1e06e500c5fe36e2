#include "accu_test.h"

#include <cstring>

namespace accutest {

Library::Library(const std::string &file) {
  module_ = LoadLibrary(file.c_str());
  if (module_ == nullptr) return;
  auto *slots = reinterpret_cast<FARPROC *>(&t);
  bool all = true;
  int slot = 0;
#define ACCU_BIND(n, name)                   \
  slots[n] = GetProcAddress(module_, #name); \
  all = all && slots[n] != nullptr && slot++ == n;
  ACCUISR5_NAMES(ACCU_BIND)
#undef ACCU_BIND
  bound_ = all;
}

Library::~Library() {
  if (module_) FreeLibrary(module_);
}

int MakeImage(const Library &lib, const Picture &p) {
  HBITMAP bitmap = CreateBitmap(p.width, p.height, 1, 32, nullptr);
  if (bitmap == nullptr) return -100;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = p.width;
  info.bmiHeader.biHeight = -p.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> bits(p.rgb);
  HDC dc = CreateCompatibleDC(nullptr);
  int set = SetDIBits(nullptr, bitmap, 0, UINT(p.height), bits.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  int image = set == p.height ? lib.t.createHandleDdb(bitmap, nullptr) : -101;
  DeleteObject(bitmap);
  return image;
}

Picture DibPicture(const uint8_t *dib, size_t size) {
  Picture p;
  if (size < 40) return p;
  BITMAPINFOHEADER h;
  memcpy(&h, dib, sizeof h);
  int bits = h.biBitCount;
  int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  size_t colours = bits <= 8 ? (h.biClrUsed ? h.biClrUsed : size_t(1) << bits) : 0;
  size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
  const uint8_t *table = dib + h.biSize;
  const uint8_t *data = table + colours * 4;
  if (h.biSize + colours * 4 + stride * size_t(height) > size) return p;
  p.width = width;
  p.height = height;
  p.rgb.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t *row = data + stride * size_t(h.biHeight < 0 ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t c;
      if (bits == 24) {
        c = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
      } else {
        unsigned i = bits == 8   ? row[x]
                     : bits == 4 ? ((x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4)
                                 : (row[x / 8] >> (7 - x % 8)) & 1;
        c = i < colours ? uint32_t(table[4 * i + 2]) << 16 | uint32_t(table[4 * i + 1]) << 8 | table[4 * i] : 0;
      }
      p.rgb[size_t(y) * size_t(width) + size_t(x)] = c;
    }
  }
  return p;
}

Picture ImagePicture(const Library &lib, int image, int *bitsPerPixel) {
  int w = 0, h = 0, b = 0;
  HGLOBAL block = lib.t.bitmapInfo(image, &w, &h, &b);
  if (block == nullptr) return {};
  auto *dib = static_cast<const uint8_t *>(GlobalLock(block));
  Picture p = DibPicture(dib, GlobalSize(block));
  GlobalUnlock(block);
  if (bitsPerPixel) *bitsPerPixel = b;
  return p;
}

Picture TestPicture(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgb.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = 0xFFFFFF;
      if (y < height / 3) c = 0x2040C0;
      if (x >= width / 4 && x < width / 2 && y >= height / 3 && y < 2 * height / 3) c = 0xFFD700;
      if (x * height / width == y) c = 0x000000;
      p.rgb[size_t(y) * size_t(width) + size_t(x)] = c;
    }
  return p;
}

Picture GmDecode(const std::string &file, int page, std::string *error, const std::string &options) {
  std::string out;
  std::string cmd = "gm convert " + options + " '" + file + "[" + std::to_string(page) + "]' -depth 8 ppm:- 2>&1";
  Picture p;
  if (zrtest::RunCommand(cmd, &out) != 0 || out.size() < 2 || out.compare(0, 2, "P6") != 0) {
    if (error) *error = out.substr(0, 300);
    return p;
  }
  // P6 <w> <h> <max> then one white-space character and the samples.
  size_t at = 2;
  int fields[3];
  for (int &f : fields) {
    while (at < out.size() && isspace(uint8_t(out[at]))) ++at;
    f = 0;
    while (at < out.size() && isdigit(uint8_t(out[at]))) f = f * 10 + (out[at++] - '0');
  }
  ++at;
  if (fields[2] != 255 || out.size() < at + size_t(fields[0]) * size_t(fields[1]) * 3) {
    if (error) *error = "unexpected output of gm";
    return p;
  }
  p.width = fields[0];
  p.height = fields[1];
  p.rgb.resize(size_t(p.width) * size_t(p.height));
  for (size_t i = 0; i < p.rgb.size(); ++i) {
    auto *s = reinterpret_cast<const uint8_t *>(out.data() + at + 3 * i);
    p.rgb[i] = uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
  }
  return p;
}

std::string FirstDifference(const Picture &got, const Picture &want) {
  char text[160];
  if (got.width != want.width || got.height != want.height) {
    snprintf(text, sizeof text, "size %dx%d, not %dx%d", got.width, got.height, want.width, want.height);
    return text;
  }
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (got.At(x, y) != want.At(x, y)) {
        snprintf(text, sizeof text, "(%d, %d) is %06X, not %06X", x, y, got.At(x, y), want.At(x, y));
        return text;
      }
  return "";
}

std::string Fixture(const std::string &name) {
  return std::string(ZRTEST_SOURCE_DIR) + "/standins/accuisr5/tests/fixtures/" + name;
}

}  // namespace accutest
