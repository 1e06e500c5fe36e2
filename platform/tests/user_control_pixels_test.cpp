// The standard controls in pixels: static text and shapes, push buttons,
// check boxes, radio buttons and group boxes, edit controls with their
// selection, scrolling and caret, list boxes, combo boxes and scroll
// bars, drawn in the system colours and the control's font.

#include <string>

#include "user_picture.h"
#include "user_support.h"

using namespace usertest;

namespace {

class ControlPixels : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    WNDCLASS wc{};
    if (!GetClassInfo(Module(), "FaceParent", &wc)) {
      wc.lpfnWndProc = DefWindowProc;
      wc.hInstance = Module();
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_3DFACE + 1));
      wc.lpszClassName = "FaceParent";
      RegisterClass(&wc);
    }
    // A frameless parent: picture and client coordinates are the same.
    parent_ =
        CreateWindow("FaceParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr, Module(), nullptr);
  }
  HWND Make(const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id = 0) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
  Picture Shot() {
    Pump();
    return Picture(parent_);
  }
  HWND parent_ = nullptr;
};

// The width of a text in the system font, which controls use without WM_SETFONT.
int SystemWidth(const char *text) {
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE s;
  GetTextExtentPoint(dc, text, static_cast<int>(strlen(text)), &s);
  DeleteDC(dc);
  return s.cx;
}

TEST_F(ControlPixels, StaticTextAlignsAndShapesFill) {
  struct Case {
    DWORD style;
    const char *what;
  } cases[] = {{SS_LEFT, "left"}, {SS_CENTER, "centre"}, {SS_RIGHT, "right"}};
  int y = 0;
  for (const Case &c : cases) Make("STATIC", "Hi", c.style, 0, (y += 20) - 20, 100, 20);
  Make("STATIC", "", SS_BLACKRECT, 0, 70, 30, 20);
  Make("STATIC", "", SS_GRAYFRAME, 40, 70, 30, 20);
  Make("STATIC", "Off", SS_LEFT | WS_DISABLED, 0, 100, 100, 20);
  Picture p = Shot();
  int width = SystemWidth("Hi");
  RECT left = p.Ink(RECT{0, 0, 100, 20}, Sys(COLOR_WINDOWTEXT));
  RECT centre = p.Ink(RECT{0, 20, 100, 40}, Sys(COLOR_WINDOWTEXT));
  RECT right = p.Ink(RECT{0, 40, 100, 60}, Sys(COLOR_WINDOWTEXT));
  ASSERT_FALSE(IsRectEmpty(&left)) << p.Art(RECT{0, 0, 100, 20}, Sys(COLOR_WINDOWTEXT));
  EXPECT_LE(left.left, 2);
  EXPECT_NEAR((centre.left + centre.right) / 2, 50, 2);
  EXPECT_GE(right.right, 100 - 2);
  EXPECT_NEAR(left.right - left.left, width, 3);
  EXPECT_EQ(p.At(15, 80), Sys(COLOR_WINDOWFRAME));  // filled
  EXPECT_EQ(p.At(40, 70), Sys(COLOR_BACKGROUND));   // a frame, hollow inside
  EXPECT_EQ(p.At(55, 80), Sys(COLOR_3DFACE));
  EXPECT_EQ(p.Count(RECT{0, 100, 100, 120}, Sys(COLOR_WINDOWTEXT)), 0);  // disabled: gray
  EXPECT_GT(p.Count(RECT{0, 100, 100, 120}, Sys(COLOR_GRAYTEXT)), 10);
}

TEST_F(ControlPixels, PushButtonsShowTheirStates) {
  HWND plain = Make("BUTTON", "Go", BS_PUSHBUTTON, 0, 0, 80, 24, 1);
  HWND def = Make("BUTTON", "OK", BS_DEFPUSHBUTTON, 100, 0, 80, 24, 2);
  Picture p = Shot();
  EXPECT_EQ(p.At(0, 0), Sys(COLOR_3DLIGHT));  // the raised edge
  EXPECT_EQ(p.At(79, 23), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(p.At(4, 12), Sys(COLOR_3DFACE));
  EXPECT_EQ(p.At(100, 0), Sys(COLOR_WINDOWFRAME));  // the default button's frame
  EXPECT_EQ(p.At(101, 1), Sys(COLOR_3DLIGHT));
  // Black is the text's and the dark shadow's colour: text is looked for inside the edge.
  RECT up = p.Ink(RECT{2, 2, 78, 22}, Sys(COLOR_BTNTEXT));
  EXPECT_NEAR((up.left + up.right) / 2, 40, 2);
  EXPECT_NEAR((up.top + up.bottom) / 2, 12, 3);
  // Pressed: a dark frame, and the text one pixel down and right.
  SendMessage(plain, BM_SETSTATE, TRUE, 0);
  Picture down = Shot();
  EXPECT_EQ(down.At(0, 0), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(down.At(1, 1), Sys(COLOR_3DSHADOW));
  RECT pressed = down.Ink(RECT{2, 2, 78, 22}, Sys(COLOR_BTNTEXT));
  EXPECT_EQ(pressed.left, up.left + 1);
  EXPECT_EQ(pressed.top, up.top + 1);
  SendMessage(plain, BM_SETSTATE, FALSE, 0);
  // The focus rectangle: dots of inverted face inside the edge.
  const COLORREF inverted = Sys(COLOR_3DFACE) ^ 0xFFFFFF;
  EXPECT_EQ(Shot().Count(RECT{0, 0, 80, 24}, inverted), 0);
  SetFocus(plain);
  Picture focused = Shot();
  EXPECT_GT(focused.Count(RECT{0, 0, 80, 24}, inverted), 50);
  EXPECT_EQ(focused.At(3, 3), inverted);
  EXPECT_EQ(focused.At(4, 3), Sys(COLOR_3DFACE));
  // Disabled: the text in gray.
  EnableWindow(def, FALSE);
  Picture off = Shot();
  EXPECT_EQ(off.Count(RECT{103, 3, 177, 21}, Sys(COLOR_BTNTEXT)), 0);
  EXPECT_GT(off.Count(RECT{103, 3, 177, 21}, Sys(COLOR_GRAYTEXT)), 10);
}

TEST_F(ControlPixels, CheckBoxesAndRadioButtonsShowTheirMarks) {
  // The 13-pixel box is centred in the 20-pixel height: rows 3 to 15.
  struct Case {
    DWORD style;
    UINT state;
    int color;  // of the mark
    int ink;    // its pixels inside the box's edge (black like the mark)
  } cases[] = {{BS_AUTOCHECKBOX, BST_UNCHECKED, COLOR_WINDOWTEXT, 0},
               {BS_AUTOCHECKBOX, BST_CHECKED, COLOR_WINDOWTEXT, 21},
               {BS_AUTO3STATE, BST_INDETERMINATE, COLOR_GRAYTEXT, 21},
               {BS_AUTORADIOBUTTON, BST_UNCHECKED, COLOR_WINDOWTEXT, 0},
               {BS_AUTORADIOBUTTON, BST_CHECKED, COLOR_WINDOWTEXT, 12}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " state " << c.state);
    HWND b = Make("BUTTON", "Box", c.style, 0, 0, 100, 20);
    SendMessage(b, BM_SETCHECK, c.state, 0);
    Picture p = Shot();
    bool radio = (c.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
    RECT inside = radio ? RECT{3, 6, 9, 12} : RECT{2, 5, 11, 14};
    EXPECT_EQ(p.Count(inside, Sys(c.color)), c.ink) << p.Art(RECT{0, 3, 13, 16}, Sys(c.color));
    EXPECT_EQ(p.At(3, 6), Sys(COLOR_WINDOW));  // inside the box or the circle
    RECT text = p.Ink(RECT{13, 0, 100, 20}, Sys(COLOR_WINDOWTEXT));
    EXPECT_GE(text.left, 13 + 4);
    EXPECT_NEAR(text.right - text.left, SystemWidth("Box"), 3);
    DestroyWindow(b);
  }
}

TEST_F(ControlPixels, GroupBoxesAreHollow) {
  HWND group = Make("BUTTON", "Group", BS_GROUPBOX, 0, 0, 150, 80);
  Make("STATIC", "", SS_BLACKRECT, 20, 30, 40, 20);  // inside the group box, below it in z-order
  Picture p = Shot();
  EXPECT_EQ(p.At(30, 40), Sys(COLOR_WINDOWFRAME));
  // The etched line halfway down the text, the text over it at the left.
  EXPECT_EQ(p.At(100, 8), Sys(COLOR_3DSHADOW));
  EXPECT_EQ(p.At(100, 9), Sys(COLOR_3DHIGHLIGHT));
  EXPECT_EQ(p.At(0, 40), Sys(COLOR_3DSHADOW));
  RECT text = p.Ink(RECT{0, 0, 150, 20}, Sys(COLOR_WINDOWTEXT));
  EXPECT_GE(text.left, 8);
  EXPECT_NEAR(text.right - text.left, SystemWidth("Group"), 3);
  // A click inside it reaches the control under it.
  POINT inside{30, 40};
  ClientToScreen(parent_, &inside);
  EXPECT_NE(WindowFromPoint(inside), group);
}

TEST_F(ControlPixels, EditsShowTextSelectionAndCaret) {
  HWND edit = Make("EDIT", "Hello", WS_BORDER | ES_AUTOHSCROLL, 0, 0, 120, 24);
  RECT inside{1, 1, 119, 23};
  Picture p = Shot();
  EXPECT_EQ(p.At(0, 0), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(p.At(100, 12), Sys(COLOR_WINDOW));
  RECT ink = p.Ink(inside, Sys(COLOR_WINDOWTEXT));
  EXPECT_NEAR(ink.right - ink.left, SystemWidth("Hello"), 3);
  EXPECT_EQ(p.Count(inside, Sys(COLOR_HIGHLIGHT)), 0);
  // A selection shows while the control has the focus.
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, 2);
  Picture selected = Shot();
  RECT sel = selected.Ink(inside, Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(sel.left, 2);  // the border and a margin
  EXPECT_NEAR(sel.right - sel.left, SystemWidth("He"), 1);
  EXPECT_GT(selected.Count(inside, Sys(COLOR_HIGHLIGHTTEXT)), 10);
  SetFocus(nullptr);
  EXPECT_EQ(Shot().Count(inside, Sys(COLOR_HIGHLIGHT)), 0);
  // The caret's place: after the text, in the middle of the height.
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 5, 5);
  Shot();
  POINT caret;
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 1 + SystemWidth("Hello"));
  EXPECT_EQ(caret.y, (22 - 16) / 2);
  // A long text scrolls to keep the caret in view, and back.
  SetWindowText(edit, "The quick brown fox jumps over the lazy dog");
  SendMessage(edit, EM_SETSEL, 43, 43);
  Shot();
  EXPECT_GT(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  GetCaretPos(&caret);
  EXPECT_GT(caret.x, 60);
  EXPECT_LE(caret.x, 118);
  SendMessage(edit, EM_SETSEL, 0, 0);
  Shot();
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 1);
}

TEST_F(ControlPixels, MultiLineEditsWrapAtWordsAndScroll) {
  const char *text = "one two three four five";
  HWND wrapped = Make("EDIT", text, ES_MULTILINE, 0, 0, 90, 100);
  HWND sideways = Make("EDIT", text, ES_MULTILINE | ES_AUTOHSCROLL, 100, 0, 90, 100);
  Picture p = Shot();
  // Lines of 16 pixels from row 1: the text wraps onto more lines when it may.
  auto lines = [&](int x) {
    int n = 0;
    for (int line = 0; line < 6; ++line)
      n += p.Count(RECT{x, 1 + 16 * line, x + 90, 17 + 16 * line}, Sys(COLOR_WINDOWTEXT)) > 0;
    return n;
  };
  EXPECT_GE(lines(0), 3);
  EXPECT_EQ(lines(100), 1);
  // Many lines in a short control: the caret's line is kept in view.
  SetWindowText(wrapped, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
  SetFocus(wrapped);
  SendMessage(wrapped, EM_SETSEL, 24, 24);
  Shot();
  EXPECT_EQ(SendMessage(wrapped, EM_GETFIRSTVISIBLELINE, 0, 0), 9 - 100 / 16);
  POINT caret;
  GetCaretPos(&caret);
  EXPECT_EQ(caret.y, 1 + 16 * (100 / 16 - 1));
  (void)sideways;
}

TEST_F(ControlPixels, ListBoxesHighlightTheirSelection) {
  HWND list = Make("LISTBOX", "", LBS_NOTIFY, 0, 0, 100, 48);
  for (const char *s : {"alpha", "beta", "gamma", "delta"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(list, LB_SETCURSEL, 1, 0);
  Picture p = Shot();
  EXPECT_EQ(p.At(95, 8), Sys(COLOR_WINDOW));
  EXPECT_EQ(p.At(95, 24), Sys(COLOR_HIGHLIGHT));  // rows of 16 pixels
  EXPECT_GT(p.Count(RECT{0, 0, 100, 16}, Sys(COLOR_WINDOWTEXT)), 10);
  EXPECT_GT(p.Count(RECT{0, 16, 100, 32}, Sys(COLOR_HIGHLIGHTTEXT)), 10);
  // Rows follow the font; the focus rectangle marks the caret item.
  HFONT big = CreateFont(24, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 24);
  SetFocus(list);
  Picture bigger = Shot();
  EXPECT_EQ(bigger.At(95, 20), Sys(COLOR_WINDOW));
  EXPECT_EQ(bigger.At(95, 36), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(bigger.At(0, 24), Sys(COLOR_HIGHLIGHT) ^ 0xFFFFFF);  // a dot of the focus rectangle
  DestroyWindow(list);
  DeleteObject(big);
}

TEST_F(ControlPixels, ComboBoxesShowTheFieldTheButtonAndTheDroppedList) {
  HWND combo = Make("COMBOBOX", "", CBS_DROPDOWNLIST, 0, 0, 120, 100);
  Make("STATIC", "", SS_BLACKRECT, 0, 40, 120, 20);  // under the closed list's place
  for (const char *s : {"red", "green", "blue"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  // The field: an item's 16 pixels and 6 more, in a sunken edge; the
  // button at its right with a down arrow.
  Picture p = Shot();
  EXPECT_EQ(p.At(0, 0), Sys(COLOR_3DSHADOW));
  EXPECT_EQ(p.At(50, 20), Sys(COLOR_3DLIGHT));
  EXPECT_EQ(p.At(50, 10), Sys(COLOR_WINDOW));
  RECT button{120 - 2 - 16, 2, 118, 20};
  EXPECT_GT(p.Count(button, Sys(COLOR_BTNTEXT)), 3);
  RECT text = p.Ink(RECT{2, 2, 100, 20}, Sys(COLOR_WINDOWTEXT));
  EXPECT_NEAR(text.right - text.left, SystemWidth("green"), 3);
  EXPECT_EQ(p.At(60, 50), Sys(COLOR_WINDOWFRAME));  // closed: what lies under shows
  // Dropped: the list under the field, the current item highlighted.
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  InvalidateRect(combo, nullptr, FALSE);
  Picture dropped = Shot();
  EXPECT_EQ(dropped.At(0, 22), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(dropped.At(60, 30), Sys(COLOR_WINDOW));
  EXPECT_EQ(dropped.At(60, 47), Sys(COLOR_HIGHLIGHT));  // "green": 23 + 16 to 23 + 32
  EXPECT_GT(dropped.Count(RECT{1, 23, 119, 39}, Sys(COLOR_WINDOWTEXT)), 10);
}

TEST_F(ControlPixels, ScrollBarThumbsFollowThePosition) {
  HWND bar = Make("SCROLLBAR", "", SBS_HORZ, 0, 0, 100, 16);
  SendMessage(bar, SBM_SETRANGE, 0, 10);
  // 16-pixel arrows; a 16-pixel thumb on the 68-pixel track.
  Picture start = Shot();
  EXPECT_GT(start.Count(RECT{0, 0, 16, 16}, Sys(COLOR_BTNTEXT)), 3);
  EXPECT_GT(start.Count(RECT{84, 0, 100, 16}, Sys(COLOR_BTNTEXT)), 3);
  EXPECT_EQ(start.At(24, 8), Sys(COLOR_3DFACE));
  EXPECT_EQ(start.At(76, 8), Sys(COLOR_SCROLLBAR));
  SendMessage(bar, SBM_SETPOS, 10, TRUE);
  Picture end = Shot();
  EXPECT_EQ(end.At(24, 8), Sys(COLOR_SCROLLBAR));
  EXPECT_EQ(end.At(76, 8), Sys(COLOR_3DFACE));
  EnableWindow(bar, FALSE);
  Picture off = Shot();
  EXPECT_EQ(off.Count(RECT{2, 2, 14, 14}, Sys(COLOR_BTNTEXT)), 0);
  EXPECT_GT(off.Count(RECT{2, 2, 14, 14}, Sys(COLOR_GRAYTEXT)), 3);
}

TEST_F(ControlPixels, ControlsDrawWithTheirFont) {
  HWND small = Make("STATIC", "Size", SS_LEFT, 0, 0, 150, 40);
  HWND large = Make("STATIC", "Size", SS_LEFT, 0, 50, 150, 40);
  HFONT big = CreateFont(32, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Serif");
  SendMessage(large, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
  InvalidateRect(large, nullptr, TRUE);
  Picture p = Shot();
  RECT a = p.Ink(RECT{0, 0, 150, 40}, Sys(COLOR_WINDOWTEXT)), b = p.Ink(RECT{0, 50, 150, 90}, Sys(COLOR_WINDOWTEXT));
  EXPECT_GT(b.bottom - b.top, (a.bottom - a.top) * 3 / 2);
  // A font deleted while it is set: the system font again, no failure.
  DeleteObject(big);
  InvalidateRect(large, nullptr, TRUE);
  Picture after = Shot();
  RECT c = after.Ink(RECT{0, 50, 150, 90}, Sys(COLOR_WINDOWTEXT));
  EXPECT_EQ(c.bottom - c.top, a.bottom - a.top);
  (void)small;
}

}  // namespace
