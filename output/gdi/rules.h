// The GDI processor's rules that need no device: the fixed 236-colour
// palette layout and its ordered dither, the last-pixel extension, the font
// description of a text, the headers of the export files, and the checks
// of packed device-independent bitmaps from a caller.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "win/win.h"
#include "zrtype.h"

namespace gdirules {

// ---- Palette layout and dither ----------------------------------------------
// Indexes 0-215: the cube r * 36 + g * 6 + b of levels 0-5 (intensity
// level * 51); 216-235: the greys 216 + k, intensity k * 255 / 19.
constexpr int kCubeSize = 216;
constexpr int kGreyBase = 216;
constexpr int kGreyCount = 20;
constexpr int kPaletteSize = kCubeSize + kGreyCount;

extern const BYTE kDitherMatrix[8][8];
// The colour of palette index i (0x00BBGGRR).
COLORREF PaletteColor(int index);

// The cube level of one channel against matrix value d.
int ChannelLevel(int v, int d);
// The grey index of intensity v against matrix value d.
int GreyIndex(int v, int d);
// The palette index of a colour against matrix value d: a grey (r = g = b)
// by the grey rule, any other by the cube rule.
int DitherIndex(COLORREF color, int d);
// The palette index each matrix value t = 0..63 receives for the colour;
// false (nothing written) for a colour whose channels are all 0 or 255.
bool DitherIndexes(COLORREF color, WORD indexes[64]);
// The 232-byte packed 8 x 8 bitmap of the dither brush: header, 64 palette
// indexes, the matrix (its row 0 first). Needs DitherIndexes to be true.
constexpr size_t kDitherDibSize = 40 + 64 * 2 + 64;
void BuildDitherDib(const WORD indexes[64], BYTE out[kDitherDibSize]);

// ---- Lines and shapes -------------------------------------------------------------
// The end of a last segment from q to p moved on by one device pixel.
POINT ExtendLastPoint(POINT q, POINT p);

// ---- Text --------------------------------------------------------------------------
// The font description for a text of `face` (its name cut to the field).
void MakeLogFont(const TypefaceRecord &face, int height, int width, int escapement, LOGFONT *font);
LONG FontWeight(WORD style);

// ---- Export files ---------------------------------------------------------------------
constexpr size_t kPlaceableSize = 22;
constexpr size_t kClipboardSize = 101;
constexpr DWORD kPlaceableKey = 0x9AC6CDD7u;
// True when the bounds and the resolution fit the header's 16-bit fields
// (bounds as signed, the resolution 1 to 65535).
bool FitsPlaceable(const RECT &bounds, LONG resolution);
void PlaceableHeader(const RECT &bounds, LONG resolution, BYTE out[kPlaceableSize]);
// The clipboard file's header for a metafile of `metafileSize` bytes; the
// picture extents in 0.01 mm, both scaled down together to fit 16 bits.
// False when the data length does not fit its field.
bool ClipboardHeader(const RECT &bounds, LONG resolution, size_t metafileSize, BYTE out[kClipboardSize]);
// The extents of the picture in 0.01 mm, kept within 32767 together.
void PictureExtents(const RECT &bounds, LONG resolution, int *x, int *y);

// ---- Packed device-independent bitmaps ---------------------------------------------
// Where a packed bitmap's parts lie, after checking every field against the
// bytes there are.
struct DibLayout {
  LONG width;
  LONG height;  // rows, whatever the order
  bool bottomUp;
  WORD bitCount;
  DWORD compression;
  size_t headerSize;  // 12 for a core header
  size_t colors;      // entries of the colour table
  size_t tableBytes;  // the table, with the three masks of BI_BITFIELDS
  size_t bitsOffset;  // from the header's start
  size_t stride;      // bytes of one row
  size_t bitsSize;    // the rows' bytes (uncompressed)
};
// `usage` 0 true colours (4-byte entries, 3 in a core header), 1 palette
// indexes (2 bytes). A `length` of SIZE_MAX checks only the header's own
// consistency (the caller gives the bits apart from the header).
bool CheckPackedDib(const void *dib, size_t length, UINT usage, DibLayout *layout);
// The same for a header given apart from its bits: the header and colour
// table must lie within `headerLength`.
bool CheckDibHeader(const BITMAPINFO *info, size_t headerLength, UINT usage, DibLayout *layout);

}  // namespace gdirules
