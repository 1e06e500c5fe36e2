// Menu states and help ids of a worksheet window.

#include "documents/docmenu.h"

#include <string.h>

#include <string>

#include "commands/commands.h"
#include "commands/undo.h"
#include "grid/gridlayout.h"
#include "tables.h"

namespace {

// Sets the state of a worksheet menu's items as the menu opens, and finds the help topic for a
// child window. EnableDocMenu first enables or grays a range by position according to the edit
// flag, then refines single commands by id from marks, undo, clipboard and used cells. GetHelpId
// goes by control id and, for the grid, by a hit test under the cursor.
constexpr int kGridId = 3080, kEditLineId = 3081, kIndicatorId = 3082;
constexpr size_t kUndoTextLimit = 30;

// Positions first to last enabled, or grayed while a cell is edited.
void EnablePositions(HMENU popup, UINT first, UINT last, bool editing) {
  for (UINT p = first; p <= last; ++p) EnableMenuItem(popup, p, MF_BYPOSITION | (editing ? MF_GRAYED : MF_ENABLED));
}

void Gray(HMENU popup, UINT id, bool gray) { EnableMenuItem(popup, id, MF_BYCOMMAND | (gray ? MF_GRAYED : MF_ENABLED)); }

// Sort needs two used rows and no mark, or one of whole rows.
bool CanSort(const WksWnd *wnd) {
  const WksDoc *doc = wnd->doc;
  // The used range is inclusive: rows 0 to 1 can be sorted, rows 3 to 3 cannot.
  if (!(doc->firstRow < doc->lastRow && doc->firstColumn <= doc->lastColumn)) return false;
  if (wnd->markCount == 0) return true;
  return wnd->markCount == 1 && wnd->marks[0].firstColumn <= 0 && wnd->marks[0].lastColumn >= WKS_COLUMNS - 1;
}

}  // namespace

void EnableDocMenu(HWND window, HMENU popup, UINT index, BOOL systemMenu) {
  WksWnd *wnd = WndFromWindow(window);
  if (wnd == nullptr || !IsLiveDoc(wnd->doc) || popup == nullptr) return;
  bool editing = (wnd->doc->flags & kGridEditFocus) != 0;
  bool system = systemMenu != 0;
  // Maximised, index 0 is the system menu and the window's own menus move up by one, so index 2 is
  // handled as case 1 below.
  if (!system && IsZoomed(window)) {
    if (index == 0)
      system = true;
    else
      --index;
  }
  if (system) {
    EnablePositions(popup, 0, 8, editing);
    return;
  }
  bool noMarks = wnd->markCount < 1;
  switch (index) {
    case 0:
      EnablePositions(popup, 0, 7, editing);
      break;
    case 1: {
      char undo[96];
      int canUndo = UndoMenuText(undo, sizeof undo);
      // The undo text is cut to 30 characters before the shortcut is added, so a long text cannot
      // push the shortcut off.
      std::string text(undo, strnlen(undo, kUndoTextLimit));
      text += "\bCtrl+Z";
      ModifyMenu(popup, kCommandUndo, MF_BYCOMMAND | MF_STRING, kCommandUndo, text.c_str());
      EnablePositions(popup, 0, 9, editing);
      // Gray also enables, so running it during an edit would undo the graying just done by
      // position. For the same reason the pass by position has to come first.
      if (editing) break;
      Gray(popup, kCommandUndo, !canUndo);
      for (UINT id : {10132u, 10133u, 10135u, 10136u, 10137u}) Gray(popup, id, noMarks);
      bool clip = IsClipboardFormatAvailable(CF_SYLK) || IsClipboardFormatAvailable(CF_TEXT);
      for (UINT id : {10134u, 10139u}) Gray(popup, id, !clip);
      break;
    }
    case 2:
      EnablePositions(popup, 0, 3, editing);
      if (!editing) Gray(popup, 10144, !CanSort(wnd));
      break;
    case 3:
      EnablePositions(popup, 0, 1, editing);
      if (!editing) Gray(popup, 10151, noMarks);
      break;
  }
}

LRESULT GetHelpId(HWND window, HWND child, LPARAM) {
  WksWnd *wnd = WndFromWindow(window);
  if (wnd == nullptr || child == nullptr || !IsWindow(child) || !IsChild(window, child)) return 0;
  switch (GetDlgCtrlID(child)) {
    case kEditLineId:
      return child == wnd->editLine ? kHelpEditLine : 0;
    case kIndicatorId:
      return child == wnd->indicator ? kHelpBand : 0;
    case kGridId: {
      if (child != wnd->grid) return 0;
      POINT at;
      // The grid sits at 0, 0 of the worksheet window (see WM_SIZE there), so the window's client
      // coordinates serve for the grid's hit test.
      if (!GetCursorPos(&at) || !ScreenToClient(window, &at)) return 0;
      LONG column = 0, row = 0;
      GridHitTest(*wnd, at.x, at.y, &column, &row);
      if (row >= 0) return column < 0 ? kHelpRowHeader : kHelpCell;
      // A negative row means the cursor is above the cells: the top rowHeight pixels are the band,
      // and below it lie the column headers, or the corner when the column is negative too.
      if (at.y < wnd->rowHeight) return kHelpBand;
      return column < 0 ? kHelpCorner : kHelpColumnHeader;
    }
    default:
      return 0;
  }
}
