// One level of undo and redo for the worksheet's editing commands.
//
// A command calls BeginUndo, logs everything it will change, calls EndUndo
// and only then changes the document. Undo replays the log backwards and
// logs what it overwrites, so that an Undo after an Undo redoes.
#pragma once

#include "cells/cellrect.h"

// Command words: the string id naming the command, bit 15 for a Redo.
constexpr WORD kUndoColumnWidths = 3601;
constexpr WORD kUndoNumericFormats = 3602;
constexpr WORD kUndoTextAlignment = 3603;
constexpr WORD kUndoSort = 3604;
constexpr WORD kUndoClear = 3611;
constexpr WORD kUndoPaste = 3612;
constexpr WORD kUndoInsert = 3613;
constexpr WORD kUndoDelete = 3614;
constexpr WORD kUndoCut = 3615;
constexpr WORD kUndoEditCell = 3616;
constexpr WORD kUndoTransform = 3621;
constexpr WORD kUndoRedo = 0x8000;

// Entry types of a log.
constexpr WORD kUndoAttributeOld = 103;  // replayed as kUndoAttribute
constexpr WORD kUndoAttribute = 104;
constexpr WORD kUndoBlock = 105;
constexpr WORD kUndoCell = 106;
constexpr WORD kUndoHostMessage = 107;

// Shift flags of a block.
constexpr WORD kShiftBlock = 0x8000;
constexpr WORD kShiftColumns = 0x0400;
constexpr WORD kShiftDelete = 0x0020;
constexpr WORD kShiftInsertRows = 0x8000;
constexpr WORD kShiftDeleteRows = 0x8020;
constexpr WORD kShiftInsertColumns = 0x8400;
constexpr WORD kShiftDeleteColumns = 0x8420;

// The column attributes a log restores.
enum class UndoAttribute : WORD { kWidth = 1, kFormat = 2 };

// Header of a log block: six 16-bit words.
struct UndoLog {
  WORD flags;
  WORD command;
  WORD used;      // bytes, 12 for an empty log
  WORD capacity;  // bytes
  WORD read;      // offset of the next entry to read, 0 when none is left
  WORD last;      // offset of the last entry written, 0 when empty
};
static_assert(sizeof(UndoLog) == 12);

// The undo state of an instance; its log names the document it was made on.
struct UndoState {
  int building;
  HGLOBAL current;    // the undoable log (while building: the new one)
  HGLOBAL previous;   // the last log, kept while a new one is built
  HGLOBAL replaying;  // the log an Undo replays
  CellRect rect;      // cells the last Undo touched
  int rectValid;      // the rectangle covers all the last Undo changed
  int report;         // a log that cannot grow reports itself
  HWKS doc;           // the document of the current log
  DWORD begun;        // logs begun so far, so that a caller can tell one more
};

// The state block, or null after reporting.
UndoState *OpenPermUndoMem();
void ClosePermUndoMem(UndoState *state);

// Mode 0: the log reports its own exhaustion; 1: the caller asks the user.
// 1 started, 0 not (reported).
int BeginUndo(WORD command, int mode);
// The cells of the rectangle, rows by rows, between two block entries.
// 1, 0 when the log had to be dropped.
int LogBlock(const CellRect *rect, WORD flags, const CellRect *second);
int LogCell(LONG column, LONG row);
// A column's width or format word before it changes.
int LogMemory(LONG column, UndoAttribute attribute);
// A host notification to repeat on Undo: sent to the instance's frame with
// the document and the data (a cell rectangle).
int LogHostMessage(UINT message, const void *data, WORD length);
// 1 with the new log undoable; 0 when it was dropped.
int EndUndo();
// EndUndo of a command in mode 1: when the log was dropped the user is
// asked 10028 "Insufficient memory:  Undo disabled!\r\nContinue with
// operation ?" (reported as from `module`). True to go on, with or
// without undo; false for No.
bool EndUndoOrAsk(const char *module);
// Replays the undoable log on the current document; 1, or 0 after
// reporting "Nothing to Undo!".
int Undo();
// "&Undo " or "&Redo " and the command's name: 1; "Can't Undo": 0.
int UndoMenuText(char *buffer, int size);
// The cells the last Undo changed, or null when it changed more (column
// attributes, shifted cells) or nothing.
const CellRect *UndoRect();
void DropUndo();
// Drops the log when it names this document (a window shows another).
void DropUndoOf(const WksDoc *doc);
