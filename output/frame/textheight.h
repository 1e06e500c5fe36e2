// The height a file format's text entity gives its characters (a CGM's
// CHARACTER HEIGHT, a DXF's text height): the height of a capital letter,
// from the baseline to the capline, which a reader sizes its own font by.
#pragma once

#include "ima.h"

// A text's character height from its `height` (the cell height of the
// imaging system's text state, in the file's units): the top of the
// realised face's "H" above the baseline, at that height. A face without
// an "H", or an imaging table that cannot say, gives the cell less its
// leading, height x ascent / (ascent + descent + both leadings); without
// metrics the height stays.
double CapHeight(const IMA_TABLE *ima, IMA_ZDC zdc, double height);
