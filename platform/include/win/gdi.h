/* Graphics device interface of the platform stand-in. */
#ifndef ZR_WIN_GDI_H
#define ZR_WIN_GDI_H

#include "win/types.h"

ZRWIN_BEGIN

ZRWIN_END

#endif
