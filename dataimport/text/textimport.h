// The delimited-text filter: its settings and its part of the import.
#pragma once

#include "frame/wsiframe.h"

// Strings of the filter's settings in "Options,ZRWTXT".
enum : UINT {
  kTextOptionsSectionId = 13806,
  kTextFlagsKeyId = 2000,
  kTextDelimiterKeyId = 2001,
  kTextForgetKeyId = 2002,
};

constexpr int kDefaultDelimiter = '\t';

// The filter's own fields of an import context.
struct TextFields {
  int flags;      // "Flags": kept and written back, nothing more
  int delimiter;  // in force for the pass
  int choice;     // being edited in the options dialog
};

inline TextFields &FieldsOf(WsiImportContext &context) { return *static_cast<TextFields *>(context.filterFields); }

// The settings step: the profile, and the options dialog on WSIF_OPTIONS.
int TextSettings(WsiImportContext &context);
// Runs "TXTOPTIONSDLG"; true when confirmed (the choice is then the delimiter).
bool RunTextOptionsDialog(WsiImportContext &context);
