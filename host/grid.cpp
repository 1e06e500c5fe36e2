// zrhost grid: a document filled as zrhost sheet fills it, shown in a
// worksheet window of zrhost's own frame and MDI client; a script of keys,
// typed text, clicks, holds and column-edge drags is played through the
// scripted user; the window is saved as PNG and the used range printed.
// The script is played as gridscript.h says.

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "gridscript.h"
#include "host.h"
#include "output.h"
#include "sheetdoc.h"
#include "win/test.h"
#include "wks.h"
#include "wkslib.h"

namespace zrhost {
namespace {

const char kJob[] = "grid";

HWND gClient = nullptr;

// As an MDI frame does, the frame passes the focus on to the active child:
// a dialog that closes gives it back to the frame, its owner.
// While a worksheet window is active the frame carries the worksheet's
// menu, as the library asks (its module and menu 102; 0 when none is
// active any more), so that the script finds each command as the user
// would, offered or grayed.
LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WKSM_MENU) {
    HMENU old = GetMenu(w);
    HMENU menu = lParam ? LoadMenu(reinterpret_cast<HINSTANCE>(wParam), MAKEINTRESOURCE(lParam)) : nullptr;
    if (menu != old) {
      SetMenu(w, menu);
      if (old) DestroyMenu(old);
    }
    return 0;
  }
  // The commands of the frame's menu, and its popups as they open, are the
  // active worksheet window's (the accelerators choose them on the frame).
  if ((message == WM_COMMAND || message == WM_INITMENUPOPUP) && gClient) {
    HWND child = reinterpret_cast<HWND>(SendMessage(gClient, WM_MDIGETACTIVE, 0, 0));
    if (child && IsWindow(child)) return SendMessage(child, message, wParam, lParam);
  }
  if (message == WM_SETFOCUS && gClient) {
    HWND child = reinterpret_cast<HWND>(SendMessage(gClient, WM_MDIGETACTIVE, 0, 0));
    if (child && IsWindow(child)) {
      SetFocus(child);
      return 0;
    }
  }
  return DefWindowProc(w, message, wParam, lParam);
}

}  // namespace

int Grid(const Args &args) {
  FILE *in = nullptr;
  std::string name;
  if (!args.operands.empty() && args.operands[0] != "-") {
    name = args.operands[0];
    in = zr_fopen(name.c_str(), "r");
    if (in == nullptr) {
      fprintf(stderr, "zrhost grid: %s\n", CannotBeOpened(name).c_str());
      return 1;
    }
  } else if (!args.operands.empty()) {
    in = stdin;
    name = "<stdin>";
  }
  const std::string *script = args.Option("--script");
  const std::string *png = args.Option("--png");
  // The picture is never the file read.
  if (png && !Writable(kJob, *png, in && in != stdin ? OutputRules{{name}} : OutputRules{})) {
    if (in && in != stdin) fclose(in);
    return 1;
  }

  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "ZrHostGridFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindow("ZrHostGridFrame", "zrhost grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                            nullptr, wc.hInstance, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 5000};
  HWND client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 680, 460, frame,
                             nullptr, wc.hInstance, &ccs);
  gClient = client;

  int status = 1;
  {
    WorksheetLibrary library;
    SheetDocument sheet;
    if (library.Open(kJob, frame, client, ScriptReport) &&
        (sheet.doc = library.t.wksCreate(WorksheetLibrary::kHostKey)) == nullptr)
      fprintf(stderr, "zrhost grid: the worksheet library does not open\n");
    if (sheet.doc) {
      sheet.t = library.t;
      int errors = in ? FillSheet(sheet, in, name.c_str(), kJob) : 0;
      RECT place = {0, 0, 660, 440};
      HWND window = sheet.t.wksCreateWindow(sheet.doc, &place, 0);
      HWND grid = window ? GetDlgItem(window, 3080) : nullptr;
      if (grid == nullptr) {
        fprintf(stderr, "zrhost grid: the worksheet window was not made\n");
        ++errors;
      } else {
        Pump();
        Geometry g = MeasureGeometry(client);
        ZrTestSetClockAutoAdvance(0);
        TranslateKeys(frame, library.keys);
        GridScript player(grid, g, sheet.t, sheet.doc);
        std::istringstream words(script ? *script : "");
        for (std::string word; words >> word;) {
          std::string error = player.Play(word);
          if (!error.empty()) {
            fprintf(stderr, "zrhost grid: %s\n", error.c_str());
            ++errors;
          }
        }
        ZrTestSetClockAutoAdvance(1);
        Pump();
        TranslateKeys(nullptr, nullptr);
        if (png) {
          HBITMAP picture = ZrTestWindowPicture(window);
          if (picture == nullptr || !ZrSaveBitmapPng(picture, png->c_str())) {
            CannotWrite("grid", *png, WriteFailure(*png));
            ++errors;
          }
          if (picture) DeleteObject(picture);
        }
        // Every row of the used range is printed (up to a thousand).
        LONG c1, r1, c2, r2;
        sheet.t.WksGetUsedLimits(sheet.doc, &c1, &r1, &c2, &r2);
        for (LONG r = r1; r <= r2 && r - r1 < 1000; ++r) sheet.rows.insert(r);
        PrintSheet(sheet);
        sheet.t.wksDestroyWindow(window);
      }
      sheet.t.wksDestroy(sheet.doc);
      status = errors ? 1 : 0;
    }
  }
  gClient = nullptr;
  HMENU menu = GetMenu(frame);
  SetMenu(frame, nullptr);
  if (menu) DestroyMenu(menu);
  DestroyWindow(frame);
  if (in && in != stdin) fclose(in);
  return status;
}

}  // namespace zrhost
