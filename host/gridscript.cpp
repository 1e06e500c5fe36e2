// zrhost grid's script: the words and how each is played.

#include "gridscript.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assign.h"
#include "codepage.h"
#include "host.h"
#include "win/test.h"
#include "wsifilters.h"

namespace zrhost {

namespace {

HWND gKeysFrame = nullptr;
HACCEL gKeys = nullptr;

}  // namespace

void TranslateKeys(HWND frame, HACCEL keys) {
  gKeysFrame = frame;
  gKeys = keys;
}

void Pump() {
  MSG msg;
  for (int i = 0; i < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (gKeys && gKeysFrame && TranslateAccelerator(gKeysFrame, gKeys, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

Geometry MeasureGeometry(HWND client) {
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
  return g;
}

namespace {

// The errors reported so far, and the first line and the id of the last.
int gRefusals = 0;
std::string gRefusal;
WORD gRefusalId = 0;

// The worksheet's "Unable to open %s".
constexpr WORD kUnableToOpen = 10008;

}  // namespace

int CALLBACK ScriptReport(MessageRecord *record) {
  // A warning is printed and fails nothing.
  if ((record->flags & ZRMSG_TEXT) && ReportKind(record) == ZRMSG_ERROR) {
    ++gRefusals;
    const std::string text = record->text ? record->text : "";
    gRefusal = ReportText(text.substr(0, text.find_first_of("\r\n")));
    gRefusalId = record->id;
  }
  return PrintReport(record);
}

namespace {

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

// A key's name: one of the table, or a capital letter A to Z (its virtual
// key is the letter).
UINT KeyOf(const std::string &name) {
  static const struct {
    const char *name;
    UINT vk;
  } kKeys[] = {{"Enter", VK_RETURN}, {"Tab", VK_TAB},     {"Esc", VK_ESCAPE}, {"Up", VK_UP},     {"Down", VK_DOWN},
               {"Left", VK_LEFT},    {"Right", VK_RIGHT}, {"PgUp", VK_PRIOR}, {"PgDn", VK_NEXT}, {"Home", VK_HOME},
               {"End", VK_END},      {"Del", VK_DELETE},  {"Ins", VK_INSERT}, {"F2", VK_F2},     {"F3", VK_F3},
               {"Bksp", VK_BACK},    {"Space", VK_SPACE}};
  for (const auto &k : kKeys)
    if (name == k.name) return k.vk;
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return static_cast<UINT>(name[0]);
  return 0;
}

// Alt among the modifiers of a key the scripted user presses.
constexpr UINT kAltKey = 0x20;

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
    printf("%s = %s\n", kNames[i], UserText(text).c_str());
  }
}

// The commands a word names alone, with no dialog.
UINT PlainCommand(const std::string &verb) {
  static const struct {
    const char *name;
    UINT id;
  } kCommands[] = {{"cut", 10132}, {"copy", 10133}, {"paste", 10134}};
  for (const auto &c : kCommands)
    if (verb == c.name) return c.id;
  return 0;
}

// delete, delete:up, delete:left, insert, insert:down, insert:right: 0 for
// the first choice of the dialog (cells move up or down), 1 for the second
// (left or right), -1 for anything else.
int ShiftWay(const std::string &verb, const std::string &arg) {
  if (arg.empty()) return 0;
  if (arg == (verb == "delete" ? "up" : "down")) return 0;
  if (arg == (verb == "delete" ? "left" : "right")) return 1;
  return -1;
}

// format:F2 and the like: the kind's button of the Numeric Format dialog
// (G general, F fixed, E exponential, $ currency), or 0 when malformed.
int FormatKind(const std::string &arg) {
  size_t end = !arg.empty() && arg.back() == ',' ? arg.size() - 1 : arg.size();
  if (end < 2 || end > 2 || !isdigit(static_cast<unsigned char>(arg[1]))) return 0;
  switch (arg[0]) {
    case 'G':
      return 103;
    case 'F':
      return 101;
    case 'E':
      return 102;
    case '$':
      return 104;
    default:
      return 0;
  }
}

std::string Blanks(std::string text) {
  for (char &ch : text)
    if (ch == '_') ch = ' ';
  return text;
}

// The entry of Paste Special's list that a script names.
struct PasteChoice {
  std::string name;
  bool missing = false;
};

// Selects the entry named, or cancels the dialog when there is none.
void SelectFormat(HWND dialog, void *data) {
  auto *choice = static_cast<PasteChoice *>(data);
  HWND list = GetDlgItem(dialog, 101);
  LRESULT index = list ? SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(choice->name.c_str()))
                       : LB_ERR;
  if (index == LB_ERR) {
    choice->missing = true;
    ZrTestClick(GetDlgItem(dialog, IDCANCEL));
    return;
  }
  ZrTestSelect(list, static_cast<int>(index), FALSE);
}

// The worksheet's New command, on its File menu.
constexpr UINT kNew = 10121;
// The grid's edit line, where a cell is typed.
constexpr int kEditLine = 3081;

}  // namespace

class GridPlayer {
 public:
  GridPlayer(HWND grid, const Geometry &g, const WKS_TABLE &t, HWKS doc) : grid_(grid), g_(g), t_(t), doc_(doc) {}

  // One word of the script; an error text, or "".
  std::string Play(std::string word) {
    opening_ = false;
    const std::string whole = word;
    UINT modifiers = 0;
    while (word.size() > 2 && word[1] == '-' && (word[0] == 'S' || word[0] == 'C' || word[0] == 'A')) {
      modifiers |= word[0] == 'S' ? MK_SHIFT : word[0] == 'C' ? MK_CONTROL : kAltKey;
      word.erase(0, 2);
    }
    size_t colon = word.find(':');
    std::string verb = colon == std::string::npos ? word : word.substr(0, colon);
    std::string arg = colon == std::string::npos ? "" : word.substr(colon + 1);
    long c, r, c2, r2;
    // Alt is held for keys alone (a mouse message carries Shift and Ctrl).
    if ((modifiers & kAltKey) && (KeyOf(verb) == 0 || colon != std::string::npos))
      return "cannot play \"" + whole + "\"";
    if (verb == "type") {
      if (std::string why = TextArgument(arg, &arg); !why.empty()) return "cannot play \"" + whole + "\": " + why;
      for (char ch : arg) {
        char one[2] = {ch == '_' ? ' ' : ch, 0};
        if (!InWindow(Focus()) || !ZrTestPostChars(Focus(), one))
          return "\"" + word + "\" found no window to type into";
        Pump();
      }
    } else if (verb == "click" && ParseCell(arg, &c, &r)) {
      if (std::string why = NotShown(whole, {{c, r}}); !why.empty()) return why;
      Mouse(WM_LBUTTONDOWN, g_.X(c), g_.Y(r), modifiers);
      Mouse(WM_LBUTTONUP, g_.X(c), g_.Y(r), 0);
    } else if (verb == "hold" && arg.find('-') != std::string::npos &&
               ParseCell(arg.substr(0, arg.find('-')), &c, &r) && ParseCell(arg.substr(arg.find('-') + 1), &c2, &r2)) {
      if (std::string why = NotShown(whole, {{c, r}, {c2, r2}}); !why.empty()) return why;
      Mouse(WM_LBUTTONDOWN, g_.X(c), g_.Y(r), modifiers);
      ZrTestAdvanceClock(200);
      Pump();
      Mouse(WM_MOUSEMOVE, g_.X(c2), g_.Y(r2), MK_LBUTTON);
      Mouse(WM_LBUTTONUP, g_.X(c2), g_.Y(r2), 0);
    } else if (verb == "edge" && arg.find('=') != std::string::npos &&
               ParseCell(arg.substr(0, arg.find('=')) + "1", &c, &r)) {
      std::string n = arg.substr(arg.find('=') + 1);
      if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos)
        return "cannot play \"" + word + "\"";
      int width = atoi(n.c_str());
      if (g_.EdgeX(c) >= Client().right) {
        long last = 0;
        while (g_.EdgeX(last + 1) < Client().right) ++last;
        return "\"" + whole + "\" names a column whose right edge the window does not show (it shows those of A to " +
               ColumnName(last) + " at the default widths)";
      }
      int y = g_.h + g_.h / 2;
      Mouse(WM_MOUSEMOVE, g_.Edge(c), y, 0);
      Mouse(WM_LBUTTONDOWN, g_.Edge(c), y, 0);
      // The grid takes the integer part of the characters released at, less
      // a half: N + 1 characters right of the column's left edge are N, and
      // the left edge itself hides the column.
      const int64_t left = int64_t{g_.Edge(c)} - 10 * g_.cw;
      Mouse(WM_LBUTTONUP, MousePosition(width == 0 ? left : left + int64_t{width + 1} * g_.cw), y, 0);
    } else if (verb == "transform" && !arg.empty()) {
      std::string formula = arg.substr(0, arg.find('@')), first, last;
      bool rows = arg.find('@') != std::string::npos;
      if (rows && !ParseRows(arg.substr(arg.find('@')), &first, &last)) return "cannot play \"" + word + "\"";
      if (std::string why = TextArgument(formula, &formula); !why.empty())
        return "cannot play \"" + whole + "\": " + why;
      for (char &ch : formula)
        if (ch == '_') ch = ' ';
      ZrTestScriptDialog("#10179");
      ZrTestScriptSetText(101, formula.c_str());
      if (rows) {
        ZrTestScriptSetText(102, first.c_str());
        ZrTestScriptSetText(103, last.c_str());
      }
      ZrTestScriptClick(IDOK);
      return Command(10152, word, true);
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
      return Command(10144, word, true);
    } else if (verb == "stats" && colon == std::string::npos) {
      ZrTestScriptDialog("#10178");
      ZrTestScriptCall(PrintStatistics, nullptr);
      ZrTestScriptClick(IDCANCEL);
      return Command(10151, word, true);
    } else if (verb == "undo" && colon == std::string::npos) {
      return Command(10131, word);
    } else if (const UINT id = PlainCommand(verb); id != 0 && colon == std::string::npos) {
      return Command(id, word);
    } else if (verb == "paste-special" && !arg.empty()) {
      paste_ = {Blanks(arg), false};
      if (std::string why = TextArgument(paste_.name, &paste_.name); !why.empty())
        return "cannot play \"" + whole + "\": " + why;
      ZrTestScriptDialog("#10181");
      ZrTestScriptCall(SelectFormat, &paste_);
      ZrTestScriptClick(IDOK);
      ZrTestScriptDialog(nullptr);  // the filter's options, taken as they are
      ZrTestScriptClick(IDOK);
      std::string error = Command(10139, word, true);
      if (error.empty() && paste_.missing) return "Paste Special lists no format \"" + Blanks(arg) + "\"";
      return error;
    } else if ((verb == "delete" || verb == "insert") && ShiftWay(verb, arg) >= 0) {
      // A mark of whole rows or columns moves them without a question.
      ZrTestScriptDialog(verb == "delete" ? "#10172" : "#10173");
      ZrTestScriptClick(ShiftWay(verb, arg) ? 101 : 100);
      ZrTestScriptClick(IDOK);
      return Command(verb == "delete" ? 10136 : 10137, word);
    } else if (verb == "width" && !arg.empty() && arg.size() <= 3 &&
               arg.find_first_not_of("0123456789") == std::string::npos) {
      ZrTestScriptDialog("#10174");
      ZrTestScriptClick(102);
      ZrTestScriptSetText(100, arg.c_str());
      ZrTestScriptClick(IDOK);
      return Command(10141, word, true);
    } else if ((verb == "hide" || verb == "unhide") && colon == std::string::npos) {
      ZrTestScriptDialog("#10174");
      ZrTestScriptClick(verb == "hide" ? 103 : 104);
      ZrTestScriptClick(IDOK);
      return Command(10141, word, true);
    } else if (verb == "format" && FormatKind(arg) != 0) {
      const bool thousands = arg.back() == ',';
      ZrTestScriptDialog("#10175");
      ZrTestScriptClick(FormatKind(arg));
      ZrTestScriptSetText(107, arg.substr(1, arg.size() - 1 - thousands).c_str());
      ZrTestScriptCheck(106, thousands ? BST_CHECKED : BST_UNCHECKED);
      ZrTestScriptClick(IDOK);
      return Command(10142, word, true);
    } else if (verb == "align" && (arg == "left" || arg == "center" || arg == "right")) {
      ZrTestScriptDialog("#10176");
      ZrTestScriptClick(arg == "left" ? 102 : arg == "center" ? 104 : 103);
      ZrTestScriptClick(IDOK);
      return Command(10143, word, true);
    } else if (verb == "new" && colon == std::string::npos) {
      DropChanges();
      return Command(kNew, word);
    } else if (verb == "open" && !arg.empty()) {
      openPath_ = AbsolutePath(arg);
      // What the Open dialog would not take (a missing file, a folder, a
      // loop of links) and a file that cannot be read are refused with
      // why, the document as it was; a pipe or a device is taken, and the
      // worksheet's refusal of it says why.
      struct stat st;
      if (stat(openPath_.c_str(), &st) != 0 || S_ISDIR(st.st_mode) ||
          (S_ISREG(st.st_mode) && access(openPath_.c_str(), R_OK) != 0))
        return "\"" + word + "\": " + CannotBeOpened(openPath_);
      opening_ = true;
      // The worksheet empties the document before it looks for a filter:
      // a file that no filter takes would leave it empty, and the loader
      // would ask the user to choose one.
      const char *profile = HostCaller().profilePath;
      const std::vector<FilterEntry> filters = ReadFilterList(profile);
      const std::string extension = Extension(openPath_);
      if (FiltersForExtension(filters, extension).empty())
        return "\"" + word + "\": " + openPath_ + ": " + NoFilterText(filters, extension, profile);
      DropChanges();
      ZrTestScriptDialog("Open Data");
      ZrTestScriptChooseFile(openPath_.c_str());
      ZrTestScriptDialog(nullptr);  // the filter's options, taken as they are
      ZrTestScriptClick(IDOK);
      return Command(10122, word, true);
    } else if (verb == "past" && arg.find('-') != std::string::npos &&
               ParseCell(arg.substr(0, arg.find('-')), &c, &r) && PastWay(arg.substr(arg.find('-') + 1)) >= 0) {
      if (std::string why = NotShown(whole, {{c, r}}); !why.empty()) return why;
      PastEdge(arg.substr(arg.find('-') + 1), c, r);
    } else if (UINT vk = KeyOf(verb); vk != 0 && colon == std::string::npos) {
      if (!InWindow(Focus()) || !ZrTestPostKey(Focus(), vk, modifiers))
        return "\"" + word + "\" found no window to take it";
      Pump();
    } else {
      return "cannot play \"" + word + "\"";
    }
    return "";
  }
  // The file of the word just played, an open:, that does not open, as
  // every job words it; "" for another word.
  std::string WhyNotOpening() const { return opening_ ? CannotBeOpened(openPath_) : ""; }

 private:
  HWND Focus() const {
    HWND focus = GetFocus();
    return focus ? focus : grid_;
  }
  // Keys and characters go to the worksheet window or a control of it;
  // anywhere else they would be lost.
  bool InWindow(HWND focus) const {
    HWND window = GetParent(grid_);
    return focus == window || IsChild(window, focus);
  }
  // A command of the worksheet window, its dialog scripted before; an
  // error when the dialog refused a step of its script, or when the
  // command whose work is its dialog (`dialog`) did not show it.
  std::string Command(UINT id, const std::string &word, bool dialog = false) {
    StoreTyping();
    if (std::string why = NotOffered(id); !why.empty())
      return "the worksheet window's menu does not offer \"" + word + "\" here: " + why;
    int errors = ZrTestScriptErrorCount(), dialogs = ZrTestDialogCount(), refusals = gRefusals;
    SendMessage(GetParent(grid_), WM_COMMAND, id, 0);
    Pump();
    ZrTestScriptClear();  // the script of a dialog that did not open
    if (ZrTestScriptErrorCount() != errors) return "the dialog of \"" + word + "\" refused a step";
    // The worksheet says why it did not run a command, or, where the menu
    // would not offer it (Statistics without a mark), says nothing.
    if (dialog && ZrTestDialogCount() == dialogs && gRefusals == refusals)
      return "the worksheet window did not run \"" + word + "\" here (its menu would not offer it)";
    // A dialog that stayed open after OK (a field it refused) ran dry.
    for (int i = dialogs; i < ZrTestDialogCount(); ++i)
      if (ZrTestDialog(i)->dry) return "the dialog of \"" + word + "\" refused its fields";
    return "";
  }
  // While a cell is typed the menu offers nothing: the user stores the
  // cell with Enter (which stays on it) before choosing a command. A
  // number too large for a cell is refused there, and the word with it.
  void StoreTyping() {
    HWND edit = GetDlgItem(grid_, kEditLine);
    if (edit == nullptr || GetFocus() != edit) return;
    ZrTestPostKey(edit, VK_RETURN, 0);
    Pump();
  }
  // Why the worksheet window's menu grays the command, as the user finds
  // it on opening the command's popup; "" when it is offered, or when the
  // frame carries no worksheet menu.
  std::string NotOffered(UINT id) {
    HWND window = GetParent(grid_);
    HMENU bar = GetMenu(GetParent(GetParent(window)));
    HMENU file = nullptr, popup = nullptr;
    int fileAt = -1, at = -1;
    for (int p = 0; bar && p < GetMenuItemCount(bar); ++p) {
      HMENU sub = GetSubMenu(bar, p);
      for (int i = 0; sub && i < GetMenuItemCount(sub); ++i) {
        UINT item = GetMenuItemID(sub, i);
        if (item == kNew) file = sub, fileAt = p;
        if (item == id) popup = sub, at = p;
      }
    }
    if (popup == nullptr || file == nullptr) return "";
    const int shift = IsZoomed(window) ? 1 : 0;  // the window's own menu comes first then
    auto grayed = [&](HMENU sub, int position, UINT item) {
      SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(position + shift, FALSE));
      return (GetMenuState(sub, item, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
    };
    if (!grayed(popup, at, id)) return "";
    if (grayed(file, fileAt, kNew)) return "a cell is being typed";  // the whole menu is grayed
    switch (id) {
      case 10131:
        return "there is nothing to undo";
      case 10134:
      case 10139:
        return "the clipboard holds no cells";
      case 10144:
        return "Sort takes two used rows or more, and no mark or one of whole rows";
      default:
        return "no cells are marked";
    }
  }
  RECT Client() const {
    RECT client{};
    GetClientRect(grid_, &client);
    return client;
  }
  // A word naming a cell whose place, at the default widths, lies outside
  // the window's cells is refused: the click would land on another cell.
  std::string NotShown(const std::string &word, std::initializer_list<std::pair<long, long>> cells) const {
    const RECT client = Client();
    bool shown = true;
    for (const auto &[c, r] : cells) shown = shown && g_.CellX(c) < client.right && g_.CellY(r) < client.bottom;
    if (shown) return "";
    long columns = 0, rows = 0;
    while (g_.CellX(columns + 1) < client.right) ++columns;
    while (g_.CellY(rows + 1) < client.bottom) ++rows;
    return "\"" + word + "\" names a cell the window does not show (it shows A1 to " + ColumnName(columns) +
           std::to_string(rows + 1) + " at the default widths)";
  }
  // past:'s way and steps ("down5"): the way (0 up, 1 down, 2 left, 3
  // right) and the steps, or -1 when malformed.
  static int PastWay(const std::string &how, long *steps = nullptr) {
    static const char *const kWays[] = {"up", "down", "left", "right"};
    int way = -1;
    size_t length = 0;
    for (int i = 0; i < 4; ++i)
      if (how.compare(0, strlen(kWays[i]), kWays[i]) == 0) way = i, length = strlen(kWays[i]);
    if (way < 0) return -1;
    char *end = nullptr;
    long n = strtol(how.c_str() + length, &end, 10);
    if (end == how.c_str() + length || *end != '\0' || n < 1 || n > 100000) return -1;
    if (steps) *steps = n;
    return way;
  }
  // A mark dragged past an edge: the grid scrolls a step for each mouse
  // move, and makes the next itself once the clock moves on.
  void PastEdge(const std::string &how, long c, long r) {
    long steps = 0;
    const int way = PastWay(how, &steps);
    const RECT client = Client();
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
  }
  // New and Open ask to save a changed document: a script cannot save, so
  // the changes go.
  void DropChanges() {
    if (t_.wksIsDirty && t_.wksIsDirty(doc_) > 0) ZrTestScriptMessageBox(IDNO);
  }
  void Mouse(UINT message, int x, int y, UINT keys) {
    ZrTestPostMouse(grid_, message, x, y, keys);
    Pump();
  }
  HWND grid_;
  Geometry g_;
  bool opening_ = false;  // the word played is an open:
  const WKS_TABLE &t_;
  HWKS doc_;
  PasteChoice paste_;
  std::string openPath_;
};

GridScript::GridScript(HWND grid, const Geometry &g, const WKS_TABLE &t, HWKS doc)
    : player_(std::make_unique<GridPlayer>(grid, g, t, doc)) {}
GridScript::~GridScript() = default;
std::string GridScript::Play(const std::string &word) {
  const int refusals = gRefusals;
  std::string error = player_->Play(word);
  if (gRefusals == refusals) return error;
  std::string why = gRefusal;
  if (std::string cause = player_->WhyNotOpening(); gRefusalId == kUnableToOpen && !cause.empty()) why = cause;
  return (error.empty() ? "the worksheet refused \"" + word + "\"" : error) + ": " + why;
}

}  // namespace zrhost
