// The window classes of the worksheet and what the grid measures once.
// The document window owns them: the grid's class is registered with it.

#include <string.h>

#include "documents/docwindow.h"
#include "grid/gridpaint.h"
#include "grid/gridwnd.h"
#include "grid/updown.h"

namespace {

const char kDocClass[] = "WksDoc";
const char kGridClass[] = "WksClient";

bool Register(WNDCLASS &wc) {
  WNDCLASS found;
  if (GetClassInfo(wc.hInstance, wc.lpszClassName, &found)) return true;
  return RegisterClass(&wc) != 0;
}

}  // namespace

int RegisterWindowClasses(HINSTANCE module) {
  ConnectDocWindow();
  WNDCLASS doc;
  memset(&doc, 0, sizeof doc);
  doc.style = CS_DBLCLKS;
  doc.lpfnWndProc = WksDocWndProc;
  doc.cbWndExtra = kDocWindowBytes;  // the created word and the window record
  doc.hInstance = module;
  doc.hIcon = LoadIcon(module, MAKEINTRESOURCE(2));
  doc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  doc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  doc.lpszClassName = kDocClass;
  WNDCLASS grid;
  memset(&grid, 0, sizeof grid);
  grid.style = CS_DBLCLKS;
  grid.lpfnWndProc = WksGridWndProc;
  grid.hInstance = module;
  grid.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  grid.lpszClassName = kGridClass;
  return Register(doc) && Register(grid);
}

void UnregisterWindowClasses(HINSTANCE module) {
  UnregisterClass(kDocClass, module);
  UnregisterClass(kGridClass, module);
  UnregisterUpDownClass(module);
}

void MakeSharedMetrics(const WksInstance *instance) {
  SharedMetrics &m = gWks.metrics;
  memset(&m, 0, sizeof m);
  // The text metrics of the MDI client and the widths of '8', '.' and '-'.
  HWND client = instance ? instance->mdiClient : nullptr;
  if (HDC dc = GetDC(client)) {
    MeasureGridMetrics(dc, m);
    ReleaseDC(client, dc);
  }
  m.buttonFace = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  m.cursors[0] = LoadCursor(gWks.module, MAKEINTRESOURCE(410));
  m.cursors[1] = LoadCursor(gWks.module, MAKEINTRESOURCE(409));
}

void FreeSharedMetrics() {
  if (gWks.metrics.buttonFace) DeleteObject(gWks.metrics.buttonFace);
  memset(&gWks.metrics, 0, sizeof gWks.metrics);
}

HACCEL LoadWorksheetAccelerators(HINSTANCE module) { return LoadAccelerators(module, MAKEINTRESOURCE(201)); }
