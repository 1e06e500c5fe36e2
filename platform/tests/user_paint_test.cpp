// Painting with the real GDI: paints land in each window's backing bitmap,
// and a picture of a window shows its visible children in z-order.

#include "user_picture.h"
#include "user_support.h"

using namespace usertest;

namespace {

class Painting : public UserTest {};

LRESULT CALLBACK ColourProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(w, GWLP_USERDATA)));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

HWND Coloured(HWND parent, COLORREF colour, DWORD style, int x, int y, int cx, int cy) {
  WNDCLASS wc{};
  if (!GetClassInfo(Module(), "Colour", &wc)) {
    wc.lpfnWndProc = ColourProc;
    wc.hInstance = Module();
    wc.lpszClassName = "Colour";
    RegisterClass(&wc);
  }
  HWND w =
      CreateWindow("Colour", "", style | (parent ? WS_CHILD : 0), x, y, cx, cy, parent, nullptr, Module(), nullptr);
  SetWindowLongPtr(w, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
  return w;
}

COLORREF PixelOf(HBITMAP picture, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

TEST_F(Painting, APictureShowsTheVisibleChildrenInZOrder) {
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0);
  HWND top = Coloured(nullptr, red, WS_POPUP | WS_BORDER, 0, 0, 100, 80);
  HWND a = Coloured(top, blue, WS_VISIBLE, 10, 10, 40, 30);
  HWND b = Coloured(top, green, WS_VISIBLE, 30, 20, 40, 30);  // below a: created later
  HWND hidden = Coloured(top, green, 0, 80, 60, 10, 10);
  ShowWindow(top, SW_SHOW);
  Pump();
  EXPECT_EQ(ZrTestPaintCount(top), 1);
  EXPECT_EQ(ZrTestPaintCount(a), 1);
  EXPECT_EQ(ZrTestPaintCount(hidden), 0);
  HBITMAP picture = ZrTestWindowPicture(top);
  ASSERT_NE(picture, nullptr);
  // The border is 1 pixel: the client area starts at (1, 1).
  EXPECT_EQ(PixelOf(picture, 5, 5), red);
  EXPECT_EQ(PixelOf(picture, 1 + 15, 1 + 15), blue);
  EXPECT_EQ(PixelOf(picture, 1 + 45, 1 + 25), blue);  // a lies over b
  EXPECT_EQ(PixelOf(picture, 1 + 60, 1 + 45), green);
  EXPECT_EQ(PixelOf(picture, 1 + 85, 1 + 65), red);  // the hidden child is not drawn
  DeleteObject(picture);
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  picture = ZrTestWindowPicture(top);
  EXPECT_EQ(PixelOf(picture, 1 + 45, 1 + 25), green);
  DeleteObject(picture);
  // A child is clipped to its parent's client area.
  MoveWindow(a, 80, 60, 50, 50, TRUE);
  Pump();
  picture = ZrTestWindowPicture(top);
  EXPECT_EQ(PixelOf(picture, 98, 78), blue);
  EXPECT_NE(PixelOf(picture, 99, 79), blue);  // the border
  DeleteObject(picture);
}

TEST_F(Painting, DeviceContextsDrawIntoTheBackingBitmap) {
  HWND w = Coloured(nullptr, RGB(1, 2, 3), WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  HDC dc = GetDC(w);
  ASSERT_NE(dc, nullptr);
  SetPixel(dc, 3, 4, RGB(9, 9, 9));
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  EXPECT_EQ(ReleaseDC(w, dc), 0);  // only once
  HBITMAP picture = ZrTestWindowPicture(w);
  EXPECT_EQ(PixelOf(picture, 3, 4), RGB(9, 9, 9));
  EXPECT_EQ(PixelOf(picture, 10, 10), RGB(1, 2, 3));
  DeleteObject(picture);
  // Only the update region is painted: a paint clipped to a corner.
  SetWindowLongPtr(w, GWLP_USERDATA, RGB(200, 0, 0));
  RECT corner{0, 0, 5, 5};
  InvalidateRect(w, &corner, FALSE);
  UpdateWindow(w);
  picture = ZrTestWindowPicture(w);
  EXPECT_EQ(PixelOf(picture, 2, 2), RGB(200, 0, 0));
  EXPECT_EQ(PixelOf(picture, 10, 10), RGB(1, 2, 3));
  DeleteObject(picture);
}

// A window's surface is remade at its new size; a DC still drawing into
// the old one keeps it until it is released, and then it is freed.
TEST_F(Painting, AnOldSurfaceGoesWithItsLastDeviceContext) {
  auto width = [](HBITMAP b) {
    BITMAP bm{};
    return GetObject(b, sizeof bm, &bm) ? bm.bmWidth : 0;
  };
  HWND w = Coloured(nullptr, RGB(1, 2, 3), WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  HDC first = GetDC(w), second = GetDC(w);
  HBITMAP old = ZrDcBitmap(first);
  ASSERT_EQ(width(old), 50);
  MoveWindow(w, 0, 0, 80, 60, TRUE);
  Pump();
  EXPECT_EQ(GetObjectType(old), static_cast<DWORD>(OBJ_BITMAP));  // still drawn into
  EXPECT_NE(SetPixel(first, 1, 1, RGB(9, 9, 9)), CLR_INVALID);
  HDC now = GetDC(w);
  EXPECT_EQ(width(ZrDcBitmap(now)), 80);
  ReleaseDC(w, now);
  EXPECT_EQ(ReleaseDC(w, first), 1);
  EXPECT_EQ(GetObjectType(old), static_cast<DWORD>(OBJ_BITMAP));  // the second DC holds it
  EXPECT_EQ(ReleaseDC(w, second), 1);
  EXPECT_EQ(GetObjectType(old), 0u);
  // A window destroyed while a DC of it lives: its surface goes with the DC.
  HDC late = GetDC(w);
  HBITMAP surface = ZrDcBitmap(late);
  DestroyWindow(w);
  EXPECT_EQ(GetObjectType(surface), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(ReleaseDC(nullptr, late), 1);
  EXPECT_EQ(GetObjectType(surface), 0u);
  // A reset releases what was never released.
  HWND again = Coloured(nullptr, RGB(1, 2, 3), WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  HDC kept = GetDC(again);
  surface = ZrDcBitmap(kept);
  ZrTestReset();
  EXPECT_EQ(GetObjectType(kept), 0u);
  EXPECT_EQ(GetObjectType(surface), 0u);
}

}  // namespace

// ScrollWindow moves the pixels of the client area, leaves what it uncovers
// to the next paint, and with no rectangle moves the children and what
// waited for a paint too.
struct ScrollCase {
  const char *what;
  int dx, dy;
  const RECT *scroll, *clip;
  RECT mark;    // where the black mark (20, 10)-(24, 14) is found after
  RECT update;  // the update rectangle after; empty: none
};

const RECT kLeftHalf{0, 0, 30, 40};
const RECT kTopBand{0, 0, 60, 8};
const RECT kRightHalf{30, 0, 60, 40};

TEST_F(Painting, ScrollWindowMovesThePixelsAndInvalidatesWhatItUncovers) {
  const COLORREF ground = RGB(200, 200, 200), black = RGB(0, 0, 0);
  const ScrollCase cases[] = {
      {"up by 5", 0, -5, nullptr, nullptr, {20, 5, 24, 9}, {0, 35, 60, 40}},
      {"right by 8", 8, 0, nullptr, nullptr, {28, 10, 32, 14}, {0, 0, 8, 40}},
      {"down and left", -3, 2, nullptr, nullptr, {17, 12, 21, 16}, {0, 0, 60, 40}},  // the box of the L
      {"only inside a rectangle", 0, -5, &kLeftHalf, nullptr, {20, 5, 24, 9}, {0, 35, 30, 40}},
      {"a rectangle without the mark", 0, -5, &kRightHalf, nullptr, {20, 10, 24, 14}, {30, 35, 60, 40}},
      // Only the pixels inside the clip change; what comes in from below
      // it covers it, so nothing is uncovered.
      {"clipped to a band", 0, -5, nullptr, &kTopBand, {20, 5, 24, 14}, {}},
  };
  for (const ScrollCase &c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = Coloured(nullptr, ground, WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
    Pump();
    HDC dc = GetDC(w);
    RECT mark{20, 10, 24, 14};
    FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(w, dc);
    ASSERT_TRUE(ScrollWindow(w, c.dx, c.dy, c.scroll, c.clip));
    Picture p(w);  // the bits as the scroll left them, before any paint
    ASSERT_TRUE(p.ok());
    RECT ink = p.Ink(RECT{0, 0, 60, 40}, black);
    EXPECT_TRUE(EqualRect(&ink, &c.mark)) << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom << "\n"
                                          << p.Art(RECT{0, 0, 60, 40}, black);
    RECT update{};
    GetUpdateRect(w, &update, FALSE);
    EXPECT_TRUE(EqualRect(&update, &c.update))
        << update.left << "," << update.top << "," << update.right << "," << update.bottom;
    DestroyWindow(w);
  }
}

TEST_F(Painting, ScrollingTheWholeClientAreaMovesTheChildrenAndThePendingPaint) {
  HWND w = Coloured(nullptr, RGB(200, 200, 200), WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  HWND child = Coloured(w, RGB(0, 0, 255), WS_VISIBLE, 10, 20, 30, 20);
  Pump();
  RECT pending{40, 40, 50, 50};
  InvalidateRect(w, &pending, FALSE);
  ASSERT_TRUE(ScrollWindow(w, 0, -10, nullptr, nullptr));
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  // The pending part went up with its pixels; the uncovered band is added.
  RECT update;
  GetUpdateRect(w, &update, FALSE);
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.top, 30);
  EXPECT_EQ(update.right, 100);
  EXPECT_EQ(update.bottom, 80);
  // With a rectangle, the children stay where they are.
  Pump();
  RECT all{0, 0, 100, 80};
  ASSERT_TRUE(ScrollWindow(w, 0, -10, &all, nullptr));
  GetWindowRect(child, &r);
  EXPECT_EQ(r.top, 10);
  EXPECT_FALSE(ScrollWindow(reinterpret_cast<HWND>(0x1234), 0, 1, nullptr, nullptr));
}
