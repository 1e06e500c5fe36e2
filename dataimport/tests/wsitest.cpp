#include "wsitest.h"

#include "sweep.h"

#include <stdio.h>
#include <string.h>

namespace wsitest {

namespace {
Filter *gCurrent = nullptr;
}

Expected Num(LONG row, LONG column, double value) { return {WSIC_NUMBER, row, column, value, ""}; }
Expected Text(LONG row, LONG column, std::string text) { return {WSIC_TEXT, row, column, 0, std::move(text)}; }
Expected Empty(LONG row, LONG column) { return {WSIC_EMPTY, row, column, 0, ""}; }

std::string Describe(const std::vector<Expected> &cells) {
  std::string out;
  char line[200];
  for (const Expected &c : cells) {
    if (c.kind == WSIC_NUMBER)
      snprintf(line, sizeof line, "N %d %d %.17g\n", c.row, c.column, c.number);
    else if (c.kind == WSIC_TEXT)
      snprintf(line, sizeof line, "T %d %d [%s]\n", c.row, c.column, c.text.c_str());
    else
      snprintf(line, sizeof line, "%c %d %d\n", c.kind == WSIC_EMPTY ? 'E' : '?', c.row, c.column);
    out += line;
  }
  return out;
}

Filter::Filter(const char *systemName) {
  std::string path = std::string(ZRTEST_BIN_DIR) + "/" + systemName;
  if (!lib.Load(path, "WSI_INFO", WSI_VERSION, WSI_SLOTS)) return;
  memcpy(&table, lib.table.data(), sizeof table);
  table.cellSink = Sink;
  table.dialogHook = Hook;
  CallerInfo info = host.Caller("WsiTest");
  instance = lib.Open(info);
  host.Clear();
}

Filter::~Filter() {
  if (instance) lib.Close(instance);
  if (gCurrent == this) gCurrent = nullptr;
}

int WINAPI Filter::Sink(const WSI_CELLREC *record, ULONG_PTR userValue) {
  Filter *f = gCurrent;
  if (f == nullptr) return 1;
  f->seenUserValue = userValue;
  Cell c{};
  c.kind = record->kind;
  c.position = record->position;
  if (record->kind >= WSIC_NUMBER) {
    c.row = record->row;
    c.column = record->column;
  }
  if (record->kind == WSIC_NUMBER) c.number = record->data.number;
  if (record->kind == WSIC_TEXT) c.text = record->data.text;
  if (record->kind == WSIC_BEGIN) {
    c.component = record->data.begin.component;
    c.context = record->data.begin.context;
    c.sourceSize = record->data.begin.sourceSize;
    c.fileType = record->data.begin.fileType;
  }
  f->records.push_back(c);
  return f->answer ? f->answer(c, f->records.size() - 1) : 1;
}

int WINAPI Filter::Hook(HWND dialog, void *context) {
  Filter *f = gCurrent;
  if (f == nullptr) return 1;
  f->hookedDialogs.push_back(dialog);
  f->hookedContexts.push_back(context);
  return f->hookAnswer;
}

int Filter::Run(const WSI_REQUEST &request, bool memory, const void *text, DWORD size) {
  records.clear();
  hookedDialogs.clear();
  hookedContexts.clear();
  host.Clear();
  gCurrent = this;
  int result = memory ? table.importMemory(instance, &request, text, size) : table.importFile(instance, &request);
  gCurrent = nullptr;
  return result;
}

int Filter::ImportMemory(const std::string &text, WORD flags, const char *name) {
  return ImportMemoryBlock(text.data(), static_cast<DWORD>(text.size()), name, flags);
}

int Filter::ImportMemoryBlock(const void *text, DWORD size, const char *path, WORD flags) {
  WSI_REQUEST request{flags, owner, path, &table, userValue};
  return Run(request, true, text, size);
}

int Filter::ImportFile(const std::string &path, WORD flags) {
  WSI_REQUEST request{flags, owner, path.c_str(), &table, userValue};
  return Run(request, false, nullptr, 0);
}

std::vector<Expected> Filter::Cells() const {
  std::vector<Expected> out;
  for (const Cell &c : records)
    if (c.kind >= WSIC_NUMBER) out.push_back({c.kind, c.row, c.column, c.number, c.text});
  return out;
}

std::vector<DWORD> Filter::Kinds() const {
  std::vector<DWORD> out;
  for (const Cell &c : records) out.push_back(c.kind);
  return out;
}

int OpenDescriptors() { return zrtest::Held().descriptors; }

}  // namespace wsitest
