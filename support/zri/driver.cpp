// The import driver every graphics import filter runs: settings and the
// options dialog, the wait cursor, the status dialog, the disabled owner,
// the pre-check or the import, and the restoring of all three on every path
// out.

#include "zri/zriframe.h"

namespace {

// Steps 2 to 6, after the settings.
int Run(ZriImportContext &c) {
  if (c.flags & ZRIF_WAITCURSOR) SetWaitCursor(c);
  if ((c.flags & ZRIF_STATUS) && !ShowStatus(c)) ZriReport(c, __LINE__, kZriStatusFailedId, nullptr, ZRMSG_WARNING);
  if (c.flags & ZRIF_DISABLEOWNER) DisableOwner(c);
  if (c.flags & ZRIF_PRECHECK) {
    int pass = kZriFilter.precheck ? kZriFilter.precheck(c) : 1;
    if (pass == 0) return ZRIR_PRECHECKFAILED;
    // A failure of the check itself (memory) is its reported error, not a
    // file of another kind.
    if (pass != 1) return pass;
  }
  if (c.flags & ZRIF_IMPORT) return kZriFilter.import ? kZriFilter.import(c) : ZRIR_DONE;
  return ZRIR_DONE;
}

}  // namespace

int RunImportDriver(ZriImportContext &c) {
  int result = kZriFilter.settings ? kZriFilter.settings(c) : ZRIR_DONE;
  // A modal options dialog pumps messages too.
  if (result == ZRIR_DONE && InstanceAlive(c)) result = Run(c);
  if (!InstanceAlive(c)) result = ZRIR_BADINSTANCE;
  // Also after the settings: the host may have used slots 10 and 11 from
  // the options dialog's hook.
  RestoreOwner(c);
  DestroyStatus(c);
  RestoreCursor(c);
  return result;
}
