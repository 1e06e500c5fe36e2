// zrwtxt32, the delimited-text filter: its frame hooks and its rows.

#include "textfields.h"
#include "textimport.h"

namespace {

int TextRows(WsiImportContext &context) {
  TextFieldReader reader(context.stream, FieldsOf(context).delimiter);
  return SendRows(context, reader);
}

}  // namespace

const FrameLibrary kFrameLibrary = {
    ZR_COMP_TEXTIMPORT,
    ZR_CLASS_DATAIMPORT,
    3,
    "1.10",
    &kWsiTable,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

const WsiFilter kWsiFilter = {WSIT_TEXT, sizeof(TextFields), TextSettings, TextRows};
