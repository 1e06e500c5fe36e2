// zrhost import --dialog: the filter's options dialog, answered by a
// scripted user who looks at it (and at the information dialog with
// --file-info), saves what it sees as PNG pictures and presses OK. The
// host paints the line samples of the filter's dialogs (slot 13).

#include <stdio.h>

#include <string>

#include "host.h"
#include "output.h"
#include "win/test.h"
#include "zri.h"

namespace zrhost {
namespace {

struct Pictures {
  std::string dialog, info;
  bool ok = true;
  bool shown = false;  // the filter showed its options dialog
};

int PenStyle(LONG style) {
  switch (style) {
    case ZRI_LINE_DASH:
      return PS_DASH;
    case ZRI_LINE_DOT:
      return PS_DOT;
    case ZRI_LINE_DASHDOT:
      return PS_DASHDOT;
    case ZRI_LINE_DASHDOTDOT:
      return PS_DASHDOTDOT;
    case ZRI_LINE_INVISIBLE:
      return PS_NULL;
    default:
      return PS_SOLID;
  }
}

// A line across the middle of the cell, in the pen's colour and style, a
// white pen drawn on grey so that it shows.
int WINAPI LineSample(int code, HWND, HDC dc, const RECT *rect, const LineAttr *line) {
  if (code != ZRILS_DRAW || dc == nullptr || rect == nullptr || line == nullptr) return 1;
  const ZriColor &c = line->color;
  if (c.red == 255 && c.green == 255 && c.blue == 255) {
    HBRUSH grey = CreateSolidBrush(RGB(160, 160, 160));
    FillRect(dc, rect, grey);
    DeleteObject(grey);
  }
  HPEN pen = CreatePen(PenStyle(line->style), 1, RGB(c.red, c.green, c.blue));
  HGDIOBJ old = SelectObject(dc, pen);
  int y = (rect->top + rect->bottom) / 2;
  MoveToEx(dc, rect->left + 4, y, nullptr);
  LineTo(dc, rect->right - 4, y);
  SelectObject(dc, old);
  DeleteObject(pen);
  return 1;
}

void PaintAll() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace

bool SaveWindowPicture(HWND window, const std::string &path) {
  if (window == nullptr) return false;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PaintAll();
  HBITMAP picture = ZrTestWindowPicture(window);
  bool saved = picture && ZrSaveBitmapPng(picture, path.c_str());
  if (picture) DeleteObject(picture);
  return saved;
}

namespace {

// A dialog's picture saved as `path`; a picture not saved is named with
// why, and the job fails.
void SavePicture(HWND window, const char *title, const std::string &path, Pictures *p) {
  if (window == nullptr) {
    CannotWrite("import", path, std::string("the filter showed no ") + title + " dialog");
    p->ok = false;
  } else if (!SaveWindowPicture(window, path)) {
    CannotWrite("import", path, WriteFailure(path));
    p->ok = false;
  }
}

void Look(HWND dialog, void *data) {
  auto *p = static_cast<Pictures *>(data);
  p->shown = true;
  SavePicture(dialog, "options", p->dialog, p);
  if (!p->info.empty()) SavePicture(FindWindow(nullptr, "File Info"), "File Info", p->info, p);
}

Pictures gPictures;

}  // namespace

void ScriptOptionsDialog(ZRI_TABLE &table, const std::string &picture, const std::string *info) {
  table.lineSample = LineSample;
  gPictures = Pictures{picture, info ? *info : "", true};
  ZrTestScriptDialog(nullptr);
  if (info) ZrTestScriptClick(102);  // File Info
  ZrTestScriptCall(Look, &gPictures);
  ZrTestScriptClick(IDOK);
}

bool OptionsDialogShown() { return gPictures.shown; }

bool OptionsDialogSaved() { return gPictures.ok; }

}  // namespace zrhost
