// The options dialog "TXTOPTIONSDLG": the column delimiter.

#include <string.h>

#include "options/options.h"
#include "place/place.h"
#include "textimport.h"

namespace {

enum : int {
  kTabButton = 100,
  kSpaceButton = 102,
  kCommaButton = 103,
  kHelpButton = 500,
  kAboutCommand = 600,
};

constexpr UINT kHelpIndex = 3;

WsiImportContext *ContextOf(HWND dialog) {
  return LiveContext(reinterpret_cast<void *>(GetWindowLongPtr(dialog, DWLP_USER)));
}

void InitDialog(HWND dialog, WsiImportContext &context) {
  if (!IsMemorySource(context.source)) {
    char caption[400], name[256];
    GetWindowText(dialog, caption, 80);
    FileNamePart(context.source.path, name, sizeof name);
    strncat(caption, " - ", sizeof caption - strlen(caption) - 1);
    strncat(caption, name, sizeof caption - strlen(caption) - 1);
    SetWindowText(dialog, caption);
  }
  char about[80];
  if (LoadString(Frame().module, kWsiAboutItemId, about, sizeof about) == 0)
    CopyBounded(about, sizeof about, "&About...");
  HMENU menu = GetSystemMenu(dialog, FALSE);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kAboutCommand, about);
  // What is checked is what OK confirms.
  TextFields &fields = FieldsOf(context);
  int button = fields.delimiter == ' ' ? kSpaceButton : fields.delimiter == ',' ? kCommaButton : kTabButton;
  fields.choice = button == kSpaceButton ? ' ' : button == kCommaButton ? ',' : '\t';
  CheckRadioButton(dialog, kTabButton, kCommaButton, button);
  PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
}

INT_PTR CALLBACK TextOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto *context = reinterpret_cast<WsiImportContext *>(lParam);
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    InitDialog(dialog, *context);
    return CallDialogHook(*context, dialog) ? TRUE : FALSE;
  }
  WsiImportContext *context = ContextOf(dialog);
  if (context == nullptr) return FALSE;
  TextFields &fields = FieldsOf(*context);
  if (message == WM_SYSCOMMAND && wParam == kAboutCommand) {
    ShowAboutBox(dialog, context);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case kTabButton:
      fields.choice = '\t';
      return TRUE;
    case kSpaceButton:
      fields.choice = ' ';
      return TRUE;
    case kCommaButton:
      fields.choice = ',';
      return TRUE;
    case kHelpButton:
      ShowHelp(dialog, kHelpIndex);
      return TRUE;
    case IDOK:
      fields.delimiter = fields.choice;
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

bool RunTextOptionsDialog(WsiImportContext &context) {
  INT_PTR answer = DialogBoxParam(Frame().module, "TXTOPTIONSDLG", context.owner, TextOptionsDlgProc,
                                  reinterpret_cast<LPARAM>(&context));
  return answer == 1;
}
