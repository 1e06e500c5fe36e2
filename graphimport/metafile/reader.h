// Inside the metafile reader: the device-context state, the object table,
// the shared blocks they point to, and the reader of one import.
#pragma once

#include <stdint.h>
#include <string.h>

#include "wmf.h"

namespace wmf {

// Record functions of the published metafile format.
enum Function : WORD {
  kSaveDc = 0x001E,
  kSetPalEntries = 0x0037,
  kCreatePalette = 0x00F7,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetRop2 = 0x0104,
  kSetPolyFillMode = 0x0106,
  kSetStretchBltMode = 0x0107,
  kRestoreDc = 0x0127,
  kPaintRegion = 0x012B,
  kSelectClipRegion = 0x012C,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePatternBrush = 0x01F9,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kSelectPalette = 0x0234,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kCreateBitmapIndirect = 0x02FD,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kCreateBitmap = 0x06FE,
  kCreateRegion = 0x06FF,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kDibBitBlt = 0x0940,
  kExtTextOut = 0x0A32,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
};

// Little-endian fields of a record's parameters.
inline WORD U16(const BYTE *p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline SHORT I16(const BYTE *p) { return static_cast<SHORT>(U16(p)); }
inline DWORD U32(const BYTE *p) { return U16(p) | (static_cast<DWORD>(U16(p + 2)) << 16); }
inline LONG I32(const BYTE *p) { return static_cast<LONG>(U32(p)); }

// A block that the object table, the state and the saved states share: a
// brush's pattern bitmap or a palette's entries. It goes when the last
// holder lets it go.
struct Shared {
  DWORD holders;
  DWORD size;  // bytes of data
  BYTE *data() { return reinterpret_cast<BYTE *>(this + 1); }
};
Shared *NewShared(DWORD size);  // one holder; null when memory runs out
Shared *Hold(Shared *block);    // one holder more; null stays null
void Let(Shared *&block);       // one holder less, and the pointer null

struct Colour {
  BYTE red, green, blue;
};
inline Colour ColourOf(DWORD colorref) {
  return Colour{static_cast<BYTE>(colorref), static_cast<BYTE>(colorref >> 8), static_cast<BYTE>(colorref >> 16)};
}

struct Pen {
  WORD style;
  SHORT widthX, widthY;
  Colour colour;
};

struct Brush {
  WORD style;
  Colour colour;
  WORD hatch;
  Shared *pattern;  // packed DIB of a pattern brush
};

struct Font {
  SHORT height, width, escapement, orientation, weight;
  BYTE italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchFamily;
  char face[33];
};

struct Palette {
  WORD version;
  WORD count;
  Shared *entries;  // count entries of red, green, blue, flags
};

struct Box {
  double left, top, right, bottom;
};

// The device-context state, saved and restored as one block. Its Shared
// pointers each hold one share.
struct State {
  WORD mapMode, bkMode, rop2, stretchMode, fillMode, textAlign;
  SHORT originX, originY, extentX, extentY;
  Pen pen;
  Brush brush;
  Font font;
  Palette palette;
  Box region;
  Colour background, text;
};

enum ObjectKind : BYTE { kEmpty = 0, kPen = 1, kBrush = 2, kFont = 3, kPalette = 4, kRegion = 5, kPlaceholder = 6 };

struct Object {
  ObjectKind kind;
  Pen pen;
  Brush brush;  // its pattern holds one share
  Font font;
  Palette palette;  // its entries hold one share
  Box region;       // converted when made
};

// Takes or drops the shares of a state's or object's blocks.
void HoldState(State &state);
void LetState(State &state);
void LetObject(Object &object);

// The free slots of the object table, for finding the lowest in a few
// steps however full the table is: bit sets in three levels, a set bit a
// free slot (level 0), a word of level 0 with a free slot in it (level 1)
// and a word of level 1 with one (the top word). The table has at most
// 65,535 slots (a 16-bit count): 64 x 64 x 16 bits cover it.
struct FreeSlots {
  uint64_t *words = nullptr;  // level 0, then level 1; WordsFor(count) of them
  uint64_t top = 0;
  DWORD count = 0;

  static DWORD Level0(DWORD slots) { return (slots + 63) / 64; }
  static DWORD WordsFor(DWORD slots) { return Level0(slots) + (Level0(slots) + 63) / 64; }
  // All `slots` free, in `block` of WordsFor(slots) words.
  void Start(uint64_t *block, DWORD slots) {
    words = block;
    count = slots;
    top = 0;
    memset(words, 0, WordsFor(slots) * sizeof(uint64_t));
    for (DWORD i = 0; i < slots; ++i) Give(i);
  }
  // The lowest free slot, or `count` when none is.
  DWORD Lowest() const {
    if (top == 0) return count;
    const uint64_t *level1 = words + Level0(count);
    DWORD w1 = static_cast<DWORD>(__builtin_ctzll(top));
    DWORD w0 = w1 * 64 + static_cast<DWORD>(__builtin_ctzll(level1[w1]));
    return w0 * 64 + static_cast<DWORD>(__builtin_ctzll(words[w0]));
  }
  void Take(DWORD slot) {
    uint64_t *level1 = words + Level0(count);
    DWORD w0 = slot / 64, w1 = w0 / 64;
    if ((words[w0] &= ~(uint64_t{1} << (slot % 64))) != 0) return;
    if ((level1[w1] &= ~(uint64_t{1} << (w0 % 64))) != 0) return;
    top &= ~(uint64_t{1} << w1);
  }
  void Give(DWORD slot) {
    DWORD w0 = slot / 64, w1 = w0 / 64;
    words[w0] |= uint64_t{1} << (slot % 64);
    words[Level0(count) + w1] |= uint64_t{1} << (w0 % 64);
    top |= uint64_t{1} << w1;
  }
};

// One import's reader.
struct Reader {
  const WmfIo &io;
  Layout layout{};
  DWORD end = 0;  // the records end here
  DWORD recordStart = 0;
  BYTE *params = nullptr;  // the record buffer
  DWORD paramRoom = 0;
  DWORD paramBytes = 0;  // of the record being read
  WORD function = 0;
  double *points = nullptr;  // the point buffer, pairs
  DWORD pointRoom = 0;       // points
  LONG *rings = nullptr;     // ring counts of a polygon set, one a parameter word at most
  char *text = nullptr;      // a record's string, terminated; room paramRoom + 1
  State state{};
  State *saved = nullptr;
  DWORD depth = 0, savedRoom = 0;
  Object *objects = nullptr;
  DWORD objectCount = 0;
  FreeSlots free;                     // of objects
  uint64_t *freeWords = nullptr;      // its bits
  double currentX = 0, currentY = 0;  // the current position, in the metafile's coordinates
  bool blitWarned = false;

  explicit Reader(const WmfIo &i) : io(i) {}
  ~Reader();
  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

  // Reports and answers the id.
  int Fail(int line, UINT id, WORD flags = ZRMSG_FAILURE) {
    io.report(io.user, line, id, flags);
    return static_cast<int>(id);
  }
  // The record holds at least `bytes` bytes of parameters.
  bool Has(size_t bytes) const { return bytes <= paramBytes; }

  double X(double x) const { return state.extentX < 0 ? state.originX + state.extentX - x : x; }
  double Y(double y) const { return state.extentY < 0 ? y : state.originY + state.extentY - y; }
  bool MirroredX() const { return state.extentX < 0; }
  bool MirroredY() const { return state.extentY >= 0; }
};

void DefaultState(State &state);

// One record: ZRIR_DONE to go on, else the import's result.
int Dispatch(Reader &r);
// The records that keep state or make, select and delete objects; -1 for
// a record that is none of them.
int StateRecord(Reader &r);
// The drawing records; -1 for a record that draws nothing.
int DrawRecord(Reader &r);

// ---- Drawing records' parts ----------------------------------------------------
void LineOf(const Reader &r, LineAttr &line);
void FillOf(const Reader &r, const Brush &brush, FillAttr &fill);
int Send(Reader &r, ZRI_RECORD &record);
// A rectangle record over the box with line style 5 and the brush (regions
// and pattern blits).
int SendFilledBox(Reader &r, const Box &box);

// ---- Device-independent bitmaps ------------------------------------------------
// What the header of a packed DIB says, checked against the bytes it lies in.
struct Dib {
  DWORD headerSize;  // 12 (core) or 40 and more
  LONG width, height;
  WORD bitCount;
  DWORD compression;
  DWORD colours;      // entries of the colour table
  DWORD used;         // the header's colours-used field (0 for the core header)
  DWORD entrySize;    // bytes of one entry in the source: 3 (core), 4, or 2 (palette indices)
  DWORD masks;        // bytes of colour masks after the header (bit fields)
  const BYTE *table;  // the colour table
  const BYTE *bits;
  DWORD bitsSize;
  DWORD stride;  // bytes of a row, uncompressed
};
// 0 when the DIB is sound, else the error id (not reported). `usage` 1:
// the colour table holds 16-bit palette indices.
UINT ReadDib(const BYTE *p, size_t size, WORD usage, Dib *dib);
// Source rectangle inside the DIB, in stored row order.
struct Crop {
  LONG x, y, width, height;
  bool whole;
};
// Clips the rectangle to the DIB; false when nothing of it is left.
bool ClipToDib(const Dib &dib, LONG x, LONG y, LONG width, LONG height, Crop *crop);
// The packed DIB the host gets (always a 40-byte header, 4-byte colours,
// palette indices turned into the palette's colours, cropped unless
// `crop` is null or whole or the DIB is compressed), in a new block; null
// with `*error` set.
BYTE *CopyDib(const Reader &r, const Dib &dib, WORD usage, const Crop *crop, DWORD *bytes, UINT *error);

}  // namespace wmf
