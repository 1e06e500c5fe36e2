// Back to a fresh process for the window manager: windows are freed
// without calling their procedures, and every control, script and record
// is cleared. Classes stay registered.

#include "internal.h"
#include "user/window.h"

namespace zrwin {

void ResetScripts();
void ResetFeedback();
void ResetCursors();
void ResetMessages();
void ResetTimers();
void ResetFocus();
void ResetPaint();
void ResetMenus();
void ResetAccelerators();
void ResetClipboard();
void ResetScreen();
void ResetFileDialogs();

void ResetUser() {
  ResetFocus();
  ResetClipboard();
  DestroyAllWindows();
  ResetMessages();
  ResetTimers();
  ResetPaint();
  ResetMenus();
  ResetAccelerators();
  ResetScripts();
  ResetFeedback();
  ResetCursors();
  ResetScreen();
  ResetFileDialogs();
}

}  // namespace zrwin
