// zrhost grid: a document filled as zrhost sheet fills it, shown in a
// worksheet window of zrhost's own frame and MDI client; a script of keys,
// typed text, clicks, holds and column-edge drags is played through the
// scripted user; the window is saved as PNG and the used range printed.
//
// The script: words separated by blanks.
//   Enter Tab Esc Up Down Left Right PgUp PgDn Home End Del F2 Bksp Space
//                      a key; S- and C- before it add Shift and Ctrl
//   type:TEXT          types TEXT ('_' for a blank)
//   click:C3           clicks cell C3 (S-click: and C-click: with Shift, Ctrl)
//   hold:B2-D4         presses on B2, holds it 200 ms, moves to D4, releases
//   edge:A=12          drags column A's right edge to 12 characters
//   transform:C=A*2@1-20
//                      Transform with the formula ('_' for a blank) over
//                      rows 1 to 20 (@... left out: the rows proposed)
//   sort:B,-C@2-9      Sort by B ascending, then C descending ('-'), over
//                      rows 2 to 9 (or the rows proposed); one key or two
//   stats              Statistics of the marks: prints the six results
//   undo               Undo (and Redo, the second time)
//   past:B2-down5      presses on B2, holds it 200 ms, drags past the window's
//                      bottom (up, down, left or right) and holds it there
//                      for 5 steps of the clock (a row or column each), releases

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "host.h"
#include "sheetdoc.h"
#include "win/test.h"
#include "wks.h"
#include "wkslib.h"

namespace zrhost {
namespace {

const char kJob[] = "grid";

LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(w, message, wParam, lParam);
}

void Pump() {
  MSG msg;
  for (int i = 0; i < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// A position worked out in 64 bits, as far as a mouse message carries one
// (16 bits each way): a cell far down the sheet is a point far past the
// window's edge.
int MousePosition(int64_t at) { return static_cast<int>(std::clamp<int64_t>(at, INT16_MIN, INT16_MAX)); }

// Pixel positions of cells in a window at A1 with default widths, from the
// system font as the worksheet measures it.
struct Geometry {
  int h = 1, cw = 1, edge0 = 0;
  int X(long column) const { return MousePosition(edge0 + int64_t{column} * 10 * cw + 5 * cw); }
  int Y(long row) const { return MousePosition(h + (int64_t{row} + 1) * h + h / 2); }
  int Edge(long column) const { return MousePosition(edge0 + (int64_t{column} + 1) * 10 * cw); }
};

// "C3": column 2, row 2; false for anything else. A row past the sheet's
// last is its last.
bool ParseCell(const std::string &text, long *column, long *row) {
  size_t i = 0;
  long c = 0;
  while (i < text.size() && isalpha(static_cast<unsigned char>(text[i])) && i < 2)
    c = c * 26 + (toupper(static_cast<unsigned char>(text[i++])) - 'A' + 1);
  if (i == 0 || i == text.size() || c > 256) return false;
  char *end = nullptr;
  long long r = strtoll(text.c_str() + i, &end, 10);
  if (*end != '\0' || r < 1) return false;
  *column = c - 1;
  *row = static_cast<long>(std::min<long long>(r, WKS_LASTROW + 1LL) - 1);
  return true;
}

UINT KeyOf(const std::string &name) {
  static const struct {
    const char *name;
    UINT vk;
  } kKeys[] = {{"Enter", VK_RETURN}, {"Tab", VK_TAB},     {"Esc", VK_ESCAPE}, {"Up", VK_UP},     {"Down", VK_DOWN},
               {"Left", VK_LEFT},    {"Right", VK_RIGHT}, {"PgUp", VK_PRIOR}, {"PgDn", VK_NEXT}, {"Home", VK_HOME},
               {"End", VK_END},      {"Del", VK_DELETE},  {"F2", VK_F2},      {"Bksp", VK_BACK}, {"Space", VK_SPACE}};
  for (const auto &k : kKeys)
    if (name == k.name) return k.vk;
  return 0;
}

// "@1-20" behind a command's argument: its rows; false when malformed.
bool ParseRows(const std::string &text, std::string *first, std::string *last) {
  size_t dash = text.find('-');
  if (text.empty() || text[0] != '@' || dash == std::string::npos) return false;
  *first = text.substr(1, dash - 1);
  *last = text.substr(dash + 1);
  auto digits = [](const std::string &t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
  };
  return digits(*first) && digits(*last);
}

// The dialog's result fields 107 to 112 while Statistics shows them.
void PrintStatistics(HWND dialog, void *) {
  static const char *const kNames[] = {"count", "sum", "mean", "deviation", "minimum", "maximum"};
  for (int i = 0; i < 6; ++i) {
    char text[64] = "";
    GetDlgItemText(dialog, 107 + i, text, sizeof text);
    printf("%s = %s\n", kNames[i], text);
  }
}

class Player {
 public:
  Player(HWND grid, const Geometry &g) : grid_(grid), g_(g) {}

  // One word of the script; an error text, or "".
  std::string Play(std::string word) {
    UINT modifiers = 0;
    while (word.size() > 2 && (word.compare(0, 2, "S-") == 0 || word.compare(0, 2, "C-") == 0)) {
      modifiers |= word[0] == 'S' ? MK_SHIFT : MK_CONTROL;
      word.erase(0, 2);
    }
    size_t colon = word.find(':');
    std::string verb = colon == std::string::npos ? word : word.substr(0, colon);
    std::string arg = colon == std::string::npos ? "" : word.substr(colon + 1);
    long c, r, c2, r2;
    if (verb == "type") {
      for (char ch : arg) {
        char one[2] = {ch == '_' ? ' ' : ch, 0};
        ZrTestPostChars(Focus(), one);
        Pump();
      }
    } else if (verb == "click" && ParseCell(arg, &c, &r)) {
      Mouse(WM_LBUTTONDOWN, g_.X(c), g_.Y(r), modifiers);
      Mouse(WM_LBUTTONUP, g_.X(c), g_.Y(r), 0);
    } else if (verb == "hold" && arg.find('-') != std::string::npos &&
               ParseCell(arg.substr(0, arg.find('-')), &c, &r) && ParseCell(arg.substr(arg.find('-') + 1), &c2, &r2)) {
      Mouse(WM_LBUTTONDOWN, g_.X(c), g_.Y(r), modifiers);
      ZrTestAdvanceClock(200);
      Pump();
      Mouse(WM_MOUSEMOVE, g_.X(c2), g_.Y(r2), MK_LBUTTON);
      Mouse(WM_LBUTTONUP, g_.X(c2), g_.Y(r2), 0);
    } else if (verb == "edge" && arg.find('=') != std::string::npos &&
               ParseCell(arg.substr(0, arg.find('=')) + "1", &c, &r)) {
      long long width = strtoll(arg.substr(arg.find('=') + 1).c_str(), nullptr, 10);
      int y = g_.h + g_.h / 2;
      Mouse(WM_MOUSEMOVE, g_.Edge(c), y, 0);
      Mouse(WM_LBUTTONDOWN, g_.Edge(c), y, 0);
      int64_t release = int64_t{g_.Edge(c)} - 10 * g_.cw +
                        (std::clamp<long long>(width, INT32_MIN, INT32_MAX) + 1) * g_.cw + g_.cw / 2;
      Mouse(WM_LBUTTONUP, MousePosition(release), y, 0);
    } else if (verb == "transform" && !arg.empty()) {
      std::string formula = arg.substr(0, arg.find('@')), first, last;
      bool rows = arg.find('@') != std::string::npos;
      if (rows && !ParseRows(arg.substr(arg.find('@')), &first, &last)) return "cannot play \"" + word + "\"";
      for (char &ch : formula)
        if (ch == '_') ch = ' ';
      ZrTestScriptDialog("#10179");
      ZrTestScriptSetText(101, formula.c_str());
      if (rows) {
        ZrTestScriptSetText(102, first.c_str());
        ZrTestScriptSetText(103, last.c_str());
      }
      ZrTestScriptClick(IDOK);
      return Command(10152, word);
    } else if (verb == "sort" && !arg.empty()) {
      std::string keys = arg.substr(0, arg.find('@')), first, last;
      bool rows = arg.find('@') != std::string::npos;
      if (rows && !ParseRows(arg.substr(arg.find('@')), &first, &last)) return "cannot play \"" + word + "\"";
      std::string primary = keys.substr(0, keys.find(','));
      std::string secondary = keys.find(',') == std::string::npos ? "" : keys.substr(keys.find(',') + 1);
      bool down1 = !primary.empty() && primary[0] == '-', down2 = !secondary.empty() && secondary[0] == '-';
      if (down1) primary.erase(0, 1);
      if (down2) secondary.erase(0, 1);
      if (primary.empty() || (keys.find(',') != std::string::npos && secondary.empty()))
        return "cannot play \"" + word + "\"";
      ZrTestScriptDialog("#10177");
      ZrTestScriptSetText(101, primary.c_str());
      ZrTestScriptClick(down1 ? 104 : 103);
      ZrTestScriptCheck(105, secondary.empty() ? 0 : 1);
      if (!secondary.empty()) {
        ZrTestScriptSetText(106, secondary.c_str());
        ZrTestScriptClick(down2 ? 109 : 108);
      }
      if (rows) {
        ZrTestScriptSetText(110, first.c_str());
        ZrTestScriptSetText(112, last.c_str());
      }
      ZrTestScriptClick(IDOK);
      return Command(10144, word);
    } else if (verb == "stats" && colon == std::string::npos) {
      ZrTestScriptDialog("#10178");
      ZrTestScriptCall(PrintStatistics, nullptr);
      ZrTestScriptClick(IDCANCEL);
      return Command(10151, word);
    } else if (verb == "undo" && colon == std::string::npos) {
      return Command(10131, word);
    } else if (verb == "past" && arg.find('-') != std::string::npos &&
               ParseCell(arg.substr(0, arg.find('-')), &c, &r) && PastEdge(arg.substr(arg.find('-') + 1), c, r)) {
    } else if (UINT vk = KeyOf(verb); vk != 0 && colon == std::string::npos) {
      ZrTestPostKey(Focus(), vk, modifiers);
      Pump();
    } else {
      return "cannot play \"" + word + "\"";
    }
    return "";
  }

 private:
  HWND Focus() const {
    HWND focus = GetFocus();
    return focus ? focus : grid_;
  }
  // A command of the worksheet window, its dialog scripted before; an
  // error when the dialog refused a step of its script.
  std::string Command(UINT id, const std::string &word) {
    int errors = ZrTestScriptErrorCount(), dialogs = ZrTestDialogCount();
    SendMessage(GetParent(grid_), WM_COMMAND, id, 0);
    Pump();
    ZrTestScriptClear();  // the script of a dialog that did not open
    if (ZrTestScriptErrorCount() != errors) return "the dialog of \"" + word + "\" refused a step";
    // A dialog that stayed open after OK (a field it refused) ran dry.
    for (int i = dialogs; i < ZrTestDialogCount(); ++i)
      if (ZrTestDialog(i)->dry) return "the dialog of \"" + word + "\" refused its fields";
    return "";
  }
  // A mark dragged past an edge: the grid scrolls a step for each mouse
  // move, and makes the next itself once the clock moves on.
  bool PastEdge(const std::string &how, long c, long r) {
    static const char *const kWays[] = {"up", "down", "left", "right"};
    int way = -1;
    size_t length = 0;
    for (int i = 0; i < 4; ++i)
      if (how.compare(0, strlen(kWays[i]), kWays[i]) == 0) way = i, length = strlen(kWays[i]);
    if (way < 0) return false;
    char *end = nullptr;
    long steps = strtol(how.c_str() + length, &end, 10);
    if (end == how.c_str() + length || *end != '\0' || steps < 1 || steps > 100000) return false;
    RECT client;
    GetClientRect(grid_, &client);
    int x = g_.X(c), y = g_.Y(r);
    if (way == 0) y = g_.h + g_.h / 2;  // the header row: above the cells
    if (way == 1) y = client.bottom + 20;
    if (way == 2) x = g_.edge0 / 2;  // the row numbers: left of the cells
    if (way == 3) x = client.right + 20;
    Mouse(WM_LBUTTONDOWN, g_.X(c), g_.Y(r), 0);
    ZrTestAdvanceClock(200);
    Pump();
    Mouse(WM_MOUSEMOVE, x, y, MK_LBUTTON);
    for (long i = 1; i < steps; ++i) {
      ZrTestAdvanceClock(10);
      Pump();
    }
    Mouse(WM_LBUTTONUP, x, y, 0);
    return true;
  }
  void Mouse(UINT message, int x, int y, UINT keys) {
    ZrTestPostMouse(grid_, message, x, y, keys);
    Pump();
  }
  HWND grid_;
  Geometry g_;
};

}  // namespace

int Grid(const Args &args) {
  FILE *in = nullptr;
  std::string name;
  if (!args.operands.empty() && args.operands[0] != "-") {
    name = args.operands[0];
    in = zr_fopen(name.c_str(), "r");
    if (in == nullptr) {
      fprintf(stderr, "zrhost grid: cannot read %s\n", name.c_str());
      return 1;
    }
  } else if (!args.operands.empty()) {
    in = stdin;
    name = "<stdin>";
  }
  const std::string *script = args.Option("--script");
  const std::string *png = args.Option("--png");

  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "ZrHostGridFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindow("ZrHostGridFrame", "zrhost grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                            nullptr, wc.hInstance, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 5000};
  HWND client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 680, 460, frame,
                             nullptr, wc.hInstance, &ccs);

  int status = 1;
  {
    WorksheetLibrary library;
    SheetDocument sheet;
    if (library.Open(kJob, frame, client) && (sheet.doc = library.t.wksCreate(WorksheetLibrary::kHostKey)) == nullptr)
      fprintf(stderr, "zrhost grid: the worksheet library does not open\n");
    if (sheet.doc) {
      sheet.t = library.t;
      int errors = in ? FillSheet(sheet, in, name.c_str(), kJob) : 0;
      RECT place = {0, 0, 660, 440};
      HWND window = sheet.t.wksCreateWindow(sheet.doc, &place, 0);
      HWND grid = window ? GetDlgItem(window, 3080) : nullptr;
      if (grid == nullptr) {
        fprintf(stderr, "zrhost grid: the worksheet window was not made\n");
        ++errors;
      } else {
        Pump();
        Geometry g;
        HDC dc = GetDC(client);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        SIZE size{};
        GetTextExtentPoint(dc, "8", 1, &size);
        ReleaseDC(client, dc);
        g.h = tm.tmHeight + 3;
        g.cw = size.cx > 0 ? size.cx : 1;
        g.edge0 = 4 * g.cw - g.cw / 2;
        ZrTestSetClockAutoAdvance(0);
        Player player(grid, g);
        std::istringstream words(script ? *script : "");
        for (std::string word; words >> word;) {
          std::string error = player.Play(word);
          if (!error.empty()) {
            fprintf(stderr, "zrhost grid: %s\n", error.c_str());
            ++errors;
          }
        }
        ZrTestSetClockAutoAdvance(1);
        Pump();
        if (png) {
          HBITMAP picture = ZrTestWindowPicture(window);
          if (picture == nullptr || !ZrSaveBitmapPng(picture, png->c_str())) {
            fprintf(stderr, "zrhost grid: cannot write %s\n", png->c_str());
            ++errors;
          }
          if (picture) DeleteObject(picture);
        }
        // Every row of the used range is printed (up to a thousand).
        LONG c1, r1, c2, r2;
        sheet.t.WksGetUsedLimits(sheet.doc, &c1, &r1, &c2, &r2);
        for (LONG r = r1; r <= r2 && r - r1 < 1000; ++r) sheet.rows.insert(r);
        PrintSheet(sheet);
        sheet.t.wksDestroyWindow(window);
      }
      sheet.t.wksDestroy(sheet.doc);
      status = errors ? 1 : 0;
    }
  }
  DestroyWindow(frame);
  if (in && in != stdin) fclose(in);
  return status;
}

}  // namespace zrhost
