// The wait cursor of long operations.

#include "utils.h"

namespace {
HCURSOR gReplaced = nullptr;  // the cursor the wait cursor took the place of
}

void ShowWaitCursor(HWND, BOOL on) {
  if (on)
    gReplaced = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  else
    SetCursor(gReplaced);
}
