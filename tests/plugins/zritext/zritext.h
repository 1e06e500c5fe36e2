// The drawing-text import filter zritxt32: a graphics import filter built on
// the graphics-import frame that reads the test drawing text (reader.h) and
// sends polyline, rectangle and text records. It stands in for the real
// filters in the frame's tests and for `zrhost import`.
#pragma once

#include "zri/zriframe.h"

namespace zritext {

// Strings of the filter's own.
enum : UINT {
  kScaleKeyId = 2000,   // "Scale": every coordinate is multiplied by it
  kForgetKeyId = 2001,  // "ForgetOptions"
};

// Items of its options dialog "ZRTOPTIONSDLG".
enum : int { kScaleEdit = 100 };

// The filter's fields in the import context.
struct Fields {
  double scale;
  LineAttr pen;
};

inline Fields &FieldsOf(ZriImportContext &context) { return *static_cast<Fields *>(context.filterFields); }

// The options dialog: 1 when confirmed (the scale taken), 0 when cancelled,
// -1 when it cannot be shown.
INT_PTR RunOptionsDialog(ZriImportContext &context);

}  // namespace zritext
