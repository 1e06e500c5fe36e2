// Saving a document into a data file: the type and path, the Save As
// dialog with its ASCII options, the backup of the file replaced, and a
// write that never loses the old file.
#pragma once

#include <string>

#include "records.h"

constexpr int kSaveAsTemplate = 10171;
constexpr DWORD kTypeAscii = 'A';
constexpr DWORD kTypeSylk = 'B';

// The path with `extension` (with its '.') in place of its own (mode 1) or
// only when it has none (mode 0). The extension is what follows the name's
// last '.', a dot in its first character not counting; letters stay.
std::string ReplaceExtension(const std::string &path, const char *extension, int mode);
// The Save As dialog: 'A' or 'B' for the type chosen, with the path and the
// options chosen; 0 when cancelled.
DWORD SaveAsDialog(HWND owner, const std::string &name, DWORD type, WORD *options, std::string *path);
UINT_PTR CALLBACK SaveAsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Writes the document as `type` into `path`, safely; with `backup` the file
// replaced keeps its old bytes under the ".bak" name. 1 written, 0 not (reported).
int WriteDataFile(HWND owner, WksDoc *doc, DWORD type, WORD options, const std::string &path, bool backup);

// Tests: the next `count` backups fail as a full disk's would.
void WksFailBackups(int count);
