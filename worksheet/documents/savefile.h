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
// replaced keeps its old bytes under the ".bak" name. 1 written, 0 not
// (reported; the old file as it was), kWrittenWithoutBackup when the new
// file is in place but the old one's bytes could not take the ".bak" name
// (reported with the name they keep).
constexpr int kWrittenWithoutBackup = 2;
int WriteDataFile(HWND owner, WksDoc *doc, DWORD type, WORD options, const std::string &path, bool backup);

// Saves the document (into `path` when given, else its own path) for the
// command (10124 Save, 10125 Save As). The document takes the new path only
// after a complete write. 1 saved, 0 failed (reported); a file written
// whose backup could not be made is the document's, and the answer is 0.
int SaveDataFile(HWND owner, WksDoc *doc, UINT command, const char *path);
// Tests: the next `count` backups fail as a full disk's would.
void WksFailBackups(int count);
// Tests: the save's own calls of the system: the link that gives the old
// file its second name beside the backup, the writes and the close of the
// copy made where no link can be, the rename of that name to the backup and
// its removal. Of the kind, the call after `skip` that succeed fails with
// `error` (0: none fails); the count of the kind's calls starts again.
enum class SaveCall { kLink, kCopyWrite, kCopyClose, kRename, kUnlink, kCount };
void WksFailSaveCall(SaveCall call, int skip, int error);
int WksSaveCallCount(SaveCall call);
