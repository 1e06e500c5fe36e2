// Dialogs: their state, their font and units, and the modal loop with the
// scripted user.
#pragma once

#include <memory>
#include <string>

#include "win/resource.h"
#include "win/user.h"

namespace zrwin {

struct DialogState {
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  int defaultId = 0;  // set by DM_SETDEFID; 0: none
  HWND savedFocus = nullptr;
  HFONT font = nullptr;
  bool ownsFont = false;
  int baseX = 8;   // pixels per 4 horizontal dialog units
  int baseY = 16;  // pixels per 8 vertical dialog units
};

DialogState *FindDialog(HWND window);

// The base units and font of a template (DS_SETFONT), 8 x 16 and no font
// when GDI cannot measure it.
void DialogFontUnits(const ZrDialogTemplate &t, int *baseX, int *baseY, HFONT *font);

// Runs a modal dialog from a template; `name` names it for scripts and records.
INT_PTR RunModalDialog(HINSTANCE module, const ZrDialogTemplate *t, const std::string &name, HWND parent, DLGPROC proc,
                       LPARAM param);
HWND MakeDialog(HINSTANCE module, const ZrDialogTemplate *t, HWND parent, DLGPROC proc, LPARAM param, bool modal);

// The scripted user (script.cpp).
struct ScriptRun;
std::shared_ptr<ScriptRun> TakeDialogScript(const std::string &name, const std::string &caption);
// Runs the next step; false when there is none.
bool RunScriptStep(ScriptRun &run, HWND dialog);
void RecordDialog(const std::string &name, HWND dialog, INT_PTR result, bool scripted, bool dry);

}  // namespace zrwin
