// The About box of the import filters: title, version, the rights lines and
// a Credits button that scrolls the credits through the box.

#include <stdio.h>

#include "place/place.h"
#include "status/status.h"

namespace {

void LoadOr(UINT id, char *buffer, int size, const char *fallback) {
  if (LoadString(Frame().module, id, buffer, size) == 0) CopyBounded(buffer, static_cast<size_t>(size), fallback);
}

BOOL Init(HWND dialog, LPARAM param) {
  SetWindowLongPtr(dialog, DWLP_USER, param);
  char title[256], word[80], version[80], text[200];
  LoadOr(kStatusKind.displayNameId, title, sizeof title, "Unknown Title");
  LoadOr(kStatusKind.versionWordId, word, sizeof word, "Unknown Version");
  LoadOr(kStatusKind.versionTextId, version, sizeof version, "???");
  snprintf(text, sizeof text, "%s%s", word, version);
  SetDlgItemText(dialog, kAboutTitle, title);
  SetDlgItemText(dialog, kAboutVersion, text);
  SetDlgItemText(dialog, kAboutNote, "");
  PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
  void *import = kStatusKind.live(reinterpret_cast<const void *>(param));
  return import == nullptr || kStatusKind.hook(import, dialog) ? TRUE : FALSE;
}

}  // namespace

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return Init(dialog, lParam);
    case WM_RBUTTONUP:
      SetDlgItemText(dialog, kAboutNote, "");
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
          return TRUE;
        case kAboutCredits: {
          char credits[80];
          if (LoadString(Frame().module, kStatusKind.creditsId, credits, sizeof credits) == 0) credits[0] = '\0';
          ScrollCredits(dialog, credits, kCreditsStepMs);
          return TRUE;
        }
      }
      break;
  }
  return FALSE;
}

INT_PTR ShowAboutBox(HWND owner, const void *context) {
  return DialogBoxParam(Frame().module, kStatusKind.aboutTemplate, owner, AboutDlgProc,
                        reinterpret_cast<LPARAM>(context));
}
