// The imaging system opened the way a host opens it, for benchmarks that
// draw through it into a file device context of one of its output
// processors (slot 8), so that they measure the whole path a host's
// drawing takes: the imaging slot, the processor's table, its writer.
#pragma once

#include <stdio.h>

#include <string>

#include "ima.h"
#include "win/win.h"

class BenchImaging {
 public:
  // The processors' places in the profile written below.
  enum : int { kNative = 0, kDxf = 1, kCgm = 2 };

  // Loads zrimag32 from `binDir` and opens it with a profile written as
  // `profile`: the native, DXF and CGM processors and the TrueType engine.
  BenchImaging(const std::string &binDir, const std::string &profile) : profile_(profile) {
    FILE *f = fopen(profile.c_str(), "w");
    if (f == nullptr) return;
    fputs(
        "[Output Processors]\r\nWindows GDI=ZROGDI32.DLL;N;WMF\r\nAutoCAD DXF=ZRODXF32.DLL;F;DXF\r\n"
        "Computer Graphics Metafile=ZROCGM32.DLL;F;CGM\r\n[Font Engines]\r\nTrueType=ZFETTP32.DLL\r\n",
        f);
    if (fclose(f) != 0) return;
    module_ = LoadLibrary((binDir + "/zrimag32.so").c_str());
    auto getInfo =
        module_ ? reinterpret_cast<int(WINAPI *)(ModuleInfo *)>(GetProcAddress(module_, "ImaGetInfo")) : nullptr;
    auto init = module_
                    ? reinterpret_cast<int(WINAPI *)(const CallerInfo *, void *)>(GetProcAddress(module_, "ImaInit"))
                    : nullptr;
    ModuleInfo info{};
    info.versionAsked = IMA_VERSION;
    if (getInfo == nullptr || init == nullptr || getInfo(&info) != 1) return;
    CallerInfo caller{};
    caller.version = 1;
    caller.appName = "Bench";
    caller.profilePath = profile_.c_str();
    open_ = init(&caller, &ima) == 1;
  }
  ~BenchImaging() {
    if (open_) ima.term();
    if (module_) FreeLibrary(module_);
  }
  BenchImaging(const BenchImaging &) = delete;
  BenchImaging &operator=(const BenchImaging &) = delete;
  bool open() const { return open_; }

  // An export device context of processor `index` for `file`; `request`
  // (filled but for its descriptor) must outlive it.
  IMA_ZDC Create(const std::string &file, int index, ExportParams *request) {
    OpInfo info{};
    info.module.versionAsked = ZRO_VERSION;
    if (!open_ || ima.getOPInfo(index, &info) == 0) return nullptr;
    request->descriptor = info.descriptor;
    return ima.createFileZDC(file.c_str(), request, index, 0);
  }

  IMA_TABLE ima{};

 private:
  std::string profile_;
  HMODULE module_ = nullptr;
  bool open_ = false;
};
