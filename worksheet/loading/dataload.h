// Reading data files into documents: the Open and Merge commands, the
// host's load entries, and the reading of a list of files.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "records.h"

// Open (merge false) or Merge of the current window: 1 when files were
// chosen and read (also when one failed), 0 when nothing was done.
int WksReadData(HWND owner, WksWnd *wnd, WksDoc *doc, bool merge);
// Shows the document in the window and tells the host, which may release
// the document the window showed.
void AttachDocToWindow(WksWnd *wnd, WksDoc *doc);
// Reads the file into the document at (0, 0) and names the document after
// it; 1 read, 0 not.
int LoadOneFile(HWND owner, WksDoc *doc, const char *path);
// Reads the files one below the other from the origin: the last file's
// result (1, -1 cancelled, 0 failed); 0 for no file.
int ReadFileList(HWND owner, WksDoc *doc, const std::vector<std::string> &names, LONG originRow, LONG originColumn);
// Expands the name and reads the file; the full path into `fullPath` when given.
int ReadNamedFile(HWND owner, WksDoc *doc, const char *name, LONG row, LONG column, std::string *fullPath,
                  int64_t *lastRow);
