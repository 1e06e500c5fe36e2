#include "stream.h"

#include <string.h>

void ByteStream::OpenMemory(const BYTE *block, DWORD size) {
  file_ = nullptr;
  failed_ = false;
  zeroRead_ = false;
  base_ = 0;
  done_ = true;  // nothing to read beyond the block
  start_ = next_ = end_ = buffer_;
  if (block == nullptr) return;
  // The text ends at its first zero or 0x1A byte.
  size_t n = size;
  if (const void *zero = memchr(block, 0x00, n)) n = static_cast<size_t>(static_cast<const BYTE *>(zero) - block);
  if (const void *eof = memchr(block, 0x1A, n)) n = static_cast<size_t>(static_cast<const BYTE *>(eof) - block);
  start_ = next_ = block;
  end_ = block + n;
}

void ByteStream::OpenFile(FILE *stream) {
  file_ = stream;
  failed_ = false;
  zeroRead_ = false;
  base_ = 0;
  done_ = stream == nullptr;
  start_ = next_ = end_ = buffer_;
  // Reads of 16 bytes from a character near the end of a short block see
  // defined bytes.
  memset(buffer_, 0, sizeof buffer_);
}

ByteStream::Span ByteStream::Take(const BYTE *next) {
  next_ = next;
  if (next_ != end_ || done_) return {next_, end_};
  base_ += static_cast<uint64_t>(end_ - start_);
  size_t n = fread(buffer_, 1, kBlock, file_);
  start_ = next_ = buffer_;
  end_ = buffer_ + n;
  if (!zeroRead_ && memchr(buffer_, 0, n)) zeroRead_ = true;
  if (n == 0) {
    done_ = true;
    failed_ = ferror(file_) != 0;
  }
  return {next_, end_};
}

void ByteStream::SkipByteOrderMark() {
  // A file's first block is read whole unless the file is shorter, so the
  // three bytes are in hand when the text has them.
  Span span = Take(next_);
  static constexpr BYTE kMark[] = {0xEF, 0xBB, 0xBF};
  if (span.end - span.next >= 3 && memcmp(span.next, kMark, sizeof kMark) == 0) next_ += sizeof kMark;
}
