// The driver every import runs: settings and options dialog, wait cursor,
// status dialog, disabled owner, pre-check, the import pass, and the
// clean-up on every path.

#include "wsiframe.h"

namespace {

// The source opens as a text source; it is closed again at once.
bool Precheck(WsiImportContext &context) {
  if (!OpenTextSource(context.source, "rb")) return false;
  CloseTextSource(context.source);
  return true;
}

}  // namespace

int RunWsiDriver(WsiImportContext &context) {
  int result = kWsiFilter.settings ? kWsiFilter.settings(context) : WSIR_DONE;
  if (result != WSIR_DONE) return result;

  if (context.flags & WSIF_WAITCURSOR) SetWaitCursor(context);
  if ((context.flags & WSIF_STATUS) && !CreateWsiStatus(context))
    WsiReport(context, __LINE__, kWsiStatusDialogErrorId, nullptr, ZRMSG_WARNING);
  if (context.flags & WSIF_DISABLEOWNER) DisableOwner(context);

  if ((context.flags & WSIF_PRECHECK) && !Precheck(context))
    result = WSIR_PRECHECKFAILED;
  else if (context.flags & WSIF_IMPORT)
    result = RunWsiPass(context);

  RestoreOwner(context);
  DestroyStatusDialog(context.statusDialog);
  RestoreCursor(context);
  return result;
}
