// GIF files through giflib: each image of the file read at its own size,
// at 8 bits; images of up to 8
// bits written as one GIF89a image.

#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "decode.h"
#include "encode.h"

namespace accu {
namespace {

struct Reader {
  Bytes data;
  size_t at = 0;
};

int ReadProc(GifFileType *gif, GifByteType *buffer, int size) {
  auto *r = static_cast<Reader *>(gif->UserData);
  if (size <= 0) return 0;
  size_t n = std::min(size_t(size), r->data.size() - r->at);
  memcpy(buffer, r->data.data() + r->at, n);
  r->at += n;
  return int(n);
}

int WriteProc(GifFileType *gif, const GifByteType *buffer, int size) {
  auto *out = static_cast<Output *>(gif->UserData);
  if (size <= 0) return 0;
  out->insert(out->end(), buffer, buffer + size);
  return size;
}

}  // namespace

int DecodeGif(Bytes file, int index, Image &out, DecodeContext &context) {
  Reader reader{file, 0};
  int error = 0;
  GifFileType *gif = DGifOpen(&reader, ReadProc, &error);
  if (gif == nullptr) return IMG_ERR_BADFILE;
  struct Closer {
    GifFileType *g;
    ~Closer() {
      int e;
      DGifCloseFile(g, &e);
    }
  } closer{gif};
  if (int status = context.CheckSize(gif->SWidth, gif->SHeight)) return status;
  // The records one by one, so that each image's size is checked before
  // its pixels are read and the images before the one asked for are
  // skipped without being decoded.
  for (int count = 0;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) != GIF_OK) return IMG_ERR_BADFILE;
    if (record == TERMINATE_RECORD_TYPE) return count > 0 ? IMG_ERR_PAGE : IMG_ERR_NOBITMAP;
    if (record == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType *extension;
      if (DGifGetExtension(gif, &code, &extension) != GIF_OK) return IMG_ERR_BADFILE;
      while (extension != nullptr)
        if (DGifGetExtensionNext(gif, &extension) != GIF_OK) return IMG_ERR_BADFILE;
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) return IMG_ERR_BADFILE;
    if (DGifGetImageDesc(gif) != GIF_OK) return IMG_ERR_BADFILE;
    const GifImageDesc d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0 || int64_t{d.Width} * d.Height > context.maxPixels) return IMG_ERR_RANGE;
    if (count++ < index) {
      int codeSize;
      GifByteType *block;
      if (DGifGetCode(gif, &codeSize, &block) != GIF_OK) return IMG_ERR_BADFILE;
      while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) != GIF_OK) return IMG_ERR_BADFILE;
      continue;
    }
    const ColorMapObject *map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0 || map->ColorCount > 256)
      return IMG_ERR_BADFILE;
    std::vector<GifPixelType> pixels(size_t(d.Width) * size_t(d.Height));
    // Interlaced images come in four passes of rows.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (d.Interlace ? 4 : 1); ++pass)
      for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1)
        if (DGifGetLine(gif, &pixels[size_t(y) * size_t(d.Width)], d.Width) != GIF_OK) return IMG_ERR_BADFILE;
    if (int status = Allocate(out, d.Width, d.Height, 8, 256)) return status;
    for (int i = 0; i < map->ColorCount; ++i) {
      const GifColorType &c = map->Colors[i];
      SetColour(out, i, uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue);
    }
    out.palette.resize(size_t(map->ColorCount) * 4);
    if (context.progress) context.progress->SetTotal(d.Height);
    for (int y = 0; y < out.height; ++y) {
      uint8_t *dst = out.Row(y);
      const GifPixelType *src = &pixels[size_t(y) * size_t(d.Width)];
      for (int x = 0; x < out.width; ++x) dst[x] = uint8_t(src[x] < map->ColorCount ? src[x] : 0);
      if (!context.Row()) return IMG_ERR_CANCELLED;
    }
    return 0;
  }
}

int EncodeGif(const Image &image, Output &out, Progress &progress) {
  if (image.width > 65535 || image.height > 65535) return IMG_ERR_RANGE;
  if (image.bitsPerPixel > 8) return IMG_ERR_COLOURS;
  int colours = std::max(image.Colours(), 2);
  int size = 2;
  while (size < colours) size *= 2;
  ColorMapObject *map = GifMakeMapObject(size, nullptr);
  if (map == nullptr) return IMG_ERR_MEMORY;
  for (int i = 0; i < size; ++i) {
    uint32_t c = Colour(image, i);
    map->Colors[i] = {GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
  }
  int error = 0;
  GifFileType *gif = EGifOpen(&out, WriteProc, &error);
  if (gif == nullptr) {
    GifFreeMapObject(map);
    return IMG_ERR_MEMORY;
  }
  auto fail = [&](int code) {
    int e;
    EGifCloseFile(gif, &e);
    GifFreeMapObject(map);
    return code;
  };
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) != GIF_OK ||
      EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) != GIF_OK)
    return fail(IMG_ERR_WRITE);
  std::vector<GifPixelType> line(size_t(image.width));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) line[size_t(x)] = GifPixelType(PixelIndex(image, x, y));
    if (EGifPutLine(gif, line.data(), image.width) != GIF_OK) return fail(IMG_ERR_WRITE);
    if (!progress.Step()) return fail(IMG_ERR_CANCELLED);
  }
  int e = 0;
  bool closed = EGifCloseFile(gif, &e) == GIF_OK;
  GifFreeMapObject(map);
  return closed ? 0 : IMG_ERR_WRITE;
}

}  // namespace accu
