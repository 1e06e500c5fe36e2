// Pasting outside bytes into a worksheet window: the bytes are what
// another program put on the clipboard, as text, as comma-separated data,
// or both, and the worksheet window's Paste command (and Paste Special,
// answered with the first format it lists) reads them through the import
// filters the profile lists, at an active cell anywhere on the sheet. The
// worksheet library and the filters are loaded by name as a host loads
// them. Each paste ends, reported or done, and the document's used range
// stays on the sheet.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "held_modules.h"
#include "win/test.h"
#include "win/win.h"
#include "wks.h"

namespace {

constexpr WKSKEY kKey = 1;
constexpr UINT kPaste = 10134, kPasteSpecial = 10139;

std::string gFolder, gProfile;

int CALLBACK Quiet(MessageRecord *) { return 0; }
LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProc(w, nullptr, m, wp, lp); }

struct Sheet {
  WKS_TABLE t{};
  HWND frame = nullptr, client = nullptr;
  bool open = false;
  Sheet() {
    HoldModules({ZR_BIN_DIR "/ZRWTXT32.DLL", ZR_BIN_DIR "/ZRWCSV32.DLL"});
    HMODULE module = LoadLibrary(ZR_BIN_DIR "/ZRWKS32.DLL");
    auto getInfo = module ? reinterpret_cast<WksGetInfoProc>(GetProcAddress(module, "wksGetInfo")) : nullptr;
    auto init = module ? reinterpret_cast<WksInitProc>(GetProcAddress(module, "wksInit")) : nullptr;
    WKS_INFO info = {WKS_VERSION, 0};
    if (getInfo == nullptr || init == nullptr || getInfo(&info) != 1) abort();
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "PasteFuzzFrame";
    RegisterClass(&wc);
    frame = CreateWindow("PasteFuzzFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                         nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 5000};
    client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 620, 440, frame,
                          nullptr, nullptr, &ccs);
    WksInitRec record{};
    record.hostKey = kKey;
    record.appName = "PasteFuzz";
    record.profilePath = gProfile.c_str();
    record.callback = Quiet;
    record.frame = record.mainWindow = frame;
    record.mdiClient = client;
    if (init(&record, &t) != 1) abort();
  }
};

void Put(UINT format, const uint8_t *data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size + 1);
  if (h == nullptr) return;
  auto *p = static_cast<uint8_t *>(GlobalLock(h));
  if (size) memcpy(p, data, size);
  p[size] = 0;
  GlobalUnlock(h);
  if (SetClipboardData(format, h) == nullptr) GlobalFree(h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gFolder = "/tmp/zr-paste-fuzz-" + std::to_string(getpid());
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
  if (size < 1) return 0;
  // The first byte: which formats the other program offered, which command
  // is used, and where the active cell is.
  const uint8_t how = data[0];
  ++data;
  --size;
  HWKS doc = sheet.t.wksCreate(kKey);
  if (doc == nullptr) return 0;
  RECT place = {0, 0, 600, 420};
  HWND window = sheet.t.wksCreateWindow(doc, &place, 0);
  if (window == nullptr) {
    sheet.t.wksDestroy(doc);
    return 0;
  }
  if (OpenClipboard(sheet.frame)) {
    EmptyClipboard();
    if (how & 1) Put(CF_TEXT, data, size);
    if (how & 2) Put(RegisterClipboardFormat("Csv"), data, size);
    CloseClipboard();
  }
  // The active cell: the sheet's corner, or near its last column or row
  // (keys move it there, as a user would).
  HWND grid = GetDlgItem(window, 3080);
  if (grid != nullptr && (how & 4)) ZrTestPostKey(grid, VK_END, MK_CONTROL);
  if (grid != nullptr && (how & 8))
    for (int i = 0; i < 3; ++i) ZrTestPostKey(grid, VK_RIGHT, MK_CONTROL);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  if (how & 16) {  // Paste Special: the first format listed
    ZrTestScriptSelect(101, 0);
    ZrTestScriptClick(IDOK);
  }
  SendMessage(window, WM_COMMAND, (how & 16) ? kPasteSpecial : kPaste, 0);
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  ZrTestScriptClear();
  LONG c1, r1, c2, r2;
  sheet.t.WksGetUsedLimits(doc, &c1, &r1, &c2, &r2);
  if (c2 >= WKS_COLUMNS || r2 > WKS_LASTROW || (c2 >= 0 && (c1 < 0 || r1 < 0 || c1 > c2 || r1 > r2))) abort();
  sheet.t.wksDestroyWindow(window);
  sheet.t.wksDestroy(doc);
  if (OpenClipboard(sheet.frame)) {
    EmptyClipboard();
    CloseClipboard();
  }
  return 0;
}
