// The characters of an import's source, read a block at a time: the
// filters' field readers take one character at a time from here without a
// call per character.
//
// A memory text ends at its first zero or 0x1A byte (a clipboard text ends
// there); a file gives every byte, and a read error ends it as the end of
// the file does, with failed() set.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "field.h"
#include "scan.h"
#include "win/types.h"

class ByteStream {
 public:
  // What a reader of a field where it stands may read from its start.
  static constexpr size_t kSourceReadable = 48;
  static constexpr int kEnd = -1;

  // The characters in hand, [next, end).
  struct Span {
    const BYTE *next;
    const BYTE *end;
  };

  ByteStream() = default;
  ByteStream(const ByteStream &) = delete;
  ByteStream &operator=(const ByteStream &) = delete;

  // Over a memory text of `size` bytes.
  void OpenMemory(const BYTE *block, DWORD size);
  // Over a C stream, from where it stands.
  void OpenFile(FILE *stream);
  // Takes a UTF-8 byte-order mark (EF BB BF) at the start of the text; its
  // bytes count as consumed.
  void SkipByteOrderMark();

  // The next character 0-255, or kEnd.
  int Next() { return next_ != end_ ? *next_++ : Take(next_).next != end_ ? *next_++ : kEnd; }
  // Bytes taken so far.
  uint64_t Consumed() const { return base_ + static_cast<uint64_t>(next_ - start_); }
  bool failed() const { return failed_; }
  // Whether a zero byte has come into hand (only a file gives one): until
  // then no field can hold one.
  bool zeroRead() const { return zeroRead_; }

  Span InHand() const { return {next_, end_}; }
  // True when kSourceReadable bytes may be read from any character in hand:
  // the stream reads a file into its own buffer, which has room behind its
  // block.
  bool Padded() const { return file_ != nullptr; }
  // Takes the characters in hand up to `next` (within the block in hand).
  void Leave(const BYTE *next) { next_ = next; }
  // Takes the characters in hand up to `next`; when that is all of them,
  // reads the next block. Answers the characters now in hand (none at the end).
  Span Take(const BYTE *next);

 private:
  static constexpr size_t kBlock = 64 * 1024;
  static constexpr size_t kSlack = kSourceReadable;  // behind the block
  const BYTE *next_ = nullptr;
  const BYTE *end_ = nullptr;
  const BYTE *start_ = nullptr;  // of the block in hand
  uint64_t base_ = 0;            // bytes before that block
  FILE *file_ = nullptr;
  bool done_ = true;  // nothing more to read
  bool failed_ = false;
  bool zeroRead_ = false;
  BYTE buffer_[kBlock + kSlack];
};

// A field reader's hold on a stream for one field: the position lives in
// the reader's own variables while it reads (nothing it stores can change
// it behind its back, so it stays in registers) and goes back to the
// stream when it is done.
#define ZR_INLINE inline __attribute__((always_inline))
class StreamCursor {
 public:
  ZR_INLINE explicit StreamCursor(ByteStream &stream) : stream_(stream) {
    ByteStream::Span span = stream.InHand();
    next_ = span.next;
    end_ = span.end;
  }
  ZR_INLINE ~StreamCursor() { stream_.Leave(next_); }
  StreamCursor(const StreamCursor &) = delete;
  StreamCursor &operator=(const StreamCursor &) = delete;

  // Where the next character stands in the block in hand, and the end of
  // the characters in hand.
  const BYTE *At() const { return next_; }
  const BYTE *Limit() const { return end_; }

  ZR_INLINE int Next() {
    if (next_ == end_) {
      ByteStream::Span span = stream_.Take(next_);
      next_ = span.next;
      end_ = span.end;
      if (next_ == end_) return ByteStream::kEnd;
    }
    return *next_++;
  }

  // Whether TakeRun has dropped characters past kFieldMax.
  bool Cut() const { return cut_; }

  // Keeps the characters up to the first one of `ends` (or the end of the
  // text) in text[length], as far as kFieldMax characters go, and takes
  // them all.
  ZR_INLINE void TakeRun(const EndSet &ends, char *text, int &length) {
    for (;;) {
#if defined(__SSE2__)
      // Sixteen characters at a time, stored whole while the field buffer
      // has room behind them (what lies past the run is overwritten later
      // or cut off by the terminator).
      while (end_ - next_ >= 16 && length + 16 <= kFieldMax) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(next_));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(text + length), v);
        if (unsigned bits = ends.Match(v)) {
          int run = __builtin_ctz(bits);
          length += run;
          next_ += run;
          return;
        }
        length += 16;
        next_ += 16;
      }
#endif
      const BYTE *stop = ends.Find(next_, end_);
      size_t run = static_cast<size_t>(stop - next_);
      size_t room = static_cast<size_t>(kFieldMax - length);
      if (run > room) cut_ = true;
      memcpy(text + length, next_, run < room ? run : room);
      length += static_cast<int>(run < room ? run : room);
      next_ = stop;
      if (stop != end_) return;
      ByteStream::Span span = stream_.Take(next_);
      next_ = span.next;
      end_ = span.end;
      if (next_ == end_) return;
    }
  }

 private:
  ByteStream &stream_;
  const BYTE *next_;
  const BYTE *end_;
  bool cut_ = false;
};
