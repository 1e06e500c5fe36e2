// The byte source: unbuffered reads of a file, or copies out of a memory
// block.

#include <string.h>

#include "source/source.h"

namespace {

// A read's count as the result type can carry it.
DWORD Capped(DWORD count) { return count > 0x7FFFFFFF ? 0x7FFFFFFF : count; }

DWORD Remaining(const Source &source) { return source.position < source.size ? source.size - source.position : 0; }

}  // namespace

bool InitSource(Source &source, const CallerInstance *instance, UINT inconsistencyId, const char *path,
                const BYTE *block, DWORD blockSize) {
  memset(&source, 0, sizeof source);
  source.instance = instance;
  source.inconsistencyId = inconsistencyId;
  source.file = HFILE_ERROR;
  size_t n = path ? strlen(path) : 0;
  if (n >= sizeof source.path) return false;
  if (n) memcpy(source.path, path, n + 1);
  source.block = block;
  source.blockSize = block ? blockSize : 0;
  return true;
}

int OpenSource(Source &source, int mode) {
  source.position = 0;
  if (IsMemorySource(source)) {
    source.size = source.blockSize;
    return 1;
  }
  HFILE file = _lopen(source.path, mode);
  if (file == HFILE_ERROR) return 0;
  LONG end = _llseek(file, 0, FILE_END);
  if (end == HFILE_ERROR || _llseek(file, 0, FILE_BEGIN) != 0) {
    _lclose(file);
    return 0;
  }
  source.file = file;
  source.size = static_cast<DWORD>(end);
  return 1;
}

int CloseSource(Source &source) {
  if (IsMemorySource(source)) return 0;
  if (source.file == HFILE_ERROR) {
    ReportToCaller(source.instance, kFrameKind.reportModule, __LINE__, source.inconsistencyId, nullptr, ZRMSG_WARNING);
    return -1;
  }
  HFILE result = _lclose(source.file);
  source.file = HFILE_ERROR;
  return result;
}

LONG ReadSource(Source &source, void *buffer, DWORD count) {
  count = Capped(count);
  if (IsMemorySource(source)) {
    DWORD n = count < Remaining(source) ? count : Remaining(source);
    if (n) memcpy(buffer, source.block + source.position, n);
    source.position += n;
    return static_cast<LONG>(n);
  }
  UINT n = _lread(source.file, buffer, count);
  if (n == static_cast<UINT>(HFILE_ERROR)) return -1;
  source.position += n;
  return static_cast<LONG>(n);
}

LONG ReadSourceChunked(Source &source, void *buffer, DWORD count) {
  if (!IsMemorySource(source)) return ReadSource(source, buffer, count);
  constexpr DWORD kPiece = 30000;
  count = Capped(count);
  DWORD total = count < Remaining(source) ? count : Remaining(source);
  for (DWORD done = 0; done < total;) {
    DWORD piece = total - done < kPiece ? total - done : kPiece;
    memcpy(static_cast<BYTE *>(buffer) + done, source.block + source.position, piece);
    source.position += piece;
    done += piece;
  }
  return static_cast<LONG>(total);
}

int SeekSource(Source &source, DWORD position) {
  if (IsMemorySource(source)) {
    if (position > source.size) return 0;
  } else if (position > 0x7FFFFFFF || _llseek(source.file, static_cast<LONG>(position), FILE_BEGIN) == HFILE_ERROR) {
    return 0;
  }
  source.position = position;
  return 1;
}

bool SourcePercent(const Source &source, int *percent) {
  if (source.size == 0) return false;
  unsigned long long p = static_cast<unsigned long long>(source.position) * 100 / source.size;
  *percent = static_cast<int>(p > 100 ? 100 : p);
  return true;
}
