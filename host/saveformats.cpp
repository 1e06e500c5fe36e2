// The file names that zrhost sheet --save refuses: a name whose extension
// belongs to another format than the two the worksheet writes (SYLK for a
// .slk name, delimited ASCII text otherwise), so that no spreadsheet or
// document program is handed delimited text under its own extension.

#include <strings.h>

#include "sheetdoc.h"

namespace zrhost {

const char *OtherFormat(const std::string &name) {
  static const struct {
    const char *extension;
    const char *format;
  } kFormats[] = {
      {"xlsx", "an Office Open XML workbook"},
      {"xlsm", "an Office Open XML workbook"},
      {"xltx", "an Office Open XML template"},
      {"xltm", "an Office Open XML template"},
      {"xlsb", "a binary Excel workbook"},
      {"xls", "an Excel 97-2003 workbook"},
      {"xlt", "an Excel 97-2003 template"},
      {"xlw", "an Excel workspace"},
      {"ods", "an OpenDocument spreadsheet"},
      {"ots", "an OpenDocument spreadsheet template"},
      {"fods", "a flat OpenDocument spreadsheet"},
      {"sxc", "an OpenOffice.org 1 spreadsheet"},
      {"numbers", "a Numbers spreadsheet"},
      {"gnumeric", "a Gnumeric workbook"},
      {"wk1", "a Lotus 1-2-3 worksheet"},
      {"wk3", "a Lotus 1-2-3 worksheet"},
      {"wk4", "a Lotus 1-2-3 worksheet"},
      {"wks", "a Lotus 1-2-3 or Works worksheet"},
      {"123", "a Lotus 1-2-3 worksheet"},
      {"qpw", "a Quattro Pro notebook"},
      {"wb1", "a Quattro Pro notebook"},
      {"wb2", "a Quattro Pro notebook"},
      {"wb3", "a Quattro Pro notebook"},
      {"dif", "a Data Interchange Format file"},
      {"dbf", "a dBASE table"},
      {"sylk", "a SYLK file, which is written for a .slk name"},
      {"tsv", "tab-separated text"},
      {"doc", "a Word document"},
      {"docx", "an Office Open XML document"},
      {"odt", "an OpenDocument text"},
      {"rtf", "a Rich Text Format document"},
      {"pdf", "a PDF document"},
      {"html", "an HTML page"},
      {"htm", "an HTML page"},
      {"xml", "an XML document"},
      {"json", "a JSON document"},
  };
  const size_t slash = name.rfind('/'), dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  const char *extension = name.c_str() + dot + 1;
  for (const auto &f : kFormats)
    if (strcasecmp(extension, f.extension) == 0) return f.format;
  return nullptr;
}

}  // namespace zrhost
