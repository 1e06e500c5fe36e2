// The processor's options: "Defaults", "ForgetOptions" and
// "AllTextToPolygons" from the options string and the profile, the options
// dialog "CGMOPTIONSDLG", and the write-back.

#include "options/options.h"
#include "cgmodc.h"
#include "findfile/findfile.h"

namespace {

constexpr UINT kSectionId = 1007;  // "Options,ZROCGM"
constexpr UINT kDefaultsKey = 2000;
constexpr UINT kForgetKey = 2001;
constexpr UINT kAllTextKey = 2002;
constexpr DWORD kDefaultFlags = kAllTextToPolygons;

constexpr int kAllTextBox = 100;
constexpr int kDefaultsButton = 400;

void ShowFlags(HWND dialog, DWORD flags) {
  CheckDlgButton(dialog, kAllTextBox, (flags & kAllTextToPolygons) ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto *odc = reinterpret_cast<CgmOdc *>(FindOdc(reinterpret_cast<HODC>(lParam)));
    if (odc == nullptr) return TRUE;
    odc->dialogFlags = odc->flags;
    ShowFlags(dialog, odc->dialogFlags);
    return InitOptionsDialog(dialog, &odc->head, "CGM");
  }
  auto *odc = reinterpret_cast<CgmOdc *>(DialogOdc(dialog));
  if (odc == nullptr) return FALSE;
  switch (message) {
    case WM_SYSCOMMAND:
      return OptionsDialogSysCommand(dialog, &odc->head, wParam) ? TRUE : FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAllTextBox:
          odc->dialogFlags ^= kAllTextToPolygons;
          ShowFlags(dialog, odc->dialogFlags);
          return TRUE;
        case kDefaultsButton:
          odc->dialogFlags = kDefaultFlags;
          ShowFlags(dialog, odc->dialogFlags);
          return TRUE;
        case kZroHelpButton:
          ShowHelp(dialog, kZroHelpContents);
          return TRUE;
        case IDOK:
          odc->flags = odc->dialogFlags;
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

bool ReadCgmOptions(CgmOdc *odc) {
  ODC *head = &odc->head;
  if (GetOutputOptionInt(head, kSectionId, kDefaultsKey, 0) != 0) {
    odc->flags = kDefaultFlags;
    if (HasOutputOptionById(head, kAllTextKey)) {
      if (GetOutputOptionInt(head, kSectionId, kAllTextKey, 0))
        odc->flags |= kAllTextToPolygons;
      else
        odc->flags &= ~kAllTextToPolygons;
    }
  } else {
    odc->flags = GetOutputOptionInt(head, kSectionId, kAllTextKey, 0) ? kAllTextToPolygons : 0;
  }
  if ((head->exportFlags & ZROX_OPTIONS) && RunOptionsDialog(head, "CGMOPTIONSDLG", OptionsDlgProc) != 1) return false;
  if (GetOutputOptionInt(head, kSectionId, kForgetKey, 0) == 0)
    WriteProfileFlag(OdcInstance(head), kSectionId, kAllTextKey, (odc->flags & kAllTextToPolygons) ? 1 : 0);
  return true;
}
