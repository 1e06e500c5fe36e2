/* Common dialogs of the platform stand-in. */
#ifndef ZR_WIN_COMDLG_H
#define ZR_WIN_COMDLG_H

#include "win/user.h"

ZRWIN_BEGIN

ZRWIN_END

#endif
