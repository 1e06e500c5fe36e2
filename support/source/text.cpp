// The text source: characters and lines from a C stream over a file, or
// from a memory block, which ends at its first zero or 0x1A byte.

#include "source/source.h"

int OpenTextSource(Source &source, const char *mode) {
  if (IsMemorySource(source)) {
    source.size = source.blockSize;
    source.position = 0;
    return 1;
  }
  if (!OpenSource(source, OF_READ)) return 0;
  CloseSource(source);
  source.stream = zr_fopen(source.path, mode);
  return source.stream != nullptr;
}

int CloseTextSource(Source &source) {
  if (IsMemorySource(source)) return 0;
  if (source.stream == nullptr) return -1;  // never opened, or closed already
  int result = fclose(source.stream);
  source.stream = nullptr;
  return result;
}

int SeekTextSource(Source &source, DWORD position) {
  if (IsMemorySource(source)) {
    if (position > source.size) return 0;
  } else if (source.stream == nullptr || position > 0x7FFFFFFF ||
             fseek(source.stream, static_cast<long>(position), SEEK_SET) != 0) {
    return 0;
  }
  source.position = position;
  return 1;
}

int NextSourceChar(Source &source) {
  if (IsMemorySource(source)) {
    if (source.position >= source.size) return -1;
    BYTE c = source.block[source.position];
    if (c == 0x00 || c == 0x1A) return -1;
    ++source.position;
    return c;
  }
  if (source.stream == nullptr) return -1;
  // The stream is the import's own and the libraries are single-threaded:
  // no lock a character.
  int c = getc_unlocked(source.stream);
  if (c == EOF) return -1;
  ++source.position;
  return c;
}

int ReadSourceLine(Source &source, char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  if (!IsMemorySource(source) && source.stream == nullptr) {
    buffer[0] = '\0';
    return -1;
  }
  int n = 0;
  while (n < size - 1) {
    int c = NextSourceChar(source);
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  // A read error is reported as soon as it happens: the part of a line
  // read before it would look like a line of the wrong format.
  if (!IsMemorySource(source) && ferror(source.stream)) return -1;
  return n;
}
