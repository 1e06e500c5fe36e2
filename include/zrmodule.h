/* The binding handshake shared by the plug-ins, the typeface manager and
 * the glyph cache library; the message record by which every library
 * reports to its host; component numbers and interface constants.
 *
 * Every library is single-threaded, as its host is: a host calls it from
 * one thread. */
#ifndef ZR_MODULE_H
#define ZR_MODULE_H

#include <stddef.h>

#include "win/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- ModuleInfo: filled by an information export (96 bytes, no pointers) */
#define MI_DISPLAYNAME 0x0001  /* copy the display name into `name` */
#define MI_INTERNALNAME 0x0002 /* copy the internal name; the display name stands when both are asked */

typedef struct ModuleInfo {
  WORD versionAsked;   /* interface version the caller speaks */
  WORD versionGiven;   /* written by the export, also when it differs */
  WORD flags;          /* MI_* */
  WORD kind;           /* kind word of the library */
  WORD component;      /* component number */
  WORD componentClass; /* component class */
  DWORD tableSize;     /* bytes of the entry table: slots times pointer size */
  char name[80];       /* written only when a flag asks for it */
} ModuleInfo;

/* ---- MessageRecord: one report to the host ------------------------------
 * The callback first receives only the first four fields; when it answers
 * ZRMSG_WANTTEXT the text fields are filled, ZRMSG_TEXT is set and it is
 * called again. The record lives on the reporter's stack. */
#define ZRMSG_ERROR 0x0001
#define ZRMSG_QUESTION 0x0002
#define ZRMSG_WARNING 0x0003
#define ZRMSG_INFO 0x0004
#define ZRMSG_KINDMASK 0x00FF
#define ZRMSG_INTERNAL 0x2000
#define ZRMSG_TEXT 0x4000
#define ZRMSG_STOP 0x8000

/* Flag words in use. */
#define ZRMSG_FAILURE 0x8001       /* errors */
#define ZRMSG_STOPWARNING 0x8003   /* worksheet and imaging warnings and diagnostics */
#define ZRMSG_STOPINFO 0x8004      /* worksheet and imaging version reports */
#define ZRMSG_INTERNALERROR 0xA001 /* internal errors, exhausted memory */
#define ZRMSG_INTERNALWARN 0xA003  /* imaging internal warnings */

/* Callback answers. */
#define ZRMSG_WANTTEXT 1 /* send the text */
#define ZRMSG_NO 3       /* no, cancel, stop */

typedef struct MessageRecord {
  WORD flags;
  WORD id; /* string id of the message in the reporter's table; 0 when none */
  WORD component;
  WORD componentClass;
  /* phase 2 only */
  HINSTANCE module;
  const char *internalName;
  const char *sourceModule;
  LONG line;
  const char *text;
  const char *helpFile; /* file name only, or NULL */
} MessageRecord;

typedef int(CALLBACK *MessageCallback)(MessageRecord *record);

/* ---- CallerInfo: given to slot 0 of a plug-in table, to ImaInit and
 * MTX_INIT; the callee copies what it keeps. */
typedef struct CallerInfo {
  WORD version; /* the caller's interface version; stored, never tested */
  ULONG_PTR callerValue; /* opaque, pointer-sized */
  const char *appName;     /* also the caller's section of its profile */
  const char *profilePath; /* the caller's profile (INI) file */
  MessageCallback callback;
  HWND owner;
} CallerInfo;

/* ---- The first three slots of every plug-in table ------------------------ */
typedef void *(WINAPI *CreateInstanceProc)(const CallerInfo *info);
typedef int(WINAPI *DestroyInstanceProc)(void *instance);
typedef int(WINAPI *InfoExportProc)(ModuleInfo *info, void *table);

/* ---- Interface versions and table slots --------------------------------- */
#define ZRI_VERSION 2 /* graphics import filters */
#define ZRI_SLOTS 21
#define ZRO_VERSION 3 /* output processors */
#define ZRO_SLOTS 64
#define WSI_VERSION 4 /* worksheet import filters */
#define WSI_SLOTS 16
#define ZFE_VERSION 2 /* font engines */
#define ZFE_SLOTS 19
#define ZRT_VERSION 2 /* typeface manager */
#define ZRT_SLOTS 21
#define ZRC_VERSION 1 /* glyph cache library */
#define ZRC_SLOTS 18
#define WKS_VERSION 4 /* worksheet library */
#define WKS_SLOTS 51
#define IMA_VERSION 4 /* imaging system */
#define IMA_SLOTS 139
#define MTX_VERSION 2 /* math text library */

#define ZR_TABLE_BYTES(slots) ((DWORD)((slots) * sizeof(void *)))

/* ---- Component numbers and classes -------------------------------------- */
#define ZR_CLASS_LIBRARY 2
#define ZR_CLASS_FONTENGINE 4
#define ZR_CLASS_OUTPUT 5
#define ZR_CLASS_GRAPHIMPORT 6
#define ZR_CLASS_DATAIMPORT 7
#define ZR_CLASS_LOADER 8
#define ZR_CLASS_TYPEMGRINFO 10 /* the typeface manager's ModuleInfo */

#define ZR_COMP_WORKSHEET 100
#define ZR_COMP_SYMBOL 101
#define ZR_COMP_TRUETYPE 102
#define ZR_COMP_TYPEMGR 103
#define ZR_COMP_IMAGING 104
#define ZR_COMP_GDI 105
#define ZR_COMP_TEXTIMPORT 112
#define ZR_COMP_VECTRINE 115
#define ZR_COMP_DXF 117
#define ZR_COMP_BITMAPIMPORT 120
#define ZR_COMP_METAFILE 121
#define ZR_COMP_CGM 124
#define ZR_COMP_BITMAPOUT 125
#define ZR_COMP_CSVIMPORT 126
#define ZR_COMP_WSILOADER 50
#define ZR_COMP_CACHELOADER 54
#define ZR_COMP_IMAGELOADER 55

#ifdef __cplusplus
}

static_assert(sizeof(ModuleInfo) == 96, "ModuleInfo is 96 bytes");
static_assert(offsetof(ModuleInfo, versionGiven) == 2);
static_assert(offsetof(ModuleInfo, flags) == 4);
static_assert(offsetof(ModuleInfo, kind) == 6);
static_assert(offsetof(ModuleInfo, component) == 8);
static_assert(offsetof(ModuleInfo, componentClass) == 10);
static_assert(offsetof(ModuleInfo, tableSize) == 12);
static_assert(offsetof(ModuleInfo, name) == 16);
static_assert(offsetof(MessageRecord, id) == 2 && offsetof(MessageRecord, component) == 4 &&
              offsetof(MessageRecord, componentClass) == 6 && offsetof(MessageRecord, module) == 8);
static_assert(offsetof(MessageRecord, internalName) < offsetof(MessageRecord, sourceModule) &&
              offsetof(MessageRecord, sourceModule) < offsetof(MessageRecord, line) &&
              offsetof(MessageRecord, line) < offsetof(MessageRecord, text) &&
              offsetof(MessageRecord, text) < offsetof(MessageRecord, helpFile));
static_assert(offsetof(CallerInfo, callerValue) == sizeof(void *) && sizeof(CallerInfo) == 6 * sizeof(void *));
#endif

#endif
