// The edit control: single and multi-line text with a selection, a length
// limit, read-only and case styles, one level of undo, the clipboard
// commands and the change and focus notifications.

#include <string.h>

#include <algorithm>

#include "user/control_states.h"
#include "user/controls.h"
#include "user/draw.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

// Handles the messages of an edit control. The text lives in the window record; the selection,
// limit, undo copy and scroll position live in the EditState that WM_NCCREATE attaches. EditProc
// looks up both, then hands keys to OnChar and OnKey and clipboard work to CopySelection and
// Paste. Typing, deleting, pasting and EM_REPLACESEL meet in Replace, which applies the limit,
// keeps the undo copy and notifies the parent through Changed. WM_SETTEXT and undo write the text
// directly. Line positions are not stored but found again from the CR LF pairs at each request.
bool Multi(const Window &w) { return (w.style & ES_MULTILINE) != 0; }

// The selection as an ordered pair. selEnd is the end that moves with the caret and may lie before
// selStart, so code that cuts or copies text must go through here.
std::pair<size_t, size_t> Sel(const EditState &s) {
  return {std::min(s.selStart, s.selEnd), std::max(s.selStart, s.selEnd)};
}

// The starts of the lines of a multi-line text (lines end in CR LF).
std::vector<size_t> LineStarts(const std::string &t) {
  std::vector<size_t> starts{0};
  // Comparing i + 1 avoids the wrap-around that size() - 1 would give for an empty text. A text
  // that ends in CR LF gets a last, empty line: "ab\r\n" yields 0 and 4.
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '\r' && t[i + 1] == '\n') starts.push_back(i + 2);
  return starts;
}

size_t LineOf(const std::string &t, size_t pos) {
  std::vector<size_t> starts = LineStarts(t);
  return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

size_t LineLength(const std::string &t, size_t start) {
  size_t end = t.find("\r\n", start);
  return (end == std::string::npos ? t.size() : end) - start;
}

// EN_UPDATE goes out before the repaint is requested and EN_CHANGE after it. The parent's handlers
// run inside these calls, so callers should have the text and state complete beforehand.
void Changed(HWND window) {
  NotifyParent(window, EN_UPDATE);
  InvalidateRect(window, nullptr, TRUE);
  NotifyParent(window, EN_CHANGE);
}

// Replaces the selection with `insert`, cut to the limit; false when
// nothing could be inserted of a non-empty text.
bool Replace(HWND window, std::string insert, bool keepUndo, bool notify) {
  Window *w = FindWindowRecord(window);
  auto *s = ControlState<EditState>(window);
  if (w == nullptr || s == nullptr) return false;
  auto [a, b] = Sel(*s);
  std::string &text = w->text;
  // The selected bytes are about to go, so they count as room. With a limit of 10, 8 bytes of text
  // and 3 selected, 5 bytes stay and 5 may be inserted. The comparison comes first because the
  // unsigned subtraction would wrap when the text is already over the limit.
  size_t room = s->limit > text.size() - (b - a) ? s->limit - (text.size() - (b - a)) : 0;
  bool cut = insert.size() > room;
  if (cut) insert.resize(room);
  // Nothing to insert and nothing to delete: text, undo copy and modified flag stay as they are,
  // and no change is reported.
  if (insert.empty() && a == b) {
    if (cut) NotifyParent(window, EN_MAXTEXT);
    return !cut;
  }
  if (keepUndo) {
    // The whole text is copied before the edit, which gives one level of undo.
    s->undo = text;
    s->canUndo = true;
  }
  text.replace(a, b - a, insert);
  s->selStart = s->selEnd = a + insert.size();
  s->modified = true;
  if (notify) Changed(window);
  // Only the handle is used after Changed, since the parent's handler may have altered or
  // destroyed the control.
  if (cut) NotifyParent(window, EN_MAXTEXT);
  return !cut;
}

// May rewrite `c` to the case the style asks for, so the caller must insert `c` as it is after the
// call.
bool AcceptChar(const Window &w, char &c) {
  if ((w.style & ES_NUMBER) && !(c >= '0' && c <= '9')) return false;
  if (w.style & ES_UPPERCASE) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (w.style & ES_LOWERCASE) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return true;
}

void OnChar(HWND window, Window &w, EditState &s, char c) {
  if (w.style & ES_READONLY) {
    MessageBeep(0xFFFFFFFF);
    return;
  }
  auto [a, b] = Sel(s);
  if (c == '\b') {
    if (a == b) {
      if (a == 0) return;
      // A CR LF pair is removed as one, so that Backspace leaves no lone CR. The bytes are
      // selected first, and Replace then deletes them like any selection.
      size_t back = (Multi(w) && a >= 2 && w.text.compare(a - 2, 2, "\r\n") == 0) ? 2 : 1;
      s.selStart = a - back;
      s.selEnd = a;
    }
    Replace(window, "", true, true);
    return;
  }
  if (c == '\r' || c == '\n') {
    if (Multi(w)) Replace(window, "\r\n", true, true);
    return;
  }
  if (c == '\t' && Multi(w)) {
    Replace(window, "\t", true, true);
    return;
  }
  // Drops the remaining control codes, such as those that Ctrl with a letter produces; Backspace,
  // Enter and a multi-line Tab were handled above.
  if (static_cast<unsigned char>(c) < 0x20) return;
  if (!AcceptChar(w, c)) {
    MessageBeep(0xFFFFFFFF);
    return;
  }
  Replace(window, std::string(1, c), true, true);
}

// The selection's fixed end, selStart, stays put when extending and otherwise joins the caret,
// which leaves the selection empty.
void MoveCaret(Window &w, EditState &s, size_t to, bool extend) {
  to = std::min(to, w.text.size());
  s.selEnd = to;
  if (!extend) s.selStart = to;
}

void OnKey(HWND window, Window &w, EditState &s, UINT vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  const std::string &t = w.text;
  size_t caret = s.selEnd;
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow key first collapses a selection to its near edge instead of moving
      // by a character.
      if (!shift && s.selStart != s.selEnd) {
        MoveCaret(w, s, Sel(s).first, false);
      } else if (caret > 0) {
        size_t back = (caret >= 2 && t.compare(caret - 2, 2, "\r\n") == 0) ? 2 : 1;
        MoveCaret(w, s, caret - back, shift);
      }
      break;
    case VK_RIGHT:
      if (!shift && s.selStart != s.selEnd) {
        MoveCaret(w, s, Sel(s).second, false);
      } else if (caret < t.size()) {
        // compare shortens its range at the end of the text, so a single last byte does not match
        // and counts as one step.
        size_t step = t.compare(caret, 2, "\r\n") == 0 ? 2 : 1;
        MoveCaret(w, s, caret + step, shift);
      }
      break;
    case VK_HOME:
      if (Multi(w) && !control)
        MoveCaret(w, s, LineStarts(t)[LineOf(t, caret)], shift);
      else
        MoveCaret(w, s, 0, shift);
      break;
    case VK_END:
      if (Multi(w) && !control) {
        size_t start = LineStarts(t)[LineOf(t, caret)];
        MoveCaret(w, s, start + LineLength(t, start), shift);
      } else {
        MoveCaret(w, s, t.size(), shift);
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(w)) break;
      std::vector<size_t> starts = LineStarts(t);
      size_t line = LineOf(t, caret), column = caret - starts[line];
      if (vk == VK_UP && line == 0) break;
      if (vk == VK_DOWN && line + 1 >= starts.size()) break;
      size_t to = starts[vk == VK_UP ? line - 1 : line + 1];
      // The column is kept in bytes and cut to the target line: from column 10, a line of 4 bytes
      // puts the caret at its end.
      MoveCaret(w, s, to + std::min(column, LineLength(t, to)), shift);
      break;
    }
    case VK_DELETE:
      if (w.style & ES_READONLY) break;
      if (shift) {
        SendMessage(window, WM_CUT, 0, 0);
      } else {
        // With no selection, the byte or CR LF pair after the caret is selected for Replace to
        // delete. At the end of the text the selection stays empty and Replace changes nothing.
        if (s.selStart == s.selEnd && caret < t.size()) s.selEnd = caret + (t.compare(caret, 2, "\r\n") == 0 ? 2 : 1);
        Replace(window, "", true, true);
      }
      break;
    case VK_INSERT:
      if (control) SendMessage(window, WM_COPY, 0, 0);
      if (shift) SendMessage(window, WM_PASTE, 0, 0);
      break;
    default:
      break;
  }
}

void CopySelection(const Window &w, const EditState &s) {
  auto [a, b] = Sel(s);
  // A password's text is never put on the clipboard.
  if (a == b || (w.style & ES_PASSWORD)) return;
  std::string part = w.text.substr(a, b - a);
  if (!OpenClipboard(w.handle)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, part.size() + 1);
  if (block) {
    memcpy(GlobalLock(block), part.c_str(), part.size() + 1);
    GlobalUnlock(block);
    // The clipboard owns the block once SetClipboardData succeeds; only after a failure must it be
    // freed here.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  }
  CloseClipboard();
}

void Paste(HWND window, const Window &w) {
  if (w.style & ES_READONLY) return;
  if (!OpenClipboard(window)) return;
  std::string text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const char *p = static_cast<const char *>(GlobalLock(h));
    // Copied while the clipboard is open, as the block belongs to the clipboard. The block's size
    // bounds the search for the terminator.
    if (p) text.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  // A one-line control takes only what precedes the first line break.
  if (!Multi(w)) {
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
  }
  Replace(window, text, true, true);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return 0;
  if (message == WM_NCCREATE) {
    // The state must exist before the lookup below, which otherwise sends the message to
    // DefWindowProc.
    w->control = std::make_shared<EditState>();
    if (w->style & ES_MULTILINE) ControlState<EditState>(window)->limit = kEditDefaultLimit;
  }
  auto *s = ControlState<EditState>(window);
  if (s == nullptr) return DefWindowProc(window, message, wParam, lParam);
  std::string &text = w->text;
  switch (message) {
    case WM_NCCREATE: {
      LRESULT r = DefWindowProc(window, message, wParam, lParam);
      s->selStart = s->selEnd = 0;
      return r;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto *msg = reinterpret_cast<const MSG *>(lParam);
      // Claims Enter for the control, so that a dialog does not give it to its default button;
      // other keys keep their dialog meaning.
      if (Multi(*w) && (w->style & ES_WANTRETURN) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT:
      text = lParam ? reinterpret_cast<const char *>(lParam) : "";
      s->selStart = s->selEnd = 0;
      s->firstChar = s->firstLine = 0;
      s->modified = false;
      s->canUndo = false;
      if (!Multi(*w))
        Changed(window);
      else
        InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case WM_CHAR:
      OnChar(window, *w, *s, static_cast<char>(wParam));
      return 0;
    case WM_KEYDOWN:
      OnKey(window, *w, *s, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != window) SetFocus(window);
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      CreateCaret(window, nullptr, 1, FontHeight(*w));
      ShowCaret(window);
      InvalidateRect(window, nullptr, FALSE);  // the selection shows
      NotifyParent(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      DestroyCaret();
      InvalidateRect(window, nullptr, FALSE);
      NotifyParent(window, EN_KILLFOCUS);
      return 0;
    case EM_GETSEL: {
      auto [a, b] = Sel(*s);
      if (wParam) *reinterpret_cast<DWORD *>(wParam) = static_cast<DWORD>(a);
      if (lParam) *reinterpret_cast<DWORD *>(lParam) = static_cast<DWORD>(b);
      // Each half of the result holds 16 bits, so a position of 70000 is reported as 65535; the
      // pointers receive the full values.
      return MAKELRESULT(std::min<size_t>(a, 0xFFFF), std::min<size_t>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      long a = static_cast<long>(static_cast<int>(wParam)), b = static_cast<long>(static_cast<int>(lParam));
      long n = static_cast<long>(text.size());
      // A negative start removes the selection and leaves the caret where it is. A negative end
      // means the end of the text, so 0 and -1 select everything.
      if (a < 0) {
        s->selStart = s->selEnd;
        return 0;
      }
      if (b < 0 || b > n) b = n;
      if (a > n) a = n;
      s->selStart = static_cast<size_t>(a);
      s->selEnd = static_cast<size_t>(b);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL:
      Replace(window, lParam ? reinterpret_cast<const char *>(lParam) : "", wParam != 0, true);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit rather than for none of the text.
      s->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_GETMODIFY:
      return s->modified;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_SETREADONLY:
      if (wParam)
        w->style |= ES_READONLY;
      else
        w->style &= ~ES_READONLY;
      return TRUE;
    case EM_CANUNDO:
      return s->canUndo;
    case EM_UNDO:
    case WM_UNDO: {
      if (!s->canUndo) return FALSE;
      // Text and undo copy change places and canUndo stays set, so a second undo restores what the
      // first took away.
      std::string redo = text;
      text = s->undo;
      s->undo = redo;
      s->selStart = s->selEnd = text.size();
      Changed(window);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      s->canUndo = false;
      return 0;
    case EM_GETLINECOUNT:
      return Multi(*w) ? static_cast<LRESULT>(LineStarts(text).size()) : 1;
    case EM_LINEINDEX: {
      if (!Multi(*w)) return 0;
      std::vector<size_t> starts = LineStarts(text);
      long line = static_cast<int>(wParam);
      // A negative index asks for the line that holds the caret; an index past the last line
      // returns -1.
      if (line < 0) line = static_cast<long>(LineOf(text, s->selEnd));
      return static_cast<size_t>(line) < starts.size() ? static_cast<LRESULT>(starts[static_cast<size_t>(line)]) : -1;
    }
    case EM_LINEFROMCHAR: {
      if (!Multi(*w)) return 0;
      long pos = static_cast<int>(wParam);
      return static_cast<LRESULT>(LineOf(text, pos < 0 ? Sel(*s).first : std::min<size_t>(pos, text.size())));
    }
    case EM_LINELENGTH: {
      if (!Multi(*w)) return static_cast<LRESULT>(text.size());
      long pos = static_cast<int>(wParam);
      size_t at = pos < 0 ? Sel(*s).first : std::min<size_t>(static_cast<size_t>(pos), text.size());
      return static_cast<LRESULT>(LineLength(text, LineStarts(text)[LineOf(text, at)]));
    }
    case EM_GETLINE: {
      char *out = reinterpret_cast<char *>(lParam);
      if (out == nullptr) return 0;
      WORD room;
      // The buffer's first two bytes carry its capacity and must be read before the line
      // overwrites them. The copy is cut to that capacity and gets no terminator, so the caller
      // relies on the returned length.
      memcpy(&room, out, sizeof room);
      std::string line = text;
      if (Multi(*w)) {
        std::vector<size_t> starts = LineStarts(text);
        if (wParam >= starts.size()) return 0;
        line = text.substr(starts[wParam], LineLength(text, starts[wParam]));
      }
      size_t n = std::min<size_t>(line.size(), room);
      memcpy(out, line.data(), n);
      return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<LRESULT>(Multi(*w) ? s->firstLine : s->firstChar);
    case EM_SCROLLCARET:
      return 0;
    case WM_CUT:
      if (w->style & ES_READONLY) return 0;
      CopySelection(*w, *s);
      // Looked up again because the clipboard calls may have run other code that destroyed the
      // control.
      if ((s = ControlState<EditState>(window)) != nullptr) Replace(window, "", true, true);
      return 0;
    case WM_COPY:
      CopySelection(*w, *s);
      return 0;
    case WM_PASTE:
      Paste(window, *w);
      return 0;
    case WM_CLEAR:
      if (!(w->style & ES_READONLY)) Replace(window, "", true, true);
      return 0;
    default:
      return ControlDefault(window, message, wParam, lParam, PaintEdit);
  }
}

}  // namespace zrwin
