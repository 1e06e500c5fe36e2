// What the entry and the handle tables ask of the rooms of the library: the
// window classes and the drawing objects the grid measures once, the
// spin-button class, the document windows, loading and saving data files,
// and the instance's settings: the commands' settings records and the
// import-filter loader. The entry's own header: no room includes it.
#pragma once

#include "documents/docwindow.h"
#include "documents/savefile.h"
#include "grid/gridedit.h"
#include "grid/gridwnd.h"
#include "grid/updown.h"
#include "loading/dataload.h"
#include "records.h"

// The settings records of statistics, Transform, sort and undo, in that
// order; 0 (nothing left made) when one cannot be made.
int MakeInstanceSettings(WksInstance *instance);
void FreeInstanceSettings(WksInstance *instance);

// The import-filter loader of an instance; 0 when it cannot be made.
int MakeImportLoader(WksInstance *instance, const WksInitRec *record);
void FreeImportLoader(WksInstance *instance);
