// zrhost cells: runs a worksheet import filter on a data file and prints
// the cell records it sends, one a line.
//
// The filter is the one the host's profile section "ZR Worksheet Import
// Filters" gives the file's extension, as the worksheet chooses it (each
// key a filter name, each value "library;extension;clipboard formats"), or
// the one named with --filter: a key of that section or a library name.

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <charconv>
#include <string>
#include <vector>

#include "codepage.h"
#include "host.h"
#include "wsifilters.h"
#include "wsi.h"

namespace zrhost {
namespace {

// The library to load, or an empty text after saying why there is none.
std::string ChooseLibrary(const std::string &path, const std::string &wanted, const char *profile) {
  std::vector<FilterEntry> list = ReadFilterList(profile);
  if (!wanted.empty()) {
    for (const FilterEntry &e : list)
      if (strcasecmp(e.name.c_str(), wanted.c_str()) == 0) return e.library;
    return wanted.find('.') == std::string::npos ? wanted + ".DLL" : wanted;
  }
  std::string extension = Extension(path);
  std::vector<int> found = FiltersForExtension(list, extension);
  if (found.size() == 1) return list[static_cast<size_t>(found[0])].library;
  if (found.empty())
    fprintf(stderr, "zrhost cells: %s; name one with --filter\n", NoFilterText(list, extension, profile).c_str());
  else
    fprintf(stderr, "zrhost cells: more than one filter for \"%s\" in [%s] of %s; name one with --filter\n",
            extension.c_str(), kWorksheetFilterSection, profile);
  return "";
}

// A text as a quoted C string: its characters in the user's codeset (the
// filter's text is in the libraries' code page), control bytes and the
// bytes Windows-1252 leaves undefined as escapes.
std::string Quoted(const char *text) {
  std::string out = "\"";
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
    char escape[8];
    if (*p == '"' || *p == '\\') {
      out += '\\';
      out += static_cast<char>(*p);
    } else if (*p == '\t') {
      out += "\\t";
    } else if (*p < 0x20 || *p == 0x7F || !Windows1252Defines(*p)) {
      snprintf(escape, sizeof escape, "\\x%02X", *p);
      out += escape;
    } else {
      out += UserText(std::string_view(reinterpret_cast<const char *>(p), 1));
    }
  }
  return out + "\"";
}

int WINAPI PrintCell(const WSI_CELLREC *r, ULONG_PTR) {
  switch (r->kind) {
    case WSIC_BEGIN:
      printf("begin component=%u type=%u size=%u\n", r->data.begin.component, r->data.begin.fileType,
             r->data.begin.sourceSize);
      break;
    case WSIC_END:
      printf("end position=%u\n", r->position);
      break;
    case WSIC_NUMBER: {
      char value[40];
      *std::to_chars(value, value + sizeof value - 1, r->data.number).ptr = '\0';  // the shortest text that reads back
      printf("number %d %d %s\n", r->row, r->column, value);
      break;
    }
    case WSIC_TEXT:
      printf("text %d %d %s\n", r->row, r->column, Quoted(r->data.text).c_str());
      break;
    case WSIC_EMPTY:
      printf("empty %d %d\n", r->row, r->column);
      break;
    case WSIC_COLUMNFORMAT:
      printf("format %d %d mask=0x%02X width=%d kind=%d digits=%d align=%d\n", r->row, r->column, r->data.format.mask,
             r->data.format.width, r->data.format.formatKind, r->data.format.digits, r->data.format.alignment);
      break;
    default:
      printf("kind %u\n", r->kind);
  }
  return 1;
}

int RunFilter(const std::string &library, const std::string &path) {
  HMODULE module = LoadLibrary(library.c_str());
  if (module == nullptr) {
    // A library named by its path that does not open is said as any file is.
    if (library.find('/') != std::string::npos && !OpenProblem(library).empty())
      fprintf(stderr, "zrhost cells: %s\n", CannotBeOpened(library).c_str());
    else
      fprintf(stderr, "zrhost cells: %s does not load (error %u)\n", library.c_str(), GetLastError());
    return 1;
  }
  int status = 1;
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module, "WSI_INFO"));
  ModuleInfo mi{};
  mi.versionAsked = WSI_VERSION;
  WSI_TABLE table{};
  // Asked first without a table: one larger than ours is refused, never copied.
  if (info == nullptr || info(&mi, nullptr) != 1 || mi.tableSize > sizeof table || info(&mi, &table) != 1) {
    fprintf(stderr, "zrhost cells: %s is no worksheet import filter of version %u\n", library.c_str(), WSI_VERSION);
  } else {
    CallerInfo caller = HostCaller();
    caller.version = WSI_VERSION;
    void *instance = table.createInstance(&caller);
    if (instance == nullptr) {
      fprintf(stderr, "zrhost cells: %s opens no instance\n", library.c_str());
    } else {
      table.cellSink = PrintCell;
      // The flags of the worksheet's file import.
      WSI_REQUEST request{WSIF_PRECHECK | WSIF_IMPORT | WSIF_STATUS | WSIF_DISABLEOWNER, nullptr, path.c_str(), &table,
                          0};
      int result = table.importFile(instance, &request);
      table.destroyInstance(instance);
      if (result == WSIR_DONE)
        status = 0;
      else
        fprintf(stderr, "zrhost cells: %s (result %d)\n", ImportResultText(module, result, path).c_str(), result);
    }
  }
  FreeLibrary(module);
  return status;
}

}  // namespace

int Cells(const Args &args) {
  const std::string &path = args.operands[0];
  const std::string *filter = args.Option("--filter");
  std::string wanted = filter ? *filter : "";
  CallerInfo caller = HostCaller();
  std::string library = ChooseLibrary(path, wanted, caller.profilePath);
  if (library.empty()) return 1;
  return RunFilter(library, path);
}

}  // namespace zrhost
