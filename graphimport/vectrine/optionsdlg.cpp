// The options dialog "VCTOPTIONSDLG": the pen palette (the pen's number
// and width, and its line sample drawn by the host), the width dialog and
// the host's line-attribute dialog, Default Pens, and File Info.

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "status/status.h"
#include "vectrine.h"

namespace vct {
namespace {

constexpr int kCells = 2 * kPens;

HWND Palette(HWND dialog) { return GetDlgItem(dialog, kPaletteId); }

void Init(HWND dialog, ZriImportContext &c) {
  InitOptionsDialog(c, dialog);
  HWND palette = Palette(dialog);
  static const LONG kWidths[2] = {50, 50};
  SendMessage(palette, kPalShape, 0, MAKELPARAM(10, 2));
  SendMessage(palette, kPalWidths, 0, reinterpret_cast<LPARAM>(kWidths));
  SendMessage(palette, kPalSetCount, kCells, 0);
  SendMessage(palette, kPalSelect, 0, 0);
  FieldsOf(c).optionsDialog = dialog;
}

void DrawWidthCell(ZriImportContext &c, const PaletteDraw &d) {
  Fields &f = FieldsOf(c);
  int pen = d.cell / 2;
  char format[40], label[64], width[kDoubleTextSize];
  if (LoadResString(kPenCellId, format, sizeof format) == 0) CopyBounded(format, sizeof format, "Pen %2d:  ");
  // The format is our own string: one number and nothing else.
  snprintf(label, sizeof label, format, pen + 1);
  WidthText(f.pens[pen].width, width, sizeof width);
  RECT left = d.rect, right = d.rect;
  left.right = right.left = d.rect.left + (d.rect.right - d.rect.left) / 2;
  SetBkMode(d.dc, TRANSPARENT);
  DrawText(d.dc, label, -1, &left, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  DrawText(d.dc, width, -1, &right, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

void Draw(ZriImportContext &c, HGLOBAL block) {
  auto *d = static_cast<PaletteDraw *>(GlobalLock(block));
  if (d == nullptr) return;
  PaletteDraw draw = *d;
  GlobalUnlock(block);
  if (draw.cell < 0 || draw.cell >= kCells) return;
  if (draw.cell % 2 == 0)
    DrawWidthCell(c, draw);
  else
    CallLineSample(c, ZRILS_DRAW, draw.window, draw.dc, &draw.rect, &FieldsOf(c).pens[draw.cell / 2]);
}

// What the host's line-attribute dialog gives back must pass the checks a
// pen value read from the profile passes.
bool ValidPen(const LineAttr &p) {
  if (p.style < ZRI_LINE_CUSTOM || p.style > ZRI_LINE_INVISIBLE) return false;
  if (!isfinite(p.width) || p.width < 0.0 || p.width > 0.5) return false;
  if (p.dashCount < 0 || p.dashCount > ZRI_MAX_DASHES) return false;
  for (int i = 0; i < p.dashCount; ++i)
    if (!isfinite(p.dashes[i]) || p.dashes[i] < 0) return false;
  return true;
}

void Activate(HWND dialog, ZriImportContext &c, LPARAM value) {
  Fields &f = FieldsOf(c);
  int cell = LOWORD(value);
  if (cell >= kCells) return;  // 0xFFFF: nothing selected
  int pen = cell / 2;
  if (cell % 2) {
    // The host edits a copy; the pen takes it when confirmed and sound.
    LineAttr copy = f.pens[pen];
    if (CallLineAttrDialog(c, dialog, &copy)) {
      if (ValidPen(copy)) {
        SetLineAttrDashes(&copy, copy.dashes, copy.dashCount);
        f.pens[pen] = copy;
      } else {
        MessageBeep(MB_ICONASTERISK);
      }
    }
  } else {
    f.pen = pen;
    if (RunWidthDialog(c, dialog) < 0) MessageBeep(0);
  }
  SendMessage(Palette(dialog), kPalRepaintCell, 2 * pen, 0);
  SendMessage(Palette(dialog), kPalRepaintCell, 2 * pen + 1, 0);
}

void FileInfo(HWND dialog, ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  if (f.infoDialog) return;
  if (!f.extentsKnown) {
    // The whole import runs with its records dropped: what it learns is
    // the extents and the pens used.
    char text[80];
    if (LoadResString(kFileInfoStatusId, text, sizeof text) == 0) CopyBounded(text, sizeof text, "Getting File Info");
    ShowStatus(c);
    SetStatusLine(c, text);
    EnableWindow(dialog, FALSE);
    f.discard = true;
    int result = RunImport(c);
    f.discard = false;
    c.cancel = 0;
    EnableWindow(dialog, TRUE);
    DestroyStatus(c);
    if (result != ZRIR_DONE) {
      ResetInterpreter(c);
      return;
    }
    f.extentsKnown = true;
    // The import itself starts from a fresh interpreter.
    ResetAfterFileInfo(c);
  }
  f.infoDialog = OpenInfoDialog(c);
  if (f.infoDialog == nullptr) {
    MessageBeep(0);
    return;
  }
  EnableWindow(GetDlgItem(dialog, kFileInfoButton), FALSE);
}

void End(HWND dialog, ZriImportContext &c, INT_PTR result) {
  Fields &f = FieldsOf(c);
  if (f.infoDialog) {
    HWND info = f.infoDialog;
    f.infoDialog = nullptr;
    DestroyWindow(info);
  }
  f.optionsDialog = nullptr;
  EndDialog(dialog, result);
}

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ZriImportContext *c = LiveImportContext(
      reinterpret_cast<void *>(message == WM_INITDIALOG ? lParam : GetWindowLongPtr(dialog, DWLP_USER)));
  if (c == nullptr) return FALSE;
  Fields &f = FieldsOf(*c);
  if (message == static_cast<UINT>(kPaletteId)) {
    switch (wParam) {
      case kPalBegin:
        CallLineSample(*c, ZRILS_BEGIN, Palette(dialog), reinterpret_cast<HDC>(lParam), nullptr, nullptr);
        return TRUE;
      case kPalEnd:
        CallLineSample(*c, ZRILS_END, Palette(dialog), reinterpret_cast<HDC>(lParam), nullptr, nullptr);
        return TRUE;
      case kPalDraw:
        Draw(*c, reinterpret_cast<HGLOBAL>(lParam));
        return TRUE;
      case kPalActivated:
        Activate(dialog, *c, lParam);
        return TRUE;
    }
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      Init(dialog, *c);
      return CallDialogHook(*c, dialog) ? TRUE : FALSE;
    case WM_SYSCOMMAND:
      if (LOWORD(wParam) == kZriAboutCommand) {
        ShowAboutBox(dialog, c);
        return TRUE;
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          End(dialog, *c, 1);
          return TRUE;
        case IDCANCEL:
          End(dialog, *c, 0);
          return TRUE;
        case kDefaultPensButton:
          CopyBuiltinPens(f.pens);
          InvalidateRect(Palette(dialog), nullptr, TRUE);
          SendMessage(Palette(dialog), kPalSelect, 0, 0);
          return TRUE;
        case kFileInfoButton:
          FileInfo(dialog, *c);
          return TRUE;
        case kInfoClosed:
          f.infoDialog = nullptr;
          EnableWindow(GetDlgItem(dialog, kFileInfoButton), TRUE);
          return TRUE;
        case kZriHelpButton:
          ShowHelp(dialog, HELP_CONTENTS);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

void WidthText(double width, char *out, size_t size) {
  char text[kDoubleTextSize];
  int n = snprintf(text, sizeof text, "%lf", width);
  if (n < 0 || static_cast<size_t>(n) >= sizeof text) snprintf(text, sizeof text, "%.3e", width);
  snprintf(out, size, "%.4s", text);
}

void ExtentText(double value, char *out, size_t size) {
  if (value == DBL_MAX) {
    snprintf(out, size, "1.79e+308");
    return;
  }
  if (value == -DBL_MAX) {
    snprintf(out, size, "-1.79e+308");
    return;
  }
  int n = snprintf(out, size, "%lf", value);
  if (n < 0 || static_cast<size_t>(n) >= size) snprintf(out, size, "%e", value);
}

INT_PTR RunOptionsDialog(ZriImportContext &c) {
  return DialogBoxParam(Frame().module, "VCTOPTIONSDLG", c.owner, OptionsDlgProc, reinterpret_cast<LPARAM>(&c));
}

}  // namespace vct
