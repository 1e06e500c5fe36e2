// The worksheet library opened in a fuzz target as a host opens it: loaded
// by name with both worksheet import filters held, a frame (that passes
// the focus on to the active child, as an MDI frame does) with its MDI
// client, and a profile listing the filters in a Windows directory of the
// target's own.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "held_modules.h"
#include "win/test.h"
#include "win/win.h"
#include "wks.h"

struct WorksheetHost {
  static constexpr WKSKEY kKey = 1;
  WKS_TABLE t{};
  HWND frame = nullptr, client = nullptr;

  // The Windows directory and profile, once a process, from
  // LLVMFuzzerInitialize.
  static void MakeProfile(const char *name) {
    Folder() = "/tmp/zr-" + std::string(name) + "-" + std::to_string(getpid());
    mkdir(Folder().c_str(), 0700);
    ZrTestSetWindowsDirectory(Folder().c_str());
    Profile() = Folder() + "/host.ini";
    const char kSection[] = "ZR Worksheet Import Filters";
    WritePrivateProfileString(kSection, "ASCII Data", "ZRWTXT32.DLL;TXT;Text", Profile().c_str());
    WritePrivateProfileString(kSection, "Comma Separated Variable", "ZRWCSV32.DLL;CSV;Csv", Profile().c_str());
    atexit([] {
      std::remove(Profile().c_str());
      rmdir(Folder().c_str());
    });
  }

  WorksheetHost() {
    HoldModules({ZR_BIN_DIR "/ZRWTXT32.DLL", ZR_BIN_DIR "/ZRWCSV32.DLL"});
    HMODULE module = LoadLibrary(ZR_BIN_DIR "/ZRWKS32.DLL");
    auto getInfo = module ? reinterpret_cast<WksGetInfoProc>(GetProcAddress(module, "wksGetInfo")) : nullptr;
    auto init = module ? reinterpret_cast<WksInitProc>(GetProcAddress(module, "wksInit")) : nullptr;
    WKS_INFO info = {WKS_VERSION, 0};
    if (getInfo == nullptr || init == nullptr || getInfo(&info) != 1) abort();
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "ZrFuzzWorksheetFrame";
    RegisterClass(&wc);
    frame = CreateWindow(wc.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                         nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 5000};
    client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 680, 460, frame,
                          nullptr, nullptr, &ccs);
    Client() = client;
    WksInitRec record{};
    record.hostKey = kKey;
    record.appName = "ZrFuzz";
    record.profilePath = Profile().c_str();
    record.callback = Quiet;
    record.frame = record.mainWindow = frame;
    record.mdiClient = client;
    if (init(&record, &t) != 1) abort();
  }

  // The document's used range lies on the sheet.
  void CheckUsedRange(HWKS doc) const {
    LONG c1, r1, c2, r2;
    t.WksGetUsedLimits(doc, &c1, &r1, &c2, &r2);
    if (c2 >= WKS_COLUMNS || r2 > WKS_LASTROW || (c2 >= 0 && (c1 < 0 || r1 < 0 || c1 > c2 || r1 > r2))) abort();
  }

  void EmptyTheClipboard() const {
    if (OpenClipboard(frame)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }

 private:
  static std::string &Folder() {
    static std::string folder;
    return folder;
  }
  static std::string &Profile() {
    static std::string profile;
    return profile;
  }
  static HWND &Client() {
    static HWND client = nullptr;
    return client;
  }
  static int CALLBACK Quiet(MessageRecord *) { return 0; }
  static LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETFOCUS && Client()) {
      HWND child = reinterpret_cast<HWND>(SendMessage(Client(), WM_MDIGETACTIVE, 0, 0));
      if (child && IsWindow(child)) {
        SetFocus(child);
        return 0;
      }
    }
    return DefWindowProc(w, message, wParam, lParam);
  }
};
