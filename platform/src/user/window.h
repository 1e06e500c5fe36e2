// The window manager's records: windows, their table of live handles, and
// the helpers the parts of user/ share.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "user/classes.h"
#include "win/user.h"

namespace zrwin {

struct ScrollBarState {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  bool shown = false;
  bool enabled = true;
};

struct Window {
  HWND handle = nullptr;
  const WindowClass *cls = nullptr;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  HWND parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order: the topmost first
  RECT rect{};                 // in the parent's client coordinates
  RECT restore{};              // the rectangle before maximizing or minimizing
  UINT_PTR id = 0;             // child windows
  HMENU menu = nullptr;        // top-level windows
  HMENU systemMenu = nullptr;
  std::vector<BYTE> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  LONG_PTR userData = 0;
  bool destroying = false;
  bool created = false;   // WM_CREATE has been answered
  bool isDialog = false;  // made from a template: `control` holds its DialogState
  RECT update{};          // window coordinates; empty when valid
  bool updateErase = false;
  HBITMAP surface = nullptr;
  SIZE surfaceSize{};
  int paints = 0;
  ScrollBarState bars[2];
  HFONT font = nullptr;           // WM_SETFONT of the standard controls
  std::shared_ptr<void> control;  // a control's or dialog's own state
};

// The live window of a handle, or null (a destroyed or unknown handle).
Window *FindWindowRecord(HWND window);
// As FindWindowRecord, but sets ERROR_INVALID_WINDOW_HANDLE when missing.
Window *CheckWindow(HWND window);
Window &Desktop();
bool IsDesktop(HWND window);
// Every live window, for resets and searches.
std::vector<HWND> AllWindows();

// True for WS_CHILD windows (whose rectangles are in their parent's client area).
inline bool IsChildWindow(const Window &w) { return (w.style & WS_CHILD) != 0; }
// The frame widths of a window: left, top, right and bottom insets of its client area.
RECT FrameInsets(DWORD style, DWORD exStyle, bool hasMenu);
RECT FrameInsets(const Window &w);
// Client rectangle in window coordinates (origin at the window's top left).
RECT ClientInWindow(const Window &w);
// The window's top-left corner in screen coordinates.
POINT WindowOrigin(const Window &w);
// The client area's top-left corner in screen coordinates.
POINT ClientOrigin(const Window &w);
// Visible itself and every ancestor visible.
bool ReallyVisible(const Window &w);
// Enabled itself and every ancestor enabled, and visible: the window takes input.
bool TakesInput(const Window &w);

// Window text and extra-byte helpers.
std::string WindowText(HWND window);
LRESULT CopyText(const std::string &text, WPARAM size, LPARAM buffer);

// A control's own state kept in the window record; null when it is missing.
template <typename T>
T *ControlState(HWND window) {
  Window *w = FindWindowRecord(window);
  return w ? static_cast<T *>(w->control.get()) : nullptr;
}

// Sends WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND control, int code);

// Parts of the window manager, each in its own file.
void ForgetWindowMessages(HWND window);  // messages.cpp
void ForgetWindowTimers(HWND window);    // timers.cpp
void ForgetWindowFocus(HWND window);     // focus.cpp
void ForgetClipboardOwner(HWND window);  // clipboard.cpp
void ForgetWindowSurface(Window &w);     // paint.cpp
void ForgetMdiChild(HWND window);        // mdi.cpp
void InvalidateWhole(Window &w, bool erase);
void RecordScriptError(const std::string &text);  // script.cpp
void RecordRefusedInput();

// The next message for the modal loops (PeekMessage with removal, no filter).
bool NextMessage(MSG *msg, bool remove);
// Windows are made and destroyed here; used by DestroyWindow and resets.
void DestroyAllWindows();

// Built-in classes (system.cpp) and their window procedures.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK MdiClientProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DialogClassProc(HWND, UINT, WPARAM, LPARAM);
const WindowClass *SystemClass(LPCSTR name);
bool IsSystemClass(const WindowClass *c, const char *name);

}  // namespace zrwin
