// Windows: the table of live handles, creation and destruction, the tree
// of parents, owners and z-order, window longs, text and properties.

#include <string.h>

#include <algorithm>
#include <map>

#include "internal.h"
#include "user/errors.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

// Each record is owned here through a unique_ptr, so a Window keeps its address while others come
// and go, and dies only when its entry is erased. Handles only grow, so walking the map visits
// windows in order of creation.
struct Table {
  std::map<HWND, std::unique_ptr<Window>> windows;
  // NewHandle adds 4 before using it, so the first handle is 0x10004. DestroyAllWindows leaves it
  // alone, so a handle kept from before a reset does not match a window made after it.
  uintptr_t next = 0x10000;
  HWND desktop = nullptr;
  int cascade = 0;
};

// The table is allocated on first use and never deleted, so it can still be used while static
// objects are being destroyed at exit.
Table &State() {
  static Table *s = new Table;
  return *s;
}

HWND NewHandle() {
  Table &s = State();
  s.next += 4;
  return reinterpret_cast<HWND>(s.next);
}

// Takes the handle out of the parent's child list but leaves w.parent as it was. Does nothing if
// the parent's record is gone.
void Unlink(Window &w) {
  if (Window *p = FindWindowRecord(w.parent)) {
    auto &c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
  }
}

// Climbs from child to parent until it meets a window that is not a child. Gives null for the
// desktop, for an unknown handle and for a chain whose parent is missing.
HWND TopLevelOf(HWND window) {
  Window *w = FindWindowRecord(window);
  while (w && IsChildWindow(*w)) w = FindWindowRecord(w->parent);
  return w && !IsDesktop(w->handle) ? w->handle : nullptr;
}

// Tells every ancestor in turn, up to and including the first that is not a child window or has
// WS_EX_NOPARENTNOTIFY. The handle and id are copied out first because a handler may destroy w,
// after which the reference must not be touched.
void SendParentNotify(Window &w, UINT event) {
  if (!IsChildWindow(w) || (w.exStyle & WS_EX_NOPARENTNOTIFY)) return;
  HWND self = w.handle;
  WPARAM wp = MAKEWPARAM(event, static_cast<WORD>(w.id));
  for (HWND p = w.parent; p;) {
    Window *pw = FindWindowRecord(p);
    if (pw == nullptr || IsDesktop(p)) break;
    SendMessage(p, WM_PARENTNOTIFY, wp, reinterpret_cast<LPARAM>(self));
    // The handler just called may have destroyed this ancestor, so the old pointer cannot be used
    // to climb further.
    pw = FindWindowRecord(p);
    if (pw == nullptr || !IsChildWindow(*pw) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    p = pw->parent;
  }
}

// Sends WM_DESTROY to the window and then to its children, parents first.
void SendDestroy(HWND window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return;
  // Set before the message goes out, so that a DestroyWindow call from inside the WM_DESTROY
  // handler returns at once instead of starting over.
  w->destroying = true;
  SendMessage(window, WM_DESTROY, 0, 0);
  w = FindWindowRecord(window);
  if (w == nullptr) return;
  // A copy, because the handlers called below may add, remove or destroy children and so change
  // the list during the walk.
  std::vector<HWND> children = w->children;
  for (HWND c : children) {
    if (Window *cw = FindWindowRecord(c)) {
      if (cw->destroying) continue;
      // DestroyWindow does this clean-up for the window it was called on; the descendants get
      // theirs here, before their own WM_DESTROY.
      ForgetMdiChild(c);
      ForgetClipboardOwner(c);
      ForgetWindowFocus(c);
      SendDestroy(c);
    }
  }
}

// Frees the window after its children, with WM_NCDESTROY last.
void FreeTree(HWND window, bool quiet) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return;
  w->destroying = true;
  // A copy is needed: each FreeTree call on a child ends in Unlink, which erases that child from
  // this very list.
  std::vector<HWND> children = w->children;
  for (HWND c : children) FreeTree(c, quiet);
  if (!quiet) SendMessage(window, WM_NCDESTROY, 0, 0);
  // The children's procedures and this window's own have run since the first lookup, so the record
  // may already be gone.
  w = FindWindowRecord(window);
  if (w == nullptr) return;
  ForgetWindowMessages(window);
  ForgetWindowTimers(window);
  ForgetWindowFocus(window);
  ForgetWindowSurface(*w);
  // A quiet release leaves the menus alone as well as sending no messages. A child's menu argument
  // was stored as its id, so only windows that are not children have a menu to destroy here.
  if (!quiet) {
    if (w->menu && !IsChildWindow(*w)) DestroyMenu(w->menu);
    if (w->systemMenu) DestroyMenu(w->systemMenu);
  }
  // Balances the increment made when the record was created, keeping the class's count equal to
  // its live windows.
  MutableClass(w->cls)->windows--;
  // Must come before the erase, which frees the record that w points to.
  Unlink(*w);
  State().windows.erase(window);
}

// The marker in x decides y too, and the marker in width decides height. Default positions step
// diagonally by 20 pixels and wrap after eight: 0, 20, up to 140, then 0 again. On a 1024 x 768
// screen the default size is 768 x 576.
void DefaultPlacement(int &x, int &y, int &width, int &height) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x == CW_USEDEFAULT) {
    int step = (State().cascade++ % 8) * 20;
    x = step;
    y = step;
  }
  if (width == CW_USEDEFAULT) {
    width = sw * 3 / 4;
    height = sh * 3 / 4;
  }
}

}  // namespace

// The pointer is borrowed from the table and dangles once the window is destroyed. Since any
// message can lead to that, callers keep the handle and look the record up again after each
// SendMessage. A miss sets no last error.
Window *FindWindowRecord(HWND window) {
  if (window == nullptr) return nullptr;
  auto &m = State().windows;
  auto it = m.find(window);
  return it == m.end() ? nullptr : it->second.get();
}

// The lookup for API entry points: same result as FindWindowRecord, but a miss also sets the last
// error.
Window *CheckWindow(HWND window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) SetLastError(kErrorInvalidWindowHandle);
  return w;
}

// Creates the desktop's record on first use and returns the same one afterwards. Its rectangle is
// read from the system metrics again on each call, so it follows a change of screen size.
Window &Desktop() {
  Table &s = State();
  if (Window *d = FindWindowRecord(s.desktop)) {
    d->rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return *d;
  }
  auto w = std::make_unique<Window>();
  w->handle = NewHandle();
  w->cls = SystemClass("#32770");
  MutableClass(w->cls)->windows++;
  w->proc = DefWindowProc;
  w->style = WS_VISIBLE | WS_CLIPCHILDREN;
  w->rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  w->created = true;
  s.desktop = w->handle;
  // Taken before the unique_ptr is moved into the map; the move changes the owner and not the
  // Window's address, so the reference stays good.
  Window &ref = *w;
  s.windows.emplace(w->handle, std::move(w));
  return ref;
}

// The null test matters before the desktop exists, when State().desktop is null too and a null
// handle would otherwise match it.
bool IsDesktop(HWND window) { return window != nullptr && window == State().desktop; }

// A snapshot of the handles, desktop included, so a caller may destroy windows while walking it.
// It must look each handle up again, since it may be dead by then.
std::vector<HWND> AllWindows() {
  std::vector<HWND> out;
  for (auto &[h, w] : State().windows) out.push_back(h);
  return out;
}

std::string WindowText(HWND window) {
  Window *w = FindWindowRecord(window);
  return w ? w->text : std::string();
}

// The size counts the terminating zero. "hello" with size 4 copies "hel" plus the zero and returns
// 3, the length without it.
LRESULT CopyText(const std::string &text, WPARAM size, LPARAM buffer) {
  char *out = reinterpret_cast<char *>(buffer);
  if (out == nullptr || size == 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

// Sends WM_COMMAND with the control's id in the low word and the code in the high word. A window
// that is not a child has nobody to tell and is passed over.
void NotifyParent(HWND control, int code) {
  Window *w = FindWindowRecord(control);
  if (w == nullptr || !IsChildWindow(*w)) return;
  SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), static_cast<WORD>(code)),
              reinterpret_cast<LPARAM>(control));
}

void DestroyAllWindows() {
  // A reset frees the records without calling any window procedure: the
  // modules that made them may be gone.
  Table &s = State();
  // Handles are gathered first because FreeTree erases from the map, which would break a loop
  // running over it.
  std::vector<HWND> tops;
  for (auto &[h, w] : s.windows)
    if (!IsChildWindow(*w) && !IsDesktop(h)) tops.push_back(h);
  for (HWND h : tops) FreeTree(h, true);
  // A second pass takes the windows no top-level tree reached. One of them may free others in the
  // list, which FreeTree then skips as unknown.
  std::vector<HWND> rest;
  for (auto &[h, w] : s.windows)
    if (!IsDesktop(h)) rest.push_back(h);
  for (HWND h : rest) FreeTree(h, true);
  // The desktop's record outlives the reset, so its handle stays the same; only its child list and
  // surface are dropped.
  if (Window *d = FindWindowRecord(s.desktop)) {
    d->children.clear();
    ForgetWindowSurface(*d);
  }
  s.cascade = 0;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

// Checks the class and parent, stores the record, then sends WM_NCCREATE, WM_CREATE, WM_SIZE,
// WM_MOVE and the parent notification before showing the window. The procedure may destroy the
// window during any of these, so the record is looked up again after each one and null is returned
// if it is gone.
HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const WindowClass *cls = FindClass(instance, className);
  if (cls == nullptr) {
    SetLastError(kErrorCannotFindWndClass);
    return nullptr;
  }
  // Also makes sure the desktop's record exists, which the unchecked lookup of parentHandle
  // further down relies on.
  Window &desktop = Desktop();
  HWND parentHandle = desktop.handle;
  HWND owner = nullptr;
  if (style & WS_CHILD) {
    if (parent == nullptr || IsDesktop(parent)) {
      SetLastError(kErrorTlwWithWsChild);
      return nullptr;
    }
    if (CheckWindow(parent) == nullptr) return nullptr;
    parentHandle = parent;
  } else if (parent != nullptr && !IsDesktop(parent)) {
    if (CheckWindow(parent) == nullptr) return nullptr;
    // An owner is always a top-level window: given a button inside a dialog as parent, the dialog
    // becomes the owner. In the tree such a window still hangs under the desktop.
    owner = TopLevelOf(parent);
  }
  if (!(style & WS_CHILD)) {
    // A style with neither WS_CHILD nor WS_POPUP is an overlapped window, which gets a caption
    // whether asked for or not.
    if (!(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    DefaultPlacement(x, y, width, height);
  } else {
    // Children take no part in the cascade: the marker in x zeroes both coordinates, and the
    // marker in width zeroes both sizes.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;

  auto rec = std::make_unique<Window>();
  Window &w = *rec;
  w.handle = NewHandle();
  w.cls = cls;
  w.proc = cls->wc.lpfnWndProc;
  w.instance = instance;
  // The window starts hidden even if WS_VISIBLE was asked for; the local style keeps the bit, and
  // ShowWindow at the end acts on it.
  w.style = style & ~WS_VISIBLE;
  w.exStyle = exStyle;
  w.parent = parentHandle;
  w.owner = owner;
  w.rect = {x, y, x + width, y + height};
  w.restore = w.rect;
  // The class's extra bytes start at zero; their number fixes which offsets the window long and
  // word functions accept.
  w.extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
  if (style & WS_CHILD) {
    // For a child the menu argument carries its control id instead of a menu.
    w.id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    w.menu = menu;
    if (menu == nullptr && cls->wc.lpszMenuName) w.menu = LoadMenu(cls->wc.hInstance, cls->wc.lpszMenuName);
  }
  HWND handle = w.handle;
  MutableClass(cls)->windows++;
  // The record goes into the table before the first message, so the procedure can already use the
  // handle in WM_NCCREATE. The reference w survives the move, as the Window stays where it is on
  // the heap.
  State().windows.emplace(handle, std::move(rec));
  Window &p = *FindWindowRecord(parentHandle);
  // The front of the list is the top of the z-order, so a new top-level window is placed above the
  // others.
  if (style & WS_CHILD)
    p.children.push_back(handle);  // children go below their older siblings: template order is tab order
  else
    p.children.insert(p.children.begin(), handle);

  // The procedure sees the position and size after defaults and clamping, and the style with its
  // added bits and WS_VISIBLE, but the parent and menu exactly as the caller passed them.
  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  if (!SendMessage(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    // A refused WM_NCCREATE frees the record directly, so the window gets WM_NCDESTROY but no
    // WM_DESTROY. A -1 from WM_CREATE goes through DestroyWindow below and gets both.
    FreeTree(handle, false);
    return nullptr;
  }
  if (!FindWindowRecord(handle)) return nullptr;
  if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  Window *made = FindWindowRecord(handle);
  if (made == nullptr) return nullptr;
  made->created = true;
  RECT client;
  GetClientRect(handle, &client);
  SendMessage(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if ((made = FindWindowRecord(handle)) == nullptr) return nullptr;
  // WM_MOVE reports the corner of the client area, so the frame is added: a window at left 100
  // with a left inset of 4 reports 104.
  POINT origin{made->rect.left + FrameInsets(*made).left, made->rect.top + FrameInsets(*made).top};
  SendMessage(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if ((made = FindWindowRecord(handle)) == nullptr) return nullptr;
  SendParentNotify(*made, WM_CREATE);
  if (!FindWindowRecord(handle)) return nullptr;
  if (style & WS_VISIBLE) {
    // Maximized wins if both bits are set. The bits are then cleared from the record, and the show
    // command alone carries the state to ShowWindow.
    int show = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    if (Window *m = FindWindowRecord(handle)) m->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    ShowWindow(handle, show);
  }
  return FindWindowRecord(handle) ? handle : nullptr;
}

// Destroys owned windows first, then hides this one, drops its focus, tells its ancestors, sends
// WM_DESTROY from parent to child and frees the records from child to parent. A window already
// being destroyed, or one that vanishes on the way, counts as success.
BOOL WINAPI DestroyWindow(HWND window) {
  Window *w = CheckWindow(window);
  if (w == nullptr || IsDesktop(window)) return FALSE;
  if (w->destroying) return TRUE;
  // Owned windows go first.
  for (HWND h : AllWindows()) {
    // Destroying one owned window may take others in the snapshot with it, so each is looked up
    // before use.
    Window *o = FindWindowRecord(h);
    if (o && o->owner == window && !o->destroying) DestroyWindow(h);
  }
  if ((w = FindWindowRecord(window)) == nullptr) return TRUE;
  ForgetMdiChild(window);
  ForgetClipboardOwner(window);
  if ((w = FindWindowRecord(window)) == nullptr) return TRUE;
  if (w->style & WS_VISIBLE) {
    // Cleared by hand, without going through ShowWindow; the parent is then invalidated so that
    // the area uncovered gets painted.
    w->style &= ~WS_VISIBLE;
    if (Window *p = FindWindowRecord(w->parent)) InvalidateWhole(*p, true);
  }
  ForgetWindowFocus(window);
  if ((w = FindWindowRecord(window)) == nullptr) return TRUE;
  SendParentNotify(*w, WM_DESTROY);
  SendDestroy(window);
  FreeTree(window, false);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND window) { return FindWindowRecord(window) != nullptr; }

// True for a descendant at any depth, but not for the window itself. The climb ends at the first
// window that is not a child, so the desktop is not reported as the parent of a top-level window.
BOOL WINAPI IsChild(HWND parent, HWND window) {
  Window *w = FindWindowRecord(window);
  while (w && IsChildWindow(*w)) {
    if (w->parent == parent) return TRUE;
    w = FindWindowRecord(w->parent);
  }
  return FALSE;
}

// A popup answers with its owner. An overlapped window answers null even if it has an owner, which
// GetWindow with GW_OWNER still gives.
HWND WINAPI GetParent(HWND window) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return nullptr;
  if (IsChildWindow(*w)) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND WINAPI SetParent(HWND window, HWND newParent) {
  Window *w = CheckWindow(window);
  if (w == nullptr || IsDesktop(window)) return nullptr;
  Window *np = newParent ? CheckWindow(newParent) : &Desktop();
  if (np == nullptr) return nullptr;
  // Walks from the new parent up to the desktop. Meeting the window itself, as the new parent or
  // above it, would close the tree into a loop, and the upward walks elsewhere would never end.
  for (HWND a = np->handle; a; a = GetAncestor(a, GA_PARENT))
    if (a == window) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  HWND old = w->parent;
  // Has to run while w->parent still names the old parent, since that is the list it edits.
  Unlink(*w);
  w->parent = np->handle;
  // WS_CHILD is kept in step with the place in the tree: cleared under the desktop, set anywhere
  // else.
  if (IsDesktop(np->handle)) {
    w->style &= ~WS_CHILD;
  } else {
    w->style |= WS_CHILD;
  }
  // The window lands on top of its new siblings, even when the parent stays the same.
  np->children.insert(np->children.begin(), window);
  InvalidateWhole(*w, true);
  return IsDesktop(old) ? nullptr : old;
}

HWND WINAPI GetDesktopWindow(void) { return Desktop().handle; }

HWND WINAPI GetWindow(HWND window, UINT command) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return nullptr;
  // Children and owner are answered before the parent is looked up, so they also work for the
  // desktop, which has no parent and hence no siblings.
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (command == GW_OWNER) return w->owner;
  Window *p = FindWindowRecord(w->parent);
  if (p == nullptr) return nullptr;
  auto &sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), window);
  switch (command) {
    case GW_HWNDFIRST:
      return sib.front();
    case GW_HWNDLAST:
      return sib.back();
    case GW_HWNDNEXT:
      // The list runs from top to bottom, so the next window is the one below, and the last has
      // none.
      return (it == sib.end() || it + 1 == sib.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == sib.end() || it == sib.begin()) ? nullptr : *(it - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND WINAPI GetTopWindow(HWND window) {
  Window *w = window ? CheckWindow(window) : &Desktop();
  return w && !w->children.empty() ? w->children.front() : nullptr;
}

HWND WINAPI GetAncestor(HWND window, UINT flags) {
  Window *w = CheckWindow(window);
  if (w == nullptr || IsDesktop(window)) return nullptr;
  switch (flags) {
    case GA_PARENT:
      // Gives the desktop for a top-level window, where GetParent gives its owner or null.
      return w->parent;
    case GA_ROOT:
      return TopLevelOf(window);
    case GA_ROOTOWNER: {
      HWND h = TopLevelOf(window);
      // Climbs the chain of owners from the top-level window: for a message box owned by a dialog
      // owned by a main window, the answer is the main window.
      for (Window *t = FindWindowRecord(h); t && t->owner; t = FindWindowRecord(t->owner)) h = t->owner;
      return h;
    }
    default:
      return nullptr;
  }
}

// Looks only at top-level windows, topmost first, and a null argument matches anything. The class
// may be given as an atom or as a name in any case, while the text must match exactly. The text
// comes from the record, so no message is sent.
HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName) {
  for (HWND h : Desktop().children) {
    Window *w = FindWindowRecord(h);
    if (w == nullptr) continue;
    if (className) {
      if (IS_INTRESOURCE(className) ? w->cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))
                                    : !EqualNoCase(w->cls->name, className))
        continue;
    }
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return nullptr;
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return FALSE;
  // A copy, so the callback may create or destroy windows. Those destroyed before their turn are
  // skipped, and new ones are not visited.
  std::vector<HWND> tops = Desktop().children;
  for (HWND h : tops)
    if (FindWindowRecord(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

// Visits each child before that child's own children. A missing record returns TRUE, so a callback
// that destroys the window it was given does not stop the walk; only a zero from the callback
// does.
static BOOL EnumDescendants(HWND parent, WNDENUMPROC proc, LPARAM param) {
  Window *w = FindWindowRecord(parent);
  if (w == nullptr) return TRUE;
  std::vector<HWND> kids = w->children;
  for (HWND h : kids) {
    if (!FindWindowRecord(h)) continue;
    if (!proc(h, param)) return FALSE;
    if (!EnumDescendants(h, proc, param)) return FALSE;
  }
  return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return FALSE;
  if (parent == nullptr) return EnumWindows(proc, param);
  if (CheckWindow(parent) == nullptr) return FALSE;
  return EnumDescendants(parent, proc, param);
}

// Negative indexes name fields of the record; zero and up are byte offsets into the extra bytes.
LONG_PTR WINAPI GetWindowLongPtr(HWND window, int index) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(IsChildWindow(*w) ? w->parent : w->owner);
    case GWLP_ID:
      return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
      // Passing through the signed 32-bit LONG extends the sign, so a style with the top bit set
      // comes back negative.
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
    default:
      break;
  }
  // The whole value must fit: with 12 extra bytes and an 8-byte LONG_PTR, offset 4 is accepted and
  // 5 is not. The negative test comes first because the cast would turn such an index into a huge
  // number.
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(kErrorInvalidIndex);
    return 0;
  }
  LONG_PTR v;
  // Copied bytewise because the offset need not be aligned for a LONG_PTR.
  memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

LONG_PTR WINAPI SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  LONG_PTR old;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      // A zero is ignored, so the window always keeps a procedure to call.
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(w->owner);
      if (!IsChildWindow(*w)) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      old = static_cast<LONG_PTR>(w->id);
      w->id = static_cast<UINT_PTR>(value);
      return old;
    case GWL_STYLE:
      old = static_cast<LONG>(w->style);
      // Only the stored bits change: nothing is sent or repainted, and the window keeps its place
      // in the tree.
      w->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default:
      break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(kErrorInvalidIndex);
    return 0;
  }
  memcpy(&old, w->extra.data() + index, sizeof old);
  memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

// The 32-bit forms read and write 4 bytes of the extra bytes; for the
// pointer-sized fields they keep the low 32 bits.
LONG WINAPI GetWindowLong(HWND window, int index) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  if (index < 0) return static_cast<LONG>(GetWindowLongPtr(window, index));
  if (static_cast<size_t>(index) + 4 > w->extra.size()) {
    SetLastError(kErrorInvalidIndex);
    return 0;
  }
  LONG v;
  memcpy(&v, w->extra.data() + index, 4);
  return v;
}

LONG WINAPI SetWindowLong(HWND window, int index, LONG value) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  if (index == GWLP_WNDPROC) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a procedure does not fit in 32 bits
    return 0;
  }
  // The value is sign-extended on its way to the pointer-sized form, so -1 is stored as -1.
  if (index < 0) return static_cast<LONG>(SetWindowLongPtr(window, index, value));
  if (static_cast<size_t>(index) + 4 > w->extra.size()) {
    SetLastError(kErrorInvalidIndex);
    return 0;
  }
  LONG old;
  memcpy(&old, w->extra.data() + index, 4);
  memcpy(w->extra.data() + index, &value, 4);
  return old;
}

WORD WINAPI GetWindowWord(HWND window, int index) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  // Only extra bytes can be reached by word; the negative indexes of the named fields are refused.
  if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
    SetLastError(kErrorInvalidIndex);
    return 0;
  }
  WORD v;
  memcpy(&v, w->extra.data() + index, 2);
  return v;
}

WORD WINAPI SetWindowWord(HWND window, int index, WORD value) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
    SetLastError(kErrorInvalidIndex);
    return 0;
  }
  WORD old;
  memcpy(&old, w->extra.data() + index, 2);
  memcpy(w->extra.data() + index, &value, 2);
  return old;
}

BOOL WINAPI SetWindowText(HWND window, LPCSTR text) {
  if (CheckWindow(window) == nullptr) return FALSE;
  // The text goes through the window's procedure, so a control can handle WM_SETTEXT in its own
  // way.
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int WINAPI GetWindowText(HWND window, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Emptied before the handle is checked, so the caller holds a valid empty string even when the
  // call fails.
  buffer[0] = '\0';
  if (CheckWindow(window) == nullptr) return 0;
  return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLength(HWND window) {
  if (CheckWindow(window) == nullptr) return 0;
  return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

// Builds the key under which a property is stored: integer 5 becomes "#5", and names are
// lowercased so that lookups ignore case. The string "#5" and the integer 5 therefore name the
// same property.
static std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
  return Lower(name);
}

// A name already present has its value replaced, so each key occurs once in the list and the
// lookups can stop at the first match.
BOOL WINAPI SetProp(HWND window, LPCSTR name, HANDLE data) {
  Window *w = CheckWindow(window);
  if (w == nullptr || name == nullptr) return FALSE;
  std::string key = PropKey(name);
  for (auto &p : w->props)
    if (p.first == key) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

// Null means either that the property is missing or that null was stored under it.
HANDLE WINAPI GetProp(HWND window, LPCSTR name) {
  Window *w = CheckWindow(window);
  if (w == nullptr || name == nullptr) return nullptr;
  std::string key = PropKey(name);
  for (auto &p : w->props)
    if (p.first == key) return p.second;
  return nullptr;
}

// Drops the entry and hands the stored value back without closing it, so it remains the caller's
// to release.
HANDLE WINAPI RemoveProp(HWND window, LPCSTR name) {
  Window *w = CheckWindow(window);
  if (w == nullptr || name == nullptr) return nullptr;
  std::string key = PropKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

}  // extern "C"
