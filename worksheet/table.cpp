// WKS_TABLE: the slot order is the interface.

#include "entries.h"

const WKS_TABLE kWksTable = {
    wksDone,        wksCreate,        wksDestroy,          wksLock,
    wksUnlock,      wksCreateWindow,  wksDestroyWindow,    wksAssociate,
    wksSetCell,     wksGetCell,       wksGetFormattedCell, WksGetUsedLimits,
    wksGetFileName, wksGetTitle,      wksGetColumnInfo,    wksLoadString,
    wksLoadFile,    wksQueryLoadFile, wksSaveFile,         wksQuerySaveFile,
    wksEquCreate,   wksEquDestroy,    wksEquEvaluate,      wksEquGetEvalError,
    WksCommand,     wksIsDirty,       wksGetWindows,       {},
};
