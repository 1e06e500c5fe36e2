/* Common dialogs of the platform stand-in: the open and save file dialogs.
 *
 * They are real dialogs of the stand-in, built from a built-in template or
 * from the caller's (OFN_ENABLETEMPLATE: the whole dialog, holding the
 * standard controls below), with the caller's hook called for every message
 * first (a hook that answers nonzero keeps the default handling from
 * running). The user is scripted (win/test.h); without a script the dialog
 * is cancelled. Paths are POSIX paths; names are found whatever their letter
 * case. The process's current directory is never changed. */
#ifndef ZR_WIN_COMDLG_H
#define ZR_WIN_COMDLG_H

#include "win/user.h"

ZRWIN_BEGIN

typedef UINT_PTR(CALLBACK *LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFN {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance; /* the template's module; with OFN_ENABLETEMPLATEHANDLE a const ZrDialogTemplate * */
  LPCSTR lpstrFilter;  /* pairs of description and pattern list (';'), each NUL-terminated, ending in a double NUL */
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex; /* 1-based */
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
} OPENFILENAME, *LPOPENFILENAME;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_EXPLORER 0x00080000 /* with OFN_ALLOWMULTISELECT: NUL-separated answers, names typed in double quotes */

/* Controls of a file dialog template. */
#define chx1 0x0410    /* "Read only" */
#define pshHelp 0x040e /* "Help" */
#define stc1 0x0440    /* the current folder */
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define lst1 0x0460 /* files */
#define lst2 0x0461 /* folders */
#define cmb1 0x0470 /* file types */
#define cmb2 0x0471 /* drives */
#define edt1 0x0480 /* file name */

/* Registered messages sent to the hook. */
#define FILEOKSTRING "commdlg_FileNameOK"
#define LBSELCHSTRING "commdlg_LBSelChangedNotify"
#define HELPMSGSTRING "commdlg_help"
#define CD_LBSELNOUSER 0
#define CD_LBSELSUB 1
#define CD_LBSELADD 2
#define CD_LBSELCHANGE 3

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_NOHOOK 0x000B
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

/* TRUE with the chosen path in lpstrFile (for a multiple choice: the folder
 * and the names, separated by blanks; with OFN_EXPLORER the folder and each
 * name ended by a NUL, the list by a second NUL, a single choice the path
 * and two NULs); FALSE when cancelled or failed, the
 * reason in CommDlgExtendedError (0 for a cancel). */
ZRWIN_API BOOL WINAPI GetOpenFileName(LPOPENFILENAME ofn);
ZRWIN_API BOOL WINAPI GetSaveFileName(LPOPENFILENAME ofn);
ZRWIN_API DWORD WINAPI CommDlgExtendedError(void);
/* The name part of a path (behind the last '/'); -1 for a bad argument. */
ZRWIN_API short WINAPI GetFileTitle(LPCSTR path, LPSTR buffer, WORD size);

ZRWIN_END

#endif
