// The options dialog until the window manager is in place: it ends as a
// dialog whose user never answers, cancelled.

#include "textimport.h"

bool RunTextOptionsDialog(WsiImportContext &) { return false; }
