// The run parser of the markup language: runs of plain characters,
// escapes, instructions, groups, tabs and carriage returns within a line.

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "mtx.h"
#include "typemem/typemem.h"

namespace mtx {
namespace {

// Letters and digits are ASCII only, whatever the code page: they decide
// what parses, and every keyword is ASCII.
bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Widens the line's bounds by a run box at the pen.
void Widen(MtxContext &c, const float box[4]) {
  float x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  if (c.mirror) {  // the box is in the y-up world; the frame runs down
    y0 = -box[3];
    y1 = -box[1];
  }
  c.minX = fminf(c.minX, c.penX + x0);
  c.minY = fminf(c.minY, c.penY + y0);
  c.maxX = fmaxf(c.maxX, c.penX + x1);
  c.maxY = fmaxf(c.maxY, c.penY + y1);
}

// The memo's entry of the run about to be output, made when the run is
// new and there is room; null when the run cannot be recalled (no memo,
// no room, or the characters differ from those first seen at its place).
RunMemo::Entry *Recall(MtxContext &c, const char *run, size_t length) {
  const int ordinal = c.runOrdinal++;
  RunMemo *memo = c.memo;
  if (memo == nullptr) return nullptr;
  // The passes visit the runs in the order they were first entered.
  int at = memo->next < memo->count ? memo->next : 0;
  for (int tried = 0; tried < memo->count; ++tried, at = at + 1 < memo->count ? at + 1 : 0) {
    RunMemo::Entry &e = memo->entries[at];
    if (e.line != c.line || e.ordinal != ordinal) continue;
    memo->next = at + 1;
    return e.length == length && memcmp(memo->chars + e.offset, run, length) == 0 ? &e : nullptr;
  }
  if (memo->count == RunMemo::kRuns || length > RunMemo::kChars - memo->used) return nullptr;
  RunMemo::Entry &e = memo->entries[memo->count++];
  e.line = c.line;
  e.ordinal = ordinal;
  e.offset = memo->used;
  e.length = static_cast<unsigned>(length);
  e.hasBox = e.hasSize = false;
  memcpy(memo->chars + e.offset, run, length);
  memo->used += e.length;
  memo->next = memo->count;
  return &e;
}

// A run's box (4 values) or size (2): what an earlier pass kept in
// `values` when `has` says so, else the imaging system's answer, kept when
// there is a place for it (`has` not null).
bool Measure(MtxContext &c, MtxMeasureSlot slot, const char *run, bool *has, float *values, float *out, size_t n) {
  if (has && *has) {
    memcpy(out, values, n * sizeof *out);
    return true;
  }
  if (!slot(c.zdc, run, out)) return false;
  if (has) {
    memcpy(values, out, n * sizeof *out);
    *has = true;
  }
  return true;
}

// Run output by the mode flags of the pass; 0 when an imaging call fails.
bool OutputRun(MtxContext &c, char *run, size_t &length) {
  if (length == 0) return true;
  run[length] = '\0';
  RunMemo::Entry *known = Recall(c, run, length);
  length = 0;
  if (c.modes & kBoxes) {
    float box[4] = {0, 0, 0, 0};
    if (!Measure(c, c.ima.getBox, run, known ? &known->hasBox : nullptr, known ? known->box : nullptr, box, 4))
      return false;
    Widen(c, box);
  }
  if (c.modes & kDraw) {
    const float point[2] = {c.pointX + c.penX, c.mirror ? c.pointY - c.penY : c.pointY + c.penY};
    if (!c.ima.textOut(c.zdc, point, run)) return false;
  }
  if (c.modes & kAdvance) {
    float size[2] = {0, 0};
    if (!Measure(c, c.ima.getSize, run, known ? &known->hasSize : nullptr, known ? known->size : nullptr, size, 2))
      return false;
    c.penX += size[0];
    if (c.modes & kTrackX) c.largestX = fmaxf(c.largestX, c.penX);
  }
  return true;
}

// The instruction word after a backslash: 0 for an escaped character (the
// position left on it), 1 to 26 for a keyword (the position after its
// letters), or -11209.
int InstructionWord(MtxContext &c) {
  const MarkupChars &m = Lib().markup;
  const char *p = c.pos + 1;
  size_t letters = 0;
  while (IsLetter(p[letters])) ++letters;  // counted before anything is copied
  if (letters == 0) {
    char ch = *p;
    if (ch != '\0' && (ch == m.open || ch == m.close || ch == m.escape)) {
      c.pos = p;
      return 0;
    }
    c.pos = p;
    return -static_cast<int>(kMsgUnknown);
  }
  c.pos = p + letters;
  if (letters >= kKeywordSize) return -static_cast<int>(kMsgUnknown);
  char word[kKeywordSize];
  for (size_t i = 0; i < letters; ++i) word[i] = static_cast<char>(p[i] | 0x20);
  word[letters] = '\0';
  for (int k = 1; k <= kKeywords; ++k)
    if (m.keywords[k][0] != '\0' && strcmp(word, m.keywords[k]) == 0) return k;
  return -static_cast<int>(kMsgUnknown);
}

// Digits '0' to '9' only; the value saturates, so an out-of-range number
// stays out of range.
uint32_t ReadNumber(MtxContext &c) {
  uint32_t value = 0;
  for (; IsDigit(*c.pos); ++c.pos) {
    uint32_t digit = static_cast<uint32_t>(*c.pos - '0');
    value = value > (UINT32_MAX - digit) / 10 ? UINT32_MAX : value * 10 + digit;
  }
  return value;
}

// The quoted face name: cut at 31 characters; the closing quote must come
// before the end of the line.
bool ReadQuoted(MtxContext &c, char name[32]) {
  const MarkupChars &m = Lib().markup;
  if (*c.pos != m.quote) {
    ReportMarkup(c, "mtxparse", 420, kMsgQuotes);
    return false;
  }
  ++c.pos;
  size_t n = 0;
  while (*c.pos != '\0' && *c.pos != m.quote && *c.pos != m.lf) {
    if (n < 31) name[n++] = *c.pos;
    ++c.pos;
  }
  name[n] = '\0';
  if (*c.pos != m.quote) {
    ReportMarkup(c, "mtxparse", 434, kMsgQuotes);
    return false;
  }
  ++c.pos;
  return true;
}

bool InRange(MtxContext &c, uint32_t value, uint32_t low, uint32_t high) {
  if (value >= low && value <= high) return true;
  ReportMarkup(c, "mtxparse", 450, kMsgRange);
  return false;
}

void SetColorByte(MtxContext &c, uint32_t value, int shift) {
  DWORD color = c.ima.getColor(c.zdc);
  color = (color & ~(0xFFu << shift)) | (value << shift);
  c.ima.setColor(c.zdc, color);
}

const DWORD kColors[] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x7F7F7F};

// Performs instruction `number`; `run` (empty) takes the characters it
// appends. False when it fails (reported).
bool Instruction(MtxContext &c, int number, char *run, size_t &length) {
  switch (number) {
    case 1:
      c.ima.setStyle(c.zdc, static_cast<WORD>((c.ima.getStyle(c.zdc) | 0x07) & ~0x08));
      break;
    case 2:
      c.ima.setStyle(c.zdc, static_cast<WORD>(c.ima.getStyle(c.zdc) | 0x10));
      break;
    case 3:
      c.ima.setStyle(c.zdc, static_cast<WORD>(c.ima.getStyle(c.zdc) | 0x40));
      break;
    case 4:
      c.ima.setStyle(c.zdc, static_cast<WORD>(c.ima.getStyle(c.zdc) | 0x20));
      break;
    case 5:
      c.ima.setStyle(c.zdc, static_cast<WORD>((c.ima.getStyle(c.zdc) & 0xFF00) | 0x04));
      break;
    case 6: {
      uint32_t n = ReadNumber(c);
      c.ima.setHeight(c.zdc, static_cast<float>(c.ima.getHeight(c.zdc) * (n / 100.0)));
      break;
    }
    case 7:
    case 8:
    case 9: {
      uint32_t n = ReadNumber(c);
      if (!InRange(c, n, 0, 255)) return false;
      SetColorByte(c, n, (number - 7) * 8);
      break;
    }
    case 10:
    case 11: {
      uint32_t n = ReadNumber(c);
      float amount = static_cast<float>(n / 100.0 * c.ima.getHeight(c.zdc));
      c.penY += number == 10 ? -amount : amount;  // the frame runs down the page
      break;
    }
    case 12: {
      char face[32];
      if (!ReadQuoted(c, face)) return false;
      c.ima.setFace(c.zdc, face);
      c.ima.setStyle(c.zdc, static_cast<WORD>(c.ima.getStyle(c.zdc) & ~0x0700));
      c.ima.setPitchFamily(c.zdc, 0);
      break;
    }
    case 13: {
      // Code 0 is refused: a run is a terminated string.
      uint32_t n = ReadNumber(c);
      if (!InRange(c, n, 1, 255)) return false;
      run[length++] = static_cast<char>(n);
      break;
    }
    case 14:
    case 15: {
      SYSTEMTIME now{};
      GetLocalTime(&now);
      char text[16];
      if (number == 14)
        snprintf(text, sizeof text, "%02u/%02u/%02u", now.wMonth % 100u, now.wDay % 100u, now.wYear % 100u);
      else
        snprintf(text, sizeof text, "%02u:%02u:%02u", now.wHour % 100u, now.wMinute % 100u, now.wSecond % 100u);
      memcpy(run + length, text, 8);
      length += 8;
      break;
    }
    case 25:
    case 26: {
      uint32_t n = ReadNumber(c);
      if (!InRange(c, n, 1, kSavedPositions)) return false;
      float *saved = c.saved[n - 1];
      if (number == 25) {
        saved[0] = c.penX - c.originX;
        saved[1] = c.penY - c.originY;
      } else {
        c.penX = c.originX + saved[0];
        c.penY = c.originY + saved[1];
      }
      break;
    }
    default:
      if (number >= 16 && number <= 24) c.ima.setColor(c.zdc, kColors[number - 16]);
      break;
  }
  if (*c.pos != Lib().markup.space) {
    ReportMarkup(c, "mtxparse", 520, kMsgTerminator);
    return false;
  }
  ++c.pos;
  return true;
}

void Tab(MtxContext &c) {
  // A step of 0 (or worse) leaves the pen where it is.
  if (!(c.tabStep > 0) || !isfinite(c.tabStep)) return;
  double n = trunc((static_cast<double>(c.penX) - c.originX) / c.tabStep);
  c.penX = static_cast<float>(c.originX + (n + 1) * c.tabStep);
  if (c.modes & kBoxes) {
    c.minX = fminf(c.minX, c.penX);
    c.maxX = fmaxf(c.maxX, c.penX);
  }
  if (c.modes & kTrackX) c.largestX = fmaxf(c.largestX, c.penX);
}

int ParseBody(MtxContext &c, char *run) {
  const MarkupChars &m = Lib().markup;
  size_t length = 0;
  for (;;) {
    const char ch = *c.pos;
    if (ch == '\0' || ch == m.close || ch == m.lf) break;
    if (ch == m.open) {
      if (!OutputRun(c, run, length)) return kCodeRunFailed;
      if (c.depth >= kMaxGroupDepth) {
        ReportMarkup(c, "mtxparse", 610, kMsgBraces);
        return kCodeBraces;
      }
      ++c.pos;
      ++c.depth;
      int code = ParseRuns(c);
      --c.depth;
      if (code != kCodeDone) return code;
      if (*c.pos != m.close) {
        ReportMarkup(c, "mtxparse", 622, kMsgBraces);
        return kCodeBraces;
      }
      ++c.pos;
    } else if (ch == m.escape) {
      int word = InstructionWord(c);
      if (word < 0) {
        ReportMarkup(c, "mtxparse", 630, kMsgUnknown);
        return kCodeUnknown;
      }
      if (word == 0) {
        run[length++] = *c.pos++;
      } else {
        if (!OutputRun(c, run, length)) return kCodeRunFailed;
        if (!Instruction(c, word, run, length)) return kCodeInstruction;
      }
    } else if (ch == m.tab) {
      if (!OutputRun(c, run, length)) return kCodeRunFailed;
      Tab(c);
      ++c.pos;
    } else if (ch == m.cr) {
      ++c.pos;
    } else {
      run[length++] = ch;
      ++c.pos;
    }
  }
  return OutputRun(c, run, length) ? kCodeDone : kCodeRunFailed;
}

}  // namespace

int ParseRuns(MtxContext &c) {
  if (*c.pos == '\0') return kCodeDone;
  if (!c.ima.push(c.zdc)) return kCodePushFailed;
  int code;
  if (c.depth > 0) {
    // A group starts with the enclosing run output, so it takes the
    // line's buffer from its start.
    code = ParseBody(c, c.run);
  } else {
    c.line = c.pos;
    c.runOrdinal = 0;
    // No run is longer than twice the line it comes from: "\date " gives 8.
    const char lineEnd[2] = {Lib().markup.lf, '\0'};
    const size_t line = strcspn(c.pos, lineEnd);
    c.run = line < 0x7FFFFFFF ? static_cast<char *>(TypeMgrAlloc(static_cast<DWORD>(2 * line + 1))) : nullptr;
    if (c.run == nullptr) {
      ReportMarkup(c, "mtxparse", 700, kMsgNoMemory);
      code = kCodeNoMemory;
    } else {
      code = ParseBody(c, c.run);
      TypeMgrFree(c.run);
      c.run = nullptr;
    }
  }
  c.ima.pop(c.zdc);
  return code;
}

int ReportMarkup(const MtxContext &c, const char *sourceModule, int line, UINT id) {
  if (!(c.modes & kReport)) return 0;
  char message[80];
  if (LoadString(Lib().module, id, message, sizeof message) == 0) message[0] = '\0';
  size_t before = static_cast<size_t>(c.pos - c.start);
  size_t shown = before > 40 ? 40 : before;
  char text[80 + 4 + 3 + 40 + 8];
  snprintf(text, sizeof text, "%s\r\n\r\n%s%.*s<---\r\n", message, before > 40 ? "..." : "", static_cast<int>(shown),
           c.pos - shown);
  return Report(c.instance, sourceModule, line, id, text, 0x8001);
}

}  // namespace mtx
