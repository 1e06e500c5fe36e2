// Undo: the log of a command, its replay, and the log of the replay.
//
// The log is one movable global block of at most 65,535 bytes: a header,
// then entries each of a 16-bit type, the 16-bit offset of the entry before
// it, the type's data and one spare byte. Attribute and host-message
// entries name a column and attribute, or the frame and the document, which
// the replay resolves on the log's own document; the log holds no address.

#include "commands/undo.h"

#include <string.h>

#include <vector>

#include "cells/cells.h"
#include "cells/cellslots.h"
#include "cells/shifters.h"
#include "cells/textstore.h"
#include "hostmsg.h"
#include "report.h"
#include "tables.h"
#include "textcopy.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Keeps a log of what a command is about to change and plays it back from its end to its start. A
// command calls BeginUndo, logs blocks, attributes or host messages before changing them, then
// calls EndUndo or EndUndoOrAsk; all work on the UndoState of the current document's instance.
// Append writes the entries and drops a log that cannot grow, after which further logging returns
// 0 and the command can still go on. Undo moves the finished log aside, opens a new one and logs
// the present state of each item before restoring it, which makes the new log the redo.
const char kModule[] = "wksundo";
constexpr UINT kIdNothingToUndo = 10056;
constexpr UINT kIdUndoQuestion = 10028;  // "Insufficient memory:  Undo disabled!\r\nContinue with operation ?"
constexpr WORD kHeader = sizeof(UndoLog);
constexpr WORD kFirstCapacity = 200;
constexpr uint32_t kLogLimit = 65535;
constexpr uint32_t kBlockData = 39;  // two rectangles, the flags and reserved bytes
constexpr uint32_t kTokenFrame = 0;  // the window of a host message: the instance's frame
constexpr uint32_t kTokenDoc = 0;    // its first parameter: the log's document

UndoState *State() {
  const WksDoc *doc = gWks.currentDoc;
  return doc && doc->instance ? static_cast<UndoState *>(doc->instance->undo) : nullptr;
}

// Clears the caller's handle too, so freeing the same field again does nothing.
void FreeLog(HGLOBAL &log) {
  if (log) GlobalFree(log);
  log = nullptr;
}

// Texts make entries of any length, so fields can lie at odd offsets and are copied bytewise.
void Put16(uint8_t *p, WORD v) { memcpy(p, &v, 2); }
void Put32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }
WORD Get16(const uint8_t *p) {
  WORD v;
  memcpy(&v, p, 2);
  return v;
}
uint32_t Get32(const uint8_t *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

// Appends an entry of two pieces of data. 0 when there is no log, or when
// it cannot grow: it is then dropped.
int Append(UndoState *s, WORD type, const void *a, uint32_t na, const void *b = nullptr, uint32_t nb = 0) {
  if (s == nullptr || s->current == nullptr) return 0;
  auto *log = static_cast<UndoLog *>(GlobalLock(s->current));
  if (log == nullptr) return 0;
  uint32_t data = na + nb;  // sums are 32-bit, so a long text cannot wrap
  // An entry costs its data plus 5 bytes: type, link and spare byte. A number with 5 data bytes
  // takes 10, an empty cell 6.
  if (log->used + data + 5 > log->capacity) {
    // Adding 206 makes room for this entry and some 200 bytes more: a log of 200 that gets 5 data
    // bytes grows to 411. The limit keeps the 16-bit sizes and offsets from wrapping. It is tested
    // on the enlarged size, so a log can be given up shortly before 65,535 bytes are in use.
    uint32_t capacity = log->capacity + data + 206;
    // GlobalReAlloc may have to move the block, which a lock would prevent; the pointer is taken
    // afresh below.
    GlobalUnlock(s->current);
    HGLOBAL grown = capacity > kLogLimit ? nullptr : GlobalReAlloc(s->current, capacity, GMEM_MOVEABLE);
    if (grown == nullptr) {
      // A failed GlobalReAlloc leaves the old block allocated, so it is freed here. With no
      // current log, later calls return at the top, and the loss is reported once at most.
      FreeLog(s->current);
      s->doc = nullptr;
      if (s->report) WKS_NO_MEMORY(kModule, "Undo Disabled!");
      return 0;
    }
    s->current = grown;
    log = static_cast<UndoLog *>(GlobalLock(grown));
    log->capacity = static_cast<WORD>(capacity);
  }
  uint8_t *at = reinterpret_cast<uint8_t *>(log) + log->used;
  Put16(at, type);
  // The first entry links to 0, where no entry can lie because of the header; this ends the
  // replay.
  Put16(at + 2, log->last);
  if (na) memcpy(at + 4, a, na);
  if (nb) memcpy(at + 4 + na, b, nb);
  at[4 + data] = 0;
  log->last = log->used;
  log->used = static_cast<WORD>(log->used + data + 5);
  GlobalUnlock(s->current);
  return 1;
}

int AppendBlockEntry(UndoState *s, const CellRect &rect, WORD flags, const CellRect &second) {
  // ReplayBlock reads the same layout: rect at 0, flags at 16, second at 20, the rest zero.
  uint8_t data[kBlockData] = {};
  memcpy(data, &rect, 16);
  Put16(data + 16, flags);
  memcpy(data + 20, &second, 16);
  return Append(s, kUndoBlock, data, sizeof data);
}

// The bytes of a column attribute of the current document, or null.
uint8_t *AttributeBytes(LONG column, WORD attribute, WORD *length) {
  WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || doc->columns == nullptr || column < 0 || column >= WKS_COLUMNS) return nullptr;
  // The pointer returned leads into this record: logging reads through it and the replay writes
  // through it.
  WksColumn &col = doc->columns[column];
  if (attribute == static_cast<WORD>(UndoAttribute::kWidth)) {
    *length = 1;
    return &col.width;
  }
  if (attribute == static_cast<WORD>(UndoAttribute::kFormat)) {
    *length = 2;
    return reinterpret_cast<uint8_t *>(&col.format);
  }
  return nullptr;
}

int AppendAttribute(UndoState *s, WORD type, LONG column, WORD attribute) {
  WORD length = 0;
  const uint8_t *bytes = AttributeBytes(column, attribute, &length);
  if (bytes == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  uint8_t head[6];
  // Column in the low half, attribute in the high half: column 3 with attribute 2 gives
  // 0x00020003.
  Put32(head, static_cast<uint32_t>(column) | static_cast<uint32_t>(attribute) << 16);
  Put16(head + 4, length);
  return Append(s, type, head, sizeof head, bytes, length);
}

// Writes an opening entry, one entry per cell and a closing entry. It has to run before the cells
// change: rect is what is kept, second what the command shifts. The first entry that fails ends
// it, so a huge range is not walked to its end after an overflow.
int LogBlockOf(UndoState *s, const CellRect &rect, WORD flags, const CellRect &second) {
  if (!AppendBlockEntry(s, rect, flags, second)) return 0;
  const WksDoc *doc = gWks.currentDoc;
  for (LONG r = rect.firstRow; r <= rect.lastRow; ++r)
    for (LONG c = rect.firstColumn; c <= rect.lastColumn; ++c) {
      uint32_t value = 0;
      uint8_t kind = CellSlotKind(r, c, &value);
      int ok;
      if (kind & kCellText) {
        const char *text = TextGet(doc->texts, value);
        if (text == nullptr) text = "";
        uint8_t k = WKS_TEXT;
        ok = Append(s, kUndoCell, &k, 1, text, static_cast<uint32_t>(strlen(text)) + 1);
      } else if (kind & kCellNumber) {
        uint8_t data[5] = {WKS_NUMBER};
        memcpy(data + 1, &value, 4);
        ok = Append(s, kUndoCell, data, sizeof data);
      } else {
        uint8_t k = WKS_EMPTY;
        ok = Append(s, kUndoCell, &k, 1);
      }
      if (!ok) return 0;
    }
  // The replay meets this entry first, so it holds the opposite shift: a block logged for a
  // deletion closes with the insertion that undoes it. Flags of 0 stay 0, or a plain restore would
  // become a shift.
  return AppendBlockEntry(s, rect, flags ? flags ^ kShiftDelete : 0, second);
}

bool ValidRect(const CellRect &r) {
  return r.firstColumn >= 0 && r.firstColumn <= r.lastColumn && r.lastColumn < WKS_COLUMNS && r.firstRow >= 0 &&
         r.firstRow <= r.lastRow && r.lastRow <= WKS_LASTROW;
}

// An entry of the log being replayed.
struct Entry {
  WORD type;
  WORD previous;
  const uint8_t *data;
  uint32_t room;  // bytes from data to the end of the used part
};

bool ReadEntry(const UndoLog *log, WORD offset, Entry *e) {
  if (offset < kHeader || static_cast<uint32_t>(offset) + 5 > log->used) return false;
  const uint8_t *at = reinterpret_cast<const uint8_t *>(log) + offset;
  e->type = Get16(at);
  e->previous = Get16(at + 2);
  e->data = at + 4;
  // For the last entry this is its data and the spare byte, 2 for an empty cell. For earlier ones
  // it also spans the entries behind, so it is a limit for reading, not a length.
  e->room = log->used - offset - 4u;
  // With each link going lower, a replay cannot circle.
  return e->previous < offset;  // entries link backwards only
}

void ApplyShift(WORD flags, const CellRect &r) {
  switch (flags) {
    case kShiftInsertRows:
      for (LONG c = r.firstColumn; c <= r.lastColumn; ++c) ShiftColumnDown(r.firstRow, r.lastRow, c);
      break;
    case kShiftDeleteRows:
      for (LONG c = r.firstColumn; c <= r.lastColumn; ++c) ShiftColumnUp(r.firstRow, r.lastRow, c);
      break;
    case kShiftInsertColumns:
      for (LONG row = r.firstRow; row <= r.lastRow; ++row) ShiftRowRight(r.firstColumn, r.lastColumn, row);
      break;
    case kShiftDeleteColumns:
      for (LONG row = r.firstRow; row <= r.lastRow; ++row) ShiftRowLeft(r.firstColumn, r.lastColumn, row);
      break;
    // Flags of 0 would end here as well, so ReplayBlock tests for them first.
    default:
      WKS_INTERNAL(kModule);
      break;
  }
}

// Replays the block whose closing entry is `close`; the offset of the entry
// before its opening entry, or of the entry that broke it.
WORD ReplayBlock(UndoState *s, const UndoLog *log, const Entry &close) {
  if (close.room < kBlockData) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  CellRect rect, second;
  memcpy(&rect, close.data, 16);
  WORD flags = Get16(close.data + 16);
  memcpy(&second, close.data + 20, 16);
  if (!ValidRect(rect) || (flags && !ValidRect(second))) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  // The order counts: the present cells are logged before the shift and the stores below overwrite
  // them, and the old contents go in once the shift has made their places. The result is not
  // tested, so the restore goes on even when the redo log is lost.
  LogBlockOf(s, rect, flags, second);
  if (flags) ApplyShift(flags, second);
  UnionCellRect(&s->rect, &rect);
  // A shift also moves cells outside rect, so the rectangle no longer covers all that changed.
  if (flags) s->rectValid = 0;
  WORD offset = close.previous;
  // Cells were logged row by row from the first, so following the links back yields them from the
  // last.
  for (LONG r = rect.lastRow; r >= rect.firstRow; --r)
    for (LONG c = rect.lastColumn; c >= rect.firstColumn; --c) {
      Entry e;
      if (!ReadEntry(log, offset, &e) || e.type != kUndoCell || e.room < 1) {
        WKS_INTERNAL(kModule);
        // Undo resumes at this entry, and stops there if it cannot be read.
        return offset;
      }
      uint8_t kind = e.data[0];
      if (kind == WKS_NUMBER && e.room >= 5) {
        SetCell(r, c, e.data + 1, WKS_NUMBER);
      } else if (kind == WKS_TEXT && memchr(e.data + 1, 0, e.room - 1)) {
        SetCell(r, c, e.data + 1, WKS_TEXT);
      } else if (kind == WKS_EMPTY) {
        SetCell(r, c, nullptr, WKS_EMPTY);
      } else {
        WKS_INTERNAL(kModule);
        return offset;
      }
      offset = e.previous;
    }
  Entry open;
  if (!ReadEntry(log, offset, &open) || open.type != kUndoBlock) {
    WKS_INTERNAL(kModule);
    return offset;
  }
  return open.previous;
}

void ReplayAttribute(UndoState *s, const Entry &e) {
  // A width or format concerns a whole column, which the rectangle of cells does not describe.
  s->rectValid = 0;
  if (e.room < 6) {
    WKS_INTERNAL(kModule);
    return;
  }
  uint32_t token = Get32(e.data);
  WORD length = Get16(e.data + 4), have = 0;
  LONG column = static_cast<LONG>(token & 0xFFFF);
  WORD attribute = static_cast<WORD>(token >> 16);
  uint8_t *bytes = AttributeBytes(column, attribute, &have);
  if (bytes == nullptr || have != length || e.room < 6u + length) {
    WKS_INTERNAL(kModule);
    return;
  }
  // Logged before the copy below; the other way round, redo would only store the restored value
  // again.
  AppendAttribute(s, e.type, column, attribute);
  memcpy(bytes, e.data + 6, length);
}

void ReplayHostMessage(const Entry &e) {
  if (e.room < 14 || e.room < 14u + Get16(e.data + 12)) {
    WKS_INTERNAL(kModule);
    return;
  }
  UINT message = Get32(e.data + 4);
  WORD length = Get16(e.data + 12);
  // The host is given a copy, so whatever it does to the bytes leaves the log as it was.
  std::vector<uint8_t> data(e.data + 14, e.data + 14 + length);
  // The same message and data enter the new log, so redo sends them again.
  LogHostMessage(message, data.data(), length);
  WksDoc *doc = gWks.currentDoc;
  if (doc->instance)
    SendHostMessage(doc->instance->frame, message, reinterpret_cast<WPARAM>(doc->handle),
                    reinterpret_cast<LPARAM>(data.data()));
}

}  // namespace

UndoState *OpenPermUndoMem() {
  // LPTR zeroes the block, so the state starts with no logs and none being built.
  auto *state = static_cast<UndoState *>(LocalAlloc(LPTR, sizeof(UndoState)));
  if (state == nullptr) WKS_NO_MEMORY(kModule, "Internal - OpenPermUndoMem");
  return state;
}

void ClosePermUndoMem(UndoState *state) {
  if (state == nullptr) return;
  FreeLog(state->current);
  FreeLog(state->previous);
  FreeLog(state->replaying);
  LocalFree(state);
}

int BeginUndo(WORD command, int mode) {
  UndoState *s = State();
  // Logs do not nest: a second call before EndUndo is refused, and the log under way stays.
  if (s == nullptr || s->building) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  FreeLog(s->previous);
  s->previous = s->current;
  s->current = GlobalAlloc(GMEM_MOVEABLE, kFirstCapacity);
  s->doc = nullptr;
  if (s->current == nullptr) {
    // Nothing can be undone now: the last log goes too.
    FreeLog(s->previous);
    // Callers may go on after this 0: without a log Append does nothing and EndUndo returns 0.
    WKS_NO_MEMORY(kModule, "Undo Disabled!");
    return 0;
  }
  auto *log = static_cast<UndoLog *>(GlobalLock(s->current));
  *log = {0, command, kHeader, kFirstCapacity, 0, 0};
  GlobalUnlock(s->current);
  s->building = 1;
  ++s->begun;
  // In mode 0 Append reports a lost log at once. In other modes it stays silent, which leaves the
  // question to EndUndoOrAsk.
  s->report = mode == 0;
  s->doc = gWks.currentDoc->handle;
  return 1;
}

int LogBlock(const CellRect *rect, WORD flags, const CellRect *second) {
  UndoState *s = State();
  if (rect == nullptr || !ValidRect(*rect)) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  return LogBlockOf(s, *rect, flags, second ? *second : *rect);
}

int LogCell(LONG column, LONG row) {
  CellRect rect = {column, row, column, row};
  return LogBlock(&rect, 0, &rect);
}

int LogMemory(LONG column, UndoAttribute attribute) {
  return AppendAttribute(State(), kUndoAttribute, column, static_cast<WORD>(attribute));
}

int LogHostMessage(UINT message, const void *data, WORD length) {
  uint8_t head[14];
  Put32(head, kTokenFrame);
  Put32(head + 4, message);
  Put32(head + 8, kTokenDoc);
  Put16(head + 12, length);
  return Append(State(), kUndoHostMessage, head, sizeof head, data, data ? length : 0);
}

int EndUndo() {
  UndoState *s = State();
  if (s == nullptr) return 0;
  s->building = 0;
  // The older log goes even when the new one was lost, so that Undo cannot reach back past the
  // command just run.
  FreeLog(s->previous);
  return s->current != nullptr;
}

bool EndUndoOrAsk(const char *module) {
  if (EndUndo()) return true;
  // Asked only when the log was lost. On false the command must change nothing; TransformCommand
  // returns at this point.
  return WKS_REPORT(module, ZRMSG_QUESTION, kIdUndoQuestion) != 0;
}

int Undo() {
  UndoState *s = State();
  if (s == nullptr || s->building) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  // A log made on another document, or one since destroyed, is no undo here.
  if (s->current && (DocFromHandle(s->doc) != gWks.currentDoc)) DropUndo();
  if (s->current == nullptr) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdNothingToUndo);
    return 0;
  }
  // Taken out of current, so that BeginUndo has no old log to free while this one is still being
  // read.
  s->replaying = s->current;
  s->current = nullptr;
  const auto *log = static_cast<const UndoLog *>(GlobalLock(s->replaying));
  // The XOR turns undo into redo and back, so a second Undo repeats the command. If no new log can
  // be had, the replay runs all the same.
  BeginUndo(static_cast<WORD>(log->command ^ kUndoRedo), 0);
  // The rectangle starts inside out, and UndoRect returns null for as long as no block has widened
  // it.
  SetCellRect(&s->rect, 0x7FFFFFFF, 0x7FFFFFFF, -1, -1);
  s->rectValid = 1;
  WORD offset = log->last;
  while (offset) {
    Entry e;
    if (!ReadEntry(log, offset, &e)) {
      WKS_INTERNAL(kModule);
      break;
    }
    switch (e.type) {
      case kUndoAttributeOld:
      case kUndoAttribute:
        ReplayAttribute(s, e);
        offset = e.previous;
        break;
      case kUndoBlock:
        offset = ReplayBlock(s, log, e);
        break;
      case kUndoHostMessage:
        ReplayHostMessage(e);
        offset = e.previous;
        break;
      default:
        WKS_INTERNAL(kModule);
        offset = e.previous;
        break;
    }
  }
  EndUndo();
  GlobalUnlock(s->replaying);
  FreeLog(s->replaying);
  return 1;
}

int UndoMenuText(char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  UndoState *s = State();
  // A log still being built counts as none, since its command has not ended.
  const UndoLog *log = s && s->current && !s->building ? static_cast<const UndoLog *>(GlobalLock(s->current)) : nullptr;
  if (log == nullptr) {
    CopyText(buffer, static_cast<size_t>(size), "Can't Undo");
    return 0;
  }
  WORD command = log->command;
  GlobalUnlock(s->current);
  char name[80] = "";
  LoadString(gWks.module, command & ~kUndoRedo, name, sizeof name);
  char text[96];
  strcpy(text, command & kUndoRedo ? "&Redo " : "&Undo ");
  // The prefix has 6 characters and the name at most 79, so 85 and the closing null fit in 96.
  strncat(text, name, sizeof text - strlen(text) - 1);
  CopyText(buffer, static_cast<size_t>(size), text);
  return 1;
}

const CellRect *UndoRect() {
  UndoState *s = State();
  if (s == nullptr || !s->rectValid || s->current == nullptr) return nullptr;
  if (s->rect.firstColumn > s->rect.lastColumn || s->rect.firstRow > s->rect.lastRow) return nullptr;
  // This is the state's own rectangle, which the next Undo resets.
  return &s->rect;
}

void DropUndo() {
  UndoState *s = State();
  if (s == nullptr) return;
  // Dropped while a log is being built, it makes the logging that follows fail and EndUndo return
  // 0.
  FreeLog(s->current);
  s->doc = nullptr;
}

void DropUndoOf(const WksDoc *doc) {
  if (doc == nullptr || doc->instance == nullptr) return;
  auto *s = static_cast<UndoState *>(doc->instance->undo);
  // Works on the instance of the document passed, which need not be the current one. A log still
  // being built is left alone; Undo checks its document before replaying it.
  if (s && !s->building && s->doc == doc->handle) {
    FreeLog(s->current);
    s->doc = nullptr;
  }
}
