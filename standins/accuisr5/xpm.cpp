// XPM files through libXpm: one colour entry for every colour of the
// image, with as many characters a pixel as their number needs.

#include <X11/xpm.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "encode.h"

namespace accu {

int EncodeXpm(const Image &image, Output &out, Progress &progress) {
  // Characters that need no quoting inside the file's C strings.
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.#";
  constexpr unsigned kBase = sizeof kChars - 1;
  std::unordered_map<uint32_t, unsigned> index;
  std::vector<uint32_t> colours;
  std::vector<unsigned> pixels(size_t(image.width) * size_t(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t c = PixelRgb(image, x, y);
      auto [it, added] = index.try_emplace(c, unsigned(colours.size()));
      if (added) colours.push_back(c);
      pixels[size_t(y) * size_t(image.width) + size_t(x)] = it->second;
    }
    if (!progress.Step()) return IMG_ERR_CANCELLED;
  }
  unsigned cpp = 1;
  for (uint64_t reach = kBase; reach < colours.size(); reach *= kBase) ++cpp;
  std::vector<std::string> codes(colours.size()), values(colours.size());
  std::vector<XpmColor> table(colours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    size_t n = i;
    for (unsigned k = 0; k < cpp; ++k, n /= kBase) codes[i] += kChars[n % kBase];
    char rgb[8];
    snprintf(rgb, sizeof rgb, "#%06X", colours[i] & 0xFFFFFF);
    values[i] = rgb;
    table[i] = XpmColor{};
    table[i].string = codes[i].data();
    table[i].c_color = values[i].data();
  }
  XpmImage xpm{};
  xpm.width = unsigned(image.width);
  xpm.height = unsigned(image.height);
  xpm.cpp = cpp;
  xpm.ncolors = unsigned(colours.size());
  xpm.colorTable = table.data();
  xpm.data = pixels.data();
  // libXpm makes the strings; the file around them is the C array that
  // XPM files are.
  char **data = nullptr;
  int status = XpmCreateDataFromXpmImage(&data, &xpm, nullptr);
  if (status != XpmSuccess || data == nullptr) {
    if (data) XpmFree(data);
    return status == XpmNoMemory ? IMG_ERR_MEMORY : IMG_ERR_WRITE;
  }
  std::string text = "/* XPM */\nstatic char *image[] = {\n";
  size_t lines = 1 + size_t(xpm.ncolors) + size_t(image.height);
  for (size_t i = 0; i < lines; ++i) {
    text += '"';
    text += data[i];
    text += i + 1 < lines ? "\",\n" : "\"\n";
  }
  text += "};\n";
  XpmFree(data);
  out.assign(text.begin(), text.end());
  return 0;
}

}  // namespace accu
