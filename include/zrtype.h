/* Typeface records and the entry tables of the typeface manager (ZRT_TABLE)
 * and of the font engines (ZFE_TABLE).
 *
 * The records cross library boundaries by address; none holds a pointer,
 * so each keeps its byte layout exactly. Coordinates are font units of the
 * face at its em size, x to the right, y upward, the baseline at y = 0.
 * Angles are tenths of a degree, counter-clockwise.
 *
 * Size queries: an entry that fills a record of variable size answers the
 * size when its buffer pointer is null; the caller allocates that much,
 * calls again and frees the buffer. No entry allocates for its caller.
 *
 * The typeface manager and the engines are single-threaded, as their host
 * is: they are called from one thread. */
#ifndef ZR_TYPE_H
#define ZR_TYPE_H

#include <stddef.h>

#include "zrmodule.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- TypefaceRecord (64 bytes): one face, and the request of matching,
 * which reads only the name, the style and the pitch and family. */
typedef struct TypefaceRecord {
  char name[32];    /* at most 31 characters, terminated */
  WORD style;       /* ZRT_* style word */
  WORD pitchFamily; /* ZRT_PITCH_* | ZRT_FAMILY_*; high byte 0 */
  float aspect;     /* natural height to average width */
  WORD index;       /* index in the typeface manager's merged list */
  WORD faceIndex;   /* the engine's own face index; 0 in what the manager hands out */
  BYTE reserved[20];
} TypefaceRecord;

/* Typeface style word. */
#define ZRT_WEIGHTMASK 0x000F /* weight class, 0 in a request: any */
#define ZRT_WEIGHT_THIN 1
#define ZRT_WEIGHT_EXTRALIGHT 2
#define ZRT_WEIGHT_LIGHT 3
#define ZRT_WEIGHT_NORMAL 4
#define ZRT_WEIGHT_MEDIUM 5
#define ZRT_WEIGHT_SEMIBOLD 6
#define ZRT_WEIGHT_BOLD 7
#define ZRT_WEIGHT_EXTRABOLD 8
#define ZRT_WEIGHT_HEAVY 9
#define ZRT_ITALIC 0x0010
#define ZRT_UNDERLINE 0x0020
#define ZRT_STRIKEOUT 0x0040
#define ZRT_CHARSETMASK 0x0700
#define ZRT_CHARSET_ANSI 0x0100
#define ZRT_CHARSET_SYMBOL 0x0200
#define ZRT_CHARSET_SHIFTJIS 0x0300
#define ZRT_CHARSET_OEM 0x0400
#define ZRT_DEVICEFONT 0x1000 /* the native output processor draws it as a system font */
#define ZRT_STROKED 0x2000    /* outlines are open strokes (stroke layout) */
#define ZRT_OUTLINES 0x4000   /* the engine makes outline glyphs */
#define ZRT_BITMAPS 0x8000    /* the engine makes bitmap glyphs */

/* Pitch-and-family word: the system's pitch-and-family byte. */
#define ZRT_PITCHMASK 0x03
#define ZRT_PITCH_DEFAULT 0x00
#define ZRT_PITCH_FIXED 0x01
#define ZRT_PITCH_VARIABLE 0x02
#define ZRT_FAMILYMASK 0xF0
#define ZRT_FAMILY_ANY 0x00
#define ZRT_FAMILY_ROMAN 0x10
#define ZRT_FAMILY_SWISS 0x20
#define ZRT_FAMILY_MODERN 0x30
#define ZRT_FAMILY_SCRIPT 0x40
#define ZRT_FAMILY_DECORATIVE 0x50

#define ZRT_NOMATCH 0xFFFF /* no typeface matches; no face read from a symbol file */

/* ---- FontRequest (24 bytes): opens a font context ----------------------- */
typedef struct FontRequest {
  LONG xResolution; /* pixels per inch, or 0; copied, never read */
  LONG yResolution;
  LONG width;      /* character width in device pixels (glyph bitmaps), or 0 */
  LONG height;     /* em height in device pixels (glyph bitmaps), or 0 */
  LONG escapement; /* tenths of a degree */
  WORD typeface;   /* merged-list index (typeface manager) or engine face index (engine) */
  WORD reserved;
} FontRequest;

/* ---- FontMetrics (1088 bytes): an engine's metrics of one face ----------
 * The engine's reply is the record followed by pairCount PairEntry records. */
typedef struct FontMetrics {
  LONG emSize; /* font units per em */
  LONG ascent;
  LONG descent; /* positive */
  LONG internalLeading;
  LONG externalLeading;
  LONG averageWidth;
  LONG maximumWidth;
  LONG italicAngle;  /* from vertical; negative leans right */
  LONG obliqueAngle; /* both engines write -150 */
  LONG smallestSize; /* pixels per em */
  LONG strikeoutThickness;
  LONG strikeoutPosition; /* above the baseline */
  LONG underlineThickness;
  LONG underlinePosition; /* negative below the baseline */
  WORD defaultChar;
  WORD breakChar;
  WORD pairCount;
  WORD reserved;
  LONG widths[256]; /* advance of each code */
} FontMetrics;

/* Opaque; no library of the system makes or reads one. */
typedef struct PairEntry {
  BYTE bytes[8];
} PairEntry;

/* ---- TypefaceMetrics (574 bytes): the typeface manager's form ----------- */
/* 574 bytes exactly: packed to WORD alignment (every field stays at its
 * natural offset; only the trailing pad of four-byte alignment goes). */
typedef struct __attribute__((packed, aligned(2))) TypefaceMetrics {
  LONG emSize; /* the 14 integers of FontMetrics, in its order */
  LONG ascent;
  LONG descent;
  LONG internalLeading;
  LONG externalLeading;
  LONG averageWidth;
  LONG maximumWidth;
  LONG italicAngle;
  LONG obliqueAngle;
  LONG smallestSize;
  LONG strikeoutThickness;
  LONG strikeoutPosition;
  LONG underlineThickness;
  LONG underlinePosition;
  WORD defaultChar;
  WORD breakChar;
  WORD widths[256]; /* low 16 bits of each FontMetrics width */
  WORD pairCount;
} TypefaceMetrics;

/* ---- CharMetrics (20 bytes) ---------------------------------------------- */
typedef struct CharMetrics {
  DWORD blackBoxWidth;
  DWORD blackBoxHeight;
  LONG left; /* black box's left edge from the pen position */
  LONG top;  /* black box's top edge above the baseline */
  LONG advance;
} CharMetrics;

/* ---- GlyphBitmap: a one-bit device-independent bitmap of one character --
 * The head below, then height rows of ZrGlyphStride(width) bytes, bottom
 * row first; a set bit (palette entry 1, white) is ink. */
typedef struct GlyphBitmapInfo { /* the system's bitmap information header */
  DWORD size;                    /* 40 */
  LONG width;
  LONG height;   /* positive: rows stored bottom-up */
  WORD planes;   /* 1 */
  WORD bitCount; /* 1 */
  DWORD compression;
  DWORD sizeImage; /* height x stride */
  LONG xPelsPerMeter;
  LONG yPelsPerMeter;
  DWORD colorsUsed;
  DWORD colorsImportant;
} GlyphBitmapInfo;

typedef struct GlyphPaletteEntry {
  BYTE blue;
  BYTE green;
  BYTE red;
  BYTE reserved;
} GlyphPaletteEntry;

typedef struct GlyphBitmap {
  GlyphBitmapInfo info;
  GlyphPaletteEntry palette[2]; /* black, then white */
  LONG left;                    /* the bitmap's left edge from the glyph's reference point, pixels */
  LONG top;                     /* its top edge above the reference point, pixels */
  /* the rows follow */
} GlyphBitmap;

#define ZR_GLYPHBITMAP_HEAD 56  /* bytes before the rows */
#define ZR_GLYPHBITMAP_SLACK 59 /* the reported size is the rows plus this */

/* ---- GlyphOutline ---------------------------------------------------------
 * A WORD count n, then, with the i32 fields unaligned from offset 2:
 * - filled layout (style without ZRT_STROKED): n point counts, then the
 *   points of every contour in order; each contour is closed;
 * - stroke layout (ZRT_STROKED): for each stroke its point count and its
 *   points; strokes are open.
 * Points are pairs of f32 x, y. Readers walk exactly n contours or strokes.
 * Both layouts take 2 + 4 n + 8 x points bytes. */
#define ZR_OUTLINE_HEAD 2

/* ---- Size-query results --------------------------------------------------- */
#define ZR_GLYPH_MAX 65535u   /* a larger glyph cannot be delivered */
#define ZR_TYPEFACE_BYTES 64u /* ZRTGetTypefaces / ZFEGetTypefaces: bytes per face */
#define ZR_FONTMETRICS_BYTES 1088u
#define ZR_PAIRENTRY_BYTES 8u
#define ZR_FONTCONTEXT_MAGIC 0x4346 /* first WORD of every font context */

/* Bytes of one glyph-bitmap row. */
static inline DWORD ZrGlyphStride(DWORD width) { return (DWORD)((((unsigned long long)width + 31) / 32) * 4); }
/* Bytes of the rows (the header's image size). */
static inline unsigned long long ZrGlyphImageSize(DWORD width, DWORD height) {
  return (unsigned long long)height * ZrGlyphStride(width);
}
/* The size an entry reports for a glyph bitmap; the record itself takes
 * ZR_GLYPHBITMAP_HEAD more than the rows, three bytes less than this. */
static inline unsigned long long ZrGlyphBitmapReportedSize(DWORD width, DWORD height) {
  return ZrGlyphImageSize(width, height) + ZR_GLYPHBITMAP_SLACK;
}
static inline unsigned long long ZrGlyphOutlineSize(DWORD contours, DWORD points) {
  return ZR_OUTLINE_HEAD + 4ull * contours + 8ull * points;
}
/* A glyph entry's answer: (size << 16) | 1, or 0 for a size the answer
 * cannot carry (the producer then writes nothing). */
static inline DWORD ZrGlyphResult(unsigned long long size) {
  return size > ZR_GLYPH_MAX ? 0u : (DWORD)((size << 16) | 1u);
}
static inline DWORD ZrGlyphResultSize(DWORD result) { return result >> 16; }
/* The size of an engine's metrics reply. */
static inline DWORD ZrMetricsReplySize(WORD pairs) { return ZR_FONTMETRICS_BYTES + ZR_PAIRENTRY_BYTES * pairs; }

/* ---- ZRT_TABLE: the typeface manager's entries (21 slots) --------------- */
typedef DWORD(WINAPI *ZrtGetTypefacesProc)(void *instance, TypefaceRecord *records);
typedef int(WINAPI *ZrtGetTypefaceProc)(void *instance, WORD typeface, TypefaceRecord *record);
typedef WORD(WINAPI *ZrtMatchTypefaceProc)(void *instance, const TypefaceRecord *request);
typedef int(WINAPI *ZrtGetFontMetricsProc)(void *instance, WORD typeface, TypefaceMetrics *metrics);
typedef int(WINAPI *ZrtGetCharMetricsProc)(void *instance, WORD typeface, WORD code, CharMetrics *metrics);
typedef int(WINAPI *ZrtGetPairsProc)(void *instance, WORD typeface, PairEntry *pairs);
typedef void *(WINAPI *OpenFontContextProc)(void *instance, const FontRequest *request);
typedef int(WINAPI *CloseFontContextProc)(void *fontContext);
/* (size << 16) | 1, or 0; a null buffer only asks the size. */
typedef DWORD(WINAPI *GetGlyphProc)(void *fontContext, WORD code, void *buffer);

typedef struct ZRT_TABLE {
  CreateInstanceProc createInstance;     /* 0 ZRTCreateInstance */
  DestroyInstanceProc destroyInstance;   /* 1 ZRTDestroyInstance */
  InfoExportProc info;                   /* 2 ZRT_INFO */
  ZrtGetTypefacesProc getTypefaces;      /* 3 ZRTGetTypefaces */
  ZrtGetTypefaceProc getTypeface;        /* 4 ZRTGetTypeface */
  ZrtMatchTypefaceProc matchTypeface;    /* 5 ZRTMatchTypeface */
  ZrtGetFontMetricsProc getFontMetrics;  /* 6 ZRTGetFontMetrics */
  ZrtGetCharMetricsProc getCharMetrics;  /* 7 ZRTGetCharMetrics */
  ZrtGetPairsProc getPairs;              /* 8 ZRTGetPairs */
  OpenFontContextProc openFontContext;   /* 9 ZRTOpenFontContext */
  CloseFontContextProc closeFontContext; /* 10 ZRTCloseFontContext */
  GetGlyphProc getGlyphBitmap;           /* 11 ZRTGetGlyphBitmap */
  GetGlyphProc getGlyphOutline;          /* 12 ZRTGetGlyphOutline */
  void *unused[8];                       /* 13-20 null */
} ZRT_TABLE;

/* ---- ZFE_TABLE: a font engine's entries (19 slots) ---------------------- */
typedef DWORD(WINAPI *ZfeGetTypefacesProc)(void *instance, TypefaceRecord *records);
/* Null buffer: the reply's size in the low 16 bits; else 1, or 0 on failure. */
typedef DWORD(WINAPI *ZfeGetFontMetricsProc)(void *instance, WORD face, void *buffer);
typedef int(WINAPI *ZfeGetCharMetricsProc)(void *instance, WORD face, WORD code, CharMetrics *metrics);
typedef WORD(WINAPI *ZfeFindTypefaceProc)(void *instance, const char *symbolFile);

typedef struct ZFE_TABLE {
  CreateInstanceProc createInstance;     /* 0 ZFECreateInstance */
  DestroyInstanceProc destroyInstance;   /* 1 ZFEDestroyInstance */
  InfoExportProc info;                   /* 2 ZFE_INFO */
  ZfeGetTypefacesProc getTypefaces;      /* 3 ZFEGetTypefaces */
  ZfeGetFontMetricsProc getFontMetrics;  /* 4 ZFEGetFontMetrics */
  ZfeGetCharMetricsProc getCharMetrics;  /* 5 ZFEGetCharMetrics */
  OpenFontContextProc openFontContext;   /* 6 ZFEOpenFontContext */
  CloseFontContextProc closeFontContext; /* 7 ZFECloseFontContext */
  GetGlyphProc getGlyphBitmap;           /* 8 ZFEGetGlyphBitmap */
  GetGlyphProc getGlyphOutline;          /* 9 ZFEGetGlyphOutline */
  ZfeFindTypefaceProc findTypeface;      /* 10 ZFEFindTypeface */
  void *unused[8];                       /* 11-18 null */
} ZFE_TABLE;

#ifdef __cplusplus
}

static_assert(sizeof(TypefaceRecord) == 64 && offsetof(TypefaceRecord, style) == 32 &&
              offsetof(TypefaceRecord, pitchFamily) == 34 && offsetof(TypefaceRecord, aspect) == 36 &&
              offsetof(TypefaceRecord, index) == 40 && offsetof(TypefaceRecord, faceIndex) == 42 &&
              offsetof(TypefaceRecord, reserved) == 44);
static_assert(sizeof(FontRequest) == 24 && offsetof(FontRequest, yResolution) == 4 &&
              offsetof(FontRequest, width) == 8 && offsetof(FontRequest, height) == 12 &&
              offsetof(FontRequest, escapement) == 16 && offsetof(FontRequest, typeface) == 20);
static_assert(sizeof(FontMetrics) == ZR_FONTMETRICS_BYTES && offsetof(FontMetrics, obliqueAngle) == 32 &&
              offsetof(FontMetrics, smallestSize) == 36 && offsetof(FontMetrics, underlinePosition) == 52 &&
              offsetof(FontMetrics, defaultChar) == 56 && offsetof(FontMetrics, breakChar) == 58 &&
              offsetof(FontMetrics, pairCount) == 60 && offsetof(FontMetrics, widths) == 64);
static_assert(sizeof(PairEntry) == ZR_PAIRENTRY_BYTES);
static_assert(sizeof(TypefaceMetrics) == 574 && offsetof(TypefaceMetrics, underlinePosition) == 52 &&
              offsetof(TypefaceMetrics, defaultChar) == 56 && offsetof(TypefaceMetrics, breakChar) == 58 &&
              offsetof(TypefaceMetrics, widths) == 60 && offsetof(TypefaceMetrics, pairCount) == 572);
static_assert(sizeof(CharMetrics) == 20 && offsetof(CharMetrics, blackBoxHeight) == 4 &&
              offsetof(CharMetrics, left) == 8 && offsetof(CharMetrics, top) == 12 &&
              offsetof(CharMetrics, advance) == 16);
static_assert(sizeof(GlyphBitmapInfo) == 40 && offsetof(GlyphBitmapInfo, width) == 4 &&
              offsetof(GlyphBitmapInfo, height) == 8 && offsetof(GlyphBitmapInfo, planes) == 12 &&
              offsetof(GlyphBitmapInfo, bitCount) == 14 && offsetof(GlyphBitmapInfo, compression) == 16 &&
              offsetof(GlyphBitmapInfo, sizeImage) == 20 && offsetof(GlyphBitmapInfo, colorsImportant) == 36);
static_assert(sizeof(GlyphBitmap) == ZR_GLYPHBITMAP_HEAD && offsetof(GlyphBitmap, palette) == 40 &&
              offsetof(GlyphBitmap, left) == 48 && offsetof(GlyphBitmap, top) == 52);
static_assert(sizeof(ZRT_TABLE) == ZR_TABLE_BYTES(ZRT_SLOTS) &&
              offsetof(ZRT_TABLE, getGlyphOutline) == 12 * sizeof(void *));
static_assert(sizeof(ZFE_TABLE) == ZR_TABLE_BYTES(ZFE_SLOTS) &&
              offsetof(ZFE_TABLE, findTypeface) == 10 * sizeof(void *));
#endif

#endif
