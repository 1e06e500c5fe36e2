// Byte and text sources: what an import reads, a file named in the request
// or a memory block the caller passed, behind one interface.
//
// A source keeps its size and the current byte position, which every
// record the import sends carries and which its progress gauge shows. An
// import context holds one Source; the byte source (unbuffered file
// access) and the text source (a C stream) use its fields alike.
#pragma once

#include <stdio.h>

#include "frame/frame.h"

struct Source {
  // Who hears the source's own report, and its message ("Internal
  // inconsistency ..." of the kind, kFrameKind.inconsistencyId).
  const CallerInstance *instance;
  UINT inconsistencyId;
  char path[256];     // the file, or for a memory source the name shown
  const BYTE *block;  // a memory source when not null
  DWORD blockSize;
  HFILE file;      // of the byte source; HFILE_ERROR when closed
  FILE *stream;    // of the text source; null when closed
  DWORD size;      // in bytes, known once opened
  DWORD position;  // bytes from the start
};

// Prepares a closed source over a file or over a memory block (a null
// block means the file named by `path` is read). False, with the source
// left empty, when the path does not fit its field: it is never cut into
// another file's name.
bool InitSource(Source &source, const CallerInstance *instance, UINT inconsistencyId, const char *path,
                const BYTE *block = nullptr, DWORD blockSize = 0);
inline bool IsMemorySource(const Source &source) { return source.block != nullptr; }

// ---- Byte source -------------------------------------------------------------

// 1 when open (size known, position 0), 0 when the file does not open.
// `mode` is the unbuffered open's (OF_READ).
int OpenSource(Source &source, int mode);
// Memory: 0. File: the close's result; when nothing is open, the warning
// report and -1. The handle is closed either way.
int CloseSource(Source &source);
// Bytes read (0 at the end), or -1 on a read error.
LONG ReadSource(Source &source, void *buffer, DWORD count);
// The same, a memory block copied in pieces of at most 30000 bytes.
LONG ReadSourceChunked(Source &source, void *buffer, DWORD count);
// 1 when the position is set. Memory: a position beyond the size fails.
// File: the position may lie beyond the end, where reads give 0 bytes.
int SeekSource(Source &source, DWORD position);

// ---- Text source -------------------------------------------------------------

// 1 when open: the file's size is learnt through the byte source, then a
// stream is opened with the C `mode` ("rb").
int OpenTextSource(Source &source, const char *mode);
// Memory: 0. File: the close's result; -1 when no stream is open.
int CloseTextSource(Source &source);
int SeekTextSource(Source &source, DWORD position);
// The next character 0-255, or -1 at the end. A memory source also ends at
// a zero byte and at 0x1A, neither consumed.
int NextSourceChar(Source &source);
// One line up to and including its line feed, at most size - 1 characters,
// terminated. Returns the characters stored (a file's zero bytes count),
// 0 at the end, -1 on a read error (also when part of the line was read).
int ReadSourceLine(Source &source, char *buffer, int size);

// ---- Progress ------------------------------------------------------------------

// Percent of the source read, 0 to 100; false for a source of size 0
// (nothing to show).
bool SourcePercent(const Source &source, int *percent);
