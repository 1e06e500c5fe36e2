// Redrawing a document's windows.
#pragma once

#include "cells/cellrect.h"

// Redraws the rectangle's cells (all for null; first column, first row, last
// column, last row) in every window of the document, but the current window
// when `skipCurrent`, and tells the host's frame (WKSM_CELLSCHANGED).
void RedrawDocument(WksDoc *doc, const CellRect *cells, bool skipCurrent, bool reset);
// The current window's active cell redrawn in the other windows of its
// document, and the host told.
void RedrawActiveCell();
