/* The whole platform stand-in. */
#ifndef ZR_WIN_H
#define ZR_WIN_H

#include "win/types.h"
#include "win/kernel.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/gdi.h"
#include "win/comdlg.h"

#endif
