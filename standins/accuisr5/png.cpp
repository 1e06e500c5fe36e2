// PNG files through libpng, at 24 bits: 16-bit samples scaled to 8,
// palettes and greys expanded, transparency dropped.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "decode.h"

namespace accu {
namespace {

struct Reader {
  Bytes data;
  size_t at = 0;
};

void ReadProc(png_structp png, png_bytep buffer, png_size_t size) {
  auto *r = static_cast<Reader *>(png_get_io_ptr(png));
  if (size > r->data.size() - r->at) png_error(png, "read past the end");
  memcpy(buffer, r->data.data() + r->at, size);
  r->at += size;
}

// libpng says nothing: a warning is dropped, and an error jumps straight
// back to the decode (its own handler would print it first).
void QuietWarning(png_structp, png_const_charp) {}
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The decode proper. No object with a destructor lives in this frame: a
// jump back from libpng leaves the locals changed since setjmp with
// undefined values, so the rows' vector is the caller's.
int Decode(png_structp png, png_infop info, Reader &reader, Image &out, DecodeContext &context,
           std::vector<png_bytep> &rows) {
  // Set before a jump back and read after it: it must not live in a register.
  volatile int status = 0;
  if (setjmp(png_jmpbuf(png))) return status != 0 ? status : IMG_ERR_BADFILE;
  png_set_read_fn(png, &reader, ReadProc);
  // The library's own limit on the pixels decides, not libpng's default of
  // a million a side.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  status = context.CheckSize(width, height);
  if (status == 0) status = Allocate(out, int(width), int(height), 24);
  if (status != 0) png_error(png, "size");
  png_set_scale_16(png);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_set_bgr(png);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 3) png_error(png, "layout");
  for (int y = 0; y < int(height); ++y) rows.push_back(out.Row(y));
  // An interlaced image comes in passes over every row, each row read
  // whole in each pass: a step a row of each pass, so a stop asked for in
  // the first pass ends the decode there.
  // (A height is at most 2^26 rows, and there are at most 7 passes.)
  if (passes > 1 && context.progress) context.progress->SetTotal(int(height) * passes);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, rows[y], nullptr);
      if (!context.Row()) {
        status = IMG_ERR_CANCELLED;
        png_error(png, "cancelled");
      }
    }
  return 0;
}

}  // namespace

int DecodePng(Bytes file, Image &out, DecodeContext &context) {
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) return IMG_ERR_BADFILE;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (png == nullptr) return IMG_ERR_MEMORY;
  png_infop info = png_create_info_struct(png);
  int status = IMG_ERR_MEMORY;
  if (info != nullptr) {
    Reader reader{file, 0};
    std::vector<png_bytep> rows;
    status = Decode(png, info, reader, out, context, rows);
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return status;
}

}  // namespace accu
