/* Kernel services of the platform stand-in: the module loader, files and
 * paths, profile files, memory blocks and system facts. */
#ifndef ZR_WIN_KERNEL_H
#define ZR_WIN_KERNEL_H

#include <stdio.h>

#include "win/types.h"

ZRWIN_BEGIN

/* ---- Module loader --------------------------------------------------------
 * A name without '/' is looked for in the library path (the stand-in's
 * system directory, where libzrwin.so lives, and the folders added by
 * ZrTestSetLibraryPath), never in the current directory. Every lookup
 * ignores letter case; a ".DLL" name finds the module of the same name
 * ending in ".so", and a name without an extension gets ".so" (Windows adds
 * ".DLL"). One load count is kept per file, whatever name or link led to it.
 *
 * The first load registers the module's resources (ZR_MODULE_RESOURCES)
 * before its exported DllMain runs with DLL_PROCESS_ATTACH; an attach
 * answering FALSE is followed by DLL_PROCESS_DETACH, the module is unloaded
 * and LoadLibrary returns NULL with ERROR_DLL_INIT_FAILED. The last
 * FreeLibrary calls detach and unloads. Modules still loaded when the
 * process exits are detached, newest first and with a non-null reserved
 * argument, before the static data of the program and of the modules is
 * destroyed; they are not unloaded. */
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

typedef BOOL(WINAPI *DLLMAINPROC)(HINSTANCE, DWORD, LPVOID);

ZRWIN_API HMODULE WINAPI LoadLibrary(LPCSTR fileName);
ZRWIN_API BOOL WINAPI FreeLibrary(HMODULE module);
/* A name the module's own file exports (not one of the libraries it uses);
 * names only, no ordinals. */
ZRWIN_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
/* The module's full path (links resolved); NULL names the program itself.
 * Returns the length copied; a path that does not fit is cut to size - 1
 * characters and terminated, and the result is size with
 * ERROR_INSUFFICIENT_BUFFER (Windows' rule since Vista). */
ZRWIN_API DWORD WINAPI GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size);
/* A loaded module by the names LoadLibrary takes (with or without folder),
 * or the program for NULL; no load count is taken. */
ZRWIN_API HMODULE WINAPI GetModuleHandle(LPCSTR moduleName);

/* ---- Errors --------------------------------------------------------------- */
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_FORMAT 11
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_NOT_LOCKED 158
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_DLL_INIT_FAILED 1114
/* Each thread has its own last error. */
ZRWIN_API DWORD WINAPI GetLastError(void);
ZRWIN_API void WINAPI SetLastError(DWORD error);

/* ---- Files and paths ------------------------------------------------------
 * Paths are POSIX paths. Each component that does not exist as written is
 * matched against its folder ignoring letter case. */
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x01
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL 0x80

ZRWIN_API DWORD WINAPI GetFileAttributes(LPCSTR path);
/* Searches the folders of `path` (separated by ':'); when `path` is NULL,
 * the Windows directory, then the library path (the system directory
 * first). The current directory is never searched unless the caller names
 * it. A `fileName` with '/' is taken as it stands. `extension` (".DLL") is
 * added when `fileName` has none. Folders are not found. Returns the length
 * of the full path, or the size needed when `size` is too small, or 0 when
 * not found. */
ZRWIN_API DWORD WINAPI SearchPath(LPCSTR path, LPCSTR fileName, LPCSTR extension, DWORD size, LPSTR buffer,
                                  LPSTR *filePart);
ZRWIN_API UINT WINAPI GetWindowsDirectory(LPSTR buffer, UINT size);
ZRWIN_API UINT WINAPI GetSystemDirectory(LPSTR buffer, UINT size);
ZRWIN_API DWORD WINAPI GetTempPath(DWORD size, LPSTR buffer);
/* Makes "<path>/<pre><hex>.TMP" from the first three characters of `prefix`
 * and the low 16 bits of `unique` in upper-case hex. With unique 0 a number
 * is chosen whose file does not exist yet, and that file is created empty;
 * otherwise nothing is created or checked. Returns the number, 0 on failure. */
ZRWIN_API UINT WINAPI GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);
ZRWIN_API DWORD WINAPI GetCurrentDirectory(DWORD size, LPSTR buffer);
ZRWIN_API BOOL WINAPI DeleteFile(LPCSTR path);
ZRWIN_API BOOL WINAPI MoveFile(LPCSTR existing, LPCSTR newName);

/* Unbuffered file access. Opening a folder fails, as it does on Windows,
 * and so does opening anything else that is not a regular file (a device,
 * a pipe, a socket): it would never end or block the caller for good. */
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
ZRWIN_API HFILE WINAPI _lopen(LPCSTR path, int mode);
ZRWIN_API HFILE WINAPI _lcreat(LPCSTR path, int attribute);
ZRWIN_API UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT count);
ZRWIN_API UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT count);
/* Returns the new position, or HFILE_ERROR. */
ZRWIN_API LONG WINAPI _llseek(HFILE file, LONG offset, int origin);
ZRWIN_API HFILE WINAPI _lclose(HFILE file);

/* The run-time library's stream open as the platform's one behaves: the
 * name is found whatever its letter case, and a folder, a device or a pipe
 * is refused (errno EISDIR or EACCES). */
ZRWIN_API FILE *zr_fopen(const char *path, const char *mode);

/* Writing a file safely, for every file a library writes whole. The bytes
 * go into a temporary file created exclusively beside the target; every
 * write, the flush to the disk and the close are checked, and only when
 * all succeeded is the file renamed over the target. A symbolic link is
 * written through to the file it names; an existing file keeps its mode.
 * A failed or discarded write leaves the old file as it was. The name is
 * found whatever its letter case; a folder, device or pipe is refused.
 * ZrSafeFileCreate answers 0 on failure, with the last error set; a write
 * that fails makes the commit fail too; the commit and the discard end
 * the handle (a stale handle is refused with ERROR_INVALID_HANDLE). */
typedef UINT_PTR ZRSAFEFILE;
ZRWIN_API ZRSAFEFILE ZrSafeFileCreate(const char *path);
ZRWIN_API BOOL ZrSafeFileWrite(ZRSAFEFILE file, const void *bytes, size_t size);
ZRWIN_API BOOL ZrSafeFileCommit(ZRSAFEFILE file);
ZRWIN_API void ZrSafeFileDiscard(ZRSAFEFILE file);
/* The four in one: the whole file from one block of bytes. */
ZRWIN_API BOOL ZrWriteFileSafely(const char *path, const void *bytes, size_t size);
/* The file a safe write of `path` replaces or makes: the name found
 * whatever its letter case, then every symbolic link followed (a loop
 * ends on one of its links, which the write refuses). Returns the length
 * written, 0 when the folder does not exist or the result does not fit in
 * `size`. */
ZRWIN_API size_t ZrSafeFileTarget(const char *path, char *out, size_t size);
/* Files in flight: the temporary files and scratch folders that a write
 * makes, listed so that a process ended by a signal removes them from its
 * handler. ZrPendingAdd lists a path (with `folder`, a folder that goes with
 * every entry in it) and answers its entry, or 0 when the list is full (the
 * file is then left on a signal); ZrPendingForget takes an entry off.
 * ZrPendingAddEmptyFolder lists a folder that goes only while it is empty
 * (one a job made for its outputs: what it holds by then stays, and so
 * does the folder). ZrPendingRemoveAll removes every listed file, then
 * every listed folder, then the empty ones, the deepest first:
 * it is async-signal-safe (no allocation, no lock) and may be called from
 * a signal handler. ZrHoldExitSignals blocks SIGINT, SIGTERM, SIGHUP,
 * SIGQUIT and SIGPIPE in the calling thread around a step that a handler
 * must see either before or after (a rename and its bookkeeping); calls
 * nest, and the last ZrReleaseExitSignals unblocks them, when a signal
 * that came meanwhile is delivered. */
typedef int ZRPENDING;
ZRWIN_API ZRPENDING ZrPendingAdd(const char *path, BOOL folder);
ZRWIN_API ZRPENDING ZrPendingAddEmptyFolder(const char *path);
ZRWIN_API void ZrPendingForget(ZRPENDING entry);
ZRWIN_API void ZrPendingRemoveAll(void);
ZRWIN_API void ZrHoldExitSignals(void);
ZRWIN_API void ZrReleaseExitSignals(void);
/* Resolves `path` ignoring letter case; with `forCreate` the last component
 * may be missing. Returns the length written, 0 when nothing matches or the
 * result does not fit in `size`. */
ZRWIN_API size_t ZrResolvePath(const char *path, char *out, size_t size, BOOL forCreate);

/* ---- Profile files --------------------------------------------------------
 * A file name without '/' lives in the Windows directory, and every name is
 * found whatever its letter case. Section and key names ignore letter case
 * and surrounding blanks; values are trimmed and lose one pair of matching
 * quotes (' or ") around them. Lines starting with ';' are comments; a line
 * without '=' is a key with an empty value. Of repeated sections or keys
 * the first counts. Nothing is cached: each call reads the file. The whole
 * file is written with CRLF, safely (as ZrWriteFileSafely does); LF or CRLF
 * is read. A write reads the file first and fails, changing nothing, when
 * it cannot read it whole; writers in several processes take turns
 * through a lock on the file <profile>.lock beside it. A file that is no
 * regular one is neither read (the defaults answer) nor written. */

/* A value, cut to size - 1 characters and terminated; the default (without
 * its trailing blanks, "" for NULL) when the file, section or key is
 * missing. With a NULL key: the section's keys; with a NULL section: the
 * file's sections. A list holds each name terminated and one more
 * terminator; when it does not fit, it is cut to size - 2 characters and
 * ends with two terminators, and the result is size - 2. Returns the
 * characters copied without the last terminator. */
ZRWIN_API DWORD WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                               DWORD size, LPCSTR fileName);
/* Every entry of a section in file order, each "key=value" (a line without
 * '=' as its key alone) with the blanks around key and value dropped and
 * quotes kept; comments and blank lines are left out. A list as above: each
 * entry terminated and one more terminator, cut to size - 2 characters
 * when it does not fit (the result then size - 2). One read of the file
 * for the whole section. */
ZRWIN_API DWORD WINAPI GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);
ZRWIN_API DWORD WINAPI GetProfileSection(LPCSTR section, LPSTR buffer, DWORD size);
/* The value read as an integer. The stand-in's rule: the default when the
 * key is missing or its value empty; otherwise an optional sign and
 * decimal digits (or 0x and hex digits) as far as they go, so that a value
 * that is no number gives 0 and "12px" gives 12. A negative value comes
 * back as its two's complement; the magnitude saturates at 2^32 - 1 (2^31
 * when negative). */
ZRWIN_API UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
/* Sets a key, creating the file, the section (at the end) and the key (after
 * the section's last entry) as needed; an existing key keeps its spelling.
 * A NULL value deletes the key; a NULL key deletes the section with all its
 * lines. All three NULL is a flush and does nothing. What would not read
 * back as written is refused (FALSE, ERROR_INVALID_PARAMETER): a line end
 * in any of the three, a key holding '=', '[' or ';', a section holding
 * ']'. Out of memory every profile call fails (FALSE, 0 or the default)
 * with ERROR_NOT_ENOUGH_MEMORY. */
ZRWIN_API BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
/* Held writes, for a process whose changes to a profile are its own until
 * it says otherwise. After ZrProfileHoldWrites the writes of this process
 * to that profile (the file found as WritePrivateProfileString finds it)
 * do not reach the file: each is validated as above and kept in a list of
 * the process, and every read of the profile in this process reads the
 * file as it is now with the list applied, by the rules of a write. The
 * list keeps one change a key: a later write of a key is folded into the
 * earlier one, and a section's removal takes the place of every earlier
 * change in it, so that the reads and the commit give what the writes one
 * by one would give, also where the file holds a key or a section twice
 * (each removal takes one away). ZrProfileCommitWrites writes the list into the file in one
 * read and rewrite under the profile's lock, every other line as the file
 * holds it then, and empties the list; on failure FALSE with the last
 * error and ZrSafeFileError's cause, the list kept. ZrProfileDropWrites
 * forgets the list and ends the hold. NULL names WIN.INI. */
ZRWIN_API BOOL ZrProfileHoldWrites(const char *fileName);
ZRWIN_API BOOL ZrProfileCommitWrites(const char *fileName);
ZRWIN_API void ZrProfileDropWrites(const char *fileName);
/* The system profile WIN.INI in the Windows directory, with the rules above. */
ZRWIN_API DWORD WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
ZRWIN_API UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue);
ZRWIN_API BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

/* ---- Memory -------------------------------------------------------------- */
/* As on Windows, the heap, global and local calls may be made from several
 * threads at once. */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LMEM_LOCKCOUNT 0x00FF
#define LMEM_INVALID_HANDLE 0x8000

/* Global blocks. A fixed block's handle is its address; a movable block's
 * handle stays the same when its data moves, and its address stays put
 * while it is locked. Sizes are exactly the bytes asked for; GMEM_ZEROINIT
 * zero-fills (on GlobalReAlloc, the bytes added). Lock counts go up to 255;
 * a fixed block has none. NULL handles are tolerated: Lock gives NULL,
 * Unlock FALSE, Free NULL, Size 0. A block may move on GlobalReAlloc when it
 * is movable and unlocked, or when GMEM_MOVEABLE is given (a fixed block's
 * handle then changes); otherwise it can only shrink. */
ZRWIN_API HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
ZRWIN_API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
ZRWIN_API LPVOID WINAPI GlobalLock(HGLOBAL block);
/* TRUE while the block is still locked, FALSE when the count reached 0. */
ZRWIN_API BOOL WINAPI GlobalUnlock(HGLOBAL block);
/* NULL on success (a locked block is freed too), the handle on failure. */
ZRWIN_API HGLOBAL WINAPI GlobalFree(HGLOBAL block);
ZRWIN_API SIZE_T WINAPI GlobalSize(HGLOBAL block);
ZRWIN_API UINT WINAPI GlobalFlags(HGLOBAL block);
ZRWIN_API HGLOBAL WINAPI GlobalHandle(LPCVOID address);

/* Local blocks: as the global ones, but a single block stays below 64 KB
 * (65,536 bytes or more are refused). Global and local handles are not
 * interchangeable. */
ZRWIN_API HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
ZRWIN_API HLOCAL WINAPI LocalReAlloc(HLOCAL block, SIZE_T bytes, UINT flags);
ZRWIN_API LPVOID WINAPI LocalLock(HLOCAL block);
ZRWIN_API BOOL WINAPI LocalUnlock(HLOCAL block);
ZRWIN_API HLOCAL WINAPI LocalFree(HLOCAL block);
ZRWIN_API SIZE_T WINAPI LocalSize(HLOCAL block);
ZRWIN_API UINT WINAPI LocalFlags(HLOCAL block);

/* The process heap. HeapSize answers exactly the size asked for. */
#define HEAP_ZERO_MEMORY 0x00000008
ZRWIN_API HANDLE WINAPI GetProcessHeap(void);
ZRWIN_API LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
ZRWIN_API LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
ZRWIN_API BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block);
ZRWIN_API SIZE_T WINAPI HeapSize(HANDLE heap, DWORD flags, LPCVOID block);

/* ---- System facts -------------------------------------------------------- */
/* Low byte: major version; next byte: minor version; the high word is 0.
 * Default 4.0 (ZrTestSetVersion). */
ZRWIN_API DWORD WINAPI GetVersion(void);
/* Milliseconds on the virtual clock (win/test.h); Sleep advances it and
 * returns at once. */
ZRWIN_API DWORD WINAPI GetTickCount(void);
ZRWIN_API void WINAPI Sleep(DWORD milliseconds);
/* The real one unless set by ZrTestSetProcessId. */
ZRWIN_API DWORD WINAPI GetCurrentProcessId(void);
/* number * numerator / denominator in 64 bits, rounded half away from zero;
 * -1 for a zero denominator or a result outside 32 bits. */
ZRWIN_API int WINAPI MulDiv(int number, int numerator, int denominator);

/* The local date and time: the machine's, or the one a test fixed
 * (ZrTestSetLocalTime). */
typedef struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth; /* 1 to 12 */
  WORD wDayOfWeek; /* 0 Sunday */
  WORD wDay;
  WORD wHour; /* 0 to 23 */
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME;
ZRWIN_API void WINAPI GetLocalTime(SYSTEMTIME *time);

ZRWIN_END

#endif
