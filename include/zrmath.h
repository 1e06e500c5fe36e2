/* The math text library zrmath32: its information record and its named
 * exports. The library draws and measures only through the IMA_TABLE the
 * host gives to MTX_INIT, on the imaging system's device contexts. */
#ifndef ZR_MATH_H
#define ZR_MATH_H

#include <stddef.h>

#include "ima.h"
#include "win/types.h"
#include "zrmodule.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- MTX_INFOREC (88 bytes, no pointers): a fixed host layout. */
#define MTX_VERSION 2
#define MTX_INFO_NAME 0x01 /* flags: copy the display name */
typedef struct MTX_INFOREC {
  WORD versionAsked; /* must be 2 */
  WORD versionGiven; /* always set to 2 */
  BYTE flags;
  BYTE reserved[3];
  char name[80];
} MTX_INFOREC;

/* An instance handle: the entry index in the low 16 bits, the entry's
 * reuse count above it, so that a closed instance's handle stays refused.
 * 0 is no instance. */
typedef DWORD MTX_HANDLE;

/* A device context of the imaging system, as IMA_TABLE takes it. */
typedef void *MTX_ZDC;

/* Boxes are float[4] (x0, y0, x1, y1) in world units relative to the point
 * the text is drawn at; sizes are float[2] (width, height). */
int WINAPI MTX_INFO(MTX_INFOREC *info);
MTX_HANDLE WINAPI MTX_INIT(const CallerInfo *caller, const IMA_TABLE *table);
int WINAPI MTX_DONE(MTX_HANDLE instance);
int WINAPI MTX_CLOSECONTEXT(MTX_HANDLE instance, MTX_ZDC zdc);
/* box: the text's bounds as MTX_GETTEXTBOUNDS gives them, or null (an
 * all-zero box counts as none). */
int WINAPI MTX_TEXTOUT(MTX_HANDLE instance, MTX_ZDC zdc, float x, float y, const char *text, const float *box);
int WINAPI MTX_GETTEXTBOUNDS(MTX_HANDLE instance, MTX_ZDC zdc, const char *text, float *box);
int WINAPI MTX_GETTEXTEXTENT(MTX_HANDLE instance, MTX_ZDC zdc, const char *text, float *size);
/* count 1: the tab width in average character widths is stops[0]; any
 * other count resets it to 10 without reading stops. */
int WINAPI MTX_SETTABSTOPS(MTX_HANDLE instance, MTX_ZDC zdc, int count, const float *stops);
int WINAPI _WEP(int reserved);

typedef int(WINAPI *MtxInfoProc)(MTX_INFOREC *);
typedef MTX_HANDLE(WINAPI *MtxInitProc)(const CallerInfo *, const IMA_TABLE *);
typedef int(WINAPI *MtxDoneProc)(MTX_HANDLE);
typedef int(WINAPI *MtxCloseContextProc)(MTX_HANDLE, MTX_ZDC);
typedef int(WINAPI *MtxTextOutProc)(MTX_HANDLE, MTX_ZDC, float, float, const char *, const float *);
typedef int(WINAPI *MtxGetTextBoundsProc)(MTX_HANDLE, MTX_ZDC, const char *, float *);
typedef int(WINAPI *MtxGetTextExtentProc)(MTX_HANDLE, MTX_ZDC, const char *, float *);
typedef int(WINAPI *MtxSetTabStopsProc)(MTX_HANDLE, MTX_ZDC, int, const float *);

/* The signatures of the IMA_TABLE slots the library calls, as it calls
 * them. */
typedef int(WINAPI *MtxZdcProc)(void *zdc);                                             /* 16, 17 */
typedef int(WINAPI *MtxGetMatrixProc)(void *zdc, float matrix[16]);                     /* 18 */
typedef int(WINAPI *MtxSetDwordProc)(void *zdc, DWORD value);                           /* 75 */
typedef DWORD(WINAPI *MtxGetDwordProc)(void *zdc);                                      /* 76 */
typedef int(WINAPI *MtxSetTextProc)(void *zdc, const char *text);                       /* 77 */
typedef int(WINAPI *MtxSetWordProc)(void *zdc, WORD value);                             /* 79, 81, 85 */
typedef WORD(WINAPI *MtxGetWordProc)(void *zdc);                                        /* 80, 86 */
typedef int(WINAPI *MtxSetFloatProc)(void *zdc, float value);                           /* 83 */
typedef float(WINAPI *MtxGetFloatProc)(void *zdc);                                      /* 84 */
typedef int(WINAPI *MtxTextOutSlot)(void *zdc, const float point[2], const char *text); /* 88 */
typedef int(WINAPI *MtxMeasureSlot)(void *zdc, const char *text, float *out);           /* 91 (2), 92 (4) */

#ifdef __cplusplus
}
static_assert(sizeof(MTX_INFOREC) == 88 && offsetof(MTX_INFOREC, flags) == 4 && offsetof(MTX_INFOREC, name) == 8);
#endif
#endif
