// Reading a face's symbol file, and keeping its symbols while they are used.

#include <stdio.h>

#include "engine.h"

namespace {

int Report(CallerInstance *instance, UINT id, const SymbolFace *face) {
  ReportWithSuffix(instance, kFileModule, __LINE__, id, face->decl.path, ZRMSG_FAILURE);
  return 0;
}

UINT MessageOf(SymbolFileError error) {
  switch (error) {
    case SymbolFileError::kDuplicate:
      return kMsgDuplicate;
    case SymbolFileError::kNoMemory:
      return kMsgGlobalMemory;
    default:
      return kMsgInvalidFile;
  }
}

// The whole file, checked against the largest valid size before anything
// is allocated for it.
int ReadSymbolFile(CallerInstance *instance, SymbolFace *face) {
  FILE *f = zr_fopen(face->decl.path, "rb");
  if (f == nullptr) return Report(instance, kMsgCannotOpen, face);
  long size = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
  if (size < 0 || static_cast<unsigned long>(size) > kMaxSymbolFile || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    return Report(instance, kMsgInvalidFile, face);
  }
  auto *bytes = static_cast<BYTE *>(FrameAlloc(static_cast<DWORD>(size ? size : 1)));
  if (bytes == nullptr) {
    fclose(f);
    return Report(instance, kMsgGlobalMemory, face);
  }
  size_t got = fread(bytes, 1, static_cast<size_t>(size), f);
  // A file that cannot be read is no invalid one: it is reported as a
  // file that cannot be got at, and its bytes are not parsed.
  bool readFailed = ferror(f) != 0;
  fclose(f);
  if (readFailed) {
    FrameFree(bytes);
    return Report(instance, kMsgCannotOpen, face);
  }
  SymbolTable *table = nullptr;
  SymbolFileError error = got == static_cast<size_t>(size) ? ParseSymbolFile({bytes, got}, FrameAlloc, &table)
                                                           : SymbolFileError::kShortPoints;
  FrameFree(bytes);
  if (error != SymbolFileError::kNone) return Report(instance, MessageOf(error), face);
  face->symbols = table;
  return 1;
}

}  // namespace

int AcquireSymbols(CallerInstance *instance, SymbolFace *face) {
  if (face->useCount == 0 && !ReadSymbolFile(instance, face)) return 0;
  ++face->useCount;
  return 1;
}

void ReleaseSymbols(SymbolFace *face) {
  if (face->useCount == 0) return;
  if (--face->useCount == 0) {
    FrameFree(face->symbols);
    face->symbols = nullptr;
  }
}
