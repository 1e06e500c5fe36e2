// The kind of metafile file and the metafile header: placeable (a 22-byte
// header in front), inside a clipboard file (the metafile picture's
// entry), or plain.

#include "reader.h"

namespace wmf {
namespace {

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr WORD kClipboardFile = 0xC350;
constexpr WORD kMetafilePicture = 3;  // the clipboard format
constexpr DWORD kPlaceableBytes = 22;
constexpr DWORD kEntryBytes = 89;
constexpr DWORD kPictureHeaderBytes = 8;
constexpr DWORD kHeaderBytes = 18;

bool ReadAt(const WmfIo &io, DWORD position, BYTE *buffer, DWORD count) {
  return io.seek(io.user, position) && io.read(io.user, buffer, count) == static_cast<LONG>(count);
}

// The metafile picture's entry of a clipboard file: where its metafile
// header lies and where its data ends.
bool FindPicture(const WmfIo &io, DWORD sourceSize, Layout *layout, UINT *error) {
  BYTE head[4];
  if (!ReadAt(io, 0, head, 4)) {
    *error = ZRIE_READ;
    return false;
  }
  WORD count = U16(head + 2);
  for (DWORD i = 0; i < count; ++i) {
    BYTE entry[kEntryBytes];
    // The directory lies within its count and the file.
    if (io.read(io.user, entry, kEntryBytes) != static_cast<LONG>(kEntryBytes)) {
      *error = ZRIE_READ;
      return false;
    }
    if (U16(entry) != kMetafilePicture) continue;
    DWORD length = U32(entry + 2), offset = U32(entry + 6);
    // The entry holds at least the picture's header and the metafile's.
    if (length < kPictureHeaderBytes + kHeaderBytes) {
      *error = ZRIE_READ;
      return false;
    }
    uint64_t header = uint64_t{offset} + kPictureHeaderBytes;
    if (header + kHeaderBytes > sourceSize) {
      *error = ZRIE_READ;
      return false;
    }
    uint64_t limit = uint64_t{offset} + length;
    layout->kind = Layout::kClipboard;
    layout->header = static_cast<DWORD>(header);
    layout->limit = static_cast<DWORD>(limit < sourceSize ? limit : sourceSize);
    return true;
  }
  *error = ZRIE_FORMAT;
  return false;
}

}  // namespace

int OpenMetafile(const WmfIo &io, Layout *layout, UINT *error) {
  *layout = Layout{Layout::kPlain, 1000, 0, io.size(io.user), 0, 0, 0, 0};
  DWORD sourceSize = io.size(io.user);
  BYTE head[kPlaceableBytes];
  if (!io.seek(io.user, 0)) {
    *error = ZRIE_READ;
    return 0;
  }
  LONG n = io.read(io.user, head, kPlaceableBytes);
  if (n < 0) {
    *error = ZRIE_READ;
    return 0;
  }
  if (n == static_cast<LONG>(kPlaceableBytes) && U32(head) == kPlaceableKey) {
    layout->kind = Layout::kPlaceable;
    layout->unitsPerInch = U16(head + 14);
    layout->header = kPlaceableBytes;
  } else if (n >= 4 && U16(head) == kClipboardFile) {
    if (!FindPicture(io, sourceSize, layout, error)) return 0;
  }
  BYTE header[kHeaderBytes];
  if (!ReadAt(io, layout->header, header, kHeaderBytes)) {
    *error = ZRIE_READ;
    return 0;
  }
  layout->headerSize = U16(header + 2);
  layout->sizeWords = U32(header + 6);
  layout->objects = U16(header + 10);
  layout->largestWords = U32(header + 12);
  if (layout->headerSize != 9) {
    *error = ZRIE_READ;
    return 0;
  }
  return 1;
}

}  // namespace wmf
