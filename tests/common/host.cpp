#include <string.h>

#include "zrtest.h"

namespace zrtest {
namespace {
RecordingHost *gCurrent = nullptr;
}

RecordingHost::RecordingHost() : profile_(dir_ / "zrtest.ini") {
  ZrTestReset();
  ZrTestSetWindowsDirectory(dir_.path().c_str());
  gCurrent = this;
}

RecordingHost::~RecordingHost() {
  if (gCurrent == this) gCurrent = nullptr;
  ZrTestReset();
}

CallerInfo RecordingHost::Caller(const char *appName, HWND owner) {
  appName_ = appName ? appName : "";
  CallerInfo info{};
  info.version = 1;
  info.callerValue = 0x1234;
  info.appName = appName_.c_str();
  info.profilePath = profile_.c_str();
  info.callback = Dispatch;
  info.owner = owner;
  return info;
}

MessageCallback RecordingHost::Callback() { return Dispatch; }

int CALLBACK RecordingHost::Dispatch(MessageRecord *record) {
  RecordingHost *host = gCurrent;
  if (host == nullptr) return 0;
  Report r{};
  r.phase = (record->flags & ZRMSG_TEXT) ? 2 : 1;
  r.flags = record->flags;
  r.id = record->id;
  r.component = record->component;
  r.componentClass = record->componentClass;
  if (r.phase == 2) {
    r.module = record->module;
    r.internalName = record->internalName ? record->internalName : "";
    r.sourceModule = record->sourceModule ? record->sourceModule : "";
    r.line = record->line;
    r.text = record->text ? record->text : "";
    r.hasHelp = record->helpFile != nullptr;
    r.helpFile = record->helpFile ? record->helpFile : "";
  }
  r.answer = host->answer ? host->answer(*record, r.phase) : (r.phase == 1 ? ZRMSG_WANTTEXT : 0);
  host->reports.push_back(r);
  return r.answer;
}

std::vector<Report> RecordingHost::Texts() const {
  std::vector<Report> out;
  for (const Report &r : reports)
    if (r.phase == 2) out.push_back(r);
  return out;
}

void RecordingHost::SetProfile(const char *section, const char *key, const char *value) {
  WritePrivateProfileString(section, key, value, profile_.c_str());
}

void RecordingHost::SetWinIni(const char *section, const char *key, const char *value) {
  WriteProfileString(section, key, value);
}

Bound::~Bound() { Unload(); }

bool Bound::Load(const std::string &file, const char *exportName, WORD version, WORD slots) {
  Unload();
  module = LoadLibrary(file.c_str());
  if (module == nullptr) return false;
  auto exportProc = reinterpret_cast<InfoExportProc>(GetProcAddress(module, exportName));
  if (exportProc == nullptr) return false;
  table.assign(slots, nullptr);
  info = ModuleInfo{};
  info.versionAsked = version;
  return exportProc(&info, table.data()) == 1;
}

void Bound::Unload() {
  if (module) FreeLibrary(module);
  module = nullptr;
  table.clear();
}

void *Bound::Open(const CallerInfo &info) const { return Slot<CreateInstanceProc>(0)(&info); }
int Bound::Close(void *instance) const { return Slot<DestroyInstanceProc>(1)(instance); }

}  // namespace zrtest
