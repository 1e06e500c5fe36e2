// TIFF files through libtiff: every page read at 24 bits a pixel (the
// colours as stored, an alpha channel dropped), and images written at their
// own depth (a palette up to 8 bits, else RGB), LZW coded.

#include <algorithm>
#include <cstring>
#include <new>

#include "decode.h"
#include "encode.h"
#include "tiffmem.h"

namespace accu {
namespace {

tsize_t ReadProc(thandle_t h, tdata_t buffer, tsize_t size) {
  auto &m = *static_cast<TiffMemory *>(h);
  if (m.sink != nullptr || size < 0 || m.at >= m.source.size()) return 0;
  size_t n = std::min<uint64_t>(uint64_t(size), m.source.size() - m.at);
  memcpy(buffer, m.source.data() + m.at, n);
  m.at += n;
  return tsize_t(n);
}

tsize_t WriteProc(thandle_t h, tdata_t buffer, tsize_t size) {
  auto &m = *static_cast<TiffMemory *>(h);
  if (m.sink == nullptr || size < 0) return -1;
  try {
    if (m.at + uint64_t(size) > m.sink->size()) m.sink->resize(m.at + uint64_t(size));
  } catch (const std::bad_alloc &) {
    return -1;
  }
  memcpy(m.sink->data() + m.at, buffer, size_t(size));
  m.at += uint64_t(size);
  return size;
}

uint64_t Size(const TiffMemory &m) { return m.sink ? m.sink->size() : m.source.size(); }

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  auto &m = *static_cast<TiffMemory *>(h);
  uint64_t base = whence == SEEK_CUR ? m.at : whence == SEEK_END ? Size(m) : 0;
  uint64_t to = base + offset;
  if (to < base || to > (uint64_t(1) << 40)) return toff_t(-1);
  // Past the end of a file being written the gap reads as zeros.
  if (m.sink && to > m.sink->size()) {
    try {
      m.sink->resize(to);
    } catch (const std::bad_alloc &) {
      return toff_t(-1);
    }
  }
  m.at = to;
  return to;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return Size(*static_cast<TiffMemory *>(h)); }
int MapProc(thandle_t, tdata_t *, toff_t *) { return 0; }
void UnmapProc(thandle_t, tdata_t, toff_t) {}

void Quiet(const char *, const char *, va_list) {}

}  // namespace

TIFF *OpenTiffMemory(TiffMemory &memory, const char *mode) {
  // The library reports through its answers, never on the standard error.
  static bool quiet = (TIFFSetErrorHandler(Quiet), TIFFSetWarningHandler(Quiet), true);
  (void)quiet;
  return TIFFClientOpen("memory", mode, &memory, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                        UnmapProc);
}

namespace {

// Red, green, blue at 8 bits in one plane, in strips, rows from the top:
// the layout this library writes, read a strip at a time with each row's
// samples turned into the image's order, without libtiff's general
// reader and its 32-bit pixels. False when the file is laid out otherwise.
bool PlainRgb(TIFF *tif) {
  uint16_t photometric = 0, samples = 0, bits = 0, planar = 0, orientation = 0, extra = 0;
  uint16_t *extraTypes = nullptr;
  uint32_t perStrip = 0;
  return !TIFFIsTiled(tif) && TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &perStrip) && perStrip > 0 &&
         TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_RGB &&
         TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) && samples == 3 &&
         TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) && bits == 8 &&
         TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar) && planar == PLANARCONFIG_CONTIG &&
         TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation) && orientation == ORIENTATION_TOPLEFT &&
         TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes) && extra == 0;
}

// 0, IMG_ERR_CANCELLED, or 1 when a strip could not be read (`rows` rows
// reported by then).
int ReadPlainRgb(TIFF *tif, Image &out, DecodeContext &context, uint32_t &rows) {
  const uint32_t width = uint32_t(out.width), height = uint32_t(out.height);
  uint32_t perStrip = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &perStrip);
  perStrip = std::clamp<uint32_t>(perStrip, 1, height);
  const size_t rowBytes = size_t(width) * 3;
  std::vector<uint8_t> strip(rowBytes * perStrip);
  rows = 0;
  for (uint32_t y0 = 0; y0 < height; y0 += perStrip) {
    const uint32_t n = std::min(perStrip, height - y0);
    const tmsize_t want = tmsize_t(rowBytes * n);
    if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, 0), strip.data(), want) != want) return 1;
    for (uint32_t r = 0; r < n; ++r) {
      uint8_t *dst = out.Row(int(y0 + r));
      const uint8_t *src = strip.data() + rowBytes * r;
      for (uint32_t x = 0; x < width; ++x)
        dst[3 * x] = src[3 * x + 2], dst[3 * x + 1] = src[3 * x + 1], dst[3 * x + 2] = src[3 * x];
      ++rows;
      if (!context.Row()) return IMG_ERR_CANCELLED;
    }
  }
  return 0;
}

// Colours under an unassociated alpha, as the file stores them. libtiff's
// own routines for them multiply the colours by the alpha, which the
// library's 24-bit images then keep without it; these put the stored
// values into the raster instead (the alpha goes with them and is dropped
// as the other readers drop it). Rows and tiles arrive as libtiff's general
// reader cuts them: `w` by `h` pixels, `fromskew` pixels to skip after each
// source row and `toskew` after each raster row.
uint32_t Packed(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }
uint32_t Narrow(uint16_t v) { return (uint32_t(v) + 128) / 257; }

void PutStoredContig8(TIFFRGBAImage *img, uint32_t *cp, uint32_t, uint32_t, uint32_t w, uint32_t h, int32_t fromskew,
                      int32_t toskew, unsigned char *pp) {
  const int samples = img->samplesperpixel;
  for (; h > 0; --h, cp += toskew, pp += fromskew * samples)
    for (uint32_t x = 0; x < w; ++x, pp += samples) *cp++ = Packed(pp[0], pp[1], pp[2], pp[3]);
}

void PutStoredContig16(TIFFRGBAImage *img, uint32_t *cp, uint32_t, uint32_t, uint32_t w, uint32_t h, int32_t fromskew,
                       int32_t toskew, unsigned char *bytes) {
  const int samples = img->samplesperpixel;
  auto *pp = reinterpret_cast<const uint16_t *>(bytes);
  for (; h > 0; --h, cp += toskew, pp += fromskew * samples)
    for (uint32_t x = 0; x < w; ++x, pp += samples)
      *cp++ = Packed(Narrow(pp[0]), Narrow(pp[1]), Narrow(pp[2]), Narrow(pp[3]));
}

template <typename Sample>
void PutStoredPlanes(uint32_t *cp, uint32_t w, uint32_t h, int32_t fromskew, int32_t toskew, unsigned char *r,
                     unsigned char *g, unsigned char *b, unsigned char *a) {
  const Sample *planes[4] = {reinterpret_cast<const Sample *>(r), reinterpret_cast<const Sample *>(g),
                             reinterpret_cast<const Sample *>(b), reinterpret_cast<const Sample *>(a)};
  for (; h > 0; --h, cp += toskew) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t v[4];
      for (int k = 0; k < 4; ++k) v[k] = sizeof(Sample) == 1 ? uint32_t(*planes[k]++) : Narrow(*planes[k]++);
      *cp++ = Packed(v[0], v[1], v[2], v[3]);
    }
    for (const Sample *&plane : planes) plane += fromskew;
  }
}

void PutStoredSeparate8(TIFFRGBAImage *, uint32_t *cp, uint32_t, uint32_t, uint32_t w, uint32_t h, int32_t fromskew,
                        int32_t toskew, unsigned char *r, unsigned char *g, unsigned char *b, unsigned char *a) {
  PutStoredPlanes<uint8_t>(cp, w, h, fromskew, toskew, r, g, b, a);
}

void PutStoredSeparate16(TIFFRGBAImage *, uint32_t *cp, uint32_t, uint32_t, uint32_t w, uint32_t h, int32_t fromskew,
                         int32_t toskew, unsigned char *r, unsigned char *g, unsigned char *b, unsigned char *a) {
  PutStoredPlanes<uint16_t>(cp, w, h, fromskew, toskew, r, g, b, a);
}

// Puts the stored colours of an RGB image with unassociated alpha at 8 or
// 16 bits; any other image keeps libtiff's routine (an associated alpha is
// in the colours already and is taken as it is).
void KeepStoredColours(TIFFRGBAImage &reader) {
  if (reader.alpha != EXTRASAMPLE_UNASSALPHA || reader.photometric != PHOTOMETRIC_RGB || reader.samplesperpixel < 4 ||
      reader.put.any == nullptr)
    return;
  const bool wide = reader.bitspersample == 16;
  if (reader.bitspersample != 8 && !wide) return;
  if (reader.isContig)
    reader.put.contig = wide ? PutStoredContig16 : PutStoredContig8;
  else
    reader.put.separate = wide ? PutStoredSeparate16 : PutStoredSeparate8;
}

}  // namespace

int DecodeTiff(Bytes file, int index, Image &out, DecodeContext &context) {
  TiffMemory memory;
  memory.source = file;
  TIFF *tif = OpenTiffMemory(memory, "rm");
  if (tif == nullptr) return IMG_ERR_BADFILE;
  TiffCloser closer{tif};
  if (index > 0 && !TIFFSetDirectory(tif, tdir_t(index))) return IMG_ERR_PAGE;
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
    return IMG_ERR_BADFILE;
  if (int status = context.CheckSize(width, height)) return status;
  char message[1024];
  if (!TIFFRGBAImageOK(tif, message)) return IMG_ERR_BADFILE;
  if (PlainRgb(tif)) {
    if (int status = Allocate(out, int(width), int(height), 24)) return status;
    uint32_t reported = 0;
    int status = ReadPlainRgb(tif, out, context, reported);
    if (status <= 0) return status;
    // A strip that does not read whole: the general reader below makes
    // what it can of the file, as it does of any other, its rows counted
    // after those reported already.
    if (context.progress) context.progress->SetTotal(int(std::min<uint64_t>(uint64_t(reported) + height, INT32_MAX)));
  }
  TIFFRGBAImage reader;
  if (!TIFFRGBAImageBegin(&reader, tif, 0, message)) return IMG_ERR_BADFILE;
  struct Ender {
    TIFFRGBAImage *r;
    ~Ender() { TIFFRGBAImageEnd(r); }
  } ender{&reader};
  reader.req_orientation = ORIENTATION_TOPLEFT;
  KeepStoredColours(reader);
  if (int status = Allocate(out, int(width), int(height), 24)) return status;
  // A band of rows at a time: a strip's or a tile's worth.
  uint32_t band = 0;
  if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &band) && !TIFFGetField(tif, TIFFTAG_TILELENGTH, &band)) band = 64;
  band = std::clamp<uint32_t>(band, 1, std::max<uint32_t>(1, uint32_t((int64_t{1} << 22) / width)));
  band = std::min(band, height);
  std::vector<uint32_t> raster(size_t(width) * band);
  for (uint32_t y0 = 0; y0 < height; y0 += band) {
    uint32_t rows = std::min(band, height - y0);
    reader.row_offset = int(y0);
    reader.col_offset = 0;
    if (!TIFFRGBAImageGet(&reader, raster.data(), width, rows)) return IMG_ERR_BADFILE;
    for (uint32_t r = 0; r < rows; ++r) {
      uint8_t *dst = out.Row(int(y0 + r));
      const uint32_t *src = raster.data() + size_t(r) * width;
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t p = src[x];
        dst[3 * x] = uint8_t(TIFFGetB(p)), dst[3 * x + 1] = uint8_t(TIFFGetG(p)), dst[3 * x + 2] = uint8_t(TIFFGetR(p));
      }
      if (!context.Row()) return IMG_ERR_CANCELLED;
    }
  }
  return 0;
}

void SetTiffFields(TIFF *tif, const Image &image, uint32_t rows, uint32_t rowsPerStrip) {
  const bool rgb = image.bitsPerPixel == 24;
  const int bits = rgb ? 8 : image.bitsPerPixel;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(rgb ? 3 : 1));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_PALETTE));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip ? rowsPerStrip : TIFFDefaultStripSize(tif, 0));
  if (!rgb) {
    size_t n = size_t(1) << bits;
    std::vector<uint16_t> red(n, 0), green(n, 0), blue(n, 0);
    for (int i = 0; i < image.Colours() && size_t(i) < n; ++i) {
      uint32_t c = Colour(image, i);
      red[size_t(i)] = uint16_t((c >> 16 & 255) * 257);
      green[size_t(i)] = uint16_t((c >> 8 & 255) * 257);
      blue[size_t(i)] = uint16_t((c & 255) * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
}

void TiffRow(const Image &image, int y, uint8_t *row) {
  const uint8_t *src = image.Row(y);
  if (image.bitsPerPixel == 24) {
    const size_t width = size_t(image.width);
    for (size_t x = 0; x < width; ++x)
      row[3 * x] = src[3 * x + 2], row[3 * x + 1] = src[3 * x + 1], row[3 * x + 2] = src[3 * x];
  } else {
    memcpy(row, src, (size_t(image.width) * size_t(image.bitsPerPixel) + 7) / 8);
  }
}

int EncodeTiff(const Image &image, Output &out, Progress &progress) {
  TiffMemory memory;
  memory.sink = &out;
  TIFF *tif = OpenTiffMemory(memory, "w");
  if (tif == nullptr) return IMG_ERR_MEMORY;
  TiffCloser closer{tif};
  SetTiffFields(tif, image, uint32_t(image.height), 0);
  uint32_t rowsPerStrip = 0;
  TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (int status = CodeStripsTogether(image, tif, rowsPerStrip, progress); status != kNotTogether) {
    if (status != 0) return status;
  } else {
    std::vector<uint8_t> row(image.stride);
    for (int y = 0; y < image.height; ++y) {
      TiffRow(image, y, row.data());
      if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return IMG_ERR_WRITE;
      if (!progress.Step()) return IMG_ERR_CANCELLED;
    }
  }
  if (!TIFFFlush(tif)) return IMG_ERR_WRITE;
  return 0;
}

}  // namespace accu
