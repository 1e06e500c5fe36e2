// Telling a raster file's type by its content, and the library's decode of
// an open file into a new image.

#include <new>
#include <vector>

#include "decode.h"

namespace accu {
namespace {

bool Starts(Bytes b, std::initializer_list<uint8_t> magic) {
  if (b.size() < magic.size()) return false;
  size_t i = 0;
  for (uint8_t m : magic)
    if (b[i++] != m) return false;
  return true;
}

// A Targa file has no magic: its header must make sense.
bool LooksLikeTga(Bytes b) {
  if (b.size() < 18) return false;
  unsigned mapType = b[1], type = b[2], depth = b[16];
  if (mapType > 1) return false;
  switch (type) {
    case 1:
    case 9:
      if (mapType != 1 || depth != 8) return false;
      break;
    case 2:
    case 10:
      if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
      break;
    case 3:
    case 11:
      if (depth != 8) return false;
      break;
    default:
      return false;
  }
  unsigned mapDepth = b[7];
  if (mapType == 1 && mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32) return false;
  if (mapType == 0 && (Le16(&b[5]) != 0 || mapDepth != 0)) return false;
  return Le16(&b[12]) != 0 && Le16(&b[14]) != 0 && (b[17] & 0xC0) == 0;
}

}  // namespace

int DecodeContext::CheckSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX || width * height > maxPixels)
    return IMG_ERR_RANGE;
  if (progress) progress->SetTotal(int(height));
  return 0;
}

int FileTypeOf(Bytes b) {
  // Classic TIFF (42) and BigTIFF (43), in either byte order.
  if (Starts(b, {'I', 'I', 42, 0}) || Starts(b, {'M', 'M', 0, 42}) || Starts(b, {'I', 'I', 43, 0}) ||
      Starts(b, {'M', 'M', 0, 43}))
    return IMG_TYPE_TIF;
  if (Starts(b, {'B', 'M'}) && b.size() >= 18) return IMG_TYPE_BMP;
  if (Starts(b, {0xB1, 0x68, 0xDE, 0x3A})) return IMG_TYPE_DCX;
  if (b.size() >= 128 && b[0] == 0x0A && b[1] <= 5 && b[1] != 1 && b[2] <= 1 && b[3] != 0) return IMG_TYPE_PCX;
  if (Starts(b, {'G', 'I', 'F', '8'})) return IMG_TYPE_GIF;
  if (Starts(b, {0xFF, 0xD8, 0xFF})) return IMG_TYPE_JPG;
  if (Starts(b, {0x89, 'P', 'N', 'G', 13, 10, 26, 10})) return IMG_TYPE_PNG;
  if (Starts(b, {0x59, 0xA6, 0x6A, 0x95})) return IMG_TYPE_RAS;
  if (LooksLikeTga(b)) return IMG_TYPE_TGA;
  return IMG_ERR_UNSUPPORTED;
}

int Decode(Bytes file, int type, int index, Image &out, DecodeContext &context) {
  if (index < 0) return IMG_ERR_PAGE;
  // The formats of one image a file have only image 0.
  bool paged = type == IMG_TYPE_TIF || type == IMG_TYPE_DCX || type == IMG_TYPE_GIF;
  if (!paged && index != 0) return IMG_ERR_PAGE;
  try {
    switch (type) {
      case IMG_TYPE_TIF:
        return DecodeTiff(file, index, out, context);
      case IMG_TYPE_BMP:
        return DecodeBmp(file, out, context);
      case IMG_TYPE_PCX:
        return DecodePcx(file, out, context);
      case IMG_TYPE_DCX:
        return DecodeDcx(file, index, out, context);
      case IMG_TYPE_TGA:
        return DecodeTga(file, out, context);
      case IMG_TYPE_GIF:
        return DecodeGif(file, index, out, context);
      case IMG_TYPE_JPG:
        return DecodeJpeg(file, out, context);
      case IMG_TYPE_PNG:
        return DecodePng(file, out, context);
      case IMG_TYPE_RAS:
        return DecodeRas(file, out, context);
      default:
        return IMG_ERR_UNSUPPORTED;
    }
  } catch (const std::bad_alloc &) {
    return IMG_ERR_MEMORY;
  }
}

}  // namespace accu

using namespace accu;

namespace {

// The files read whole: at most this many bytes.
constexpr LONG kMaxFileBytes = 0x7FFFFFFE;

// The rest of an open file from `offset`; an error code when it cannot be read.
int ReadAll(HFILE file, LONG offset, std::vector<uint8_t> &bytes) {
  LONG end = _llseek(file, 0, FILE_END);
  if (end == HFILE_ERROR || end < 0) return IMG_ERR_OPEN;
  if (offset < 0 || offset > end) return IMG_ERR_EOF;
  if (end >= kMaxFileBytes) return IMG_ERR_RANGE;
  if (_llseek(file, offset, FILE_BEGIN) != offset) return IMG_ERR_OPEN;
  try {
    bytes.resize(size_t(end - offset));
  } catch (const std::bad_alloc &) {
    return IMG_ERR_MEMORY;
  }
  size_t got = 0;
  while (got < bytes.size()) {
    UINT chunk = UINT(std::min<size_t>(bytes.size() - got, 1 << 24));
    UINT n = _lread(file, bytes.data() + got, chunk);
    if (n == UINT(HFILE_ERROR)) return IMG_ERR_BADFILE;
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return 0;
}

}  // namespace

// Image `image` (0 the first) of the file open as `file`, from byte `offset`
// on: a new image's handle, or an error code. The file's position is left
// where the reading ended.
ZR_EXPORT int WINAPI IMG_decompress_bitmap_fd(HFILE file, int offset, int image) {
  if (file == HFILE_ERROR) return IMG_ERR_OPEN;
  std::vector<uint8_t> bytes;
  if (int status = ReadAll(file, offset, bytes)) return status;
  int type = FileTypeOf(bytes);
  if (type < 0) return type;
  auto made = std::make_unique<Image>();
  Progress progress(0);
  DecodeContext context;
  context.progress = &progress;
  int status = Decode(bytes, type, image, *made, context);
  if (status < 0) return status;
  return AddImage(std::move(made));
}

ZR_EXPORT int WINAPI IMGLOW_get_filetype(const char *path) {
  if (path == nullptr) return IMG_ERR_OPEN;
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return IMG_ERR_OPEN;
  uint8_t head[128];
  UINT n = _lread(file, head, sizeof head);
  _lclose(file);
  if (n == UINT(HFILE_ERROR)) return IMG_ERR_BADFILE;
  return FileTypeOf(Bytes(head, n));
}
