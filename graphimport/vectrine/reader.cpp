// Reading the commands of a plot file in either variant.
//
// Binary: "102758", a header to offset 256, then opcodes and their
// operands (little-endian 32-bit floats, single bytes for counts and pen
// numbers). Text: one command a line, fields separated by blanks, commas,
// tabs and line breaks, named by the first two letters of the first field.

#include <ctype.h>
#include <math.h>
#include <string.h>

#include "vectrine.h"

namespace vct {
namespace {

constexpr char kSignature[] = "102758";
constexpr DWORD kHeaderBytes = 256;
constexpr int kLineChars = 254;  // read of a line; the rest of a longer one is skipped

bool IsSeparator(char ch) { return ch == ' ' || ch == ',' || ch == '\t' || ch == '\r' || ch == '\n'; }

// ---- Binary -------------------------------------------------------------------------

// At least `need` bytes ahead in the buffer, unless the source ends first.
bool Ensure(Source &source, Reader &r, DWORD need) {
  if (r.fill - r.at >= need) return true;
  memmove(r.buffer, r.buffer + r.at, r.fill - r.at);
  r.base += r.at;
  r.fill -= r.at;
  r.at = 0;
  while (r.fill < need) {
    LONG n = ReadSource(source, r.buffer + r.fill, static_cast<DWORD>(sizeof r.buffer) - r.fill);
    if (n <= 0) return false;
    r.fill += static_cast<DWORD>(n);
  }
  return true;
}

double Float(const BYTE *p) {
  DWORD bits = static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
               static_cast<DWORD>(p[3]) << 24;
  float v;
  memcpy(&v, &bits, sizeof v);
  return static_cast<double>(v);
}

// The operands of the binary opcodes: floats, then a counted text or a byte.
struct Shape {
  int floats;
  bool counted;  // a length byte and that many bytes
  bool byte;     // one byte (pen number, or ignored)
};

const Shape kShapes[] = {
    {},
    {2, false, false},
    {2, false, false},
    {2, false, false},
    {4, true, false},
    {2, false, false},
    {0, true, false},
    {0, false, true},
    {0, false, true},
};

int ReadBinary(Source &source, Reader &r, Command &cmd) {
  if (!Ensure(source, r, 1)) return r.fill == r.at ? 0 : ZRIE_FORMAT;
  cmd.start = r.base + r.at;
  BYTE op = r.buffer[r.at];
  if (op < 1 || op > 8) return ZRIE_FORMAT;
  const Shape &shape = kShapes[op];
  DWORD fixed = 1 + 4u * static_cast<DWORD>(shape.floats) + (shape.counted || shape.byte ? 1 : 0);
  if (!Ensure(source, r, fixed)) return ZRIE_FORMAT;
  const BYTE *p = r.buffer + r.at + 1;
  cmd.op = static_cast<Op>(op);
  for (int i = 0; i < shape.floats; ++i, p += 4) {
    cmd.v[i] = Float(p);
    if (!isfinite(cmd.v[i])) return ZRIE_FORMAT;
  }
  DWORD length = fixed;
  cmd.text[0] = '\0';
  if (shape.byte) cmd.pen = *p;
  if (shape.counted) {
    DWORD n = *p;
    if (!Ensure(source, r, fixed + n)) return ZRIE_FORMAT;
    memcpy(cmd.text, r.buffer + r.at + fixed, n);
    cmd.text[n] = '\0';
    length += n;
  }
  r.at += length;
  cmd.end = r.base + r.at;
  return 1;
}

// ---- Text ---------------------------------------------------------------------------

// The quoted text from the first ' or " at or after `from`: to the next
// single occurrence of the same character, a doubled one standing for
// itself; an unclosed quote runs to the end of the line.
void Quoted(const char *from, char *out) {
  const char *q = from;
  while (*q && *q != '\'' && *q != '"') ++q;
  int n = 0;
  if (*q) {
    char quote = *q++;
    for (; *q && *q != '\r' && *q != '\n'; ++q) {
      if (*q == quote) {
        if (q[1] != quote) break;
        ++q;
      }
      if (n < kNameMax) out[n++] = *q;
    }
  }
  out[n] = '\0';
}

// The next field at or after `*at`: its start and length; false at the end.
bool NextField(const char **at, const char **start, size_t *length) {
  const char *s = *at;
  while (*s && IsSeparator(*s)) ++s;
  if (*s == '\0') return false;
  const char *e = s;
  while (*e && !IsSeparator(*e)) ++e;
  *start = s;
  *length = static_cast<size_t>(e - s);
  *at = e;
  return true;
}

bool Operand(const char **at, double *value, bool integer) {
  const char *start;
  size_t length;
  if (!NextField(at, &start, &length)) return false;
  char field[kNumberTextMax + 2];
  if (length >= sizeof field) length = sizeof field - 1;
  memcpy(field, start, length);
  field[length] = '\0';
  *value = integer ? ParseInt(field) : ParseDouble(field);
  return isfinite(*value);
}

struct TextCommand {
  char name[3];
  Op op;
  int numbers;
  bool integer;
  bool quoted;
};

const TextCommand kTextCommands[] = {
    {"MA", Op::kMA, 2, false, false}, {"MR", Op::kMR, 2, false, false}, {"PA", Op::kPA, 2, false, false},
    {"PR", Op::kPR, 2, false, false}, {"PI", Op::kPI, 2, false, false}, {"RO", Op::kRO, 1, false, false},
    {"SC", Op::kSC, 2, false, false}, {"TR", Op::kTR, 2, false, false}, {"SP", Op::kSP, 1, true, false},
    {"SS", Op::kSS, 0, false, true},  {"PS", Op::kPS, 4, false, true},  {"FL", Op::kFL, 1, true, false},
};

}  // namespace

int ParseTextLine(const char *line, Command &cmd) {
  const char *at = line, *start;
  size_t length;
  if (!NextField(&at, &start, &length) || length < 2) return ZRIE_FORMAT;
  char name[3] = {static_cast<char>(toupper(static_cast<unsigned char>(start[0]))),
                  static_cast<char>(toupper(static_cast<unsigned char>(start[1]))), '\0'};
  for (const TextCommand &t : kTextCommands) {
    if (strcmp(t.name, name) != 0) continue;
    cmd.op = t.op;
    for (int i = 0; i < t.numbers; ++i)
      if (!Operand(&at, &cmd.v[i], t.integer)) return ZRIE_FORMAT;
    if (t.integer) cmd.pen = static_cast<int>(cmd.v[0]);
    cmd.text[0] = '\0';
    if (t.quoted) Quoted(at, cmd.text);
    return 1;
  }
  return ZRIE_FORMAT;
}

int OpenPlot(ZriImportContext &c) {
  Reader &r = FieldsOf(c).reader;
  r.open = false;
  r.ended = false;
  r.held = false;
  r.error = 0;
  r.fill = r.at = r.base = r.position = 0;
  if (!OpenSource(c.source, OF_READ)) return 0;
  char head[6];
  LONG n = ReadSource(c.source, head, sizeof head);
  r.binary = n == 6 && memcmp(head, kSignature, 6) == 0;
  if (r.binary) {
    if (c.source.size < kHeaderBytes || !SeekSource(c.source, kHeaderBytes)) {
      CloseSource(c.source);
      return ZRIE_FORMAT;
    }
    r.base = r.position = kHeaderBytes;
    r.open = true;
    return 1;
  }
  CloseSource(c.source);
  if (!OpenTextSource(c.source, "rb")) return 0;
  r.open = true;
  return 1;
}

void ClosePlot(ZriImportContext &c) {
  Reader &r = FieldsOf(c).reader;
  if (!r.open) return;
  r.open = false;
  if (r.binary)
    CloseSource(c.source);
  else
    CloseTextSource(c.source);
}

void PutBack(ZriImportContext &c, const Command &cmd) {
  Fields &f = FieldsOf(c);
  f.reader.held = true;
  f.reader.heldCommand = cmd;
  f.reader.position = cmd.start;
  if (!f.reader.binary) --f.st.line;
}

int ReadCommand(ZriImportContext &c, Command &cmd) {
  Fields &f = FieldsOf(c);
  Reader &r = f.reader;
  if (r.held) {
    r.held = false;
    cmd = r.heldCommand;
    r.position = cmd.end;
    if (!r.binary) ++f.st.line;
    return 1;
  }
  if (r.ended) return 0;
  if (r.binary) {
    int result = ReadBinary(c.source, r, cmd);
    if (result == 1) r.position = cmd.end;
    if (result == 0) r.ended = true;
    return result;
  }
  DWORD start = c.source.position;
  int n = ReadSourceLine(c.source, r.line, kLineChars + 1);
  if (n < 0) return ZRIE_FORMAT;
  ++f.st.line;
  if (n == 0 || n <= 2 || r.line[0] == 0x1A) {
    r.ended = true;
    return 0;
  }
  // The rest of a longer line is skipped: never read as a command.
  if (n == kLineChars && r.line[n - 1] != '\n') {
    char rest[kLineRoom];
    int m;
    do m = ReadSourceLine(c.source, rest, sizeof rest);
    while (m > 0 && rest[m - 1] != '\n');
    if (m < 0) return ZRIE_FORMAT;
  }
  // A zero byte inside a file's line ends what the line holds.
  int result = ParseTextLine(r.line, cmd);
  cmd.start = start;
  cmd.end = c.source.position;
  r.position = cmd.end;
  return result;
}

}  // namespace vct
