// Window records in the window table: what the entries do with them before
// the window manager can make real worksheet windows. The records here are
// entered by hand, each with a made-up window handle.

#include <string.h>

#include "commands/undo.h"
#include "documents/documents.h"
#include "grid/redraw.h"
#include "tests/unit.h"
#include "tests/wkshost.h"

namespace {

class WindowRecords : public UnitSheet {
 public:
  WksWnd *AddWindow(WksDoc *shown, uintptr_t window) {
    if (gWks.windows.count >= gWks.windows.capacity) {
      EXPECT_EQ(GrowTable(gWks.windows, 5), 1);
    }
    auto *wnd = static_cast<WksWnd *>(LocalAlloc(LPTR, sizeof(WksWnd)));
    memcpy(wnd->tag, "WksWnd", 7);
    wnd->signature = kWndSignature;
    wnd->window = reinterpret_cast<HWND>(window);
    wnd->doc = shown;
    ++shown->locks;
    EnterInTable(gWks.windows, FirstFreeSlot(gWks.windows), wnd, wnd->window);
    return wnd;
  }
  static HWND Window(uintptr_t w) { return reinterpret_cast<HWND>(w); }
};

TEST_F(WindowRecords, GetWindowsStoresAtMostTheMaximum) {
  AddWindow(doc, 0x10);
  HWKS other = wksCreate(kKey);
  AddWindow(DocFromHandle(other), 0x20);
  AddWindow(doc, 0x30);
  HWND windows[3] = {};
  EXPECT_EQ(wksGetWindows(handle, windows, 3), 2);
  EXPECT_EQ(windows[0], Window(0x10));
  EXPECT_EQ(windows[1], Window(0x30));
  windows[0] = windows[1] = nullptr;
  EXPECT_EQ(wksGetWindows(handle, windows, 1), 1);
  EXPECT_EQ(windows[1], nullptr);
  EXPECT_EQ(wksGetWindows(handle, windows, 0), 0);
  EXPECT_EQ(wksGetWindows(handle, nullptr, 0), 0);
}

TEST_F(WindowRecords, AssociateDropsTheUndoOfTheDocumentTheWindowShowed) {
  AddWindow(doc, 0x10);
  HWKS other = wksCreate(kKey), third = wksCreate(kKey);
  float one = 1;
  ASSERT_EQ(SetCell(0, 0, &one, WKS_NUMBER), 1);
  ASSERT_EQ(BeginUndo(kUndoEditCell, 0), 1);
  ASSERT_EQ(LogCell(0, 0), 1);
  ASSERT_EQ(EndUndo(), 1);
  // Another window changing documents leaves the log alone.
  AddWindow(DocFromHandle(other), 0x20);
  EXPECT_EQ(wksAssociate(Window(0x20), third), 1);
  char menu[40];
  EXPECT_EQ(UndoMenuText(menu, sizeof menu), 1);
  EXPECT_EQ(wksAssociate(Window(0x10), other), 1);
  EXPECT_EQ(UndoMenuText(menu, sizeof menu), 0);
  host.Clear();
  EXPECT_EQ(Undo(), 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "Nothing to Undo!");
}

TEST_F(WindowRecords, AssociateMovesTheWindowsLock) {
  WksWnd *wnd = AddWindow(doc, 0x10);
  HWKS other = wksCreate(kKey);
  WksDoc *otherDoc = DocFromHandle(other);
  ASSERT_EQ(doc->locks, 2);
  EXPECT_EQ(wksAssociate(Window(0x10), other), 1);
  EXPECT_EQ(wnd->doc, otherDoc);
  EXPECT_EQ(doc->locks, 1);
  EXPECT_EQ(otherDoc->locks, 2);
  EXPECT_EQ(wksAssociate(Window(0x10), other), 1);  // shows it already
  EXPECT_EQ(otherDoc->locks, 2);
  host.Clear();
  EXPECT_EQ(wksAssociate(Window(0x10), reinterpret_cast<HWKS>(uintptr_t{5})), 0);
  EXPECT_EQ(host.Texts().back().text, "wksAssociate - invalid hWks passed");
  EXPECT_EQ(wnd->doc, otherDoc);
}

TEST_F(WindowRecords, DestroyingAWindowCostsTheDocumentOneLock) {
  AddWindow(doc, 0x10);
  ASSERT_EQ(doc->locks, 2);
  // Only the window's own lock goes, and it goes with the window's record.
  EXPECT_EQ(wksDestroyWindow(Window(0x10)), 1);
  EXPECT_EQ(doc->locks, 2);
  WksWnd *wnd = WndFromWindow(Window(0x10));
  ASSERT_NE(wnd, nullptr);
  ASSERT_EQ(PushWksWnd(wnd), 1);
  EXPECT_EQ(gWks.currentDoc, doc);
  EXPECT_EQ(ZapWksWnd(wnd), 1);
  EXPECT_EQ(doc->locks, 1);
  EXPECT_EQ(gWks.currentWnd, nullptr);  // it left the context
  EXPECT_EQ(WndFromWindow(Window(0x10)), nullptr);
  host.Clear();
  EXPECT_EQ(ZapWksWnd(wnd), 0);
  EXPECT_EQ(host.Texts().back().text, "ZapWksWnd - cannot find WksWnd in list");
  PopWksWnd();
}

TEST_F(WindowRecords, ADestroyedDocumentTakesItsWindowRecords) {
  HWKS other = wksCreate(kKey);
  AddWindow(DocFromHandle(other), 0x10);
  AddWindow(doc, 0x20);
  EXPECT_EQ(wksDestroy(other), 1);  // the window's lock holds it
  EXPECT_EQ(wksDestroy(other), 0);
  EXPECT_EQ(WndFromWindow(Window(0x10)), nullptr);
  EXPECT_NE(WndFromWindow(Window(0x20)), nullptr);
  EXPECT_EQ(gWks.windows.count, 1);
}

TEST_F(WindowRecords, RedrawingTellsTheHostsFrame) {
  RecordingWindow frame;
  FindInstance(kKey)->frame = frame.window;
  CellRect cells = {1, -1, 3, WKS_LASTROW};
  RedrawDocument(doc, &cells, false, true);
  RedrawDocument(doc, nullptr, true, false);
  auto changed = RecordingWindow::Of(WKSM_CELLSCHANGED);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].wParam, reinterpret_cast<WPARAM>(handle));
  EXPECT_EQ(changed[0].lParam, reinterpret_cast<LPARAM>(&cells));
  EXPECT_EQ(changed[1].lParam, 0);
  host.Clear();
  RedrawDocument(nullptr, nullptr, false, false);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "Internal Error!\nNull handle");
  FindInstance(kKey)->frame = nullptr;
}

}  // namespace
