// The DXF processor's settings: the flags and the scaling rectangles from
// the options string and the profile, what is written back, and the
// options dialog "DXFOPTIONSDLG".

#include <math.h>

#include "dxfodc.h"
#include "findfile/findfile.h"
#include "options/options.h"

namespace {

// Defaults of the flag keys, in the order of their ids.
constexpr int kFlagDefaults[kDxfFlagKeys] = {1, 1, 0, 0, 1, 0, 1};
// Defaults of the saved scaling values.
constexpr double kSavedDefaults[kScalingValues] = {0, 0, 0, 0, 10, 10, 10, 10};
// The flags written back ("SaveScalingInfo" acts on one export only).
constexpr DWORD kWrittenFlags[] = {kDxfAscii,         kDxfScalingFromApp, kDxfAllColorsSame,
                                   kDxfAllStylesSame, kDxfAllWidthsSame,  kDxfAllTextToLines};

UINT FlagKey(DWORD flag) {
  UINT id = kDxfKeyFirstFlag;
  while (flag > 1) {
    flag >>= 1;
    ++id;
  }
  return id;
}

// Controls of the options dialog.
enum : int {
  kAscii = 100,
  kBinary = 101,
  kApplication = 102,
  kSaved = 103,
  kFirstEdit = 200,
  kDefaultsButton = 400,
};
struct CheckBox {
  int id;
  DWORD flag;
};
constexpr CheckBox kChecks[] = {{104, kDxfSaveScaling},
                                {105, kDxfAllStylesSame},
                                {106, kDxfAllColorsSame},
                                {107, kDxfAllWidthsSame},
                                {108, kDxfAllTextToLines}};

void ShowFlags(HWND dialog, DWORD flags) {
  CheckRadioButton(dialog, kAscii, kBinary, (flags & kDxfAscii) ? kAscii : kBinary);
  CheckRadioButton(dialog, kApplication, kSaved, (flags & kDxfScalingFromApp) ? kApplication : kSaved);
  for (const CheckBox &c : kChecks) CheckDlgButton(dialog, c.id, (flags & c.flag) ? BST_CHECKED : BST_UNCHECKED);
}

void ShowValues(HWND dialog, const float values[kScalingValues]) {
  char text[64];
  for (int i = 0; i < kScalingValues; ++i) {
    FormatC(text, sizeof text, "%lG", static_cast<double>(values[i]));
    SetDlgItemText(dialog, kFirstEdit + i, text);
  }
}

void Recompute(HWND dialog, DxfOdc *odc) {
  ScalingFor(odc, odc->workFlags, odc->workScaling);
  ShowValues(dialog, odc->workScaling);
}

BOOL InitDialog(HWND dialog, LPARAM param) {
  auto *odc = reinterpret_cast<DxfOdc *>(FindOdc(reinterpret_cast<HODC>(param)));
  if (odc == nullptr) return TRUE;
  odc->workFlags = odc->flags;
  for (int i = 0; i < kScalingValues; ++i) odc->workScaling[i] = odc->scaling[i];
  ShowFlags(dialog, odc->workFlags);
  ShowValues(dialog, odc->workScaling);
  return InitOptionsDialog(dialog, &odc->head, odc->head.descriptor.displayName);
}

// OK: the values read; a rectangle with no area keeps the dialog open.
void Accept(HWND dialog, DxfOdc *odc) {
  float values[kScalingValues];
  char text[80];
  for (int i = 0; i < kScalingValues; ++i) {
    GetDlgItemText(dialog, kFirstEdit + i, text, sizeof text);
    values[i] = static_cast<float>(ParseDouble(text));
  }
  if (!ScalingHasArea(values)) {
    Report(odc, __LINE__, kDxfNoArea, ZRMSG_FAILURE);
    return;
  }
  for (int i = 0; i < kScalingValues; ++i) odc->scaling[i] = values[i];
  odc->flags = odc->workFlags;
  EndDialog(dialog, 1);
}

BOOL Command(HWND dialog, DxfOdc *odc, int id) {
  switch (id) {
    case kAscii:
      odc->workFlags |= kDxfAscii;
      return TRUE;
    case kBinary:
      odc->workFlags &= ~kDxfAscii;
      return TRUE;
    case kApplication:
      odc->workFlags |= kDxfScalingFromApp;
      Recompute(dialog, odc);
      return TRUE;
    case kSaved:
      odc->workFlags &= ~kDxfScalingFromApp;
      Recompute(dialog, odc);
      return TRUE;
    case kDefaultsButton:
      odc->workFlags = kDxfDefaultFlags;
      ShowFlags(dialog, odc->workFlags);
      Recompute(dialog, odc);
      return TRUE;
    case kZroHelpButton:
      ShowHelp(dialog, kZroHelpContents);
      return TRUE;
    case IDOK:
      Accept(dialog, odc);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
  }
  for (const CheckBox &c : kChecks) {
    if (c.id != id) continue;
    odc->workFlags ^= c.flag;
    return TRUE;
  }
  return FALSE;
}

}  // namespace

bool PageFactor(const DxfOdc *odc, double *k) {
  *k = static_cast<double>(odc->resolution) * odc->scale;
  return *k != 0 && isfinite(*k);
}

bool ScalingHasArea(const float v[kScalingValues]) {
  for (int i = 0; i < kScalingValues; ++i)
    if (!isfinite(v[i])) return false;
  return v[kAppLLX] != v[kAppURX] && v[kAppLLY] != v[kAppURY] && v[kDxfLLX] != v[kDxfURX] && v[kDxfLLY] != v[kDxfURY];
}

void ScalingFor(DxfOdc *odc, DWORD flags, float values[kScalingValues]) {
  if (flags & kDxfScalingFromApp) {
    double k;
    if (!PageFactor(odc, &k)) k = 1;  // refused at creation before this is asked
    values[kAppLLX] = static_cast<float>((odc->page.left - odc->originX) / k);
    values[kAppLLY] = static_cast<float>((odc->originY - odc->page.bottom) / k);
    values[kAppURX] = static_cast<float>((odc->page.right - odc->originX) / k);
    values[kAppURY] = static_cast<float>((odc->originY - odc->page.top) / k);
    values[kDxfLLX] = odc->target.left;
    values[kDxfLLY] = odc->target.bottom;
    values[kDxfURX] = odc->target.right;
    values[kDxfURY] = odc->target.top;
    for (int i = 0; i < kScalingValues; ++i) {
      UINT key = kDxfKeyFirstScaling + static_cast<UINT>(i);
      if (HasOutputOptionById(&odc->head, key))
        values[i] = static_cast<float>(GetOutputOptionDouble(&odc->head, kDxfSectionId, key, 0));
    }
    return;
  }
  for (int i = 0; i < kScalingValues; ++i)
    values[i] = static_cast<float>(GetOutputOptionDouble(
        &odc->head, kDxfSectionId, kDxfKeyFirstScaling + static_cast<UINT>(i), kSavedDefaults[i]));
}

int ReadDxfOptions(DxfOdc *odc) {
  ODC *head = &odc->head;
  DWORD flags = 0;
  bool defaults = GetOutputOptionInt(head, kDxfSectionId, kDxfKeyDefaults, 0) != 0;
  for (int i = 0; i < kDxfFlagKeys; ++i) {
    DWORD flag = DWORD{1} << i;
    UINT key = kDxfKeyFirstFlag + static_cast<UINT>(i);
    bool set;
    if (defaults)
      set = HasOutputOptionById(head, key) ? GetOutputOptionInt(head, kDxfSectionId, key, 0) != 0
                                           : (kDxfDefaultFlags & flag) != 0;
    else
      set = GetOutputOptionInt(head, kDxfSectionId, key, kFlagDefaults[i]) != 0;
    if (set) flags |= flag;
  }
  odc->flags = flags;
  ScalingFor(odc, flags, odc->scaling);
  if (head->exportFlags & ZROX_OPTIONS) {
    HODC handle = head->handle;
    INT_PTR answer = RunOptionsDialog(head, "DXFOPTIONSDLG", DxfOptionsDlgProc);
    // The host may have destroyed the device context while the dialog ran.
    if (FindOdc(handle) != head) return -2;
    if (answer != 1) return 0;
  }
  // A rectangle with no area from any source maps nothing: refused before
  // anything is written back.
  if (!ScalingHasArea(odc->scaling)) {
    Report(odc, __LINE__, kDxfNoArea, ZRMSG_FAILURE);
    return -1;
  }
  if (GetOutputOptionInt(head, kDxfSectionId, kDxfKeyForget, 0) != 0) return 1;
  const CallerInstance *instance = OdcInstance(head);
  for (DWORD flag : kWrittenFlags) WriteProfileFlag(instance, kDxfSectionId, FlagKey(flag), (odc->flags & flag) != 0);
  if (odc->flags & kDxfSaveScaling)
    for (int i = 0; i < kScalingValues; ++i) {
      // Six decimals, whatever the value: the keys' stored form.
      char text[64];
      FormatC(text, sizeof text, "%lf", static_cast<double>(odc->scaling[i]));
      WriteProfileText(instance, kDxfSectionId, kDxfKeyFirstScaling + static_cast<UINT>(i), text);
    }
  return 1;
}

INT_PTR CALLBACK DxfOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitDialog(dialog, lParam);
  auto *odc = reinterpret_cast<DxfOdc *>(DialogOdc(dialog));
  if (odc == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return Command(dialog, odc, LOWORD(wParam));
    case WM_SYSCOMMAND:
      return OptionsDialogSysCommand(dialog, &odc->head, wParam) ? TRUE : FALSE;
  }
  return FALSE;
}
