// The record loop of one import: the buffers sized from the header, each
// record's head checked against the header and the metafile's end, its
// parameters read whole, then dispatched.

#include <stdint.h>

#include "reader.h"
#include "zrmem/zrmem.h"

namespace wmf {
namespace {

constexpr WORD kEndRecord = 0x0000;

// Blocks of at most 4 GB - 1 bytes from the memory module.
template <typename T>
T *Alloc(uint64_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > 0xFFFFFFFFu) return nullptr;
  return static_cast<T *>(MemAlloc(static_cast<DWORD>(bytes)));
}

// The end of the records and the buffers, from the header.
int Prepare(Reader &r) {
  const Layout &l = r.layout;
  // The size counts the header; some writers count the placeable header
  // too, so the end is clamped to the source (and a clipboard entry).
  uint64_t end = uint64_t{l.header} + uint64_t{l.sizeWords} * 2;
  r.end = static_cast<DWORD>(end < l.limit ? end : l.limit);
  // No record can be longer than the source holds.
  // A clipboard entry may end before its own metafile header.
  DWORD span = r.end > l.header ? r.end - l.header : 0;
  uint64_t largest = uint64_t{l.largestWords} * 2;
  if (largest > span) largest = span;
  r.paramRoom = largest > 6 ? static_cast<DWORD>(largest - 6) : 0;
  r.pointRoom = r.paramRoom / 4 + 1;
  r.objectCount = l.objects;
  r.params = Alloc<BYTE>(r.paramRoom);
  r.points = Alloc<double>(uint64_t{r.pointRoom} * 2 * sizeof(double));
  r.rings = Alloc<LONG>(uint64_t{r.paramRoom / 2 + 1} * sizeof(LONG));
  r.text = Alloc<char>(uint64_t{r.paramRoom} + 1);
  r.objects = Alloc<Object>(uint64_t{r.objectCount} * sizeof(Object));
  // Empty before any return: the reader's end lets every slot go.
  if (r.objects) memset(r.objects, 0, sizeof(Object) * r.objectCount);
  r.freeWords = Alloc<uint64_t>(uint64_t{FreeSlots::WordsFor(r.objectCount)} * sizeof(uint64_t));
  if (!r.params || !r.points || !r.rings || !r.text || !r.objects || !r.freeWords)
    return r.Fail(__LINE__, ZRIE_GLOBALMEMORY);
  r.free.Start(r.freeWords, r.objectCount);
  return ZRIR_DONE;
}

int Records(Reader &r) {
  DWORD position = r.layout.header + 18;
  if (!r.io.seek(r.io.user, position)) return r.Fail(__LINE__, ZRIE_READ);
  while (position < r.end) {
    int result = r.io.pump(r.io.user);
    if (result != ZRIR_DONE) return result;
    BYTE head[6];
    if (r.end - position < 6 || r.io.read(r.io.user, head, 6) != 6) return r.Fail(__LINE__, ZRIE_READ);
    DWORD words = U32(head);
    r.function = U16(head + 4);
    if (words > r.layout.largestWords || words < 3) return r.Fail(__LINE__, ZRIE_FORMAT);
    // A record crossing the end of the metafile.
    if (uint64_t{words} * 2 > r.end - position) return r.Fail(__LINE__, ZRIE_READ);
    r.recordStart = position;
    r.paramBytes = words * 2 - 6;
    if (r.paramBytes > r.paramRoom) return r.Fail(__LINE__, ZRIE_FORMAT);
    if (r.paramBytes && r.io.read(r.io.user, r.params, r.paramBytes) != static_cast<LONG>(r.paramBytes))
      return r.Fail(__LINE__, ZRIE_READ);
    position += words * 2;
    if (r.function == kEndRecord) break;
    result = Dispatch(r);
    if (result != ZRIR_DONE) return result;
    r.io.progress(r.io.user);
  }
  return ZRIR_DONE;
}

}  // namespace

int Dispatch(Reader &r) {
  int result = StateRecord(r);
  if (result >= 0) return result;
  result = DrawRecord(r);
  return result >= 0 ? result : ZRIR_DONE;  // a record without a drawing meaning
}

Reader::~Reader() {
  LetState(state);
  for (DWORD i = 0; i < depth; ++i) LetState(saved[i]);
  for (DWORD i = 0; objects && i < objectCount; ++i) LetObject(objects[i]);
  MemFree(saved);
  MemFree(objects);
  MemFree(freeWords);
  MemFree(text);
  MemFree(rings);
  MemFree(points);
  MemFree(params);
}

int ImportRecords(const WmfIo &io) {
  Reader r(io);
  UINT error = 0;
  if (!OpenMetafile(io, &r.layout, &error)) return r.Fail(__LINE__, error);
  DefaultState(r.state);
  int result = Prepare(r);
  if (result == ZRIR_DONE) result = Records(r);
  return result;
}

}  // namespace wmf
