// Placing a dialog over its owner.

#include "place/place.h"

void PlaceWindow(HWND parent, HWND window, int hNum, int hDen, int vNum, int vDen) {
  if (parent == nullptr) parent = GetDesktopWindow();
  RECT outer, client;
  if (!GetWindowRect(window, &outer) || !GetClientRect(parent, &client)) return;
  int w = outer.right - outer.left, h = outer.bottom - outer.top;
  POINT p;
  p.x = client.left + MulDiv(client.right - client.left - w, hNum, hDen);
  p.x = (p.x + 4) & ~7;
  p.y = client.top + MulDiv(client.bottom - client.top - h, vNum, vDen);
  ClientToScreen(parent, &p);
  // The lower bound wins for a window larger than the screen.
  int maxX = GetSystemMetrics(SM_CXSCREEN) - w, maxY = GetSystemMetrics(SM_CYSCREEN) - h;
  if (p.x > maxX) p.x = maxX;
  if (p.x < 0) p.x = 0;
  if (p.y > maxY) p.y = maxY;
  if (p.y < 0) p.y = 0;
  SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}
