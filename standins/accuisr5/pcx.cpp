// PCX files (1 bit in one plane, 1 bit in four planes over the header's 16
// colours, 8 bits with the 256-colour table at the end, 8 bits in three or
// four planes for RGB), and DCX files, a directory of PCX pages.

#include <cstring>
#include <vector>

#include "decode.h"

namespace accu {

int DecodePcx(Bytes file, Image &out, DecodeContext &context) {
  if (file.size() < 128 || file[0] != 0x0A || file[2] > 1) return IMG_ERR_BADFILE;
  const bool rle = file[2] == 1;  // else the bytes as they stand
  const int bits = file[3], planes = file[65];
  const int64_t xmin = Le16(&file[4]), ymin = Le16(&file[6]), xmax = Le16(&file[8]), ymax = Le16(&file[10]);
  const size_t bytesPerLine = Le16(&file[66]);
  if (xmax < xmin || ymax < ymin) return IMG_ERR_BADFILE;
  const int64_t width = xmax - xmin + 1, height = ymax - ymin + 1;
  if (int status = context.CheckSize(width, height)) return status;
  int depth;
  if (bits == 1 && planes == 1)
    depth = 1;
  else if (bits == 1 && planes == 4)
    depth = 4;
  else if (bits == 8 && planes == 1)
    depth = 8;
  else if (bits == 8 && (planes == 3 || planes == 4))
    depth = 24;
  else
    return IMG_ERR_BADFILE;
  if (bytesPerLine < size_t((width * bits + 7) / 8)) return IMG_ERR_BADFILE;

  // An 8-bit file's colours are the 769 bytes at its end: 12, then 256 RGB.
  Bytes body = file.subspan(128);
  bool endTable = depth == 8 && file.size() >= 128 + 769 && file[file.size() - 769] == 12;
  if (endTable) body = body.first(body.size() - 769);

  const size_t lineBytes = bytesPerLine * size_t(planes);
  // Even a run-length coded row takes one byte for every 63 it gives.
  if (rle ? body.size() * 63 < lineBytes * size_t(height) : body.size() < lineBytes * size_t(height))
    return IMG_ERR_EOF;
  if (int status = Allocate(out, int(width), int(height), depth, depth == 24 ? 0 : 1 << depth)) return status;
  if (depth == 1) {
    SetColour(out, 0, 0x000000);
    SetColour(out, 1, 0xFFFFFF);
  } else if (depth == 4) {
    for (int i = 0; i < 16; ++i) SetColour(out, i, Be32(&file[16 + 3 * i - 1]) & 0xFFFFFF);
  } else if (depth == 8) {
    for (int i = 0; i < 256; ++i)
      SetColour(out, i, endTable ? Be32(&file[file.size() - 769 + 3 * size_t(i)]) & 0xFFFFFF : uint32_t(i) * 0x010101);
  }

  std::vector<uint8_t> line(lineBytes);
  size_t at = 0;
  // A run may go on into the next row.
  uint8_t runValue = 0;
  size_t runLeft = 0;
  for (int y = 0; y < height; ++y) {
    for (size_t i = 0; i < lineBytes; ++i) {
      if (!rle) {
        line[i] = body[at++];
        continue;
      }
      if (runLeft == 0) {
        if (at >= body.size()) return IMG_ERR_EOF;
        uint8_t c = body[at++];
        if ((c & 0xC0) == 0xC0) {
          if (at >= body.size()) return IMG_ERR_EOF;
          runLeft = c & 0x3F;
          runValue = body[at++];
          if (runLeft == 0) {
            --i;
            continue;
          }
        } else {
          runLeft = 1;
          runValue = c;
        }
      }
      line[i] = runValue;
      --runLeft;
    }
    uint8_t *dst = out.Row(y);
    if (depth == 1 || depth == 8) {
      memcpy(dst, line.data(), std::min(out.stride, bytesPerLine));
      if (depth == 8 && out.stride > size_t(width)) memset(dst + width, 0, out.stride - size_t(width));
    } else if (depth == 4) {
      for (int64_t x = 0; x < width; ++x) {
        unsigned index = 0;
        for (int p = 0; p < 4; ++p)
          index |= ((line[size_t(p) * bytesPerLine + size_t(x >> 3)] >> (7 - (x & 7))) & 1u) << p;
        SetPixelIndex(out, int(x), y, index);
      }
    } else {
      for (int64_t x = 0; x < width; ++x) {
        dst[3 * x + 2] = line[size_t(x)];
        dst[3 * x + 1] = line[bytesPerLine + size_t(x)];
        dst[3 * x] = line[2 * bytesPerLine + size_t(x)];
      }
    }
    if (!context.Row()) return IMG_ERR_CANCELLED;
  }
  // An 8-bit file's table begins right after its rows: begun there but
  // shorter than 769 bytes, the file was cut.
  if (depth == 8 && !endTable && at < body.size() && body[at] == 12) return IMG_ERR_EOF;
  return 0;
}

int DecodeDcx(Bytes file, int index, Image &out, DecodeContext &context) {
  constexpr size_t kMostPages = 1023;
  if (file.size() < 8 || Le32(&file[0]) != 0x3ADE68B1) return IMG_ERR_BADFILE;
  std::vector<size_t> pages;
  for (size_t i = 0; i < kMostPages + 1; ++i) {
    size_t at = 4 + 4 * i;
    if (at + 4 > file.size()) return IMG_ERR_EOF;
    uint32_t offset = Le32(&file[at]);
    if (offset == 0) break;
    if (i == kMostPages) return IMG_ERR_BADFILE;
    if (offset >= file.size() || offset < 8) return IMG_ERR_BADFILE;
    pages.push_back(offset);
  }
  if (size_t(index) >= pages.size()) return IMG_ERR_PAGE;
  size_t start = pages[size_t(index)];
  // A page ends where the next one starts when that is further on.
  size_t end = file.size();
  if (size_t(index) + 1 < pages.size() && pages[size_t(index) + 1] > start) end = pages[size_t(index) + 1];
  return DecodePcx(file.subspan(start, end - start), out, context);
}

}  // namespace accu
