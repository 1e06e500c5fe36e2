/* Drawing records: what a graphics import filter hands to its host's record
 * sink, one record per call.
 *
 * The host reads the records directly, so their layout is part of the
 * interface. Every record starts with the common head; the fields of each
 * type sit at fixed offsets and the bytes between them are zero. Records
 * without pointers keep their byte layout exactly; in the records that carry
 * a pointer the fields keep their order and natural alignment, which moves
 * only the bitmap record's fields (from offset 44) and the polygon set's
 * point pointer (324 -> 328). A record and everything it points to belong to
 * the filter and are valid only during the sink call.
 *
 * Coordinates are doubles in the filter's output space, y growing upward.
 *
 * Records are made and read on the one thread that calls the filter: the
 * libraries are single-threaded, as their hosts are. */
#ifndef ZR_RECORD_H
#define ZR_RECORD_H

#include <float.h>
#include <stddef.h>

#include "win/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Record types --------------------------------------------------------
 * Type 1 is reserved and never sent. */
#define ZRI_BEGIN 0
#define ZRI_POLYLINE 2
#define ZRI_POLYGONSET 3
#define ZRI_TEXT 4
#define ZRI_ELLIPSE 5
#define ZRI_ARC 6
#define ZRI_BITMAP 7
#define ZRI_PIE 8
#define ZRI_CHORD 9
#define ZRI_RECTANGLE 10
#define ZRI_ROUNDRECT 11
#define ZRI_END 16000

/* Attribute mask of the head. */
#define ZRI_LINEVALID 0x08 /* the LineAttr block is valid */
#define ZRI_FILLVALID 0x10 /* the FillAttr block is valid */

/* ---- LineAttr (64 bytes, no pointers) ------------------------------------- */
#define ZRI_LINE_CUSTOM (-1) /* dashes given by dashCount and dashes */
#define ZRI_LINE_SOLID 0
#define ZRI_LINE_DASH 1
#define ZRI_LINE_DOT 2
#define ZRI_LINE_DASHDOT 3
#define ZRI_LINE_DASHDOTDOT 4
#define ZRI_LINE_INVISIBLE 5
#define ZRI_MAX_DASHES 11

typedef struct ZriColor {
  BYTE blue;
  BYTE green;
  BYTE red;
} ZriColor;

typedef struct LineAttr {
  ZriColor color;
  BYTE reserved;
  LONG style;                   /* ZRI_LINE_* */
  double width;                 /* in the source's length unit */
  LONG dashCount;               /* 0 for the fixed styles; never more than ZRI_MAX_DASHES */
  float dashes[ZRI_MAX_DASHES]; /* same unit as the width; entries past the count are 0 */
} LineAttr;

/* The dash count as a reader may use it: 0 to ZRI_MAX_DASHES, whatever the
 * record holds. */
static inline int LineAttrDashCount(const LineAttr *line) {
  if (line->dashCount < 0) return 0;
  return line->dashCount > ZRI_MAX_DASHES ? ZRI_MAX_DASHES : (int)line->dashCount;
}

/* Sets the dashes, at most ZRI_MAX_DASHES of them; the entries past the
 * count become 0. Returns the count kept. */
static inline int SetLineAttrDashes(LineAttr *line, const float *dashes, int count) {
  int i;
  if (count < 0 || dashes == NULL) count = 0;
  if (count > ZRI_MAX_DASHES) count = ZRI_MAX_DASHES;
  for (i = 0; i < ZRI_MAX_DASHES; ++i) line->dashes[i] = i < count ? dashes[i] : 0.0f;
  line->dashCount = count;
  return count;
}

/* ---- FillAttr (24 bytes) -------------------------------------------------- */
#define ZRI_BK_TRANSPARENT 1
#define ZRI_BK_OPAQUE 2

#define ZRI_FILL_HOLLOW 0
#define ZRI_FILL_SOLID 1
#define ZRI_FILL_HATCH 2 /* 2 to 7: hatch pattern kind - 2 */
#define ZRI_FILL_HATCH_HORIZONTAL 2
#define ZRI_FILL_HATCH_VERTICAL 3
#define ZRI_FILL_HATCH_FDIAGONAL 4
#define ZRI_FILL_HATCH_BDIAGONAL 5
#define ZRI_FILL_HATCH_CROSS 6
#define ZRI_FILL_HATCH_DIAGCROSS 7
#define ZRI_FILL_PATTERN 8

typedef struct FillAttr {
  ZriColor fill; /* in text records: the text colour */
  ZriColor background;
  BYTE reserved[2];
  DWORD backgroundMode; /* ZRI_BK_* */
  DWORD kind;           /* ZRI_FILL_* */
  const BYTE *pattern;  /* packed device-independent bitmap when kind is ZRI_FILL_PATTERN */
} FillAttr;

/* ---- ImportExtents (32 bytes, no pointers) --------------------------------
 * left is the smallest x, top the largest y, right the largest x, bottom
 * the smallest y. */
typedef struct ImportExtents {
  double left;
  double top;
  double right;
  double bottom;
} ImportExtents;

/* Empties the extents: every point widens them. */
static inline ImportExtents *InitExtents(ImportExtents *extents) {
  extents->left = DBL_MAX;
  extents->top = -DBL_MAX;
  extents->right = -DBL_MAX;
  extents->bottom = DBL_MAX;
  return extents;
}

/* Widens the extents to hold the point. A coordinate that is not a number
 * changes nothing. */
static inline void WidenExtents(ImportExtents *extents, double x, double y) {
  if (x < extents->left) extents->left = x;
  if (x > extents->right) extents->right = x;
  if (y < extents->bottom) extents->bottom = y;
  if (y > extents->top) extents->top = y;
}

/* ---- Text alignment word: high byte horizontal, low byte vertical -------- */
#define ZRI_ALIGN_LEFT 0x0100
#define ZRI_ALIGN_CENTER 0x0200
#define ZRI_ALIGN_RIGHT 0x0300
#define ZRI_ALIGN_TOP 0x0001
#define ZRI_ALIGN_BASELINE 0x0002
#define ZRI_ALIGN_BOTTOM 0x0003
#define ZRI_ALIGN_VCENTER 0x0004

/* ---- The records ----------------------------------------------------------- */
typedef struct ZriRecordHead {
  DWORD type;     /* ZRI_* record type */
  DWORD position; /* the filter's byte position in its source when sent */
  WORD mask;      /* ZRI_LINEVALID, ZRI_FILLVALID */
  WORD reserved;
} ZriRecordHead;

typedef struct ZriBeginRecord {
  ZriRecordHead head;
  BYTE reserved1[32];
  WORD component; /* component number of the filter */
  BYTE reserved2[2];
  void *context; /* the import context, opaque to the host */
  DWORD zero;
  BYTE reserved3[68];
  DWORD hasExtents; /* 1 when the extents are given */
  BYTE reserved4[4];
  ImportExtents extents;
} ZriBeginRecord;

typedef struct ZriPolylineRecord {
  ZriRecordHead head;
  BYTE reserved1[212];
  LineAttr line;
  BYTE reserved2[28];
  DWORD pointCount;
  const double *points; /* x, y pairs */
} ZriPolylineRecord;

typedef struct ZriPolygonSetRecord {
  ZriRecordHead head;
  BYTE reserved1[212];
  LineAttr line;
  FillAttr fill;
  BYTE reserved2[4];
  DWORD ringCount;
  const LONG *ringPoints; /* points of each ring */
  const double *points;   /* x, y pairs of all rings in order; each ring is closed */
} ZriPolygonSetRecord;

typedef struct ZriTextRecord {
  ZriRecordHead head;
  BYTE reserved1[32];
  WORD zero;
  BYTE reserved2[2];
  double x; /* the reference point */
  double y;
  BYTE reserved3[16];
  double height;
  double widthFactor; /* 1.0 for the face's normal width */
  double angle;       /* of the baseline, radians */
  char faceName[80];
  WORD style;       /* typeface style word */
  WORD pitchFamily; /* pitch-and-family word */
  BYTE reserved4[68];
  FillAttr fill;  /* the fill colour is the text colour */
  WORD alignment; /* ZRI_ALIGN_* */
  BYTE reserved5[6];
  const char *text;
} ZriTextRecord;

/* Ellipse (no start and end points), arc (no fill block), pie and chord. */
typedef struct ZriEllipticRecord {
  ZriRecordHead head;
  BYTE reserved1[36];
  double x; /* centre */
  double y;
  BYTE reserved2[160];
  LineAttr line;
  FillAttr fill; /* zero in arcs */
  BYTE reserved3[8];
  double left; /* bounding box */
  double top;
  double right;
  double bottom;
  DWORD zero1;
  DWORD zero2;
  double startX; /* arcs, pies and chords */
  double startY;
  double endX;
  double endY;
} ZriEllipticRecord;

/* Bitmap. The corners are in one order for every filter and every
 * drawer: (x1, y1) is the corner of the picture's left column and bottom
 * row (the first pixel of a bottom-up DIB's rows), (x2, y2) the corner of
 * its right column and top row, as the picture is seen, whatever order the
 * DIB stores its rows in. So an upright picture has x1 < x2 and y1 < y2 in
 * the y-up space; x2 < x1 shows it mirrored left to right and y2 < y1
 * upside down. A filter that reads a picture of w by h pixels at a unit a
 * pixel sends (0, 0) and (w, h). */
typedef struct ZriBitmapRecord {
  ZriRecordHead head;
  BYTE reserved1[36];
  const BYTE *bitmap; /* packed device-independent bitmap */
  double x1;          /* the left and bottom edges of the picture */
  double y1;
  double x2; /* its right and top edges */
  double y2;
  DWORD zero;
} ZriBitmapRecord;

/* Rectangle and rounded rectangle. */
typedef struct ZriRectangleRecord {
  ZriRecordHead head;
  BYTE reserved1[36];
  double x; /* centre */
  double y;
  BYTE reserved2[160];
  LineAttr line;
  FillAttr fill;
  double left;
  double top;
  double right;
  double bottom;
  DWORD zero1;
  DWORD zero2;
  double radiusX; /* rounded rectangles */
  double radiusY;
} ZriRectangleRecord;

#define ZRI_RECORD_BYTES 392

/* Room for any record. */
typedef union ZRI_RECORD {
  ZriRecordHead head;
  ZriBeginRecord begin;
  ZriPolylineRecord polyline;
  ZriPolygonSetRecord polygonSet;
  ZriTextRecord text;
  ZriEllipticRecord elliptic;
  ZriBitmapRecord bitmap;
  ZriRectangleRecord rectangle;
  BYTE bytes[ZRI_RECORD_BYTES];
} ZRI_RECORD;

#ifdef __cplusplus
}

static_assert(sizeof(ZriColor) == 3);
static_assert(sizeof(LineAttr) == 64 && offsetof(LineAttr, reserved) == 3 && offsetof(LineAttr, style) == 4 &&
              offsetof(LineAttr, width) == 8 && offsetof(LineAttr, dashCount) == 16 &&
              offsetof(LineAttr, dashes) == 20);
static_assert(sizeof(FillAttr) == 24 && offsetof(FillAttr, background) == 3 &&
              offsetof(FillAttr, backgroundMode) == 8 && offsetof(FillAttr, kind) == 12 &&
              offsetof(FillAttr, pattern) == 16);
static_assert(sizeof(ImportExtents) == 32 && offsetof(ImportExtents, top) == 8 &&
              offsetof(ImportExtents, right) == 16 && offsetof(ImportExtents, bottom) == 24);
static_assert(sizeof(ZriRecordHead) == 12 && offsetof(ZriRecordHead, position) == 4 &&
              offsetof(ZriRecordHead, mask) == 8);

static_assert(offsetof(ZriBeginRecord, component) == 44 && offsetof(ZriBeginRecord, context) == 48 &&
              offsetof(ZriBeginRecord, zero) == 56 && offsetof(ZriBeginRecord, hasExtents) == 128 &&
              offsetof(ZriBeginRecord, extents) == 136 && sizeof(ZriBeginRecord) == 168);
static_assert(offsetof(ZriPolylineRecord, line) == 224 && offsetof(ZriPolylineRecord, pointCount) == 316 &&
              offsetof(ZriPolylineRecord, points) == 320 && sizeof(ZriPolylineRecord) == 328);
static_assert(offsetof(ZriPolygonSetRecord, line) == 224 && offsetof(ZriPolygonSetRecord, fill) == 288 &&
              offsetof(ZriPolygonSetRecord, ringCount) == 316 && offsetof(ZriPolygonSetRecord, ringPoints) == 320 &&
              offsetof(ZriPolygonSetRecord, points) == 328 && sizeof(ZriPolygonSetRecord) == 336);
static_assert(offsetof(ZriTextRecord, zero) == 44 && offsetof(ZriTextRecord, x) == 48 &&
              offsetof(ZriTextRecord, y) == 56 && offsetof(ZriTextRecord, height) == 80 &&
              offsetof(ZriTextRecord, widthFactor) == 88 && offsetof(ZriTextRecord, angle) == 96 &&
              offsetof(ZriTextRecord, faceName) == 104 && offsetof(ZriTextRecord, style) == 184 &&
              offsetof(ZriTextRecord, pitchFamily) == 186 && offsetof(ZriTextRecord, fill) == 256 &&
              offsetof(ZriTextRecord, alignment) == 280 && offsetof(ZriTextRecord, text) == 288 &&
              sizeof(ZriTextRecord) == 296);
static_assert(offsetof(ZriEllipticRecord, x) == 48 && offsetof(ZriEllipticRecord, y) == 56 &&
              offsetof(ZriEllipticRecord, line) == 224 && offsetof(ZriEllipticRecord, fill) == 288 &&
              offsetof(ZriEllipticRecord, left) == 320 && offsetof(ZriEllipticRecord, top) == 328 &&
              offsetof(ZriEllipticRecord, right) == 336 && offsetof(ZriEllipticRecord, bottom) == 344 &&
              offsetof(ZriEllipticRecord, zero1) == 352 && offsetof(ZriEllipticRecord, zero2) == 356 &&
              offsetof(ZriEllipticRecord, startX) == 360 && offsetof(ZriEllipticRecord, startY) == 368 &&
              offsetof(ZriEllipticRecord, endX) == 376 && offsetof(ZriEllipticRecord, endY) == 384 &&
              sizeof(ZriEllipticRecord) == 392);
static_assert(offsetof(ZriBitmapRecord, bitmap) == 48 && offsetof(ZriBitmapRecord, x1) == 56 &&
              offsetof(ZriBitmapRecord, y1) == 64 && offsetof(ZriBitmapRecord, x2) == 72 &&
              offsetof(ZriBitmapRecord, y2) == 80 && offsetof(ZriBitmapRecord, zero) == 88 &&
              sizeof(ZriBitmapRecord) == 96);
static_assert(offsetof(ZriRectangleRecord, x) == 48 && offsetof(ZriRectangleRecord, line) == 224 &&
              offsetof(ZriRectangleRecord, fill) == 288 && offsetof(ZriRectangleRecord, left) == 312 &&
              offsetof(ZriRectangleRecord, top) == 320 && offsetof(ZriRectangleRecord, right) == 328 &&
              offsetof(ZriRectangleRecord, bottom) == 336 && offsetof(ZriRectangleRecord, zero1) == 344 &&
              offsetof(ZriRectangleRecord, zero2) == 348 && offsetof(ZriRectangleRecord, radiusX) == 352 &&
              offsetof(ZriRectangleRecord, radiusY) == 360 && sizeof(ZriRectangleRecord) == 368);
static_assert(sizeof(ZRI_RECORD) == ZRI_RECORD_BYTES && alignof(ZRI_RECORD) == 8);
#endif

#endif
