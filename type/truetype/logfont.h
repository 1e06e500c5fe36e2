// The logical font that asks the system for a face: its weight class,
// italic, underline, strike-out and character set from the face's style
// word, TrueType output only.
#pragma once

#include "win/win.h"

void BuildLogFont(const char *name, WORD style, WORD pitchFamily, LONG height, LONG width, LONG escapement,
                  LOGFONT *font);
