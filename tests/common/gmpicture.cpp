// Pictures read by GraphicsMagick, the reference reader of the tests that
// compare pixels.

#include <cstdio>

#include "zrtest.h"

namespace zrtest {

unsigned GmPicture::At(int x, int y) const {
  const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
  return unsigned(static_cast<unsigned char>(bytes[at])) << 16 |
         unsigned(static_cast<unsigned char>(bytes[at + 1])) << 8 | static_cast<unsigned char>(bytes[at + 2]);
}

GmPicture ReadByGm(const std::string &file) {
  GmPicture p;
  std::string size;
  if (RunCommand("gm identify -format '%w %h' '" + file + "'", &size) != 0 ||
      sscanf(size.c_str(), "%d %d", &p.width, &p.height) != 2 ||
      RunCommand("gm convert '" + file + "' -depth 8 rgb:-", &p.bytes) != 0 ||
      p.bytes.size() != size_t(p.width) * size_t(p.height) * 3)
    return GmPicture{};
  return p;
}

}  // namespace zrtest
