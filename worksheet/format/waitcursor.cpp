// The wait cursor of long operations.

#include "format/utils.h"

namespace {
HCURSOR gReplaced = nullptr;  // the cursor the wait cursor took the place of
int gDepth = 0;               // commands that show it, one inside the other
}  // namespace

void ShowWaitCursor(HWND, BOOL on) {
  if (on) {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (gDepth++ == 0) gReplaced = previous;
  } else if (gDepth > 0 && --gDepth == 0) {
    SetCursor(gReplaced);
  }
}
