// Dialogs: made from templates, the default dialog procedure, and the
// modal loop, in which the scripted user acts whenever the queue is empty.

#include <string.h>

#include "internal.h"
#include "user/dialog.h"
#include "user/errors.h"
#include "win/gdi.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

// Builds a dialog window with its controls, routes its messages through the dialog procedure, and
// runs modal dialogs to their end. MakeDialog creates the window, attaches the state, creates the
// controls and then sends WM_INITDIALOG. DefDlgProc asks the dialog procedure first and handles
// what it declines. EndDialog only marks the state as ended; the loop in RunModalDialog notices
// that and destroys the window. The state hangs on the window record, so after any call that may
// run the dialog procedure it must be looked up again.
bool ReturnsDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return true;
    default:
      return false;
  }
}

// Asks each child in z-order and takes the first that reports itself as the default push button;
// null when there is none.
HWND DefaultButton(HWND dialog) {
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return h;
  return nullptr;
}

// Takes the default look from the old button before giving it to the new one. Both are restyled
// only if they report being push buttons, since BM_SETSTYLE would turn another kind of button into
// one.
void SetDefault(HWND dialog, DialogState &s, int id) {
  // Until an id has been set, the default is the button that was created with that style.
  HWND old = s.defaultId ? GetDlgItem(dialog, s.defaultId) : DefaultButton(dialog);
  if (old && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
    SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  s.defaultId = id;
  HWND now = GetDlgItem(dialog, id);
  if (now && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
    SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void FocusControl(HWND control) {
  // The tab search may find nothing, and its result is passed here unchecked.
  if (control == nullptr) return;
  SetFocus(control);
  if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
}

void RestoreFocus(HWND dialog, DialogState &s) {
  HWND f = s.savedFocus;
  // Since it was saved, the control may have been destroyed, disabled or hidden; the first usable
  // tab stop then takes its place.
  if (f == nullptr || !IsChild(dialog, f) || !IsWindowEnabled(f) || !IsWindowVisible(f))
    f = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (f) FocusControl(f);
}

// Climbs from a child window to the top-level window around it. Null, an unknown window and the
// desktop give null.
HWND TopLevelOf(HWND window) {
  Window *w = FindWindowRecord(window);
  while (w && IsChildWindow(*w)) w = FindWindowRecord(w->parent);
  return w && !IsDesktop(w->handle) ? w->handle : nullptr;
}

}  // namespace

DialogState *FindDialog(HWND window) {
  Window *w = FindWindowRecord(window);
  // The record's control pointer carries no type; isDialog is what makes the cast valid.
  if (w == nullptr || !w->isDialog) return nullptr;
  return static_cast<DialogState *>(w->control.get());
}

HWND MakeDialog(HINSTANCE module, const ZrDialogTemplate *t, HWND parent, DLGPROC proc, LPARAM param, bool modal) {
  if (t == nullptr || (t->itemCount && t->items == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int bx, by;
  HFONT font = nullptr;
  if (t->style & DS_SETFONT)
    DialogFontUnits(*t, &bx, &by, &font);
  else
    bx = 8, by = 16;
  DWORD style = t->style, ex = t->exStyle;
  if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
  // A modal dialog has to be a top-level window with an owner, so it cannot stay a child.
  if (modal) style &= ~WS_CHILD;
  // Template positions and sizes are in dialog units: with base units 8 and 16, a cx of 200
  // becomes 400 pixels and a cy of 100 becomes 200.
  RECT r{MulDiv(t->x, bx, 4), MulDiv(t->y, by, 8), 0, 0};
  r.right = r.left + MulDiv(t->cx, bx, 4);
  r.bottom = r.top + MulDiv(t->cy, by, 8);
  // The template gives the client area; the frame and caption are added around it.
  AdjustWindowRectEx(&r, style, FALSE, ex);
  int width = r.right - r.left, height = r.bottom - r.top;
  if (style & DS_CENTER) {
    r.left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    r.top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  } else if (!(style & WS_CHILD) && !(style & DS_ABSALIGN) && parent) {
    // A top-level window is placed in screen coordinates, but the template counts from the
    // parent's client area.
    POINT o{0, 0};
    ClientToScreen(parent, &o);
    r.left += o.x;
    r.top += o.y;
  }
  const char *cls = t->className ? t->className : "#32770";
  // Created hidden, so that the controls and WM_INITDIALOG are done before anything shows. The
  // window has no dialog state yet, so DefDlgProc passes these first messages to DefWindowProc and
  // the dialog procedure does not see them.
  HWND dialog = CreateWindowEx(ex, cls, t->caption ? t->caption : "", style & ~WS_VISIBLE, r.left, r.top, width, height,
                               parent, nullptr, module, nullptr);
  if (dialog == nullptr) {
    if (font) DeleteObject(font);
    return nullptr;
  }
  Window *w = FindWindowRecord(dialog);
  // A class of the template's own must reserve the extra bytes that hold the dialog procedure and
  // its result. The state does not own the font yet, so it is deleted here.
  if (w->extra.size() < DLGWINDOWEXTRA) {
    DestroyWindow(dialog);
    if (font) DeleteObject(font);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_shared<DialogState>();
  state->modal = modal;
  state->font = font;
  // From here on WM_NCDESTROY deletes the font, and the failures below need only destroy the
  // window.
  state->ownsFont = font != nullptr;
  state->baseX = bx;
  state->baseY = by;
  w->control = state;
  w->isDialog = true;
  // The dialog procedure receives messages from this point on, which includes those caused by
  // creating the controls.
  SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (font) SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (UINT i = 0; i < t->itemCount; ++i) {
    const ZrDialogItem &item = t->items[i];
    int x = MulDiv(item.x, bx, 4), y = MulDiv(item.y, by, 8);
    int cx = MulDiv(item.cx, bx, 4), cy = MulDiv(item.cy, by, 8);
    HWND control = CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className ? item.className : "STATIC",
                                  item.text ? item.text : "", item.style | WS_CHILD, x, y, cx, cy, dialog,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), module, nullptr);
    // Messages sent during creation can make the dialog procedure destroy the dialog.
    if (!IsWindow(dialog)) return nullptr;
    if (control == nullptr) {
      // With this style a control that fails is left out; otherwise the whole dialog is given up.
      if (t->style & DS_NOFAILCREATE) continue;
      DestroyWindow(dialog);
      return nullptr;
    }
    if (font) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // Nonzero asks for the focus on `first`; with 0 the procedure has placed the focus itself.
  LRESULT focus = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return nullptr;
  DialogState *s = FindDialog(dialog);
  if (focus && first && IsWindow(first) && GetFocus() != first) FocusControl(first);
  // A dialog ended during WM_INITDIALOG is not shown. A modal one is shown even without
  // WS_VISIBLE, as nobody else would do it.
  if (s && !s->ended && ((t->style & WS_VISIBLE) || modal)) ShowWindow(dialog, SW_SHOWNORMAL);
  return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR RunModalDialog(HINSTANCE module, const ZrDialogTemplate *t, const std::string &name, HWND parent, DLGPROC proc,
                       LPARAM param) {
  if (parent && !IsWindow(parent)) {
    SetLastError(kErrorInvalidWindowHandle);
    // An invalid parent gives 0, while a dialog that cannot be created gives -1.
    return 0;
  }
  HWND owner = TopLevelOf(parent);
  std::shared_ptr<ScriptRun> script = TakeDialogScript(name, t && t->caption ? t->caption : "");
  // Remembers whether the owner is disabled here. An owner that an outer modal dialog has already
  // disabled must stay so when this one ends.
  bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  HWND dialog = MakeDialog(module, t, owner ? owner : parent, proc, param, true);
  if (dialog == nullptr) {
    if (ownerEnabled) EnableWindow(owner, TRUE);
    return -1;
  }
  bool dry = false, cancelled = false;
  for (;;) {
    // Looked up on every round, because the last message or step may have ended or destroyed the
    // dialog.
    DialogState *s = FindDialog(dialog);
    if (s == nullptr || s->ended) break;
    MSG msg;
    if (NextMessage(&msg, true)) {
      if (msg.message == WM_QUIT) {
        // Posted again, so that the message loop outside this one also sees the quit.
        PostQuitMessage(static_cast<int>(msg.wParam));
        EndDialog(dialog, IDCANCEL);
        break;
      }
      // Only messages for windows outside the dialog are left to dispatch here.
      if (!IsDialogMessage(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    if (script && RunScriptStep(*script, dialog)) continue;
    // Cancel is tried once. If the dialog is still open when the queue next runs empty, or its
    // Cancel button is disabled, EndDialog below closes it, so the loop cannot wait forever.
    if (!cancelled) {
      // The user closes the dialog as with the Escape key.
      dry = cancelled = true;
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel == nullptr || IsWindowEnabled(cancel)) {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        continue;
      }
    }
    EndDialog(dialog, IDCANCEL);
  }
  DialogState *s = FindDialog(dialog);
  // If the dialog procedure destroyed the window itself, its result went with the state, and
  // IDCANCEL stands in.
  INT_PTR result = s ? s->result : IDCANCEL;
  RecordDialog(name, dialog, result, script != nullptr, dry);
  // Enabled before the dialog is destroyed: a disabled owner could not take the activation, which
  // would pass to some other window.
  if (ownerEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

LRESULT WINAPI DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(dialog);
  if (w == nullptr) return 0;
  DialogState *s = FindDialog(dialog);
  if (s == nullptr) return DefWindowProc(dialog, message, wParam, lParam);
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
  // Cleared before the call, so a procedure that returns TRUE without setting a result yields 0
  // and not the value of an earlier message.
  SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
  INT_PTR handled = proc ? proc(dialog, message, wParam, lParam) : 0;
  // The procedure may have destroyed the dialog; neither the state nor the window words may be
  // touched then.
  if ((s = FindDialog(dialog)) == nullptr) return handled;
  // A dialog procedure normally returns only whether it handled the message and leaves the result
  // in DWLP_MSGRESULT. For messages such as WM_CTLCOLOREDIT the return value is itself the result,
  // here a brush.
  if (handled) return ReturnsDirectly(message) ? handled : GetWindowLongPtr(dialog, DWLP_MSGRESULT);
  switch (message) {
    case WM_INITDIALOG:
      return 0;
    case WM_CLOSE: {
      // Closing turns into a Cancel command, which leaves the decision to the dialog procedure; a
      // disabled Cancel button blocks closing.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel == nullptr || IsWindowEnabled(cancel))
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID: {
      int id = s->defaultId;
      if (id == 0)
        if (HWND b = DefaultButton(dialog)) id = GetDlgCtrlID(b);
      // Packs the id into the low word and the marker into the high word, as PressDefault takes
      // them apart.
      return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
      SetDefault(dialog, *s, static_cast<int>(wParam));
      return TRUE;
    case WM_NEXTDLGCTL:
      // The low word of lParam decides what wParam is: a control's handle, or a direction in which
      // nonzero means backwards.
      if (LOWORD(lParam))
        FocusControl(reinterpret_cast<HWND>(wParam));
      else
        FocusControl(GetNextDlgTabItem(dialog, GetFocus(), wParam != 0));
      return 0;
    case WM_SETFOCUS:
      // The dialog does not keep the focus itself but hands it to a control.
      RestoreFocus(dialog, *s);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Kept for RestoreFocus at the next activation; a focus outside the dialog is not saved.
        if (f && IsChild(dialog, f)) s->savedFocus = f;
      } else {
        RestoreFocus(dialog, *s);
      }
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) {
        HWND f = GetFocus();
        if (f && IsChild(dialog, f)) s->savedFocus = f;
      }
      return DefWindowProc(dialog, message, wParam, lParam);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dialog, &r);
      // FillRect takes a system colour number plus one in place of a brush; the one keeps colour 0
      // apart from a null brush.
      FillRect(reinterpret_cast<HDC>(wParam), &r, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1)));
      return 1;
    }
    case WM_NCDESTROY:
      if (s->ownsFont && s->font) DeleteObject(s->font);
      s->font = nullptr;
      return DefWindowProc(dialog, message, wParam, lParam);
    default:
      return DefWindowProc(dialog, message, wParam, lParam);
  }
}

// Leaves the window in existence, so a dialog procedure can call it and still finish its message.
// A later call overwrites the result.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  DialogState *s = FindDialog(dialog);
  if (s == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  s->ended = true;
  s->result = result;
  // Hidden at once, though the modal loop destroys it only after the current message is done.
  if (s->modal) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

HWND WINAPI CreateDialogIndirectParam(HINSTANCE module, const ZrDialogTemplate *dialogTemplate, HWND parent,
                                      DLGPROC proc, LPARAM param) {
  return MakeDialog(module, dialogTemplate, parent, proc, param, false);
}

HWND WINAPI CreateDialogParam(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  const ZrResource *r = ZrFindResource(module, templateName, RT_DIALOG);
  if (r == nullptr || r->data == nullptr) {
    SetLastError(kErrorResourceNameNotFound);
    return nullptr;
  }
  return MakeDialog(module, static_cast<const ZrDialogTemplate *>(r->data), parent, proc, param, false);
}

INT_PTR WINAPI DialogBoxIndirectParam(HINSTANCE module, const ZrDialogTemplate *dialogTemplate, HWND parent,
                                      DLGPROC proc, LPARAM param) {
  return RunModalDialog(module, dialogTemplate, "", parent, proc, param);
}

INT_PTR WINAPI DialogBoxParam(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  const ZrResource *r = ZrFindResource(module, templateName, RT_DIALOG);
  if (r == nullptr || r->data == nullptr) {
    SetLastError(kErrorResourceNameNotFound);
    return -1;
  }
  // A numbered template is named by its number: 101 becomes "#101" for scripts and records.
  std::string name = IS_INTRESOURCE(templateName) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(templateName))
                                                  : std::string(templateName);
  return RunModalDialog(module, static_cast<const ZrDialogTemplate *>(r->data), name, parent, proc, param);
}

}  // extern "C"

namespace zrwin {

// Adds nothing of its own, so a dialog class with a private procedure that calls DefDlgProc gets
// the same handling.
LRESULT CALLBACK DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(dialog, message, wParam, lParam);
}

}  // namespace zrwin
