// The document record: one document's cell store, its path, extents and
// locks. The cell store owns it; every room reads it, and the shared records
// of the library hold it, so it includes nothing of the library's own.
#pragma once

#include <stdint.h>

#include "win/win.h"
#include "wks.h"

// ---- Cell store -----------------------------------------------------------

constexpr int kBlockRows = 256;  // rows of one block
constexpr int kBlockShift = 8;
constexpr int32_t kLastBlock = WKS_LASTROW >> kBlockShift;  // 4,194,303
constexpr int32_t kBlockSpan = kLastBlock + 1;              // block indices in a column
constexpr int kGroupShift = 6;                              // 64 block indices a summary bit
constexpr uint32_t kSummaryWords = static_cast<uint32_t>(kBlockSpan) >> (kGroupShift + 6);
constexpr uint32_t kSummaryFrom = 1024;  // smaller arrays are searched slot by slot

// Kind bits of a cell; an empty cell has neither.
constexpr uint8_t kCellNumber = 0x01;
constexpr uint8_t kCellText = 0x02;

// The cells of rows 256 b to 256 b + 255 of one column. A value is a 32-bit
// float or the text's reference in the document's text store, so a block
// costs 1,280 bytes whether it holds one cell or 256.
struct CellBlock {
  uint8_t kinds[kBlockRows];
  uint32_t values[kBlockRows];
};
static_assert(sizeof(CellBlock) == 1280);

struct WksColumn {
  int32_t firstBlock;   // block index of blocks[0], a multiple of 8
  int32_t lastBlock;    // firstBlock + a multiple of 8 - 1
  CellBlock **blocks;   // lastBlock - firstBlock + 1 slots; null when the column has no cells
  CellBlock **storage;  // the allocation the slots live in, with room to grow at either end
  uint32_t capacity;    // slots of storage; every slot outside the range is null
  // Of a column whose range has grown past kSummaryFrom slots, else null:
  // bit g set exactly when a block index of 64 g to 64 g + 63 holds a block
  // (kSummaryWords words), so that searches pass over empty runs in bulk.
  uint64_t *summary;
  WORD format;  // format word, WKSF_*
  BYTE width;   // characters, and WKS_WIDTH_HIDDEN
};

struct BlockSlab;
// Blocks come from slabs of the document's own: a block then costs its
// 1,280 bytes and nothing more, and handing one out is cheap.
struct BlockPool {
  BlockSlab *partial;  // slabs with a block to hand out
  uint32_t slabs;
  uint32_t blocks;  // blocks handed out
};

// The document's texts: a cell holds a 32-bit reference (1-based index of a
// slot), each live slot a text copy of its own. Free slots form a list.
struct TextStore {
  uintptr_t *slots;  // a text pointer, or (next free << 1) | 1
  uint32_t capacity;
  uint32_t used;      // slots handed out at least once
  uint32_t freeHead;  // 1-based, 0 when no slot is free
  uint32_t live;
};

// ---- Documents --------------------------------------------------------------

constexpr WORD kDocSignature = 0xA5A5;
constexpr WORD kDocFromOtherApp = 0x0100;
constexpr WORD kDocModified = 0x0200;

struct WksInstance;

// One document; the host holds its handle, never its address.
struct WksDoc {
  char tag[8];     // "WksDoc"
  WORD signature;  // kDocSignature while the document lives; cleared when freed
  WORD flags;      // kDocModified, kDocFromOtherApp, and the grid's interaction state
  DWORD sheet;     // serial number at creation: the title "Sheet%d"
  LONG locks;
  DWORD fileType;  // data-file type letter, or 0
  char path[256];
  LONG firstColumn;  // used extents; WKS_EMPTY_FIRST / WKS_EMPTY_LAST when empty
  LONG firstRow;
  LONG lastColumn;
  LONG lastRow;
  WksInstance *instance;
  WksColumn *columns;  // WKS_COLUMNS entries
  HWKS handle;         // unique for the life of the process
  TextStore texts;
  BlockPool pool;
};
