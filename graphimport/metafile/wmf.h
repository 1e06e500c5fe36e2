// The metafile reader of zriwmf32: the three kinds of file (plain,
// placeable, inside a clipboard file), the record loop, the device-context
// state with its saved copies, the metafile's object table, and the
// conversion of the drawing records into drawing records for the host.
//
// It knows nothing of the import frame: it reads through WmfIo, which the
// filter's import (wmfmain.cpp) puts over the import's byte source and
// record sink, and the fuzz target over a memory block. Results are the
// import's: ZRIR_DONE, ZRIR_USERCANCEL, ZRIR_SINKSTOP, or the id of the
// error that was reported.
#pragma once

#include <stddef.h>

#include "zri.h"

namespace wmf {

// Messages of the filter's own.
enum : UINT {
  kInconsistent = 14104,  // "Internal inconsistency detected in Import Filter"
  kBlitNotDrawn = 15800,  // a PATBLT whose brush has nothing to draw (fallback text)
};

// Where the reader reads, sends and reports.
struct WmfIo {
  void *user;
  LONG (*read)(void *user, void *buffer, DWORD count);  // bytes read, -1 on a read error
  int (*seek)(void *user, DWORD position);              // 1 when set
  DWORD (*position)(void *user);
  DWORD (*size)(void *user);
  // 1 to go on, else the result that ends the import.
  int (*send)(void *user, ZRI_RECORD &record);
  void (*report)(void *user, int line, UINT id, WORD flags);
  int (*pump)(void *user);  // 1 to go on
  void (*progress)(void *user);
};

// Where the metafile lies in the source, once its kind is known.
struct Layout {
  enum Kind { kPlain, kPlaceable, kClipboard } kind;
  WORD unitsPerInch;  // of a placeable file; 1000 otherwise
  DWORD header;       // offset of the 18-byte metafile header
  DWORD limit;        // the records end here at the latest (the source, a clipboard entry's data)
  WORD headerSize;    // words; 9
  DWORD sizeWords;    // the whole metafile, header included
  WORD objects;
  DWORD largestWords;
};

// Finds the kind and reads the header. 1 when the header is there and its
// size is 9 words; else 0 with `*error` ZRIE_FORMAT (a clipboard file
// without a metafile picture) or ZRIE_READ (anything else; nothing
// is reported).
int OpenMetafile(const WmfIo &io, Layout *layout, UINT *error);

// The import after the begin record: opens the metafile, reads every
// record up to the end record or the metafile's end, and sends what it
// draws. Frees everything it took on every path.
int ImportRecords(const WmfIo &io);

}  // namespace wmf
