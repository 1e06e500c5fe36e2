// The worksheet's clipboard.

#include "documents/clipboard.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <vector>

#include "cells/cells.h"
#include "cells/textstore.h"
#include "commands/dialogs.h"
#include "commands/undo.h"
#include "context.h"
#include "documents/sheetwrite.h"
#include "format/dates.h"
#include "format/numformat.h"
#include "format/utils.h"
#include "grid/redraw.h"
#include "loading/importbridge.h"
#include "place/place.h"
#include "report.h"
#include "tables.h"

namespace {

// Copies cells out as SYLK text and pastes clipboard data in through the import filters. A copy
// stores its SYLK in gKept and only promises the clipboard formats; when another program asks for
// one, ClipboardMessage has it rendered from that kept text, so later edits to the document do not
// alter what was copied. Plain text is made by parsing the same SYLK again. A paste opens the
// clipboard, picks a format that a filter reads, measures the data, logs the target block for Undo
// and then lets the filter write.
const char kModule[] = "wksclip";
constexpr size_t kTextLimit = size_t{256} << 20;  // a rendered text larger than this is refused

// The library's copy: the SYLK text of the last copy and what was rendered of it.
struct Kept {
  HGLOBAL block = nullptr;
  size_t length = 0;  // with the closing NUL
  // Each format is rendered at most once per copy; FreeKept clears both flags along with the
  // block.
  bool sylkRendered = false;
  bool textRendered = false;
} gKept;

// Resetting the whole struct also forgets the length and the rendered flags, so the next copy
// starts unrendered. Calling it with nothing kept does no harm.
void FreeKept() {
  if (gKept.block) GlobalFree(gKept.block);
  gKept = Kept{};
}

// The kept block from the text; false when it cannot be had.
bool Keep(const std::string &sylk) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sylk.size());
  if (block == nullptr) return false;
  memcpy(GlobalLock(block), sylk.data(), sylk.size());
  GlobalUnlock(block);
  // The old block goes only after the new one is filled, so a failed allocation leaves gKept as it
  // was.
  FreeKept();
  gKept.block = block;
  gKept.length = sylk.size();
  return true;
}

// A null handle announces a format without its data; Windows sends WM_RENDERFORMAT to the
// clipboard's owner when somebody wants it. SYLK comes first because formats are enumerated in the
// order they were set, and FirstAcceptedFormat takes the first that a filter reads.
void Promise() {
  SetClipboardData(CF_SYLK, nullptr);
  SetClipboardData(CF_TEXT, nullptr);
}

// The block is moveable because SetClipboardData demands that of memory handles. The caller owns
// it until the clipboard accepts it.
HGLOBAL BlockOf(const std::string &bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return nullptr;
  memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// Hands over a fresh block, never the kept one: the clipboard owns what it is given, while the
// kept SYLK may still be needed for the other format. Null when nothing is kept, the format was
// already rendered or is neither of the two, or on failure.
HGLOBAL RenderFormat(UINT format) {
  if (gKept.block == nullptr) return nullptr;
  HGLOBAL out = nullptr;
  if (format == CF_SYLK && !gKept.sylkRendered) {
    std::string copy(static_cast<const char *>(GlobalLock(gKept.block)), gKept.length);
    GlobalUnlock(gKept.block);
    out = BlockOf(copy);
    if (out) gKept.sylkRendered = true;
  } else if (format == CF_TEXT && !gKept.textRendered) {
    std::string text;
    const char *sylk = static_cast<const char *>(GlobalLock(gKept.block));
    bool ok = RenderSylkText(sylk, gKept.length, &text);
    GlobalUnlock(gKept.block);
    if (!ok) return nullptr;  // reported
    out = BlockOf(text);
    if (out) gKept.textRendered = true;
  } else {
    return nullptr;
  }
  if (out == nullptr) {
    WKS_NO_MEMORY(kModule, "RenderFormat");
    return nullptr;
  }
  return SetClipboardData(format, out) ? out : nullptr;
}

// The tests run in order of precedence: General, then Exponential, then Fixed. The currency and
// percent bits count only without the Fixed bit, so a word with both Fixed and currency gives 'F'.
// A word with none of these bits gives 'G'.
char ClipLetter(WORD format) {
  if (format & WKSF_GENERAL) return 'G';
  if (format & WKSF_EXPONENTIAL) return 'E';
  if (!(format & WKSF_FIXED)) return (format & WKSF_CURRENCY) ? '$' : (format & WKSF_PERCENT) ? '%' : 'G';
  return 'F';
}

// The bytes between the escape and its end: ESC, a byte from 0x20 to 0x2F
// and one from 0x30 to 0x3F stand for one byte.
std::string SylkUnescape(const char *p, const char *end) {
  // A doubled semicolon gives one. For the escape, the second byte carries the high four bits and
  // the third the low four: ESC 0x2E 0x34 becomes 0xE4. An incomplete or out-of-range sequence is
  // copied as it stands.
  std::string out;
  while (p < end) {
    if (*p == ';' && p + 1 < end && p[1] == ';') {
      out += ';';
      p += 2;
    } else if (*p == '\x1B' && end - p >= 3 && p[1] >= 0x20 && p[1] <= 0x2F && p[2] >= 0x30 && p[2] <= 0x3F) {
      out += static_cast<char>(((p[1] - 0x20) << 4) | (p[2] - 0x30));
      p += 3;
    } else {
      out += *p++;
    }
  }
  return out;
}

// One parsed C or F record. SYLK counts rows and columns from 1, the fields here from 0; -1 marks
// a position the record did not give, for which RenderSylkText carries on from the previous one.
struct Record {
  char type = 0;
  LONG x = -1, y = -1;  // position, from 0
  LONG c = -1;          // an F record's column, from 0
  bool hasValue = false, isText = false;
  double number = 0;
  std::string text;
  char letter = 0, align = 0;
  int digits = 0;
  bool thousands = false;
};

// Without any digit the result is 0, which the callers' minus 1 turns into the -1 of a missing
// position.
LONG NumberAt(const char *p, const char *end) {
  int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9' && v < 0x7FFFFFFF) v = v * 10 + (*p++ - '0');
  return static_cast<LONG>(v);
}

// Walks the fields of one line: a semicolon, a letter, then the value up to the next semicolon.
// The same letter can mean different things in the two record types, K being the value in a C
// record and the thousands separator in an F record. The line must not be empty, as its first byte
// is read unchecked.
Record ParseRecord(const char *line, const char *end) {
  Record r;
  r.type = *line;
  const char *p = line + 1;
  while (p < end) {
    if (*p != ';') {
      ++p;
      continue;
    }
    ++p;
    if (p >= end) break;
    char field = *p++;
    const char *stop = p;
    while (stop < end && *stop != ';') ++stop;
    if (r.type == 'C') {
      if (field == 'X') r.x = NumberAt(p, stop) - 1;
      if (field == 'Y') r.y = NumberAt(p, stop) - 1;
      if (field == 'K') {
        r.hasValue = true;
        if (p < end && *p == '"') {
          // A text runs to the end of the line, less its closing quote.
          const char *last = end;
          if (last > p + 1 && last[-1] == '"') --last;
          r.isText = true;
          r.text = SylkUnescape(p + 1, last);
          // The text has consumed the rest of the line. Splitting on semicolons would cut it at a
          // doubled one.
          break;
        }
        std::string digits(p, stop);
        ParseDouble(digits.c_str(), &r.number);
      }
    } else {
      // A width field ends the parsing; in a record that starts with it, c stays -1, so no column
      // format changes.
      if (field == 'W') break;
      if (field == 'C') r.c = NumberAt(p, stop) - 1;
      if (field == 'X') r.x = NumberAt(p, stop) - 1;
      if (field == 'Y') r.y = NumberAt(p, stop) - 1;
      if (field == 'K') r.thousands = true;
      if (field == 'F' && p < stop) {
        // The value is a letter, digits and an alignment letter: "$2G" gives letter '$', 2 digits
        // and align 'G', which FormatFrom turns into no alignment bit.
        r.letter = *p;
        const char *q = p + 1;
        r.digits = 0;
        while (q < stop && *q >= '0' && *q <= '9') r.digits = r.digits * 10 + (*q++ - '0');
        r.align = q < stop ? *q : 0;
      }
    }
    p = stop;
  }
  return r;
}

// The reverse of ClipLetter for an F record. Digits are capped at 9, because ClipboardSylk writes
// the low four bits of the format word and these can reach 15. An unknown or missing letter ends
// up as General.
WORD FormatFrom(const Record &r) {
  WORD word = 0;
  switch (r.letter) {
    case '$':
      word = WKSF_CURRENCY;
      break;
    case '%':  // the text shows a percent column as Fixed, without its sign
    case 'F':
      word = WKSF_FIXED;
      break;
    case 'E':
      word = WKSF_EXPONENTIAL;
      break;
    case 'G':
      word = WKSF_GENERAL;
      break;
  }
  word |= static_cast<WORD>(std::min(r.digits, 9));
  if (r.align == 'C') word |= WKSF_CENTER;
  if (r.align == 'R') word |= WKSF_RIGHT;
  if (r.thousands) word |= WKSF_THOUSANDS;
  if (!(word & (WKSF_FIXED | WKSF_EXPONENTIAL | WKSF_GENERAL | WKSF_PERCENT | WKSF_CURRENCY))) word |= WKSF_GENERAL;
  return word;
}

// The lines of the text, each without its line end.
std::vector<std::pair<const char *, const char *>> Lines(const char *text, size_t length) {
  std::vector<std::pair<const char *, const char *>> lines;
  // The kept length counts the closing NUL; strnlen stops before it, so it never becomes part of a
  // line.
  const char *p = text, *end = text + strnlen(text, length);
  while (p < end) {
    const char *e = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char *lineEnd = e ? e : end;
    const char *trimmed = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
    lines.emplace_back(p, trimmed);
    p = e ? e + 1 : end;
  }
  return lines;
}

// The clipboard's format name for matching the filters' lists.
std::string FormatName(UINT format) {
  char name[128];
  // Predefined formats have no registered name, so the call returns 0 for them and the two that
  // matter here are named by hand.
  if (GetClipboardFormatName(format, name, sizeof name) > 0) return name;
  if (format == CF_TEXT) return "Text";
  if (format == CF_SYLK) return "Sylk";
  return "???";
}

// Carries the filter list into the choice and the result out of it. FirstAcceptedFormat or the
// Paste Special dialog fills in the filter's index and the format; filter stays -1 until one
// matches.
struct PasteChoice {
  const WsiFilterEntry *list;
  int count;
  int filter = -1;
  UINT format = 0;
};

// The first format of the clipboard that a filter reads.
bool FirstAcceptedFormat(PasteChoice &choice) {
  // Enumeration needs the clipboard open, which PasteFromClipboard sees to, and yields 0 at the
  // end.
  for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) {
    int filter = FindFilterForClipFormat(FormatName(f).c_str(), choice.list, choice.count);
    if (filter >= 0) {
      choice.filter = filter;
      choice.format = f;
      return true;
    }
  }
  return false;
}

// Lists the clipboard formats that some filter reads and stores the chosen one in the PasteChoice
// passed as lParam. It ends with 1 for a choice and 0 for Cancel or an empty list. The clipboard
// must stay open while it runs.
INT_PTR CALLBACK PasteSpecialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  constexpr int kList = 101;
  if (message == WM_INITDIALOG) {
    auto *choice = reinterpret_cast<PasteChoice *>(lParam);
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    int added = 0;
    for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) {
      std::string name = FormatName(f);
      if (FindFilterForClipFormat(name.c_str(), choice->list, choice->count) < 0) continue;
      LRESULT at = SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      // The format number travels with its item, at the index the list box returned, so the lookup
      // holds even if the list sorts its names.
      SendDlgItemMessage(dialog, kList, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(f));
      ++added;
    }
    if (added == 0) {
      WKS_REPORT(kModule, ZRMSG_FAILURE, kIdClipboardGone);
      EndDialog(dialog, 0);
      return FALSE;
    }
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 0, 0);
    PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto *choice = reinterpret_cast<PasteChoice *>(GetWindowLongPtr(dialog, DWLP_USER));
  int id = LOWORD(wParam);
  if (id == IDOK || (id == kList && HIWORD(wParam) == LBN_DBLCLK)) {
    LRESULT sel = SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0);
    if (sel < 0 || choice == nullptr) return TRUE;
    char name[128] = "";
    // A name that would not fit with its NUL is left empty; the filter lookup then gives -1 and
    // the caller does not paste.
    if (SendDlgItemMessage(dialog, kList, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0) < LRESULT{sizeof name})
      SendDlgItemMessage(dialog, kList, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name));
    choice->format = static_cast<UINT>(SendDlgItemMessage(dialog, kList, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
    choice->filter = FindFilterForClipFormat(name, choice->list, choice->count);
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void FreeKeptBlock() { FreeKept(); }

int CanPaste() { return IsClipboardFormatAvailable(CF_SYLK) || IsClipboardFormatAvailable(CF_TEXT) ? 1 : 0; }

// WM_RENDERFORMAT arrives while the requesting program has the clipboard open, so it is not opened
// here. WM_RENDERALLFORMATS comes when the owner is about to go away, and there the handler must
// open and close it itself. Formats rendered earlier are skipped by their flags.
int ClipboardMessage(HWND window, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_RENDERFORMAT:
      RenderFormat(static_cast<UINT>(wParam));
      break;
    case WM_RENDERALLFORMATS:
      if (OpenClipboard(window)) {
        RenderFormat(CF_SYLK);
        RenderFormat(CF_TEXT);
        CloseClipboard();
      }
      break;
    case WM_DESTROYCLIPBOARD:
      FreeKept();
      break;
  }
  return 1;
}

// Builds the header, the bounds, the column widths, one format record per column, then the cells
// and the end record. Formats must precede the cells, since RenderSylkText applies them to the
// numbers that follow. With `empty` set the block is not read and just the header and end remain.
// The closing NUL is part of the returned size.
std::string ClipboardSylk(const WksDoc *doc, const CellRect &b, bool empty) {
  std::string s = "ID;PWKS\r\n";
  if (!empty) {
    s += SylkBounds(b.firstColumn, b.firstRow, b.lastColumn, b.lastRow);
    char text[64];
    s += SylkWidthRuns(doc, b.firstColumn, b.lastColumn);
    for (LONG c = b.firstColumn; c <= b.lastColumn; ++c) {
      WORD f = doc->columns[c].format;
      // The third column (c = 2) with a currency format of 2 digits gives "F;F$2G;C3".
      snprintf(text, sizeof text, "F;F%c%dG;C%ld\r\n", ClipLetter(f), f & 0x0F, static_cast<long>(c + 1));
      s += text;
    }
    LONG previousRow = -1;
    ForEachCellByRow(doc, b.firstColumn, b.firstRow, b.lastColumn, b.lastRow,
                     [&](LONG row, LONG column, uint8_t kind, uint32_t v) {
                       s += 'C';
                       // The row is written only when it changes: cells at row 4, columns 1 and 3,
                       // give "C;Y5;X2;K..." and then "C;X4;K...". Starting at -1 makes the first
                       // cell name its row.
                       if (row != previousRow) {
                         snprintf(text, sizeof text, ";Y%ld", static_cast<long>(row + 1));
                         s += text;
                         previousRow = row;
                       }
                       snprintf(text, sizeof text, ";X%ld;K", static_cast<long>(column + 1));
                       s += text;
                       if (kind & kCellNumber) {
                         float f;
                         // The 32-bit cell value holds either the bits of a float or a key into
                         // the document's text store; kind tells which.
                         memcpy(&f, &v, sizeof f);
                         s += SheetNumberText(f);
                       } else {
                         const char *t = TextGet(doc->texts, v);
                         s += '"' + SylkEscape(t ? t : "") + '"';
                       }
                       s += "\r\n";
                       // If this ever returns false, the 4 bytes added after the walk take the
                       // size past kClipboardLimit, so CopyToClipboard refuses the text instead of
                       // keeping a cut one.
                       return s.size() < kClipboardLimit;
                     });
  }
  s += "E\r\n";
  s.push_back('\0');
  return s;
}

// Turns SYLK into lines with tabs between columns, starting at the block's top left corner.
// Position only moves forward, so the records must come by rows and, within a row, by columns, as
// both copy functions write them. On failure `text` is left untouched and the reason has been
// reported.
bool RenderSylkText(const char *sylk, size_t length, std::string *text) {
  if (length < 2 || sylk[0] != 'I' || sylk[1] != 'D') {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdIncompatibleClip);
    return false;
  }
  ResetDateState();
  auto lines = Lines(sylk, length);
  // The bounds: the B record's, else those of the cell records.
  LONG r1 = 0, c1 = 0;
  bool bounded = false;
  for (auto [p, e] : lines) {
    if (*p != 'B') continue;
    const char *d = static_cast<const char *>(memchr(p, 'D', static_cast<size_t>(e - p)));
    if (d == nullptr) continue;
    long v[4] = {};
    std::string fields(d + 1, e);
    // All four numbers must be there, but only the first two, top row and left column, are used.
    // They are taken as they stand, without the minus 1 of the X and Y fields.
    if (sscanf(fields.c_str(), "%ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3]) == 4) {
      r1 = static_cast<LONG>(v[0]);
      c1 = static_cast<LONG>(v[1]);
      bounded = true;
      break;
    }
  }
  if (!bounded) {
    // CopyValuesToClipboard writes no B record, so its text takes this way. The start value is
    // high so that the first cell lowers it; row and column carry over between records as in the
    // main pass.
    r1 = c1 = 32767;
    LONG row = 0, column = 0;
    for (size_t i = 1; i < lines.size() && *lines[i].first != 'E'; ++i) {
      if (*lines[i].first != 'C') continue;
      Record r = ParseRecord(lines[i].first, lines[i].second);
      if (r.y >= 0) row = r.y;
      if (r.x >= 0) column = r.x;
      r1 = std::min(r1, row);
      c1 = std::min(c1, column);
    }
  }
  WORD formats[WKS_COLUMNS];
  // Columns without a format record use the default format.
  std::fill(std::begin(formats), std::end(formats), static_cast<WORD>(WKSF_DEFAULT));
  LONG row = r1, column = c1;
  std::string out;
  for (size_t i = 1; i < lines.size(); ++i) {
    auto [p, e] = lines[i];
    if (p < e && *p == 'E') break;
    if (p == e || (*p != 'C' && *p != 'F')) continue;
    Record r = ParseRecord(p, e);
    LONG recordRow = r.y >= 0 ? r.y : row, recordColumn = r.x >= 0 ? r.x : column;
    if (recordRow > row) {
      // Checked before growing, because a single record with a huge row number could otherwise ask
      // for an enormous run of line ends.
      if (out.size() + 2 * size_t(recordRow - row) > kTextLimit) {
        WKS_NO_MEMORY(kModule, "RenderFormat");
        return false;
      }
      // Two bytes for each row passed: going from row 2 to row 5 adds three line ends, 6 bytes.
      // The new line starts again at the left column.
      out.append(2 * size_t(recordRow - row), '\0');
      for (size_t k = out.size() - 2 * size_t(recordRow - row); k < out.size(); k += 2) {
        out[k] = '\r';
        out[k + 1] = '\n';
      }
      row = recordRow;
      column = c1;
    }
    if (recordColumn > column) {
      // The column is not advanced by writing a cell, so the gap is the plain difference: with the
      // left edge at column 1, a cell in column 3 gets two tabs and empty cells between stay empty
      // fields.
      out.append(size_t(recordColumn - column), '\t');
      column = recordColumn;
    }
    if (r.type == 'F') {
      if (r.c >= 0 && r.c < WKS_COLUMNS) formats[r.c] = FormatFrom(r);
    } else if (r.hasValue) {
      if (r.isText)
        out += r.text;
      else
        out += FormatNumberText(formats[recordColumn >= 0 && recordColumn < WKS_COLUMNS ? recordColumn : 0], r.number);
    }
  }
  out += "\r\n";
  out.push_back('\0');
  *text = std::move(out);
  return true;
}

// Puts the single marked block on the clipboard. Keep has to follow EmptyClipboard: when this
// program already owned the clipboard, emptying it sends WM_DESTROYCLIPBOARD, which frees whatever
// is kept at that moment.
int CopyToClipboard(WksWnd *wnd, WksDoc *doc) {
  if (wnd->markCount < 1) return 0;  // the menu's enabling is no guard: keys bypass it
  if (wnd->markCount > 1) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdMultipleBlocks);
    return 0;
  }
  if (!OpenClipboard(wnd->window)) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdClipboardBusy);
    return 0;
  }
  EmptyClipboard();  // the old owner frees the kept block first
  FreeKept();
  ShowWaitCursor(wnd->window, TRUE);
  CellRect block;
  bool empty = !Clamped(doc, wnd->marks[0], &block);
  std::string sylk = ClipboardSylk(doc, block, empty);
  int result = 0;
  if (sylk.size() > kClipboardLimit) {
    ShowWaitCursor(wnd->window, FALSE);
    WKS_REPORT(kModule, ZRMSG_FAILURE, 0, "Block larger than 64k bytes!\r\nCannot be copied to clipboard!");
  } else if (!Keep(sylk)) {
    ShowWaitCursor(wnd->window, FALSE);
    WKS_NO_MEMORY(kModule, "CopyToClipboard");
  } else {
    Promise();
    result = 1;
    ShowWaitCursor(wnd->window, FALSE);
  }
  CloseClipboard();
  return result;
}

// Copies a list of numbers with optional labels as SYLK, values in the first column and labels in
// the second. Entries not present are left out and the rest close up: with present 1, 0, 1, the
// third value and its label land in row 2.
int CopyValuesToClipboard(HWND window, const double *values, const BOOL *present, const char *const *labels, int count,
                          WksDoc *doc) {
  (void)doc;
  if (!OpenClipboard(window)) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdClipboardBusy);
    return 0;
  }
  // Tested before EmptyClipboard, so a call with nothing to copy leaves the clipboard's contents
  // alone.
  if (count < 1 || values == nullptr || present == nullptr) {
    CloseClipboard();
    return 0;
  }
  EmptyClipboard();
  FreeKept();
  std::string s = "ID\r\n";
  char text[64];
  long row = 0;
  for (int i = 0; i < count; ++i) {
    if (!present[i]) continue;
    ++row;
    double v = values[i];
    // Values beyond the range of a 32-bit float, and NaN, which is unequal to itself, go out as
    // the text OVERFLOW.
    if (v > 3.4028234663852886e38 || v < -3.4028234663852886e38 || v != v) {
      snprintf(text, sizeof text, "C;Y%ld;X1;K\"OVERFLOW\"\r\n", row);
      s += text;
    } else {
      snprintf(text, sizeof text, "C;Y%ld;X1;K", row);
      s += text;
      s += FormatNumberText(WKSF_DEFAULT, v) + "\r\n";
    }
    if (labels && labels[i]) {
      snprintf(text, sizeof text, "C;Y%ld;X2;K\"", row);
      s += text + SylkEscape(labels[i]) + "\"\r\n";
    }
  }
  s += "E\r\n";
  s.push_back('\0');
  int result = 0;
  if (s.size() > kClipboardLimit) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, 0, "Block larger than 64k bytes!\r\nCannot be copied to clipboard!");
  } else if (!Keep(s)) {
    WKS_NO_MEMORY(kModule, "CopyValuesToClipboard");
  } else {
    Promise();
    result = 1;
  }
  CloseClipboard();
  return result;
}

// Matches when the name occurs anywhere in a filter's format list, ignoring case; the first such
// filter wins. An empty name is turned away because it would be found in any list.
int FindFilterForClipFormat(const char *name, const WsiFilterEntry *list, int count) {
  if (name == nullptr || *name == '\0') return -1;
  for (int i = 0; i < count; ++i)
    if (strcasestr(list[i].clipFormats, name)) return i;
  return -1;
}

// Pastes at the active cell, with the format picked by the user when `special` is set and
// otherwise the first readable one. The clipboard stays open until the filter is done, as the data
// handle belongs to the clipboard and is valid only that long.
int PasteFromClipboard(WksWnd *wnd, bool special) {
  WksDoc *doc = wnd->doc;
  if (!IsLiveDoc(doc) || doc->instance == nullptr) return 0;
  auto *loader = static_cast<WsiLoader *>(doc->instance->loader);
  if (!OpenClipboard(wnd->window)) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdClipboardBusy);
    return 0;
  }
  int result = 0;
  FilterList list;
  list.entries.reset(static_cast<WsiFilterEntry *>(LocalAlloc(LPTR, kMaxFilters * sizeof(WsiFilterEntry))));
  if (!list.entries) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdOutOfGlobal);
  } else if ((list.count = loader ? ReadFilterList(loader, kIdFilterSection, list.entries.get()) : 0) == 0) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdNoFilters);
  } else {
    PasteChoice choice{list.entries.get(), list.count};
    bool chosen = false;
    if (special) {
      HWND owner = doc->instance->mainWindow ? doc->instance->mainWindow : wnd->window;
      chosen = RunDialogParam(gWks.module, owner, kPasteSpecialDialog, PasteSpecialDlgProc,
                              reinterpret_cast<LPARAM>(&choice)) == 1 &&
               choice.filter >= 0;
    } else {
      chosen = FirstAcceptedFormat(choice);
      if (!chosen) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdClipboardGone);
    }
    HANDLE data = chosen ? GetClipboardData(choice.format) : nullptr;
    if (chosen && data == nullptr) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdClipboardGone);
    if (data) {
      DWORD size = static_cast<DWORD>(GlobalSize(data));
      const void *bytes = GlobalLock(data);
      const char *library = list.entries[choice.filter].library;
      HWND owner = doc->instance->mainWindow ? doc->instance->mainWindow : wnd->window;
      int64_t e[4];
      if (MeasureThroughFilter(owner, library, bytes, size, e, doc) == 1 && e[2] >= e[0] && e[1] <= e[3]) {
        // The data's first used cell lands on the active cell; only its block changes.
        int64_t row = int64_t{wnd->activeRow} - e[1], column = int64_t{wnd->activeColumn} - e[0];
        CellRect target = {static_cast<LONG>(std::max<int64_t>(0, column + e[0])),
                           static_cast<LONG>(std::max<int64_t>(0, row + e[1])),
                           static_cast<LONG>(std::min<int64_t>(WKS_COLUMNS - 1, column + e[2])),
                           static_cast<LONG>(std::min<int64_t>(WKS_LASTROW, row + e[3]))};
        // The undo calls take no document and work on the current one, so the target must be
        // current until the paste is over.
        DocContext current(doc);
        // Paste is undoable: the target block is logged before the filter
        // writes over it. This is the chosen behaviour.
        const bool begun = BeginUndo(kUndoPaste, 1) != 0;
        bool logged = begun && LogBlock(&target, 0, nullptr);
        // A log that was begun is ended even if LogBlock failed. Unless both succeeded the log is
        // dropped, and the user decides whether to paste without undo.
        if (begun) logged = EndUndo() && logged;
        if (!logged) DropUndo();
        if (logged || (WksSetReportSource(kModule, __LINE__), wksReportMessage(ZRMSG_QUESTION, kIdUndoDisabled)))
          result = PasteThroughFilter(owner, library, bytes, size, row, column, doc, special, &target);
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  // Checked again, since the dialog and the filter have run since the first test.
  if (IsLiveDoc(doc)) {
    CellRect all = {-1, -1, WKS_COLUMNS - 1, WKS_LASTROW};
    RedrawDocument(doc, &all, false, true);
  }
  return result;
}
