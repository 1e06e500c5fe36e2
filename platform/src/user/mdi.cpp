// The multiple-document client ("MDICLIENT"): creating, activating,
// maximizing, arranging and destroying its child windows, and the default
// procedures of the frame and of the children.

#include <algorithm>
#include <vector>

#include "user/window.h"

namespace zrwin {
namespace {

struct MdiState {
  HMENU windowMenu = nullptr;
  UINT firstId = 0;
  HWND active = nullptr;
  std::vector<HWND> children;  // in creation order
  int cascade = 0;
};

MdiState *ClientState(HWND client) {
  Window *w = FindWindowRecord(client);
  if (w == nullptr || !IsSystemClass(w->cls, "MDICLIENT")) return nullptr;
  return static_cast<MdiState *>(w->control.get());
}

MdiState *ClientOf(HWND child, HWND *client) {
  Window *w = FindWindowRecord(child);
  if (w == nullptr || !IsChildWindow(*w)) return nullptr;
  *client = w->parent;
  return ClientState(w->parent);
}

void Activate(HWND client, MdiState &s, HWND child) {
  HWND old = s.active;
  if (old == child) return;
  s.active = child;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  if (child && IsWindow(child) && ClientState(client) == &s && s.active == child) {
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    if (IsWindow(child) && GetFocus() != child && !IsChild(child, GetFocus())) SetFocus(child);
  }
}

// The child after (or before) `from` in z-order, skipping `skip`.
HWND Neighbour(HWND client, HWND from, bool previous, HWND skip) {
  Window *c = FindWindowRecord(client);
  if (c == nullptr) return nullptr;
  std::vector<HWND> kids;
  for (HWND h : c->children)
    if (h != skip && (GetWindowLong(h, GWL_STYLE) & WS_VISIBLE)) kids.push_back(h);
  if (kids.empty()) return nullptr;
  auto it = std::find(kids.begin(), kids.end(), from);
  if (it == kids.end()) return kids.front();
  if (previous) return kids.back() == from ? kids.front() : kids.back();
  return it + 1 == kids.end() ? kids.front() : *(it + 1);
}

HWND Create(HWND client, MdiState &s, const MDICREATESTRUCT &mc) {
  Window *cw = FindWindowRecord(client);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                WS_VISIBLE;
  if (cw && (cw->style & MDIS_ALLCHILDSTYLES))
    style = mc.style | WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;
  else
    style |= mc.style & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN | WS_DISABLED);
  RECT area;
  GetClientRect(client, &area);
  int x = mc.x, y = mc.y, cx = mc.cx, cy = mc.cy;
  if (x == CW_USEDEFAULT) {
    int step = (s.cascade++ % 8) * 20;
    x = step;
    y = step;
  }
  if (cx == CW_USEDEFAULT) {
    cx = area.right * 3 / 4;
    cy = area.bottom * 3 / 4;
  }
  bool maximize = (style & WS_MAXIMIZE) != 0;
  HWND child = CreateWindowEx(WS_EX_MDICHILD, mc.szClass, mc.szTitle, style & ~(WS_MAXIMIZE | WS_VISIBLE), x, y, cx, cy,
                              client, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(s.firstId + s.children.size())),
                              static_cast<HINSTANCE>(mc.hOwner), const_cast<MDICREATESTRUCT *>(&mc));
  MdiState *now = ClientState(client);
  if (child == nullptr || now == nullptr) return nullptr;
  now->children.push_back(child);
  ShowWindow(child, maximize ? SW_SHOWMAXIMIZED : SW_SHOW);
  if ((now = ClientState(client)) != nullptr && IsWindow(child)) Activate(client, *now, child);
  return IsWindow(child) ? child : nullptr;
}

void Arrange(HWND client, MdiState &s, bool tile) {
  RECT area;
  GetClientRect(client, &area);
  std::vector<HWND> kids;
  for (HWND h : s.children)
    if (IsWindowVisible(h) && !IsIconic(h)) kids.push_back(h);
  int n = static_cast<int>(kids.size());
  for (int i = 0; i < n; ++i) {
    HWND h = kids[static_cast<size_t>(i)];
    if (IsZoomed(h)) ShowWindow(h, SW_RESTORE);
    if (tile)
      MoveWindow(h, 0, area.bottom * i / n, area.right, area.bottom * (i + 1) / n - area.bottom * i / n, TRUE);
    else
      MoveWindow(h, i * 20, i * 20, area.right * 3 / 4, area.bottom * 3 / 4, TRUE);
  }
}

}  // namespace

void ForgetMdiChild(HWND window) {
  HWND client;
  MdiState *s = ClientOf(window, &client);
  if (s == nullptr) return;
  auto &kids = s->children;
  if (std::find(kids.begin(), kids.end(), window) == kids.end()) return;
  if (s->active == window) Activate(client, *s, Neighbour(client, window, false, window));
  if ((s = ClientState(client)) == nullptr) return;
  s->children.erase(std::remove(s->children.begin(), s->children.end(), window), s->children.end());
  if (s->active == window) s->active = nullptr;
}

LRESULT CALLBACK MdiClientProc(HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(client);
  if (w == nullptr) return 0;
  if (message == WM_NCCREATE) w->control = std::make_shared<MdiState>();
  MdiState *s = ClientState(client);
  if (s == nullptr) return DefWindowProc(client, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      auto *cs = reinterpret_cast<const CREATESTRUCT *>(lParam);
      if (cs && cs->lpCreateParams) {
        auto *ccs = static_cast<const CLIENTCREATESTRUCT *>(cs->lpCreateParams);
        s->windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
        s->firstId = ccs->idFirstChild;
      }
      return 0;
    }
    case WM_MDICREATE: {
      auto *mc = reinterpret_cast<const MDICREATESTRUCT *>(lParam);
      return mc ? reinterpret_cast<LRESULT>(Create(client, *s, *mc)) : 0;
    }
    case WM_MDIDESTROY: {
      HWND child = reinterpret_cast<HWND>(wParam);
      if (IsChild(client, child)) DestroyWindow(child);
      return 0;
    }
    case WM_MDIACTIVATE: {
      HWND child = reinterpret_cast<HWND>(wParam);
      if (child == nullptr || IsChild(client, child)) Activate(client, *s, child);
      return 0;
    }
    case WM_MDIGETACTIVE:
      if (lParam) *reinterpret_cast<BOOL *>(lParam) = s->active && IsZoomed(s->active);
      return reinterpret_cast<LRESULT>(s->active);
    case WM_MDINEXT: {
      HWND from = wParam ? reinterpret_cast<HWND>(wParam) : s->active;
      HWND next = Neighbour(client, from, lParam != 0, nullptr);
      HWND was = s->active;
      if (next == nullptr || next == was) return 0;
      Activate(client, *s, next);
      // Going on, the child left goes to the bottom, so that the next step
      // reaches the one after `next` and every child comes in turn.
      if (lParam == 0 && from == was && IsWindow(from) && IsChild(client, from))
        SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MDIMAXIMIZE:
      if (IsChild(client, reinterpret_cast<HWND>(wParam))) ShowWindow(reinterpret_cast<HWND>(wParam), SW_MAXIMIZE);
      return 0;
    case WM_MDIRESTORE:
      if (IsChild(client, reinterpret_cast<HWND>(wParam))) ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
      return 0;
    case WM_MDITILE:
    case WM_MDICASCADE:
      Arrange(client, *s, message == WM_MDITILE);
      return TRUE;
    case WM_MDIICONARRANGE:
      return 0;
    case WM_MDISETMENU: {
      HWND frame = GetParent(client);
      HMENU old = frame ? GetMenu(frame) : nullptr;
      if (wParam && frame) SetMenu(frame, reinterpret_cast<HMENU>(wParam));
      if (lParam) s->windowMenu = reinterpret_cast<HMENU>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU: {
      HWND frame = GetParent(client);
      return reinterpret_cast<LRESULT>(frame ? GetMenu(frame) : nullptr);
    }
    case WM_SIZE:
      for (HWND h : s->children)
        if (IsZoomed(h)) ShowWindow(h, SW_SHOWMAXIMIZED);
      return 0;
    case WM_SETFOCUS:
      if (s->active) SetFocus(s->active);
      return 0;
    default:
      return DefWindowProc(client, message, wParam, lParam);
  }
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

LRESULT WINAPI DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  MdiState *s = ClientState(client);
  switch (message) {
    case WM_COMMAND:
      if (s && LOWORD(wParam) >= s->firstId && LOWORD(wParam) < s->firstId + s->children.size()) {
        HWND child = s->children[LOWORD(wParam) - s->firstId];
        if (IsWindow(child)) SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        return 0;
      }
      break;
    case WM_SIZE:
      if (s) {
        RECT r;
        GetClientRect(frame, &r);
        MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
      }
      return 0;
    case WM_SETFOCUS:
      if (s) SetFocus(client);
      return 0;
    case WM_NCACTIVATE:
      if (s && s->active) SendMessage(s->active, WM_NCACTIVATE, wParam, lParam);
      break;
    case WM_SYSCOMMAND:
      if (s && (wParam & 0xFFF0) == SC_NEXTWINDOW) {
        SendMessage(client, WM_MDINEXT, 0, 0);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProc(frame, message, wParam, lParam);
}

LRESULT WINAPI DefMDIChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND client = nullptr;
  MdiState *s = ClientOf(window, &client);
  if (s == nullptr) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_CHILDACTIVATE:
      Activate(client, *s, window);
      return 0;
    case WM_SETFOCUS:
      if (s->active != window) Activate(client, *s, window);
      return 0;
    case WM_CLOSE:
      SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
          SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
          return 0;
        case SC_RESTORE:
          SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
          return 0;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(window), (wParam & 0xFFF0) == SC_PREVWINDOW);
          return 0;
        default:
          break;
      }
      break;
    case WM_MDIACTIVATE:
      return 0;
    default:
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

BOOL WINAPI TranslateMDISysAccel(HWND client, LPMSG msg) {
  MdiState *s = ClientState(client);
  if (s == nullptr || msg == nullptr || s->active == nullptr) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  if (GetKeyState(VK_CONTROL) >= 0) return FALSE;
  if (msg->wParam == VK_F4) {
    SendMessage(s->active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (msg->wParam == VK_F6) {
    SendMessage(s->active, WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return TRUE;
  }
  return FALSE;
}

}  // extern "C"
