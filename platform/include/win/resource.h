/* Module resources as C++ data.
 *
 * Each module describes its string table, dialog templates, menus,
 * accelerators and other resources in its resources.cpp and registers them
 * with ZR_MODULE_RESOURCES; the loader binds the registration to the module
 * being loaded before its DllMain runs. A registration made outside a load
 * (the program's own static data) belongs to the program's module, which a
 * null instance also names. A module has one table: the last registration
 * counts. A module that dlclose leaves mapped keeps its table on reload. */
#ifndef ZR_WIN_RESOURCE_H
#define ZR_WIN_RESOURCE_H

#include "win/types.h"

ZRWIN_BEGIN

#define RT_CURSOR 1
#define RT_BITMAP 2
#define RT_ICON 3
#define RT_MENU 4
#define RT_DIALOG 5
#define RT_STRING 6
#define RT_ACCELERATOR 9
#define RT_RCDATA 10

typedef struct ZrStringResource {
  UINT id;
  const char *text;
} ZrStringResource;

/* One control of a dialog template; positions and sizes in dialog units. */
typedef struct ZrDialogItem {
  const char *className; /* "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" or a registered class */
  const char *text;
  WORD id;
  DWORD style;
  DWORD exStyle;
  SHORT x, y, cx, cy;
} ZrDialogItem;

typedef struct ZrDialogTemplate {
  DWORD style;
  DWORD exStyle;
  SHORT x, y, cx, cy;
  const char *caption;
  const char *className; /* NULL: the dialog class */
  const char *fontName;  /* with DS_SETFONT */
  WORD pointSize;
  const ZrDialogItem *items;
  UINT itemCount;
} ZrDialogTemplate;

/* A menu item: a command (id), a separator (MF_SEPARATOR) or a popup. */
typedef struct ZrMenuItem {
  const char *text;
  UINT id;
  UINT flags; /* MF_* */
  const struct ZrMenuItem *popup;
  UINT popupCount;
} ZrMenuItem;

typedef struct ZrMenuTemplate {
  const ZrMenuItem *items;
  UINT itemCount;
} ZrMenuTemplate;

typedef struct tagACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
} ACCEL, *LPACCEL;

typedef struct ZrAcceleratorTable {
  const ACCEL *entries;
  UINT count;
} ZrAcceleratorTable;

/* Any resource but a string: named by `name`, or by number when `name` is NULL. */
typedef struct ZrResource {
  UINT type; /* RT_* */
  const char *name;
  UINT id;
  const void *data; /* ZrDialogTemplate, ZrMenuTemplate, ZrAcceleratorTable or raw bytes */
  UINT size;
} ZrResource;

typedef struct ZrModuleResources {
  const ZrStringResource *strings;
  UINT stringCount;
  const ZrResource *items;
  UINT itemCount;
} ZrModuleResources;

ZRWIN_API void ZrRegisterModuleResources(const ZrModuleResources *resources);
/* A resource of a module by name, or by number through MAKEINTRESOURCE; NULL when missing. */
ZRWIN_API const ZrResource *ZrFindResource(HINSTANCE module, LPCSTR name, UINT type);

ZRWIN_END

#ifdef __cplusplus
#define ZR_MODULE_RESOURCES(table)                                    \
  namespace {                                                         \
  struct ZrResourceRegistration {                                     \
    ZrResourceRegistration() { ZrRegisterModuleResources(&(table)); } \
  } zrResourceRegistration;                                           \
  }
#endif

#endif
