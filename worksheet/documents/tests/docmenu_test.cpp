// The worksheet window's menu 102, its states on WM_INITMENUPOPUP (marks,
// the undo log, the clipboard, a cell being edited, a maximised window),
// the status strings, the help ids answered to WM_USER+3011, and New.

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "commands/cellcommands.h"
#include "commands/undo.h"
#include "documents/doccommands.h"
#include "documents/docmenu.h"
#include "tests/sheetwindow.h"

namespace {

class DocMenu : public SheetWindow {
 public:
  void SetUp() override {
    SheetWindow::SetUp();
    bar = LoadMenu(gWks.module, MAKEINTRESOURCE(102));
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override {
    if (OpenClipboard(window)) {
      EmptyClipboard();
      CloseClipboard();
    }
    DestroyMenu(bar);
    SheetWindow::TearDown();
  }
  // The grayed ids among those of the popup after the window set it up.
  std::vector<UINT> Grayed(int popupIndex, UINT sentIndex) {
    HMENU popup = GetSubMenu(bar, popupIndex);
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(sentIndex, 0));
    std::vector<UINT> grayed;
    for (int p = 0; p < GetMenuItemCount(popup); ++p) {
      UINT id = GetMenuItemID(popup, p);
      if (id != 0 && (GetMenuState(popup, p, MF_BYPOSITION) & MF_GRAYED)) grayed.push_back(id);
    }
    return grayed;
  }
  void PutTextOnClipboard() {
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(text), "1\r\n", 4);
    GlobalUnlock(text);
    SetClipboardData(CF_TEXT, text);
    CloseClipboard();
  }
  LRESULT HelpAt(HWND child, int x, int y) {
    POINT at = {x, y};
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    return SendMessage(window, WKSM_QUERYHELPID, reinterpret_cast<WPARAM>(child), 0);
  }
  HMENU bar = nullptr;
};

TEST_F(DocMenu, TheMenuHoldsEveryCommandWithItsAcceleratorText) {
  ASSERT_EQ(GetMenuItemCount(bar), 4);
  struct Case {
    UINT id;
    const char *text;
  } cases[] = {
      {10121, "&New...\bCtrl+N"},    {10122, "&Open...\bCtrl+O"},    {10123, "&Merge..."},
      {10124, "&Save\bCtrl+S"},      {10125, "Save &As...\bCtrl+A"}, {10126, "E&xit"},
      {10131, "&Undo\bCtrl+Z"},      {10132, "Cu&t\bCtrl+X"},        {10133, "&Copy\bCtrl+C"},
      {10134, "&Paste\bCtrl+V"},     {10139, "Paste &Special..."},   {10135, "Cl&ear\bDel"},
      {10136, "&Delete..."},         {10137, "&Insert..."},          {10141, "Column &Width..."},
      {10142, "Numeric &Format..."}, {10143, "Text &Alignment..."},  {10144, "&Sort..."},
      {10151, "&Statistics..."},     {10152, "&Transform..."},
  };
  for (const Case &c : cases) {
    char text[64] = "";
    GetMenuString(bar, c.id, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, c.text) << c.id;
  }
  HMENU edit = GetSubMenu(bar, 1);
  EXPECT_EQ(GetMenuItemCount(edit), 10);
  EXPECT_TRUE(GetMenuState(edit, 10134, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 0)), 8);
}

// A host's frame that carries the worksheet's menu: its commands and the
// opening of its popups go to the worksheet window, which here only notes
// each command.
HWND gKeysWindow = nullptr;
WNDPROC gKeysDocProc = nullptr, gKeysFrameProc = nullptr;
std::vector<UINT> gKeysCommands;

LRESULT CALLBACK KeysFrame(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND || m == WM_INITMENUPOPUP) return SendMessage(gKeysWindow, m, wp, lp);
  return CallWindowProc(gKeysFrameProc, w, m, wp, lp);
}

LRESULT CALLBACK NotingDocWindow(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) {
    gKeysCommands.push_back(LOWORD(wp));
    return 0;
  }
  return CallWindowProc(gKeysDocProc, w, m, wp, lp);
}

// Every key of table 201, pressed on the grid and offered to the table
// that wksInit hands the host on the frame carrying menu 102, gives the
// command of its menu item exactly when choosing that item from the menu
// does: with the item offered, grayed (nothing marked, nothing to undo, an
// empty clipboard), and while a cell is being edited, when the whole menu
// is grayed. So Shift+Delete is Cut, never the Delete key's Clear.
TEST_F(DocMenu, EachAcceleratorGivesItsMenuCommandWhenTheMenuOffersIt) {
  HACCEL keys = doc->instance->accelerators;
  ASSERT_NE(keys, nullptr);
  gKeysWindow = window;
  gKeysCommands.clear();
  SetMenu(frame, bar);
  gKeysFrameProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KeysFrame)));
  gKeysDocProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NotingDocWindow)));
  constexpr UINT kAlt = 0x20;  // the scripted user's Alt
  const struct {
    UINT vk, modifiers, id;
    bool grayable;  // grayed by the document's state, not only while editing
  } cases[] = {
      {VK_F3, 0, 10126, false},
      {'Z', MK_CONTROL, 10131, true},
      {VK_BACK, kAlt, 10131, true},
      {'X', MK_CONTROL, 10132, true},
      {VK_DELETE, MK_SHIFT, 10132, true},
      {'C', MK_CONTROL, 10133, true},
      {VK_INSERT, MK_CONTROL, 10133, true},
      {'V', MK_CONTROL, 10134, true},
      {VK_INSERT, MK_SHIFT, 10134, true},
      {'S', MK_CONTROL, 10124, false},
      {'O', MK_CONTROL, 10122, false},
      {'A', MK_CONTROL, 10125, false},
      {'N', MK_CONTROL, 10121, false},
  };
  EXPECT_EQ(CopyAcceleratorTable(keys, nullptr, 0), static_cast<int>(std::size(cases)));
  enum State { kOffered, kGrayed, kEditing };
  auto enter = [&](State state) {
    doc->flags = static_cast<WORD>(state == kEditing ? doc->flags | kGridEditFocus : doc->flags & ~kGridEditFocus);
    SetMarks(state == kGrayed ? std::vector<CellRect>{} : std::vector<CellRect>{{0, 0, 0, 0}});
    DropUndo();
    if (state != kGrayed) {
      ASSERT_EQ(BeginUndo(kUndoEditCell, 0), 1);
      EndUndo();
      PutTextOnClipboard();
    } else if (OpenClipboard(window)) {
      EmptyClipboard();
      CloseClipboard();
    }
  };
  for (State state : {kOffered, kGrayed, kEditing})
    for (const auto &c : cases) {
      SCOPED_TRACE(std::to_string(c.vk) + " with " + std::to_string(c.modifiers) + " in state " +
                   std::to_string(state));
      // The key first: the menu's states are still those the last case left.
      enter(state);
      gKeysCommands.clear();
      ZrTestPostKey(wnd->grid, c.vk, c.modifiers);
      MSG m;
      for (int i = 0; i < 100 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i)
        if (!TranslateAccelerator(frame, keys, &m)) {
          TranslateMessage(&m);
          DispatchMessage(&m);
        }
      const std::vector<UINT> pressed = gKeysCommands;
      enter(state);
      gKeysCommands.clear();
      ZrTestChooseMenu(frame, c.id);
      ZrTestScriptClear();
      const bool offered = state == kOffered || (state == kGrayed && !c.grayable);
      EXPECT_EQ(gKeysCommands, offered ? std::vector<UINT>{c.id} : std::vector<UINT>{});
      EXPECT_EQ(pressed, gKeysCommands);
    }
  doc->flags = static_cast<WORD>(doc->flags & ~kGridEditFocus);
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gKeysDocProc));
  SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gKeysFrameProc));
  SetMenu(frame, nullptr);
}

TEST_F(DocMenu, StatusStringsOfTheCommands) {
  struct Case {
    UINT id;
    const char *text;
  } cases[] = {
      {10101, "Load or save data files"},
      {10104, "Compute statistics of marked regions; apply math transform to columns"},
      {10121, "Create a new document window"},
      {10136, "Delete the marked rectangle; move cells up or left to fit"},
      {10138, "Go to a specified cell in the worksheet"},
      {10142, "Set column formats (fixed or exponential, # of digits,...)"},
      {10152, "Apply a mathematical transformation to columns"},
  };
  for (const Case &c : cases) {
    char text[128] = "";
    EXPECT_GT(LoadString(gWks.module, c.id, text, sizeof text), 0) << c.id;
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(DocMenu, EditItemsFollowMarksUndoAndTheClipboard) {
  const std::vector<UINT> markItems = {10132, 10133, 10135, 10136, 10137};
  // No marks, no log, empty clipboard.
  EXPECT_EQ(Grayed(1, 1), (std::vector<UINT>{10131, 10132, 10133, 10134, 10139, 10135, 10136, 10137}));
  char text[64];
  GetMenuString(bar, 10131, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Can't Undo\bCtrl+Z");
  SetMarks({{0, 0, 1, 1}});
  PutTextOnClipboard();
  SetText(0, 0, "x");
  SendMessage(window, WM_COMMAND, kCmdClear, 0);
  EXPECT_EQ(Grayed(1, 1), std::vector<UINT>{});
  GetMenuString(bar, 10131, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Undo Clear\bCtrl+Z");
  // While a cell is edited every position is grayed.
  doc->flags |= kGridEditFocus;
  EXPECT_EQ(Grayed(1, 1).size(), 8u);
  EXPECT_EQ(Grayed(0, 0).size(), 6u);
  doc->flags &= static_cast<WORD>(~kGridEditFocus);
  EXPECT_EQ(Grayed(0, 0), std::vector<UINT>{});
}

TEST_F(DocMenu, SortAndStatisticsNeedTheirMarks) {
  struct Case {
    const char *name;
    std::vector<CellRect> marks;
    int usedRows;
    std::vector<UINT> options, compute;
  } cases[] = {
      {"one used row", {}, 1, {10144}, {10151}},
      {"two rows, no mark", {}, 2, {}, {10151}},
      {"two rows, a block", {{0, 0, 1, 1}}, 2, {10144}, {}},
      {"two rows, whole rows", {{0, 0, 255, 1}}, 2, {}, {}},
      {"two rows, two whole rows marks", {{0, 0, 255, 0}, {0, 1, 255, 1}}, 2, {10144}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearDoc(doc);
    for (int r = 0; r < c.usedRows; ++r) Set(r, 0, 1.0f);
    SetMarks(c.marks);
    EXPECT_EQ(Grayed(2, 2), c.options);
    EXPECT_EQ(Grayed(3, 3), c.compute);
  }
}

TEST_F(DocMenu, AMaximisedWindowShiftsThePopupIndexByOne) {
  SetMarks({{0, 0, 1, 1}});
  SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
  ASSERT_TRUE(IsZoomed(window));
  // The Edit popup arrives as index 2, the system menu as index 0.
  EXPECT_EQ(Grayed(1, 2), (std::vector<UINT>{10131, 10134, 10139}));
  doc->flags |= kGridEditFocus;
  HMENU system = CreatePopupMenu();
  for (UINT id = 1; id <= 9; ++id) AppendMenu(system, MF_STRING, id, "item");
  SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system), MAKELPARAM(0, 0));
  for (int p = 0; p < 9; ++p) EXPECT_TRUE(GetMenuState(system, p, MF_BYPOSITION) & MF_GRAYED) << p;
  doc->flags &= static_cast<WORD>(~kGridEditFocus);
  DestroyMenu(system);
}

TEST_F(DocMenu, HelpIdsByChildAndCursor) {
  ASSERT_GT(wnd->rowHeight, 0);
  int h = wnd->rowHeight, header = wnd->edges[0] / 2, cell = (wnd->edges[0] + wnd->edges[1]) / 2;
  struct Case {
    const char *name;
    HWND child;
    int x, y;
    LRESULT id;
  } cases[] = {
      {"a cell", wnd->grid, cell, 2 * h + h / 2, 10190},
      {"the edit line", wnd->editLine, cell, h / 2, 10191},
      {"the cell indicator", wnd->indicator, 2, h / 2, 10192},
      {"the band", wnd->grid, wnd->clientWidth - 4, h / 2, 10192},
      {"a column header", wnd->grid, cell, h + h / 2, 10194},
      {"a row header", wnd->grid, header, 3 * h + h / 2, 10195},
      {"the corner", wnd->grid, header, h + h / 2, 10196},
      {"the window itself", window, cell, 2 * h + h / 2, 0},
      {"no child", nullptr, cell, 2 * h + h / 2, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(HelpAt(c.child, c.x, c.y), c.id) << c.name;
  // A control of another window with the edit line's id.
  HWND other = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 10, 10, frame,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(3081)), nullptr, nullptr);
  EXPECT_EQ(HelpAt(other, cell, h / 2), 0);
  DestroyWindow(other);
}

TEST_F(DocMenu, NewEmptiesTheDocumentUnlessTheQuestionIsCancelled) {
  struct Case {
    int answer;
    bool emptied;
  } cases[] = {{IDCANCEL, false}, {IDNO, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    Set(3, 2, 5.0f);
    SetMarks({{0, 0, 1, 1}});
    SendMessage(window, WM_COMMAND, kCmdClear, 0);
    int boxes = ZrTestMessageBoxCount();
    ZrTestScriptMessageBox(c.answer);
    SendMessage(window, WM_COMMAND, kCmdNew, 0);
    EXPECT_EQ(ZrTestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(GetCellType(3, 2), c.emptied ? WKS_EMPTY : WKS_NUMBER);
    char text[40];
    EXPECT_EQ(UndoMenuText(text, sizeof text), c.emptied ? 0 : 1);
  }
  // An unchanged document is emptied without a question.
  int boxes = ZrTestMessageBoxCount();
  SendMessage(window, WM_COMMAND, kCmdNew, 0);
  EXPECT_EQ(ZrTestMessageBoxCount(), boxes);
}

}  // namespace
