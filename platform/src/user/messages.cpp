// Messages: synchronous sends, the one posted queue, WM_PAINT and WM_TIMER
// made up when nothing is posted, the keyboard state, translation of keys
// into characters, and registered message numbers.

#include <string.h>

#include <deque>
#include <map>

#include "internal.h"
#include "user/input.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

struct Queue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  MSG last{};  // the last message taken, for GetMessagePos and GetMessageTime
  BYTE keys[256]{};
  std::map<std::string, UINT> atoms;
  UINT nextAtom = 0xC000;
};

Queue &State() {
  static Queue *s = new Queue;
  return *s;
}

bool InRange(UINT message, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

bool ForWindow(HWND target, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return target == nullptr;
  return target == filter || IsChild(filter, target);
}

// The keyboard state follows the messages as they are taken.
void TrackInput(const MSG &m) {
  Queue &s = State();
  s.last = m;
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
    BYTE &k = s.keys[m.wParam & 0xFF];
    if (!(k & 0x80)) k ^= 0x01;
    k |= 0x80;
  } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
    s.keys[m.wParam & 0xFF] &= static_cast<BYTE>(~0x80);
  } else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
    MoveCursor(m.pt);
    if (m.message == WM_MOUSEMOVE) DropProvokedMouseMove();
    s.keys[VK_LBUTTON] = (m.wParam & MK_LBUTTON) ? 0x80 : 0;
    s.keys[VK_RBUTTON] = (m.wParam & MK_RBUTTON) ? 0x80 : 0;
    s.keys[VK_MBUTTON] = (m.wParam & MK_MBUTTON) ? 0x80 : 0;
    if (GetCapture() == nullptr && m.hwnd)
      SendMessage(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(HTCLIENT, m.message));
  }
}

// The character a key gives on a US keyboard, or 0.
int KeyChar(UINT vk, bool shift, bool control) {
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return static_cast<int>(vk - 'A' + 1);
    return shift ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (control) return vk == VK_RETURN ? '\n' : 0;
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<int>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return '\b';
    case VK_TAB:
      return '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    default:
      break;
  }
  static const struct {
    UINT vk;
    char plain, shifted;
  } oem[] = {{0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
             {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
             {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
  for (const auto &o : oem)
    if (o.vk == vk) return shift ? o.shifted : o.plain;
  return 0;
}

}  // namespace

void ForgetWindowMessages(HWND window) {
  auto &q = State().posted;
  for (auto it = q.begin(); it != q.end();) it = it->hwnd == window ? q.erase(it) : it + 1;
}

void ResetMessages() {
  Queue &s = State();
  s.posted.clear();
  s.quit = false;
  s.last = MSG{};
  memset(s.keys, 0, sizeof s.keys);
}

bool PostInput(const MSG &msg) {
  State().posted.push_back(msg);
  return true;
}

UINT RegisterAtom(LPCSTR name) {
  if (name == nullptr || *name == '\0') return 0;
  Queue &s = State();
  std::string key = Lower(name);
  auto it = s.atoms.find(key);
  if (it != s.atoms.end()) return it->second;
  if (s.nextAtom > 0xFFFF) return 0;
  UINT atom = s.nextAtom++;
  s.atoms.emplace(key, atom);
  AtomNames()[atom] = name;
  return atom;
}

std::map<UINT, std::string> &AtomNames() {
  static auto *names = new std::map<UINT, std::string>;
  return *names;
}

bool NextMessage(MSG *msg, bool remove) { return PeekMessage(msg, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE); }

}  // namespace zrwin

using namespace zrwin;

extern "C" {

LRESULT WINAPI SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    std::vector<HWND> tops = Desktop().children;
    for (HWND h : tops)
      if (FindWindowRecord(h)) SendMessage(h, message, wParam, lParam);
    return 0;
  }
  Window *w = CheckWindow(window);
  if (w == nullptr || w->proc == nullptr) return 0;
  return w->proc(window, message, wParam, lParam);
}

LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  return proc(window, message, wParam, lParam);
}

BOOL WINAPI PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    for (HWND h : Desktop().children) PostMessage(h, message, wParam, lParam);
    return TRUE;
  }
  if (window != nullptr && CheckWindow(window) == nullptr) return FALSE;
  MSG m{window, message, wParam, lParam, 0, {0, 0}};
  GetCursorPos(&m.pt);
  State().posted.push_back(m);
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  State().quit = true;
  State().quitCode = exitCode;
}

BOOL WINAPI PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  if (msg == nullptr) return FALSE;
  Queue &s = State();
  for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
    if (!ForWindow(it->hwnd, window) || !InRange(it->message, first, last)) continue;
    MSG m = *it;
    if (remove & PM_REMOVE) {
      s.posted.erase(it);
      TrackInput(m);
    }
    *msg = m;
    return TRUE;
  }
  if (s.quit && (window == nullptr) && InRange(WM_QUIT, first, last)) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, 0, {0, 0}};
    if (remove & PM_REMOVE) s.quit = false;
    return TRUE;
  }
  if (InRange(WM_MOUSEMOVE, first, last) && ProvokedMouseMove(window, msg, (remove & PM_REMOVE) != 0)) {
    if (remove & PM_REMOVE) TrackInput(*msg);
    return TRUE;
  }
  if (InRange(WM_PAINT, first, last)) {
    HWND paint = WindowToPaint(window);
    if (paint) {
      *msg = MSG{paint, WM_PAINT, 0, 0, 0, {0, 0}};
      return TRUE;
    }
  }
  if (InRange(WM_TIMER, first, last) && DueTimer(window, msg, (remove & PM_REMOVE) != 0)) return TRUE;
  return FALSE;
}

BOOL WINAPI GetMessage(LPMSG msg, HWND window, UINT first, UINT last) {
  if (msg == nullptr) return -1;
  for (;;) {
    if (PeekMessage(msg, window, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    DWORD wait;
    if (!InRange(WM_TIMER, first, last) || !NextTimerWait(window, &wait)) break;
    Sleep(wait ? wait : 1);
  }
  // Nothing will ever come: the loop ends as if told to quit.
  *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}};
  return FALSE;
}

BOOL WINAPI WaitMessage(void) { return TRUE; }

BOOL WINAPI TranslateMessage(const MSG *msg) {
  if (msg == nullptr) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  int c = KeyChar(static_cast<UINT>(msg->wParam), shift, control);
  if (c == 0) return FALSE;
  MSG m = *msg;
  m.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  m.wParam = static_cast<WPARAM>(c);
  State().posted.push_front(m);
  return TRUE;
}

LRESULT WINAPI DispatchMessage(const MSG *msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    if (msg->hwnd && !IsWindow(msg->hwnd)) return 0;
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD WINAPI GetMessagePos(void) {
  const MSG &m = State().last;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(State().last.time); }

BOOL WINAPI InSendMessage(void) { return FALSE; }

UINT WINAPI RegisterWindowMessage(LPCSTR name) { return RegisterAtom(name); }

SHORT WINAPI GetKeyState(int key) {
  BYTE k = State().keys[key & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT WINAPI GetAsyncKeyState(int key) { return static_cast<SHORT>(GetKeyState(key) & 0x8000); }

BOOL WINAPI GetKeyboardState(LPBYTE state) {
  if (state == nullptr) return FALSE;
  memcpy(state, State().keys, 256);
  return TRUE;
}

}  // extern "C"
