// The clipboard copy of values stands in until the clipboard is built: it
// tells the user nothing was copied. The definition is weak, so the
// clipboard's own takes its place as soon as it is linked in.

#include "report.h"
#include "seams.h"

__attribute__((weak)) int CopyValuesToClipboard(HWND, const double *, const BOOL *, const char *const *, int,
                                                WksDoc *) {
  WKS_REPORT("wksclip", ZRMSG_FAILURE, 0, "Unable to copy to the clipboard!");
  return 0;
}
