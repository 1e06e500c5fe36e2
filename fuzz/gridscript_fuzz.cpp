// zrhost grid's scripts from any bytes, played on a worksheet window of a
// small document: keys, typed text, clicks, marks, column edges and the
// window's commands with their dialogs. Each word is played or refused
// with a reason, and the document's used range stays on the sheet. Words
// that open files are left out (they would read whatever file a word
// names), and so are drags held past an edge for more than a few steps,
// which only take longer.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "gridscript.h"
#include "held_modules.h"
#include "win/test.h"
#include "win/win.h"
#include "wks.h"

namespace {

constexpr WKSKEY kKey = 1;
std::string gFolder, gProfile;
HWND gClient = nullptr;

int CALLBACK Quiet(MessageRecord *) { return 0; }

// As zrhost grid's frame does: the focus goes on to the active child.
LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFOCUS && gClient) {
    HWND child = reinterpret_cast<HWND>(SendMessage(gClient, WM_MDIGETACTIVE, 0, 0));
    if (child && IsWindow(child)) {
      SetFocus(child);
      return 0;
    }
  }
  return DefWindowProc(w, message, wParam, lParam);
}

struct Sheet {
  WKS_TABLE t{};
  HWND frame = nullptr;
  Sheet() {
    HoldModules({ZR_BIN_DIR "/ZRWTXT32.DLL", ZR_BIN_DIR "/ZRWCSV32.DLL"});
    HMODULE module = LoadLibrary(ZR_BIN_DIR "/ZRWKS32.DLL");
    auto getInfo = module ? reinterpret_cast<WksGetInfoProc>(GetProcAddress(module, "wksGetInfo")) : nullptr;
    auto init = module ? reinterpret_cast<WksInitProc>(GetProcAddress(module, "wksInit")) : nullptr;
    WKS_INFO info = {WKS_VERSION, 0};
    if (getInfo == nullptr || init == nullptr || getInfo(&info) != 1) abort();
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "GridScriptFuzzFrame";
    RegisterClass(&wc);
    frame = CreateWindow("GridScriptFuzzFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                         nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 5000};
    gClient = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 680, 460, frame,
                           nullptr, nullptr, &ccs);
    WksInitRec record{};
    record.hostKey = kKey;
    record.appName = "GridScriptFuzz";
    record.profilePath = gProfile.c_str();
    record.callback = Quiet;
    record.frame = record.mainWindow = frame;
    record.mdiClient = gClient;
    if (init(&record, &t) != 1) abort();
  }
};

bool Skipped(const std::string &word) {
  size_t colon = word.find(':');
  std::string verb = word.substr(0, colon);
  while (verb.size() > 2 && (verb.compare(0, 2, "S-") == 0 || verb.compare(0, 2, "C-") == 0)) verb.erase(0, 2);
  if (verb == "open") return true;
  if (verb == "past") {
    size_t digits = word.find_last_not_of("0123456789");
    return digits + 1 < word.size() && (word.size() - digits - 1 > 2);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gFolder = "/tmp/zr-gridscript-fuzz-" + std::to_string(getpid());
  mkdir(gFolder.c_str(), 0700);
  ZrTestSetWindowsDirectory(gFolder.c_str());
  gProfile = gFolder + "/host.ini";
  const char kSection[] = "ZR Worksheet Import Filters";
  WritePrivateProfileString(kSection, "ASCII Data", "ZRWTXT32.DLL;TXT;Text", gProfile.c_str());
  WritePrivateProfileString(kSection, "Comma Separated Variable", "ZRWCSV32.DLL;CSV;Csv", gProfile.c_str());
  atexit([] {
    std::remove(gProfile.c_str());
    rmdir(gFolder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Sheet sheet;
  if (size > 512) return 0;
  HWKS doc = sheet.t.wksCreate(kKey);
  if (doc == nullptr) return 0;
  const float values[] = {3, 1, 2, 10, 20};
  for (int i = 0; i < 5; ++i) sheet.t.wksSetCell(doc, i % 3, i / 3, &values[i], WKS_NUMBER);
  sheet.t.wksSetCell(doc, 2, 1, "x", WKS_TEXT);
  RECT place = {0, 0, 660, 440};
  HWND window = sheet.t.wksCreateWindow(doc, &place, 0);
  HWND grid = window ? GetDlgItem(window, 3080) : nullptr;
  if (grid != nullptr) {
    zrhost::Pump();
    ZrTestSetClockAutoAdvance(0);
    {
      zrhost::GridScript player(grid, zrhost::MeasureGeometry(gClient), sheet.t, doc);
      std::istringstream words(std::string(reinterpret_cast<const char *>(data), size));
      int count = 0;
      for (std::string word; count < 24 && words >> word; ++count)
        if (!Skipped(word)) player.Play(word);
    }
    ZrTestSetClockAutoAdvance(1);
    ZrTestScriptClear();
    zrhost::Pump();
    LONG c1, r1, c2, r2;
    sheet.t.WksGetUsedLimits(doc, &c1, &r1, &c2, &r2);
    if (c2 >= WKS_COLUMNS || r2 > WKS_LASTROW || (c2 >= 0 && (c1 < 0 || r1 < 0 || c1 > c2 || r1 > r2))) abort();
  }
  // A word may have replaced the window's document (New), so every window
  // and document of the instance goes.
  if (window && IsWindow(window)) sheet.t.wksDestroyWindow(window);
  sheet.t.wksDestroy(doc);
  if (OpenClipboard(sheet.frame)) {
    EmptyClipboard();
    CloseClipboard();
  }
  return 0;
}
