// The Open Data dialog and the names it answers.
#pragma once

#include <string>
#include <vector>

#include "records.h"

// Load flags of wksLoadFile, wksQueryLoadFile and the Open Data dialog.
constexpr UINT kLoadReuse = WKSL_REUSE;
constexpr UINT kLoadSeveral = WKSL_MULTIPLE;
constexpr UINT kLoadAsk = WKSL_ASK;

// Runs the Open Data dialog of the document's instance (several files with
// kLoadSeveral): 'A' with the full names chosen in `names`, 0 when none
// was chosen (also for a null list, after its report).
int OpenDataDialog(HWND owner, WksDoc *doc, std::vector<std::string> *names, UINT flags);
// The dialog's answer as full names: a single path; or a folder and the
// names, each ended by a NUL, the list by a second one. The count.
int ParseFileList(const char *answer, size_t size, std::vector<std::string> &names);
// The name as a full path: relative to the current directory, "." and ".."
// folded, letter case kept. False (reported) when the current directory
// cannot be had or the result is 256 characters or longer.
bool ExpandPath(const char *name, std::string &full);
