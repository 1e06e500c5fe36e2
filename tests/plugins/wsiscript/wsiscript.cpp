// A worksheet import filter for tests: the data file (or the memory text)
// is a script of the records to send, one a line:
//
//   reject                      the pre-check answers 5 (first line only)
//   begin CODE                  a begin record with data-file type CODE
//   num ROW COL VALUE           a number (strtod: "nan", "1e39" ...)
//   text ROW COL TEXT           a text, the rest of the line
//   long ROW COL CHAR COUNT     a text of COUNT times CHAR
//   empty ROW COL
//   format COL MASK WIDTH KIND DIGITS ALIGN
//   end
//   result N                    the import answers N here
//
// Variants of the same source stand for broken libraries: one whose
// WSI_INFO refuses version 4, one whose table is larger than 16 slots, one
// whose instance cannot be made, and one without WSI_INFO.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>

#include "win/win.h"
#include "wsi.h"
#include "zrmodule.h"

namespace {

int gInstances = 0;
int gInstance = 0;  // the address handed out as the instance

int Send(const WSI_REQUEST *request, WSI_CELLREC &record) {
  if (request->table == nullptr || request->table->cellSink == nullptr) return 1;
  return request->table->cellSink(&record, request->userValue);
}

int Run(const WSI_REQUEST *request, const std::string &script) {
  std::istringstream in(script);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string op;
    words >> op;
    if (first && op == "reject" && (request->flags & WSIF_PRECHECK)) return WSIR_PRECHECKFAILED;
    first = false;
    if (!(request->flags & WSIF_IMPORT)) continue;
    WSI_CELLREC r{};
    if (op == "begin") {
      r.kind = WSIC_BEGIN;
      int code = 0;
      words >> code;
      r.data.begin.fileType = static_cast<WORD>(code);
    } else if (op == "num") {
      std::string value;
      r.kind = WSIC_NUMBER;
      words >> r.row >> r.column >> value;
      r.data.number = strtod(value.c_str(), nullptr);
    } else if (op == "text" || op == "long") {
      r.kind = WSIC_TEXT;
      words >> r.row >> r.column;
      std::string text;
      if (op == "text") {
        std::getline(words, text);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      } else {
        char c = 'x';
        size_t count = 0;
        words >> c >> count;
        text.assign(count, c);
      }
      r.data.text = text.c_str();
      if (!Send(request, r)) return WSIR_SINKSTOP;
      continue;
    } else if (op == "empty") {
      r.kind = WSIC_EMPTY;
      words >> r.row >> r.column;
    } else if (op == "format") {
      r.kind = WSIC_COLUMNFORMAT;
      long mask = 0;
      words >> r.column >> mask >> r.data.format.width >> r.data.format.formatKind >> r.data.format.digits >>
          r.data.format.alignment;
      r.data.format.mask = static_cast<WORD>(mask);
    } else if (op == "end") {
      r.kind = WSIC_END;
    } else if (op == "result") {
      int result = 1;
      words >> result;
      return result;
    } else {
      continue;
    }
    if (!Send(request, r)) return WSIR_SINKSTOP;
  }
  return WSIR_DONE;
}

void *WINAPI CreateInstance(const CallerInfo *info) {
  if (info == nullptr || WSISCRIPT_NULL_INSTANCE) return nullptr;
  ++gInstances;
  return &gInstance;
}

int WINAPI DestroyInstance(void *instance) {
  if (instance != &gInstance) return 0;
  --gInstances;
  return 1;
}

int WINAPI ImportFile(void *instance, const WSI_REQUEST *request) {
  if (instance != &gInstance || request == nullptr || request->path == nullptr) return WSIR_BADINSTANCE;
  FILE *f = fopen(request->path, "rb");
  if (f == nullptr) return WSIR_NOFILE;
  std::string script;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) script.append(chunk, n);
  fclose(f);
  return Run(request, script);
}

int WINAPI ImportMemory(void *instance, const WSI_REQUEST *request, const void *text, DWORD size) {
  if (instance != &gInstance || request == nullptr || text == nullptr) return WSIR_BADINSTANCE;
  std::string script(static_cast<const char *>(text), size);
  script.resize(strnlen(script.c_str(), script.size()));
  return Run(request, script);
}

int WINAPI Info(ModuleInfo *info, void *table);

const void *kTable[WSISCRIPT_SLOTS] = {reinterpret_cast<const void *>(CreateInstance),
                                       reinterpret_cast<const void *>(DestroyInstance),
                                       reinterpret_cast<const void *>(Info), reinterpret_cast<const void *>(ImportFile),
                                       reinterpret_cast<const void *>(ImportMemory)};

int WINAPI Info(ModuleInfo *info, void *table) {
  if (info == nullptr) return 0;
  info->versionGiven = WSISCRIPT_VERSION;
  if (info->versionAsked != WSISCRIPT_VERSION) return 0;
  info->kind = 3;
  info->component = 905;
  info->componentClass = ZR_CLASS_DATAIMPORT;
  info->tableSize = ZR_TABLE_BYTES(WSISCRIPT_SLOTS);
  if (table) memcpy(table, kTable, sizeof kTable);
  return 1;
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#if WSISCRIPT_HAS_INFO
__attribute__((visibility("default"))) int WINAPI WSI_INFO(ModuleInfo *info, void *table) { return Info(info, table); }
#endif
// Instances open now, for the tests to see that every one was closed.
__attribute__((visibility("default"))) int WsiScriptInstances() { return gInstances; }
}
