// JPEG files through libjpeg: read as RGB at 24 bits (grey files and
// four-channel CMYK and YCCK files too);
// written from 24 bits, or from 8 bits through the image's colours, at
// quality 95 with full-resolution colour.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>

#include "decode.h"
#include "encode.h"

namespace accu {
namespace {

// libjpeg's errors jump back to the call that started the work. Its
// warnings go on; the one that says the data ran out is kept, since the
// source then makes up an end and the image would be drawn from nothing.
struct Errors {
  jpeg_error_mgr manager;
  jmp_buf back;
  volatile bool ranOut;  // read after a jump back
};

void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<Errors *>(info->err)->back, 1); }
void NoMessage(j_common_ptr) {}
void Message(j_common_ptr info, int level) {
  auto *errors = reinterpret_cast<Errors *>(info->err);
  if (level < 0 && errors->manager.msg_code == JWRN_JPEG_EOF) errors->ranOut = true;
}

void Install(Errors &errors, j_common_ptr info) {
  info->err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = ErrorExit;
  errors.manager.output_message = NoMessage;
  errors.manager.emit_message = Message;
  errors.ranOut = false;
}

// Four-channel rows (cyan, magenta, yellow, black) as blue, green, red.
// Files with the Adobe marker hold the inks inverted, as their writers
// store them (255 is no ink); others hold them as they are.
void CmykToBgr(const uint8_t *cmyk, uint8_t *bgr, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    // What is left of each light: (255 - ink) of the colour times (255 - ink) of black.
    bgr[0] = uint8_t((y * k + 127) / 255);
    bgr[1] = uint8_t((m * k + 127) / 255);
    bgr[2] = uint8_t((c * k + 127) / 255);
  }
}

}  // namespace

int DecodeJpeg(Bytes file, Image &out, DecodeContext &context) {
  jpeg_decompress_struct info{};
  Errors errors;
  volatile int status = 0;  // read after a jump back
  Install(errors, reinterpret_cast<j_common_ptr>(&info));
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    return status != 0 ? status : errors.ranOut ? IMG_ERR_EOF : IMG_ERR_BADFILE;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || errors.ranOut) {
    const bool ranOut = errors.ranOut;
    jpeg_destroy_decompress(&info);
    return ranOut ? IMG_ERR_EOF : IMG_ERR_BADFILE;
  }
  status = context.CheckSize(info.image_width, info.image_height);
  if (status == 0) status = Allocate(out, int(info.image_width), int(info.image_height), 24);
  if (status != 0) {
    jpeg_destroy_decompress(&info);
    return status;
  }
  // Straight into the image's rows, in its blue, green, red order; a
  // four-channel file through one row of inks (libjpeg makes YCCK CMYK).
  const bool fourChannels = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  const bool inverted = info.saw_Adobe_marker;
  info.out_color_space = fourChannels ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  // One row of inks, in libjpeg's own pool (freed with it, also after a jump back).
  JSAMPARRAY inks = fourChannels ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                               info.output_width * 4, 1)
                                 : nullptr;
  while (info.output_scanline < info.output_height && !errors.ranOut) {
    int y = int(info.output_scanline);
    JSAMPROW rows[1] = {fourChannels ? inks[0] : out.Row(y)};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    if (fourChannels) CmykToBgr(inks[0], out.Row(y), info.output_width, inverted);
    if (!context.Row()) {
      jpeg_destroy_decompress(&info);
      return IMG_ERR_CANCELLED;
    }
  }
  // Rows drawn from an end the source made up are no image.
  if (errors.ranOut || info.output_scanline < info.output_height) {
    jpeg_destroy_decompress(&info);
    return IMG_ERR_EOF;
  }
  jpeg_finish_decompress(&info);
  const bool ranOut = errors.ranOut;
  jpeg_destroy_decompress(&info);
  return ranOut ? IMG_ERR_EOF : 0;
}

int EncodeJpeg(const Image &image, Output &out, Progress &progress) {
  // The coded sizes are 16 bits; libjpeg stops at 65,500.
  if (image.width > 65500 || image.height > 65500) return IMG_ERR_RANGE;
  jpeg_compress_struct info{};
  Errors errors;
  // libjpeg takes the image's own blue, green, red rows; an indexed image's
  // rows are made in that order through its colours.
  const bool direct = image.bitsPerPixel == 24;
  std::vector<uint8_t> row(direct ? 0 : size_t(image.width) * 3);
  uint8_t table[256][3] = {};
  for (int i = 0; !direct && i < 256; ++i) {
    uint32_t c = Colour(image, i);
    table[i][0] = uint8_t(c), table[i][1] = uint8_t(c >> 8), table[i][2] = uint8_t(c >> 16);
  }
  // libjpeg's memory destination keeps its buffer's address here while it
  // codes. The holder is not a local of this frame, so its value is still
  // known after a jump back from an error.
  struct Coded {
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    ~Coded() { free(buffer); }
  };
  const auto coded = std::make_unique<Coded>();
  Install(errors, reinterpret_cast<j_common_ptr>(&info));
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    return IMG_ERR_WRITE;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &coded->buffer, &coded->size);
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  info.density_unit = 1;  // dots an inch
  info.X_density = info.Y_density = 96;
  jpeg_start_compress(&info, TRUE);
  bool cancelled = false;
  for (int y = 0; y < image.height; ++y) {
    JSAMPROW rows[1];
    if (direct) {
      rows[0] = const_cast<uint8_t *>(image.Row(y));  // libjpeg only reads its input rows
    } else {
      for (int x = 0; x < image.width; ++x) memcpy(&row[3 * size_t(x)], table[PixelIndex(image, x, y) & 255], 3);
      rows[0] = row.data();
    }
    jpeg_write_scanlines(&info, rows, 1);
    if (!progress.Step()) {
      cancelled = true;
      break;
    }
  }
  if (cancelled) {
    jpeg_destroy_compress(&info);
    return IMG_ERR_CANCELLED;
  }
  jpeg_finish_compress(&info);
  out.assign(coded->buffer, coded->buffer + coded->size);
  jpeg_destroy_compress(&info);
  return 0;
}

}  // namespace accu
