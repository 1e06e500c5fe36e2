// Frames in pixels: borders, captions in the active and inactive colours
// with their text and buttons, menu bars, client edges and the window's
// own scroll bars; dialog backgrounds and the colours controls ask their
// parents for; and painting that happens only when something changed.

#include "user_picture.h"
#include "user_support.h"

using namespace usertest;

namespace {

class Frames : public UserTest {};

TEST_F(Frames, BordersAndEdgesByStyle) {
  struct Case {
    const char *what;
    DWORD style, exStyle;
    POINT at;
    int color;
  } cases[] = {
      {"thin border", WS_POPUP | WS_BORDER, 0, {0, 0}, COLOR_WINDOWFRAME},
      {"thin border, far corner", WS_POPUP | WS_BORDER, 0, {99, 59}, COLOR_WINDOWFRAME},
      {"dialog frame, outer", WS_POPUP | WS_DLGFRAME, 0, {0, 0}, COLOR_3DLIGHT},
      {"dialog frame, inner", WS_POPUP | WS_DLGFRAME, 0, {1, 1}, COLOR_3DHIGHLIGHT},
      {"dialog frame, shadow", WS_POPUP | WS_DLGFRAME, 0, {99, 59}, COLOR_3DDKSHADOW},
      {"dialog frame, face", WS_POPUP | WS_DLGFRAME, 0, {2, 30}, COLOR_3DFACE},
      {"modal frame", WS_POPUP, WS_EX_DLGMODALFRAME, {98, 58}, COLOR_3DSHADOW},
      {"sizing frame", WS_POPUP | WS_THICKFRAME, 0, {3, 30}, COLOR_INACTIVEBORDER},
      {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, {0, 0}, COLOR_3DSHADOW},
      {"client edge, inner", WS_POPUP, WS_EX_CLIENTEDGE, {1, 1}, COLOR_3DDKSHADOW},
      {"client edge, light", WS_POPUP, WS_EX_CLIENTEDGE, {98, 58}, COLOR_3DLIGHT},
      {"static edge", WS_POPUP, WS_EX_STATICEDGE, {99, 0}, COLOR_3DHIGHLIGHT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = CreateWindowEx(c.exStyle, "STATIC", "", c.style | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, nullptr,
                            nullptr);
    Pump();
    Picture p(w);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.At(c.at.x, c.at.y), Sys(c.color));
    DestroyWindow(w);
  }
}

TEST_F(Frames, CaptionsFollowActivationAndText) {
  // A sizing frame of 4 pixels, then the caption: 18 rows and a line.
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 120);
  Pump();
  RECT caption{4, 4, 140, 22};  // the text, left of the buttons
  Picture active(w);
  EXPECT_EQ(active.At(100, 6), Sys(COLOR_ACTIVECAPTION));
  EXPECT_EQ(active.At(100, 22), Sys(COLOR_3DFACE));
  EXPECT_EQ(active.At(2, 50), Sys(COLOR_ACTIVEBORDER));
  int ink = active.Count(caption, Sys(COLOR_CAPTIONTEXT));
  EXPECT_GT(ink, 20) << active.Art(caption, Sys(COLOR_CAPTIONTEXT));  // "test"
  // The close box at the right end, its cross at the centre; then the
  // maximize and minimize boxes.
  EXPECT_EQ(active.At(186, 13), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(active.At(180, 8), Sys(COLOR_3DFACE));
  EXPECT_GT(active.Count(RECT{144, 6, 176, 20}, Sys(COLOR_BTNTEXT)), 10);
  // Another window takes the activation: the caption turns inactive at once.
  MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 100, 100);
  Picture inactive(w);
  EXPECT_EQ(inactive.At(100, 6), Sys(COLOR_INACTIVECAPTION));
  EXPECT_EQ(inactive.Count(caption, Sys(COLOR_INACTIVECAPTIONTEXT)), ink);
  EXPECT_EQ(inactive.Count(caption, Sys(COLOR_CAPTIONTEXT)), 0);
  // New text is drawn into the caption.
  SetWindowText(w, "a longer caption");
  Picture renamed(w);
  EXPECT_GT(renamed.Count(caption, Sys(COLOR_INACTIVECAPTIONTEXT)), 2 * ink);
  SetActiveWindow(w);
  Picture again(w);
  EXPECT_EQ(again.At(100, 6), Sys(COLOR_ACTIVECAPTION));
}

TEST_F(Frames, AHiddenWindowsFrameIsDrawnWhenItShows) {
  HWND w = MakeWindow(nullptr, WS_POPUP | WS_CAPTION, 0, 0, 120, 60);
  SetWindowText(w, "Later");
  EXPECT_EQ(Picture(w).At(50, 5), RGB(255, 255, 255));  // nothing drawn yet
  ShowWindow(w, SW_SHOWNOACTIVATE);
  Pump();
  Picture p(w);
  EXPECT_EQ(p.At(100, 5), Sys(COLOR_INACTIVECAPTION));
  EXPECT_GT(p.Count(RECT{3, 3, 100, 21}, Sys(COLOR_INACTIVECAPTIONTEXT)), 20);
}

TEST_F(Frames, MenuBarsAndWindowScrollBars) {
  HMENU menu = CreateMenu();
  AppendMenu(menu, MF_STRING, 1, "&File");
  AppendMenu(menu, MF_STRING | MF_GRAYED, 2, "&Edit");
  HWND w = CreateWindow("STATIC", "Menus", WS_POPUP | WS_CAPTION | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                        menu, nullptr, nullptr);
  SetScrollRange(w, SB_VERT, 0, 10, FALSE);
  Pump();
  // The dialog frame (3) and caption (19), then the menu bar's 18 rows.
  RECT bar{3, 22, 197, 40};
  Picture p(w);
  EXPECT_EQ(p.At(190, 25), Sys(COLOR_MENU));
  RECT file = p.Ink(bar, Sys(COLOR_MENUTEXT));
  RECT edit = p.Ink(bar, Sys(COLOR_GRAYTEXT));
  EXPECT_FALSE(IsRectEmpty(&file));
  EXPECT_FALSE(IsRectEmpty(&edit));
  EXPECT_LT(file.right, edit.left);  // "File", then the grayed "Edit"
  // The bar: 16-pixel arrow buttons at both ends and the thumb at the top.
  RECT client;
  GetClientRect(w, &client);
  int x = 3 + client.right + 8;
  EXPECT_GT(p.Count(RECT{x - 8, 41, x + 8, 57}, Sys(COLOR_BTNTEXT)), 3);  // the up arrow
  EXPECT_EQ(p.At(x, 57 + 8), Sys(COLOR_3DFACE));                          // the thumb
  EXPECT_EQ(p.At(x, 57 + 40), Sys(COLOR_SCROLLBAR));                      // the track
  SetScrollPos(w, SB_VERT, 10, TRUE);                                     // only the frame is redrawn
  EXPECT_EQ(Picture(w).At(x, 57 + 8), Sys(COLOR_SCROLLBAR));
}

// A dialog paints its background with the brush of WM_CTLCOLORDLG and its
// static controls ask it with WM_CTLCOLORSTATIC.
struct Brushes {
  HBRUSH dialog = nullptr, statics = nullptr;
};
Brushes gBrushes;

INT_PTR CALLBACK ColourDialog(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_CTLCOLORDLG && gBrushes.dialog) return reinterpret_cast<INT_PTR>(gBrushes.dialog);
  if (message == WM_CTLCOLORSTATIC && gBrushes.statics) {
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
    return reinterpret_cast<INT_PTR>(gBrushes.statics);
  }
  return message == WM_INITDIALOG;
}

TEST_F(Frames, DialogBackgroundsAndControlColoursComeFromTheDialog) {
  const ZrDialogItem items[] = {{"STATIC", "Label", 10, WS_VISIBLE, 0, 4, 4, 60, 10}};
  const ZrDialogTemplate t{WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 40, nullptr, nullptr, nullptr, 0, items, 1};
  RECT label{10, 8, 160, 25};  // 4 x 4 units: 10 x 8 pixels
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "own brushes" : "defaults");
    gBrushes = own ? Brushes{CreateSolidBrush(RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 255, 0))} : Brushes{};
    HWND d = CreateDialogIndirectParam(Module(), &t, nullptr, ColourDialog, 0);
    Pump();
    Picture p(d);
    EXPECT_EQ(p.At(200, 70), own ? RGB(255, 0, 0) : Sys(COLOR_3DFACE));
    EXPECT_EQ(p.At(label.right - 2, label.top + 1), own ? RGB(0, 255, 0) : Sys(COLOR_3DFACE));
    EXPECT_GT(p.Count(label, own ? RGB(0, 0, 255) : Sys(COLOR_WINDOWTEXT)), 20);
    DestroyWindow(d);
    if (own) {
      DeleteObject(gBrushes.dialog);
      DeleteObject(gBrushes.statics);
    }
  }
  gBrushes = Brushes{};
}

TEST_F(Frames, ControlsPaintOnlyWhenInvalidated) {
  HWND top = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  struct Control {
    const char *cls;
    DWORD style;
    UINT same, sameW;      // a message that changes nothing
    UINT change, changeW;  // one that changes what is shown
  } controls[] = {
      {"BUTTON", BS_AUTOCHECKBOX, BM_SETCHECK, BST_UNCHECKED, BM_SETCHECK, BST_CHECKED},
      {"BUTTON", BS_PUSHBUTTON, BM_SETSTATE, FALSE, BM_SETSTATE, TRUE},
      {"SCROLLBAR", SBS_HORZ, WM_GETDLGCODE, 0, SBM_SETPOS, 0},
      {"LISTBOX", 0, LB_GETCOUNT, 0, LB_RESETCONTENT, 0},
      {"EDIT", 0, EM_GETSEL, 0, EM_SETSEL, 0},
  };
  for (const Control &c : controls) {
    SCOPED_TRACE(c.cls);
    HWND h = CreateWindow(c.cls, "", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 100, 30, top, nullptr, nullptr, nullptr);
    Pump();
    int paints = ZrTestPaintCount(h);
    EXPECT_EQ(paints, 1);
    Pump();
    SendMessage(h, c.same, c.sameW, 0);
    SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), FALSE);
    Pump();
    EXPECT_EQ(ZrTestPaintCount(h), paints);
    SendMessage(h, c.change, c.changeW, c.change == SBM_SETPOS);
    Pump();
    EXPECT_EQ(ZrTestPaintCount(h), paints + 1);
    SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), TRUE);
    Pump();
    EXPECT_EQ(ZrTestPaintCount(h), paints + 2);
    DestroyWindow(h);
  }
}

}  // namespace
