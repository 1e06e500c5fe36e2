// The typeface manager as zrhost's jobs use it: loaded by name and bound,
// with one instance of the host's caller.
#pragma once

#include <stdio.h>

#include <vector>

#include "host.h"
#include "zrtype.h"

namespace zrhost {

// The typeface manager, loaded by name and bound, with one instance.
class TypeManager {
 public:
  ~TypeManager() {
    if (instance_) t_.destroyInstance(instance_);
    if (module_) FreeLibrary(module_);
  }
  bool Open() {
    module_ = LoadLibrary("ZRTYPE32.DLL");
    if (module_ == nullptr) {
      fprintf(stderr, "zrhost: ZRTYPE32.DLL does not load (error %u)\n", GetLastError());
      return false;
    }
    auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module_, "ZRT_INFO"));
    ModuleInfo mi{};
    mi.versionAsked = ZRT_VERSION;
    if (info == nullptr || info(&mi, &t_) != 1) {
      fprintf(stderr, "zrhost: ZRTYPE32.DLL does not bind\n");
      return false;
    }
    CallerInfo caller = HostCaller();
    instance_ = t_.createInstance(&caller);
    if (instance_ == nullptr) {
      fprintf(stderr, "zrhost: the typeface manager opens no instance\n");
      return false;
    }
    return true;
  }
  const ZRT_TABLE &t() const { return t_; }
  void *instance() const { return instance_; }
  std::vector<TypefaceRecord> Typefaces() const {
    std::vector<TypefaceRecord> faces(t_.getTypefaces(instance_, nullptr) / ZR_TYPEFACE_BYTES);
    if (!faces.empty() && t_.getTypefaces(instance_, faces.data()) != faces.size()) faces.clear();
    return faces;
  }

 private:
  HMODULE module_ = nullptr;
  ZRT_TABLE t_{};
  void *instance_ = nullptr;
};

}  // namespace zrhost
