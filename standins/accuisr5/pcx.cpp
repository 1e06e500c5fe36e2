// PCX files: 1, 2 or 4 bits a pixel in one plane or 1 bit in two to four
// planes over the header's 16 colours (1 bit in one plane is black and
// white), 8 bits with a 256-colour table after the picture, 8 bits in three
// or four planes for RGB; and DCX files, a directory of PCX pages.

#include <cstring>
#include <optional>
#include <vector>

#include "decode.h"

namespace accu {
namespace {

constexpr size_t kTableBytes = 769;  // 12, then 256 RGB

// The rows of a PCX file's body, run-length coded or not, one line of all
// planes at a time; the bytes the rows took are counted in `at`.
class Lines {
 public:
  Lines(Bytes body, bool rle, size_t lineBytes) : body_(body), rle_(rle), line_(lineBytes) {}
  // The next line; false when the body ends first.
  bool Next() {
    for (size_t i = 0; i < line_.size(); ++i) {
      if (!rle_) {
        if (at >= body_.size()) return false;
        line_[i] = body_[at++];
        continue;
      }
      // A run may go on into the next row; a run of 0 gives nothing.
      while (runLeft_ == 0) {
        if (at >= body_.size()) return false;
        uint8_t c = body_[at++];
        if ((c & 0xC0) == 0xC0) {
          if (at >= body_.size()) return false;
          runLeft_ = c & 0x3F;
          runValue_ = body_[at++];
        } else {
          runLeft_ = 1;
          runValue_ = c;
        }
      }
      line_[i] = runValue_;
      --runLeft_;
    }
    return true;
  }
  const uint8_t *data() const { return line_.data(); }
  size_t at = 0;

 private:
  Bytes body_;
  bool rle_;
  std::vector<uint8_t> line_;
  uint8_t runValue_ = 0;
  size_t runLeft_ = 0;
};

// Pixel x of a plane's packed row of `bits` bits a pixel.
unsigned Packed(const uint8_t *row, int64_t x, int bits) {
  const int64_t bit = x * bits;
  return (row[size_t(bit >> 3)] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

// Where an 8-bit file's 256-colour table is: right after the rows' coded
// bytes, as the format places it, or else in the file's last 769 bytes,
// where readers have looked for it (a file with bytes after its table has
// it in the first place only). None for a file without one; an error code
// when one begins after the rows but is cut short, or when the rows ran
// into the one at the end: the file was cut.
int FindTable(Bytes file, size_t rowsEnd, std::optional<Bytes> *table) {
  if (rowsEnd < file.size() && file[rowsEnd] == 12) {
    if (file.size() - rowsEnd < kTableBytes) return IMG_ERR_EOF;
    *table = file.subspan(rowsEnd + 1, kTableBytes - 1);
    return 0;
  }
  if (file.size() >= 128 + kTableBytes && file[file.size() - kTableBytes] == 12) {
    if (rowsEnd > file.size() - kTableBytes) return IMG_ERR_EOF;
    *table = file.subspan(file.size() - kTableBytes + 1);
  }
  return 0;
}

}  // namespace

int DecodePcx(Bytes file, Image &out, DecodeContext &context) {
  if (file.size() < 128 || file[0] != 0x0A || file[2] > 1) return IMG_ERR_BADFILE;
  const bool rle = file[2] == 1;  // else the bytes as they stand
  const int bits = file[3], planes = file[65];
  const int64_t xmin = Le16(&file[4]), ymin = Le16(&file[6]), xmax = Le16(&file[8]), ymax = Le16(&file[10]);
  const size_t bytesPerLine = Le16(&file[66]);
  if (xmax < xmin || ymax < ymin) return IMG_ERR_BADFILE;
  const int64_t width = xmax - xmin + 1, height = ymax - ymin + 1;
  if (int status = context.CheckSize(width, height)) return status;
  // Pixels of up to 4 bits, packed in one plane or spread over planes of
  // one bit, index the header's colours.
  const bool small = (bits == 1 || bits == 2 || bits == 4) && planes >= 1 && bits * planes <= 4;
  int depth;
  if (small)
    depth = bits * planes == 1 ? 1 : 4;
  else if (bits == 8 && planes == 1)
    depth = 8;
  else if (bits == 8 && (planes == 3 || planes == 4))
    depth = 24;
  else
    return IMG_ERR_BADFILE;
  if (bytesPerLine < size_t((width * bits + 7) / 8)) return IMG_ERR_BADFILE;

  Bytes body = file.subspan(128);
  const size_t lineBytes = bytesPerLine * size_t(planes);
  // Even a run-length coded row takes one byte for every 63 it gives.
  if (rle ? body.size() * 63 < lineBytes * size_t(height) : body.size() < lineBytes * size_t(height))
    return IMG_ERR_EOF;
  const int colours = depth == 24 ? 0 : depth == 4 ? 1 << (bits * planes) : 1 << depth;
  if (int status = Allocate(out, int(width), int(height), depth, colours)) return status;
  if (depth == 1) {
    SetColour(out, 0, 0x000000);
    SetColour(out, 1, 0xFFFFFF);
  } else if (depth == 4) {
    for (int i = 0; i < colours; ++i) SetColour(out, i, Be32(&file[16 + 3 * i - 1]) & 0xFFFFFF);
  }

  Lines lines(body, rle, lineBytes);
  for (int y = 0; y < height; ++y) {
    if (!lines.Next()) return IMG_ERR_EOF;
    const uint8_t *line = lines.data();
    uint8_t *dst = out.Row(y);
    if (depth == 1 || depth == 8) {
      memcpy(dst, line, std::min(out.stride, bytesPerLine));
      if (depth == 8 && out.stride > size_t(width)) memset(dst + width, 0, out.stride - size_t(width));
    } else if (depth == 4) {
      for (int64_t x = 0; x < width; ++x) {
        unsigned index = 0;
        for (int p = 0; p < planes; ++p) index |= Packed(line + size_t(p) * bytesPerLine, x, bits) << (p * bits);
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
  if (depth == 8) {
    // Without a table (files before version 5) the indices are greys.
    std::optional<Bytes> table;
    if (int status = FindTable(file, 128 + lines.at, &table)) return status;
    for (int i = 0; i < 256; ++i)
      SetColour(out, i,
                table ? uint32_t((*table)[3 * i]) << 16 | uint32_t((*table)[3 * i + 1]) << 8 | (*table)[3 * i + 2]
                      : uint32_t(i) * 0x010101);
  }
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
