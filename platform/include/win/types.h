/* Basic types, handles and macros of the platform stand-in.
 *
 * Windows names and values, sized for the native LP64 build: the 32-bit
 * integer types stay 32 bits wide (LONG and DWORD are not C's long), handles
 * and the message parameters are pointer-sized. */
#ifndef ZR_WIN_TYPES_H
#define ZR_WIN_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZRWIN_EXTERN_C extern "C"
#define ZRWIN_BEGIN extern "C" {
#define ZRWIN_END }
#else
#define ZRWIN_EXTERN_C
#define ZRWIN_BEGIN
#define ZRWIN_END
#endif

/* Every call of the stand-in is exported from libzrwin.so. */
#define ZRWIN_API __attribute__((visibility("default")))
/* Names a module exports to its callers (its version script limits them further). */
#define ZR_EXPORT ZRWIN_EXTERN_C __attribute__((visibility("default")))

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef size_t SIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

typedef char *LPSTR;
typedef const char *LPCSTR;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef BYTE *LPBYTE;
typedef WORD *LPWORD;
typedef DWORD *LPDWORD;
typedef LONG *LPLONG;
typedef int *LPINT;
typedef BOOL *LPBOOL;

typedef void *HANDLE;
#define ZR_DECLARE_HANDLE(name) \
  struct name##__ {             \
    int unused;                 \
  };                            \
  typedef struct name##__ *name

ZR_DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
ZR_DECLARE_HANDLE(HWND);
ZR_DECLARE_HANDLE(HDC);
ZR_DECLARE_HANDLE(HMENU);
ZR_DECLARE_HANDLE(HACCEL);
ZR_DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
ZR_DECLARE_HANDLE(HPEN);
ZR_DECLARE_HANDLE(HBRUSH);
ZR_DECLARE_HANDLE(HFONT);
ZR_DECLARE_HANDLE(HBITMAP);
ZR_DECLARE_HANDLE(HPALETTE);
ZR_DECLARE_HANDLE(HRGN);
ZR_DECLARE_HANDLE(HMETAFILE);
typedef void *HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HRSRC;
typedef int HFILE;

/* Cast to the real type before calling; void(void) keeps the casts quiet. */
typedef void(WINAPI *FARPROC)(void);

#define TRUE 1
#define FALSE 0
#ifndef NULL
#define NULL 0
#endif
#define MAX_PATH 260
#define HFILE_ERROR ((HFILE)-1)

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;
typedef const RECT *LPCRECT;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *LPSIZE;

typedef struct tagPOINTS {
  SHORT x;
  SHORT y;
} POINTS;

#define LOBYTE(w) ((BYTE)((UINT_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)(((UINT_PTR)(w) >> 8) & 0xff))
#define LOWORD(l) ((WORD)((UINT_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)(((UINT_PTR)(l) >> 16) & 0xffff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))

/* A resource named by number travels in a name pointer below 0x10000. */
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define MAKEINTATOM(i) MAKEINTRESOURCE(i)

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

#endif
