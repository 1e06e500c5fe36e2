// What the tests of the raster image library share: the library loaded by
// name and bound the way its callers bind it, images made from pixels,
// the packed DIB read back, and GraphicsMagick as the outside reader.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "accuisr5.h"
#include "zrtest.h"

namespace accutest {

// Pixels as 0xRRGGBB, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
  bool operator==(const Picture &) const = default;
};

class Library {
 public:
  explicit Library(const std::string &file = std::string(ZRTEST_BIN_DIR) + "/ACCUISR5.DLL");
  ~Library();
  Library(const Library &) = delete;
  Library &operator=(const Library &) = delete;
  bool Bound() const { return bound_; }
  FARPROC Proc(const char *name) const { return GetProcAddress(module_, name); }
  HMODULE module() const { return module_; }
  ImageLibTable t{};

 private:
  HMODULE module_ = nullptr;
  bool bound_ = false;
};

// An image of the library holding the picture at 24 bits, made through a
// device bitmap of the platform.
int MakeImage(const Library &lib, const Picture &picture);
// The image's packed DIB as pixels, with its depth.
Picture ImagePicture(const Library &lib, int image, int *bitsPerPixel = nullptr);
// A packed DIB's pixels (any depth of 1, 4, 8 or 24, bottom-up or top-down).
Picture DibPicture(const uint8_t *dib, size_t size);
// A test picture: bands, a rectangle and a diagonal.
Picture TestPicture(int width, int height);

// "" when the two are equal, else where and how they first differ.
std::string FirstDifference(const Picture &got, const Picture &want);

// GraphicsMagick's decoding of a file (page `page`), or a picture of width
// 0 with the reason in `error`.
Picture GmDecode(const std::string &file, int page = 0, std::string *error = nullptr, const std::string &options = "");
std::string Fixture(const std::string &name);

}  // namespace accutest

namespace accutest {
// Size and the first pixels, for the failure messages.
inline void PrintTo(const Picture &p, std::ostream *os) {
  *os << p.width << "x" << p.height << " {";
  for (size_t i = 0; i < p.rgb.size() && i < 24; ++i) *os << (i ? " " : "") << std::hex << p.rgb[i] << std::dec;
  *os << (p.rgb.size() > 24 ? " ...}" : "}");
}
}  // namespace accutest
