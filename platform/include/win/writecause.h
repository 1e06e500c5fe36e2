/* Why a safe write failed: the stand-in's words for the failure of the
 * safe writer (ZrSafeFileCreate and its calls, ZrWriteFileSafely) and of
 * the writes made through it (profiles, metafiles, pictures), for a
 * library's report or a host's message. */
#ifndef ZR_WIN_WRITECAUSE_H
#define ZR_WIN_WRITECAUSE_H

#include "win/types.h"

ZRWIN_BEGIN

/* Why this thread's last failed safe write failed, in words: the system's
 * text of the error ("No space left on device", "Permission denied", "No
 * such file or directory" for a missing folder, ...) or what is in the way
 * ("it is a folder", "x.ini.lock is a symbolic link"); "" when no cause is
 * known. Each ZrSafeFileCreate and ZrWriteFileSafely starts afresh, as do
 * the profile, metafile and picture writes. */
ZRWIN_API const char *ZrSafeFileError(void);

ZRWIN_END

#endif
