// The worksheet window: an MDI child of the host's client window that holds
// one grid window, owns the scroll bars, and tells the host's frame when it
// is made (WKSM_WINDOWCREATED), destroyed (WKSM_WINDOWDESTROYED), activated
// (WKSM_ACTIVATION) and which menu to show (WKSM_MENU).
//
// The commands run from the table of commands (commands.cpp), the menu
// states and help ids from docmenu.cpp; editing comes with the grid's input.

#include <string.h>

#include "commands/commands.h"
#include "commands/undo.h"
#include "context.h"
#include "documents/clipboard.h"
#include "documents/doccommands.h"
#include "documents/docmenu.h"
#include "documents/documents.h"
#include "documents/docwindow.h"
#include "entries.h"
#include "grid/gridedit.h"
#include "grid/gridlayout.h"
#include "grid/gridwnd.h"
#include "hostmsg.h"
#include "msgids.h"
#include "report.h"
#include "tables.h"

const char kDocProperty[] = "pWksDoc";

namespace {

const char kModule[] = "wkswnd";
constexpr WPARAM kLibraryMenu = 102;
constexpr DWORD kDocStyle = WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;

HWND FrameOf(const WksDoc *doc) { return doc && doc->instance ? doc->instance->frame : nullptr; }

// The record enters the window table (with its lock on the document) once
// its window exists, so that it is live while the window is created.
bool EnterRecord(WksWnd *wnd, HWND window) {
  // On either failure no lock has been taken and gWks.wndCreating is still set, so the record
  // remains outside the table.
  if (gWks.windows.count >= gWks.windows.capacity && !GrowTable(gWks.windows, kWndGrowth)) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdTooManyWindows);
    return false;
  }
  int slot = FirstFreeSlot(gWks.windows);
  if (slot < 0) {
    WKS_INTERNAL(kModule);
    return false;
  }
  wnd->window = window;
  ++wnd->doc->locks;  // the window's own lock
  EnterInTable(gWks.windows, slot, wnd, window);
  gWks.wndCreating = nullptr;  // the table owns the record now
  return true;
}

// The document the window shows, from its property, when it still lives.
WksDoc *PropertyDoc(HWND window) {
  // The property can outlast the document, so the pointer is tested against the live documents
  // before it is handed on.
  auto *doc = static_cast<WksDoc *>(GetProp(window, kDocProperty));
  return IsLiveDoc(doc) ? doc : nullptr;
}

LRESULT OnCreate(HWND window, WksWnd *wnd) {
  SetWindowLongPtr(window, kDocWordRecord, reinterpret_cast<LONG_PTR>(wnd));
  WksDoc *doc = wnd->doc;
  HWKS handle = doc->handle;
  HWND frame = FrameOf(doc);
  int made = CreateGrid(window, wnd);
  // Set before the grid's result is looked at, so that OnDestroy can find the document even when
  // creation is given up here.
  SetProp(window, kDocProperty, doc);
  if (!made) return -1;
  // Sent last, because the host may close the window from inside this message; the record is not
  // touched afterwards.
  SendHostMessage(frame, WKSM_WINDOWCREATED, reinterpret_cast<WPARAM>(handle), reinterpret_cast<LPARAM>(window));
  return 0;
}

void OnDestroy(HWND window, WksWnd *wnd) {
  // Document, handle and frame are fetched first, since ZapWksWnd frees the record and the
  // property is removed before the host is told.
  WksDoc *doc = PropertyDoc(window);
  HWKS handle = doc ? doc->handle : nullptr;
  HWND frame = FrameOf(doc);
  DropUndo();
  // Makes DestroyDocument pass over this window should it run while the window is going.
  wnd->flags |= kWndDestroying;
  ZapWksWnd(wnd);
  // Messages that still arrive after this, such as WM_NCDESTROY, find no record and go straight to
  // DefMDIChildProc.
  SetWindowLongPtr(window, kDocWordRecord, 0);
  RemoveProp(window, kDocProperty);
  // A window whose creation failed before it showed a document tells nobody.
  if (doc)
    SendHostMessage(frame, WKSM_WINDOWDESTROYED, reinterpret_cast<WPARAM>(handle), reinterpret_cast<LPARAM>(window));
}

void OnActivate(HWND window, WksWnd *wnd, HWND activated) {
  WksDoc *doc = wnd->doc;
  HWND frame = FrameOf(doc);
  if (frame == nullptr) return;
  // Both the window losing activation and the one gaining it get WM_MDIACTIVATE. The gaining one
  // asks for the library's menu; the losing one asks for the host's menu only when no window
  // follows it, so switching between two worksheets does not bring up the host's menu in between.
  if (activated == window) {
    PostMessage(frame, WKSM_MENU, reinterpret_cast<WPARAM>(gWks.module), kLibraryMenu);
  } else {
    DropUndo();
    if (activated == nullptr) PostMessage(frame, WKSM_MENU, static_cast<WPARAM>(doc->instance->hostKey), 0);
  }
  SendHostMessage(frame, WKSM_ACTIVATION, activated == window ? 1 : 0, reinterpret_cast<LPARAM>(window));
}

}  // namespace

int CreateDocWindow(HINSTANCE module, WksWnd *wnd, UINT flags, const RECT *rect) {
  WksInstance *instance = wnd->doc->instance;
  if (instance == nullptr || instance->mdiClient == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  std::string title = DocTitle(wnd->doc);
  MDICREATESTRUCT mcs;
  memset(&mcs, 0, sizeof mcs);
  mcs.szClass = "WksDoc";
  mcs.szTitle = title.c_str();
  mcs.hOwner = module;
  // The MDI client wants a size, not a second corner: left 10 and right 210 give a width of 200.
  // Without a rectangle Windows chooses place and size.
  if (rect) {
    mcs.x = rect->left;
    mcs.y = rect->top;
    mcs.cx = rect->right - rect->left;
    mcs.cy = rect->bottom - rect->top;
  } else {
    mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  }
  // Bit 0 of the flags asks for a maximised window.
  mcs.style = kDocStyle | ((flags & 1) ? WS_MAXIMIZE : 0);
  auto window =
      reinterpret_cast<HWND>(SendMessage(instance->mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  // The host may have closed the window from inside its notification.
  if (window == nullptr || !IsWindow(window) || !IsLiveWnd(wnd) || wnd->window != window) return 0;
  SetWindowLongPtr(window, kDocWordCreated, 1);
  SetFocus(wnd->grid);
  return 1;
}

LRESULT CALLBACK WksDocWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto *wnd = reinterpret_cast<WksWnd *>(GetWindowLongPtr(window, kDocWordRecord));
  // Messages before WM_CREATE find no record in the window word and take the default path.
  // Answering -1 here makes Windows abandon the creation.
  if (wnd == nullptr && message == WM_CREATE && gWks.wndCreating && !EnterRecord(gWks.wndCreating, window)) return -1;
  if (wnd == nullptr && message == WM_CREATE) wnd = static_cast<WksWnd *>(FindByKey(gWks.windows, window));
  // A successful push is matched by the PopWksWnd at the end, so the cases below must leave by
  // break and not by return.
  if (!IsLiveWnd(wnd) || !PushWksWnd(wnd)) return DefMDIChildProc(window, message, wParam, lParam);
  LRESULT result = 0;
  // When this turns false the message also goes to DefMDIChildProc, which needs some of them, such
  // as WM_SIZE and WM_SYSCOMMAND, for its own MDI work.
  bool answered = true;
  switch (message) {
    case WM_CREATE:
      result = OnCreate(window, wnd);
      break;
    case WM_DESTROY:
      OnDestroy(window, wnd);
      answered = false;
      break;
    case WM_SIZE:
      if (wnd->grid) {
        MoveWindow(wnd->grid, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        Relayout(wnd);
      }
      answered = false;
      break;
    case WM_SETFOCUS:
      if (wnd->grid) SetFocus(wnd->grid);
      break;
    case WM_CLOSE:
    case WM_QUERYENDSESSION: {
      WksDoc *doc = PropertyDoc(window);
      DropUndo();
      // The open edit is committed before the query, so that the typed text belongs to the
      // document when the user is asked about saving.
      CommitEdit();
      int answer = doc ? wksQuerySaveFile(window, doc->handle) : 1;
      // Answering 0 keeps the window open and, for WM_QUERYENDSESSION, refuses the end of the
      // session. With other answers the default procedure goes on to close the window or to agree.
      if (answer == 0 || answer == -2) break;  // the window stays
      answered = false;
      break;
    }
    case WM_COMMAND:
      if (!RunWorksheetCommand(window, wnd, LOWORD(wParam))) answered = false;
      break;
    case WM_NCACTIVATE:
      // Leaving the window ends an edit as a commit would.
      if (wParam == 0 && wnd->doc && (wnd->doc->flags & kGridEditFocus)) {
        CommitEdit();
        // The record is tested again after the commit, in case the window or its document went
        // away during it.
        if (IsLiveWnd(wnd) && wnd->doc) {
          SetScrollBars(nullptr, wnd, false);
          UpdateEditLine(wnd);
          wnd->doc->flags &= static_cast<WORD>(~(kGridEditFocus | kGridCaret));
          if (wnd->grid) SetFocus(wnd->grid);
        }
      }
      answered = false;
      break;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off: 0xF022 still
      // counts as SC_MINIMIZE, 0xF020. During an edit, minimising is swallowed.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && wnd->doc && (wnd->doc->flags & kGridEditFocus)) break;
      answered = false;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (wnd->doc && !(wnd->doc->flags & kGridEditFocus)) {
        int code = LOWORD(wParam);
        // Only the thumb codes carry a position in the high word; for the others the value is a
        // step of 1. While a cell is edited, scrolling is ignored.
        LONG value = code == kScrollThumbPosition || code == kScrollThumbTrack ? HIWORD(wParam) : 1;
        Scroll(window, message == WM_VSCROLL ? kBarVertical : kBarHorizontal, code, value, false);
      }
      break;
    case WM_RENDERFORMAT:
    case WM_RENDERALLFORMATS:
    case WM_DESTROYCLIPBOARD:
      ClipboardMessage(window, message, wParam);
      break;
    case WM_INITMENUPOPUP:
      EnableDocMenu(window, reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam));
      answered = false;
      break;
    case WKSM_QUERYHELPID:
      result = GetHelpId(window, reinterpret_cast<HWND>(wParam), lParam);
      break;
    case WM_MDIACTIVATE:
      OnActivate(window, wnd, reinterpret_cast<HWND>(lParam));
      answered = false;
      break;
    default:
      answered = false;
      break;
  }
  // After WM_DESTROY the record has been freed, so nothing from here on may read wnd.
  PopWksWnd();
  return answered ? result : DefMDIChildProc(window, message, wParam, lParam);
}

// Makes the edit of one cell an undo step of its own. When BeginUndo refuses, nothing is logged
// and EndUndo is not called.
void RecordEditCellUndo(LONG column, LONG row) {
  if (BeginUndo(kUndoEditCell, 0)) {
    LogCell(column, row);
    EndUndo();
  }
}

// Expects wnd->doc to be the new document already. Property and title are renewed so that
// PropertyDoc agrees with the record, and the view returns to the top left cell without marks.
void ShowDocInWindow(WksWnd *wnd) {
  WksDoc *doc = wnd->doc;
  if (wnd->window) {
    SetProp(wnd->window, kDocProperty, doc);
    SetWindowText(wnd->window, DocTitle(doc).c_str());
  }
  wnd->firstRow = wnd->firstColumn = 0;
  wnd->activeRow = wnd->activeColumn = wnd->cursorRow = wnd->cursorColumn = 0;
  wnd->markCount = 0;
  // Without a grid the reset state is enough; there is nothing to lay out or draw yet.
  if (wnd->grid == nullptr) return;
  Relayout(wnd);
  UpdateEditLine(wnd);
  SetScrollBars(nullptr, wnd, true);
  InvalidateRect(wnd->grid, nullptr, TRUE);
}

namespace {
void ShowTitle(WksWnd *wnd) {
  if (wnd->window) SetWindowText(wnd->window, DocTitle(wnd->doc).c_str());
}
}  // namespace

// Hands the grid the two functions it calls back, and the command code its file and clipboard
// table.
void ConnectDocWindow() {
  SetGridView({RecordEditCellUndo, ShowTitle});
  SetDocumentCommands(DocumentCommandsOfWindow());
}
