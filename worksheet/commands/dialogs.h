// Services of the worksheet's dialogs: modal runs that tell the host which
// dialog is open, the default answers (centring, grey dialogs), numeric
// fields read with saturation, and the spin fields beside them.
#pragma once

#include "records.h"

// Runs dialog template `id` modally, between WM_USER+3007 (id, 0) and
// (0, 0) to the instance's frame; the dialog's end code.
INT_PTR RunDialog(HINSTANCE module, HWND owner, int id, DLGPROC proc);
// The same, notifying the owner given and passing `param` to the dialog.
INT_PTR RunDialogParam(HINSTANCE module, HWND owner, int id, DLGPROC proc, LPARAM param);
// What the library's dialog procedures answer for messages they leave alone.
INT_PTR DefaultDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The field's number (at most 39 characters, saturated to 32 bits); the
// flag 1 only when the whole text is a number.
LONG GetDlgItemLong(HWND dialog, int id, BOOL *isNumber);
void SetDlgItemLong(HWND dialog, int id, LONG value);
// Steps a field: direction 0 up (+ step), 1 down (- step); a value outside
// the range goes to its nearer end, and a step past an end wraps to the other.
void SpinLongField(HWND dialog, int id, int direction, LONG minimum, LONG maximum, LONG step);
void SpinWordField(HWND dialog, int id, int direction, LONG minimum, LONG maximum, LONG step);
void SpinColumnField(HWND dialog, int id, int direction, LONG minimum, LONG maximum, LONG step);
// The stepped value of the rule above, in wide arithmetic.
LONG SpinValue(int64_t value, int direction, LONG minimum, LONG maximum, LONG step);

// The window and document a dialog works on, kept in its properties
// "pWksWnd" and "pWksDoc": stored when it opens (the current ones), made
// current again on each message (those that still live), removed when it
// ends.
void KeepDialogContext(HWND dialog);
void UseDialogContext(HWND dialog);
void ForgetDialogContext(HWND dialog);
// The window record and document kept for the dialog, when they still live.
WksWnd *DialogWnd(HWND dialog);
WksDoc *DialogDoc(HWND dialog);
