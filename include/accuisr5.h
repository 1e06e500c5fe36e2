/* The raster image library ACCUISR5: the operations that the bitmap
 * processor and the bitmap import filter call, the names that a binding
 * must find, its error codes and its file type codes.
 *
 * Images are small integer handles (0 or more) into the library's table of
 * live images; a handle that is not live is refused with IMG_ERR_HANDLE.
 * Each image owns one packed bottom-up device-independent bitmap (header,
 * colour table, bits) in a movable global block; IMG_bitmap_info hands out
 * that block, which stays the image's and is freed by IMG_delete_bitmap.
 *
 * The library is called from one thread; a progress callback installed
 * with IMG_set_statusbar applies to the decodes and saves that follow
 * until it is removed. */
#ifndef ZR_ACCUISR5_H
#define ZR_ACCUISR5_H

#include "win/win.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes: every failing operation answers one of these. */
#define IMG_ERR_MEMORY -1       /* out of memory */
#define IMG_ERR_OPEN -2         /* the file cannot be opened */
#define IMG_ERR_BADFILE -3      /* format bad or file unreadable */
#define IMG_ERR_UNKNOWN -4      /* anything else */
#define IMG_ERR_CREATE -6       /* the file cannot be created */
#define IMG_ERR_UNSUPPORTED -7  /* format not supported (and every uncalled name) */
#define IMG_ERR_NOBITMAP -8     /* no bitmap found */
#define IMG_ERR_WRITE -9        /* writing to disk failed */
#define IMG_ERR_RANGE -10       /* coordinates or size out of the format's range */
#define IMG_ERR_PAGE -11        /* the requested page is not in the file */
#define IMG_ERR_EOF -12         /* read past the end of the file */
#define IMG_ERR_HANDLE -13      /* the image handle is not live */
#define IMG_ERR_CANCELLED -18   /* the progress callback asked to stop */
#define IMG_ERR_COLOURS -21     /* the format cannot hold the image's colours */

/* File type codes, as IMGLOW_get_filetype answers them and IMG_save_bitmap
 * takes them. 42 (PNG) is this library's own; 0 to 42 are image types. */
enum {
  IMG_TYPE_TIF = 0,
  IMG_TYPE_BMP = 1,
  IMG_TYPE_PCX = 2,
  IMG_TYPE_TGA = 3,
  IMG_TYPE_GIF = 4,
  IMG_TYPE_WPG = 5,
  IMG_TYPE_WMF = 6,
  IMG_TYPE_DCX = 11,
  IMG_TYPE_JPG = 13,
  IMG_TYPE_EPS = 14,
  IMG_TYPE_PCT = 15,
  IMG_TYPE_CAL = 18,
  IMG_TYPE_LV = 19,
  IMG_TYPE_XBM = 20,
  IMG_TYPE_MAC = 21,
  IMG_TYPE_GX2 = 22,
  IMG_TYPE_KFX = 23,
  IMG_TYPE_ICA = 24,
  IMG_TYPE_ICO = 25,
  IMG_TYPE_IFF = 26,
  IMG_TYPE_CLP = 27,
  IMG_TYPE_IMG = 28,
  IMG_TYPE_301 = 29,
  IMG_TYPE_MSP = 30,
  IMG_TYPE_CUT = 31,
  IMG_TYPE_ATT = 34,
  IMG_TYPE_XPM = 35,
  IMG_TYPE_XWD = 36,
  IMG_TYPE_RAS = 37,
  IMG_TYPE_TXT = 38,
  IMG_TYPE_PCD = 39,
  IMG_TYPE_PSD = 41,
  IMG_TYPE_PNG = 42,
  IMG_TYPE_LAST = 42
};

/* Progress: called once per step (a row) with the context given to
 * IMG_set_statusbar and the operation's total number of steps; an answer
 * of -1 stops the operation, which then fails with IMG_ERR_CANCELLED. */
typedef int(WINAPI *ImgStatusProc)(void *context, int total);

/* The twelve operations that the system calls. */
int WINAPI IMG_decompress_bitmap_fd(HFILE file, int offset, int image);
HGLOBAL WINAPI IMG_bitmap_info(int image, int *width, int *height, int *bitsPerPixel);
int WINAPI IMG_delete_bitmap(int image);
int WINAPI IMGLOW_get_filetype(const char *path);
int WINAPI IMG_set_statusbar(void *context, ImgStatusProc callback, int install);
int WINAPI IMG_promote_8(int image);
int WINAPI IMG_save_bitmap(int image, const char *path, int type);
int WINAPI IMG_create_handle_ddb(HBITMAP bitmap, HPALETTE palette);
int WINAPI IMG_diffusion_color(int image);
int WINAPI IMG_promote_24(int image);
int WINAPI IMG_popularity_color(int image);
int WINAPI IMG_halftone_mono(int image);

typedef int(WINAPI *ImgDecompressFdProc)(HFILE file, int offset, int image);
typedef HGLOBAL(WINAPI *ImgBitmapInfoProc)(int image, int *width, int *height, int *bitsPerPixel);
typedef int(WINAPI *ImgImageProc)(int image);
typedef int(WINAPI *ImgFileTypeProc)(const char *path);
typedef int(WINAPI *ImgSetStatusbarProc)(void *context, ImgStatusProc callback, int install);
typedef int(WINAPI *ImgSaveProc)(int image, const char *path, int type);
typedef int(WINAPI *ImgCreateDdbProc)(HBITMAP bitmap, HPALETTE palette);
/* The names that are bound but never called. */
typedef int(WINAPI *ImgUncalledProc)(void);

/* Every name a binding must find, in the order of its table (slot 0
 * first). X(slot, name) for each. */
#define ACCUISR5_NAMES(X)                                                                                         \
  X(0, IMG_decompress_bitmap_fd)                                                                                  \
  X(1, IMG_bitmap_info)                                                                                           \
  X(2, IMG_delete_bitmap)                                                                                         \
  X(3, IMGLOW_get_filetype)                                                                                       \
  X(4, IMG_set_statusbar)                                                                                         \
  X(5, IMG_scroll_bitmap)                                                                                         \
  X(6, IMG_decompress_fax)                                                                                        \
  X(7, IMG_get_croprect)                                                                                          \
  X(8, IMG_print_bitmap)                                                                                          \
  X(9, IMG_display_ddb)                                                                                           \
  X(10, IMG_display_ddb_effect)                                                                                   \
  X(11, IMG_set_lut)                                                                                              \
  X(12, IMGLOW_get_bitmap_header)                                                                                 \
  X(13, IMG_print_bitmap_fast)                                                                                    \
  X(14, IMG_save_bitmap_fd)                                                                                       \
  X(15, IMG_promote_8)                                                                                            \
  X(16, IMG_decompress_bitmap_mem)                                                                                \
  X(17, IMG_bayer_color)                                                                                          \
  X(18, IMGLOW_decompress_bitmap)                                                                                 \
  X(19, IMG_save_bitmap_mem)                                                                                      \
  X(20, IMG_decompress_bitmap)                                                                                    \
  X(21, IMG_process_bitmap)                                                                                       \
  X(22, IMG_bitmap_palette)                                                                                       \
  X(23, IMGLOW_save_bitmap)                                                                                       \
  X(24, IMG_flip_bitmapx)                                                                                         \
  X(25, IMG_resize_bitmap)                                                                                        \
  X(26, IMG_flip_bitmapy)                                                                                         \
  X(27, IMG_set_croprect)                                                                                         \
  X(28, IMG_create_handle)                                                                                        \
  X(29, IMG_sharpen_bitmap)                                                                                       \
  X(30, IMGLOW_set_rop)                                                                                           \
  X(31, IMG_save_clipboard)                                                                                       \
  X(32, IMGLOW_save_bitmap_mem)                                                                                   \
  X(33, IMGLOW_autocolor)                                                                                         \
  X(34, IMG_repaint_scroll)                                                                                       \
  X(35, IMGLOW_get_bitmap_name)                                                                                   \
  X(36, IMGLOW_set_bitmap_name)                                                                                   \
  X(37, IMGLOW_decompress_bitmap_mem)                                                                             \
  X(38, IMG_save_bitmap)                                                                                          \
  X(39, IMG_create_handle_ddb)                                                                                    \
  X(40, IMGLOW_get_pages)                                                                                         \
  X(41, IMGLOW_get_filetype_fd)                                                                                   \
  X(42, IMG_set_gamma)                                                                                            \
  X(43, IMG_zoom_bitmap)                                                                                          \
  X(44, IMG_rotate_bitmap)                                                                                        \
  X(45, IMG_diffusion_color)                                                                                      \
  X(46, IMG_promote_24)                                                                                           \
  X(47, IMG_scan_open_source)                                                                                     \
  X(48, IMG_display_bitmap)                                                                                       \
  X(49, IMG_color_gray)                                                                                           \
  X(50, IMG_popularity_color)                                                                                     \
  X(51, IMG_halftone_mono)                                                                                        \
  X(52, IMG_diffusion_mono)                                                                                       \
  X(53, IMG_bayer_mono)                                                                                           \
  X(54, IMGLOW_set_comp_quality)                                                                                  \
  X(55, IMG_mediancut_color)                                                                                      \
  X(56, IMG_invert_bitmap)                                                                                        \
  X(57, IMG_dib_to_ddb)                                                                                           \
  X(58, IMG_scan_acquire)                                                                                         \
  X(59, IMG_scan_pages)                                                                                           \
  X(60, IMG_scan_set_caps)                                                                                        \
  X(61, IMG_get_bitmap_palette)                                                                                   \
  X(62, IMG_zoom_bitmap_1_to_1)                                                                                   \
  X(63, IMG_zoom_bitmap_rect)                                                                                     \
  X(64, IMG_delete_bitmap_keep)                                                                                   \
  X(65, IMGLOW_get_fileinfo)                                                                                      \
  X(66, IMG_create_handle_keep)                                                                                   \
  X(67, IMG_merge_bitmap)                                                                                         \
  X(68, IMGLOW_set_wipedelay)                                                                                     \
  X(69, IMGLOW_set_fileio)                                                                                        \
  X(70, IMG_decompress_bitmap_display)                                                                            \
  X(71, IMG_ifl_version)                                                                                          \
  X(72, IMG_import_ascii)                                                                                         \
  X(73, IMGLOW_set_ascii_attributes)                                                                              \
  X(74, IMGLOW_get_ascii_attributes)                                                                              \
  X(75, IMGLOW_get_ascii_page_width)                                                                              \
  X(76, IMGLOW_set_dithermode)                                                                                    \
  X(77, IMGLOW_set_decompsize)                                                                                    \
  X(78, IMGLOW_get_palette)                                                                                       \
  X(79, IMGLOW_put_palette)                                                                                       \
  X(80, IMGLOW_set_decomp_reduction)                                                                              \
  X(81, IMGLOW_set_auto_detect)                                                                                   \
  X(82, IMGLOW_unset_auto_detect)                                                                                 \
  X(83, IMGLOW_get_auto_detect)                                                                                   \
  X(84, IMG_resize_bitmap_interp)                                                                                 \
  X(85, IMGLOW_get_filetype_mem)                                                                                  \
  X(86, IMG_octree_color)

#define ACCUISR5_SLOTS 87

/* The caller's binding table: one address per name, in the order above. */
typedef struct ImageLibTable {
  ImgDecompressFdProc decompressBitmapFd; /* 0 */
  ImgBitmapInfoProc bitmapInfo;           /* 1 */
  ImgImageProc deleteBitmap;              /* 2 */
  ImgFileTypeProc getFiletype;            /* 3 */
  ImgSetStatusbarProc setStatusbar;       /* 4 */
  ImgUncalledProc uncalled5[10];          /* 5-14 */
  ImgImageProc promote8;                  /* 15 */
  ImgUncalledProc uncalled16[22];         /* 16-37 */
  ImgSaveProc saveBitmap;                 /* 38 */
  ImgCreateDdbProc createHandleDdb;       /* 39 */
  ImgUncalledProc uncalled40[5];          /* 40-44 */
  ImgImageProc diffusionColor;            /* 45 */
  ImgImageProc promote24;                 /* 46 */
  ImgUncalledProc uncalled47[3];          /* 47-49 */
  ImgImageProc popularityColor;           /* 50 */
  ImgImageProc halftoneMono;              /* 51 */
  ImgUncalledProc uncalled52[35];         /* 52-86 */
} ImageLibTable;

#ifdef __cplusplus
}

#include <cstddef>
static_assert(sizeof(ImageLibTable) == ACCUISR5_SLOTS * sizeof(void *));
static_assert(offsetof(ImageLibTable, promote8) == 15 * sizeof(void *));
static_assert(offsetof(ImageLibTable, saveBitmap) == 38 * sizeof(void *));
static_assert(offsetof(ImageLibTable, diffusionColor) == 45 * sizeof(void *));
static_assert(offsetof(ImageLibTable, popularityColor) == 50 * sizeof(void *));
static_assert(offsetof(ImageLibTable, halftoneMono) == 51 * sizeof(void *));
#endif

#endif
