// Windows metafiles: the platform's recorder makes a metafile of one
// StretchDIBits record drawing the image at its size, and the placeable
// header in front gives its frame at 96 units an inch.

#include <cstring>

#include "encode.h"

namespace accu {
namespace {

void PutWord(Output &out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

}  // namespace

int EncodeWmf(const Image &image, Output &out, Progress &progress) {
  // Metafile coordinates are 16-bit.
  if (image.width > 32767 || image.height > 32767) return IMG_ERR_RANGE;
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + image.palette.size());
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = image.width;
  h.biHeight = image.height;
  h.biPlanes = 1;
  h.biBitCount = WORD(image.bitsPerPixel);
  h.biCompression = BI_RGB;
  h.biSizeImage = DWORD(image.bits.size());
  h.biClrUsed = DWORD(image.Colours());
  memcpy(info.data(), &h, sizeof h);
  if (!image.palette.empty()) memcpy(info.data() + sizeof h, image.palette.data(), image.palette.size());
  HDC dc = CreateMetaFile(nullptr);
  if (dc == nullptr) return IMG_ERR_MEMORY;
  int lines = StretchDIBits(dc, 0, 0, image.width, image.height, 0, 0, image.width, image.height, image.bits.data(),
                            reinterpret_cast<const BITMAPINFO *>(info.data()), DIB_RGB_COLORS, SRCCOPY);
  HMETAFILE metafile = CloseMetaFile(dc);
  if (metafile == nullptr) return IMG_ERR_MEMORY;
  UINT size = lines == 0 ? 0 : GetMetaFileBitsEx(metafile, 0, nullptr);
  Output body(size);
  if (size == 0 || GetMetaFileBitsEx(metafile, size, body.data()) != size) {
    DeleteMetaFile(metafile);
    return IMG_ERR_WRITE;
  }
  DeleteMetaFile(metafile);
  // The recorder takes the image at once; its rows are the steps.
  for (int y = 0; y < image.height; ++y)
    if (!progress.Step()) return IMG_ERR_CANCELLED;
  out.clear();
  const uint32_t words[] = {0xCDD7, 0x9AC6, 0, 0, 0, uint32_t(image.width), uint32_t(image.height), 96, 0, 0};
  uint32_t sum = 0;
  for (uint32_t w : words) {
    PutWord(out, w);
    sum ^= w;
  }
  PutWord(out, sum);
  out.insert(out.end(), body.begin(), body.end());
  return 0;
}

}  // namespace accu
