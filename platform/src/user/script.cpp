// The scripted user: scripts for the coming modal dialogs, the actions a
// user takes on controls (typing, clicking, choosing), keys and mouse
// messages through the queue, and the records of dialogs and refusals.

#include <stdio.h>
#include <string.h>

#include <deque>
#include <vector>

#include "internal.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/input.h"
#include "user/window.h"
#include "win/comdlg.h"
#include "win/test.h"

namespace zrwin {

enum class StepKind { SetText, Click, Check, Select, DoubleClick, Key, ChooseFile, Call };

struct Step {
  StepKind kind = StepKind::Call;
  int id = 0;
  std::string text;
  int value = 0;
  UINT modifiers = 0;
  ZrScriptProc proc = nullptr;
  void *data = nullptr;
};

Step NewStep(StepKind kind, int id = 0, int value = 0) {
  Step s;
  s.kind = kind;
  s.id = id;
  s.value = value;
  return s;
}

struct ScriptRun {
  std::string name;
  std::vector<Step> steps;
  size_t next = 0;
};

namespace {

constexpr UINT kAlt = 0x20;

struct Scripts {
  std::deque<std::shared_ptr<ScriptRun>> pending;
  std::vector<ZrDialogRecord> dialogs;
  std::vector<std::string> errors;
  int refused = 0;
};

Scripts &State() {
  static Scripts *s = new Scripts;
  return *s;
}

void AddStep(Step step) {
  Scripts &s = State();
  if (s.pending.empty()) s.pending.push_back(std::make_shared<ScriptRun>());
  s.pending.back()->steps.push_back(std::move(step));
}

std::string Describe(HWND window) {
  char text[96];
  snprintf(text, sizeof text, "control %d (%s)", GetDlgCtrlID(window), StandardKind(window));
  return text;
}

// The control the user acts on; refused when it cannot take input.
HWND Target(HWND dialog, int id, const char *action) {
  HWND h = id ? GetDlgItem(dialog, id) : GetFocus();
  if (h == nullptr) {
    RecordScriptError(std::string(action) + ": no control " + std::to_string(id));
    return nullptr;
  }
  return h;
}

bool Refuse(HWND control, const char *action) {
  Window *w = FindWindowRecord(control);
  if (w == nullptr) {
    RecordScriptError(std::string(action) + ": no such window");
    return true;
  }
  if (!TakesInput(*w)) {
    RecordRefusedInput();
    RecordScriptError(std::string(action) + ": " + Describe(control) + " is hidden or disabled");
    return true;
  }
  return false;
}

void SendClick(HWND window, POINT p, bool doubleClick) {
  LPARAM at = MAKELPARAM(p.x, p.y);
  SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (IsWindow(window)) SendMessage(window, WM_LBUTTONUP, 0, at);
  if (!doubleClick || !IsWindow(window)) return;
  SendMessage(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  if (IsWindow(window)) SendMessage(window, WM_LBUTTONUP, 0, at);
}

POINT Centre(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return {r.right / 2, r.bottom / 2};
}

MSG Input(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{window, message, wParam, lParam, 0, {0, 0}};
  GetCursorPos(&m.pt);
  return m;
}

void PostKeyMessages(HWND target, UINT vk, UINT modifiers) {
  bool alt = (modifiers & kAlt) != 0;
  if (modifiers & MK_SHIFT) PostInput(Input(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, VK_SHIFT, 1));
  if (modifiers & MK_CONTROL) PostInput(Input(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, VK_CONTROL, 1));
  if (alt) PostInput(Input(target, WM_SYSKEYDOWN, VK_MENU, 0x20000001));
  UINT down = (alt || vk == VK_F10) ? WM_SYSKEYDOWN : WM_KEYDOWN;
  LPARAM altBit = alt ? 0x20000000 : 0;
  PostInput(Input(target, down, vk, 1 | altBit));
  PostInput(
      Input(target, down == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001) | altBit));
  if (alt) PostInput(Input(target, WM_KEYUP, VK_MENU, static_cast<LPARAM>(0xC0000001)));
  if (modifiers & MK_CONTROL) PostInput(Input(target, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC0000001)));
  if (modifiers & MK_SHIFT) PostInput(Input(target, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001)));
}

bool TypeText(HWND control, const char *text) {
  if (Refuse(control, "set text")) return false;
  const char *kind = StandardKind(control);
  bool combo = EqualNoCase(kind, "COMBOBOX");
  if (combo && (GetWindowLong(control, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST) {
    RecordScriptError("set text: " + Describe(control) + " has no edit field");
    return false;
  }
  if (GetFocus() != control) SetFocus(control);
  if (!IsWindow(control)) return false;
  if (combo)
    SendMessage(control, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  else
    SendMessage(control, EM_SETSEL, 0, -1);
  std::string t = text ? text : "";
  if (t.empty()) {
    SendMessage(control, WM_CHAR, '\b', 1);
    return true;
  }
  for (size_t i = 0; i < t.size() && IsWindow(control); ++i) {
    char c = t[i];
    if (c == '\n' && i > 0 && t[i - 1] == '\r') continue;  // CR LF is one Enter
    SendMessage(control, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c == '\n' ? '\r' : c)), 1);
  }
  return true;
}

bool Select(HWND control, int index, bool doubleClick) {
  if (Refuse(control, "select")) return false;
  const char *kind = StandardKind(control);
  if (EqualNoCase(kind, "COMBOBOX")) {
    if (index < 0 || index >= SendMessage(control, CB_GETCOUNT, 0, 0)) {
      RecordScriptError("select: " + Describe(control) + " has no item " + std::to_string(index));
      return false;
    }
    ComboUserSelect(control, index, doubleClick);
    return true;
  }
  POINT p;
  if (!EqualNoCase(kind, "LISTBOX") || !ListBoxItemPoint(control, index, &p)) {
    RecordScriptError("select: " + Describe(control) + " has no item " + std::to_string(index));
    return false;
  }
  SendClick(control, p, doubleClick);
  return true;
}

bool Click(HWND control) {
  if (Refuse(control, "click")) return false;
  SendClick(control, Centre(control), false);
  return true;
}

}  // namespace

void RecordScriptError(const std::string &text) { State().errors.push_back(text); }
void RecordRefusedInput() { State().refused++; }

std::shared_ptr<ScriptRun> TakeDialogScript(const std::string &name, const std::string &caption) {
  auto &pending = State().pending;
  if (pending.empty()) return nullptr;
  std::shared_ptr<ScriptRun> first = pending.front();
  if (!first->name.empty() && !EqualNoCase(first->name, name) && !EqualNoCase(first->name, caption)) return nullptr;
  pending.pop_front();
  return first;
}

bool RunScriptStep(ScriptRun &run, HWND dialog) {
  if (run.next >= run.steps.size()) return false;
  const Step step = run.steps[run.next++];
  HWND h = nullptr;
  switch (step.kind) {
    case StepKind::SetText:
      if ((h = Target(dialog, step.id, "set text"))) TypeText(h, step.text.c_str());
      break;
    case StepKind::Click:
      if ((h = Target(dialog, step.id, "click"))) Click(h);
      break;
    case StepKind::Check:
      if ((h = Target(dialog, step.id, "check"))) {
        for (int tries = 0; tries < 3 && IsWindow(h); ++tries) {
          if (static_cast<int>(SendMessage(h, BM_GETCHECK, 0, 0)) == step.value) break;
          if (!Click(h)) break;
        }
      }
      break;
    case StepKind::Select:
    case StepKind::DoubleClick:
      if ((h = Target(dialog, step.id, "select"))) Select(h, step.value, step.kind == StepKind::DoubleClick);
      break;
    case StepKind::Key:
      if ((h = Target(dialog, step.id, "key")) && !Refuse(h, "key")) PostKeyMessages(h, step.value, step.modifiers);
      break;
    case StepKind::ChooseFile:
      if ((h = Target(dialog, edt1, "choose file")) && TypeText(h, step.text.c_str()))
        if ((h = Target(dialog, IDOK, "choose file"))) Click(h);
      break;
    case StepKind::Call:
      step.proc(dialog, step.data);
      break;
  }
  return true;
}

void RecordDialog(const std::string &name, HWND dialog, INT_PTR result, bool scripted, bool dry) {
  ZrDialogRecord r{};
  snprintf(r.name, sizeof r.name, "%s", name.c_str());
  GetWindowText(dialog, r.caption, sizeof r.caption);
  r.result = result;
  r.scripted = scripted;
  r.dry = dry;
  State().dialogs.push_back(r);
}

void ResetScripts() {
  Scripts &s = State();
  s.pending.clear();
  s.dialogs.clear();
  s.errors.clear();
  s.refused = 0;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

ZRWIN_API void ZrTestScriptDialog(const char *name) {
  auto run = std::make_shared<ScriptRun>();
  run->name = name ? name : "";
  State().pending.push_back(run);
}

ZRWIN_API void ZrTestScriptSetText(int id, const char *text) {
  Step s = NewStep(StepKind::SetText);
  s.id = id;
  s.text = text ? text : "";
  AddStep(s);
}

ZRWIN_API void ZrTestScriptClick(int id) {
  Step s = NewStep(StepKind::Click);
  s.id = id;
  AddStep(s);
}

ZRWIN_API void ZrTestScriptCheck(int id, int state) { AddStep(NewStep(StepKind::Check, id, state)); }

ZRWIN_API void ZrTestScriptSelect(int id, int index) { AddStep(NewStep(StepKind::Select, id, index)); }

ZRWIN_API void ZrTestScriptDoubleClick(int id, int index) { AddStep(NewStep(StepKind::DoubleClick, id, index)); }

ZRWIN_API void ZrTestScriptKey(int id, UINT vk, UINT modifiers) {
  Step s = NewStep(StepKind::Key);
  s.id = id;
  s.value = static_cast<int>(vk);
  s.modifiers = modifiers;
  AddStep(s);
}

ZRWIN_API void ZrTestScriptChooseFile(const char *name) {
  Step s = NewStep(StepKind::ChooseFile);
  s.text = name ? name : "";
  AddStep(s);
}

ZRWIN_API void ZrTestScriptCall(ZrScriptProc proc, void *data) {
  if (proc == nullptr) return;
  Step s = NewStep(StepKind::Call);
  s.proc = proc;
  s.data = data;
  AddStep(s);
}

ZRWIN_API void ZrTestScriptClear(void) { State().pending.clear(); }

ZRWIN_API BOOL ZrTestSetText(HWND control, const char *text) { return TypeText(control, text); }
ZRWIN_API BOOL ZrTestClick(HWND control) { return Click(control); }
ZRWIN_API BOOL ZrTestSelect(HWND control, int index, BOOL doubleClick) {
  return Select(control, index, doubleClick != FALSE);
}

ZRWIN_API BOOL ZrTestPostKey(HWND window, UINT vk, UINT modifiers) {
  HWND target = window ? window : GetFocus();
  if (target == nullptr || Refuse(target, "key")) return FALSE;
  PostKeyMessages(target, vk, modifiers);
  return TRUE;
}

ZRWIN_API BOOL ZrTestPostChars(HWND window, const char *text) {
  HWND target = window ? window : GetFocus();
  if (target == nullptr || text == nullptr || Refuse(target, "characters")) return FALSE;
  for (const char *p = text; *p; ++p)
    PostInput(Input(target, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*p)), 1));
  return TRUE;
}

ZRWIN_API BOOL ZrTestPostMouse(HWND window, UINT message, int x, int y, UINT keys) {
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) return FALSE;
  Window *w = FindWindowRecord(window);
  if (w == nullptr) {
    RecordScriptError("mouse: no such window");
    return FALSE;
  }
  POINT screen{x, y};
  ClientToScreen(window, &screen);
  HWND target = window;
  if (HWND capture = GetCapture()) {
    target = capture;
  } else if (Refuse(window, "mouse")) {
    return FALSE;
  }
  POINT local = screen;
  ScreenToClient(target, &local);
  MSG m{target, message, keys, MAKELPARAM(local.x, local.y), 0, screen};
  PostInput(m);
  return TRUE;
}

ZRWIN_API int ZrTestDialogCount(void) { return static_cast<int>(State().dialogs.size()); }
ZRWIN_API const ZrDialogRecord *ZrTestDialog(int index) {
  auto &d = State().dialogs;
  return index >= 0 && static_cast<size_t>(index) < d.size() ? &d[static_cast<size_t>(index)] : nullptr;
}
ZRWIN_API int ZrTestScriptErrorCount(void) { return static_cast<int>(State().errors.size()); }
ZRWIN_API const char *ZrTestScriptError(int index) {
  auto &e = State().errors;
  return index >= 0 && static_cast<size_t>(index) < e.size() ? e[static_cast<size_t>(index)].c_str() : nullptr;
}
ZRWIN_API int ZrTestRefusedInputCount(void) { return State().refused; }

}  // extern "C"
