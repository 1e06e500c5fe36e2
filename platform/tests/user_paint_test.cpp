// Painting with the real GDI: paints land in each window's backing bitmap,
// and a picture of a window shows its visible children in z-order.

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

}  // namespace
