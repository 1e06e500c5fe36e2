// The companion-file search: how a library finds a file it needs from
// another (a library to load, a help file to open).
//
// In order: the WIN.INI entry named like the file in the maker's section
// (a full path, used when that file exists); the asking library's own
// folder; the maker's program folder, the section's directory key; then
// the platform's search (SearchPath without folders): the Windows
// directory (ZRWIN_WINDIR, else ~/.config/zarnow/windows, the user's own),
// the platform's system directory (the folder of libzrwin.so) and the
// absolute folders of ZRWIN_PATH. The current directory is never searched,
// so a library planted beside a data file is never found. Names are found
// whatever their letter case, and a ".DLL" name also finds the module of
// the same name ending in ".so", as the loader does; the result keeps the
// name as asked.
//
// Section and key names are strings of the asking library's table. The
// search reports nothing: each caller reports that the file cannot be
// located in its own words.
#pragma once

#include "win/win.h"

// 1 with the full path in `buffer`, or 0: not found, a section or key
// string is missing, the name is not a bare file name, or the path found
// does not fit `size` (a path is never cut).
int FindSystemFile(HMODULE module, const char *name, char *buffer, DWORD size, UINT sectionId, UINT keyId);
// The same search without the asking library's folder.
int FindProfileFile(HMODULE module, UINT sectionId, UINT keyId, const char *name, char *buffer, DWORD size);
// Opens the library's help file (string kFrameKind.helpFileId of its frame,
// found by this search) with `command`, for the Help buttons of its
// dialogs; nothing when either step fails.
void ShowHelp(HWND window, UINT command);
