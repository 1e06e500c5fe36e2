// Documents and window records: their life, names and titles.
#pragma once

#include <string>

#include "records.h"

// Destroys a document whose locks are used up: its windows, cells and
// record. The lock count it had, or -1 when freeing the record failed.
int DestroyDocument(WksDoc *doc);
// Removes a window record from the window table and frees it; 0 when it is
// not in the table.
int ZapWksWnd(WksWnd *wnd);

// The file name part of the path, or "Sheet%d" with the sheet number.
std::string DocTitle(const WksDoc *doc);
// The path, or "Sheet%d" with the sheet number.
std::string DocPathOrTitle(const WksDoc *doc);
// The first document of the host key, other than `skip`, whose path or
// title is `name` (letter case ignored); null when none.
WksDoc *FindDocByName(WKSKEY key, const WksDoc *skip, const char *name);
