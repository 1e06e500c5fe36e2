// zrorec32: an output processor that records every slot call with its
// arguments, with switches for absent and failing slots, settable
// capabilities, and a window, viewport and logical-to-device mapping.

#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <set>

#include "ima.h"
#include "recorder.h"
#include "win/win.h"

namespace {

RecState gState;
std::set<uintptr_t> gInstances;
std::set<uintptr_t> gOdcs;
uintptr_t gNextOdc = 0x0DC001;
const IMA_TABLE *gIma = nullptr;
void *gExportZdc = nullptr;

template <typename... A>
void Rec(int slot, A... args) {
  if (gState.callCount >= kRecMaxCalls) return;
  if (gState.callCount == 0) gState.pointsUsed = gState.ringsUsed = 0;
  RecCall &call = gState.calls[gState.callCount++];
  call = RecCall{};
  call.slot = slot;
  const LONG_PTR values[] = {(LONG_PTR)(args)...};
  for (LONG_PTR v : values)
    if (call.argc < kRecMaxArgs) call.args[call.argc++] = v;
}

// Copies the points of the call just recorded.
void KeepPoints(const POINT *points, int count) {
  if (gState.callCount == 0) return;
  RecCall &call = gState.calls[gState.callCount - 1];
  call.firstPoint = gState.pointsUsed;
  if (count < 0 || (count > 0 && points == nullptr) || count > kRecMaxPoints - gState.pointsUsed) {
    call.pointCount = -1;
    return;
  }
  for (int i = 0; i < count; ++i) gState.points[gState.pointsUsed + i] = points[i];
  gState.pointsUsed += count;
  call.pointCount = count;
}

void KeepRect(const RECT *rect) {
  if (rect == nullptr) return KeepPoints(nullptr, -1);
  const POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  KeepPoints(corners, 2);
}

bool Fails(int slot) { return (gState.failing >> slot) & 1; }
bool Live(HODC odc) { return gOdcs.count(reinterpret_cast<uintptr_t>(odc)) != 0; }

HODC NewOdc(int slot) {
  if (Fails(slot)) return nullptr;
  uintptr_t key = gNextOdc++;
  gOdcs.insert(key);
  ++gState.liveOdcs;
  HODC odc = reinterpret_cast<HODC>(key);
  if (gState.callCount > 0) gState.calls[gState.callCount - 1].result = odc;
  return odc;
}

void *WINAPI CreateInstance(const CallerInfo *info) {
  Rec(0, info);
  if (Fails(0)) return nullptr;
  void *instance = malloc(16);
  gInstances.insert(reinterpret_cast<uintptr_t>(instance));
  ++gState.liveInstances;
  return instance;
}

int WINAPI DestroyInstance(void *instance) {
  Rec(1, instance);
  if (!gInstances.erase(reinterpret_cast<uintptr_t>(instance))) return 0;
  free(instance);
  --gState.liveInstances;
  return 1;
}

int WINAPI Info(ModuleInfo *info, void *table);

HODC WINAPI CreateWindowODC(void *instance, HWND window, const IMA_TABLE *ima, ZRO_TABLE *copy) {
  Rec(3, instance, window, ima, copy);
  return NewOdc(3);
}
HODC WINAPI CreatePaintODC(void *instance, HWND window, const IMA_TABLE *ima, ZRO_TABLE *copy) {
  Rec(4, instance, window, ima, copy);
  return NewOdc(4);
}
HODC WINAPI CreateMetafileODC(void *instance, const IMA_TABLE *ima, ZRO_TABLE *copy) {
  Rec(5, instance, ima, copy);
  return NewOdc(5);
}
HODC WINAPI CreatePrinterODC(void *instance, LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE *settings,
                             const IMA_TABLE *ima, ZRO_TABLE *copy) {
  Rec(6, instance, driver, device, port, settings, ima, copy);
  return NewOdc(6);
}
HODC WINAPI CreateBitmapODC(void *instance, HODC compatible, const IMA_TABLE *ima, ZRO_TABLE *copy) {
  Rec(7, instance, compatible, ima, copy);
  return NewOdc(7);
}
HODC WINAPI CreateExportODC(void *instance, LPCSTR file, ExportParams *request, const IMA_TABLE *ima, ZRO_TABLE *copy) {
  Rec(8, instance, file, request, ima, copy);
  if (gState.callCount > 0) gState.calls[gState.callCount - 1].exportZdc = request ? request->zdc : nullptr;
  gIma = ima;
  gExportZdc = request ? request->zdc : nullptr;
  return NewOdc(8);
}
HDC WINAPI GetDC(HODC odc) {
  Rec(9, odc);
  return nullptr;
}
LONG_PTR WINAPI DeleteODC(HODC odc) {
  Rec(10, odc);
  if (!gOdcs.erase(reinterpret_cast<uintptr_t>(odc))) return 0;
  --gState.liveOdcs;
  return Fails(10) ? 0 : 0x4D46;  // a recognisable close result
}
int WINAPI PushODC(HODC odc) {
  Rec(11, odc);
  return Live(odc) && !Fails(11);
}
int WINAPI PopODC(HODC odc) {
  Rec(12, odc);
  return Live(odc) && !Fails(12);
}
LONG WINAPI GetOutputCaps(HODC odc, int index) {
  Rec(13, odc, index);
  int i = RecCapIndex(index);
  return i < 0 || Fails(13) ? 0 : gState.caps[i];
}
int WINAPI SetMapMode(HODC odc, int mode) {
  Rec(14, odc, mode);
  int old = gState.mapMode;
  gState.mapMode = mode;
  return Fails(14) ? 0 : old;
}
int WINAPI GetMapMode(HODC odc) {
  Rec(15, odc);
  return gState.mapMode;
}
int SetPair(int slot, HODC odc, const POINT *origin, const SIZE *extent, POINT *o, SIZE *e) {
  Rec(slot, odc, origin, extent);
  if (Fails(slot)) return 0;
  if (origin) *o = *origin;
  if (extent) *e = *extent;
  return 1;
}
int GetPair(int slot, HODC odc, POINT *origin, SIZE *extent, const POINT &o, const SIZE &e) {
  Rec(slot, odc, origin, extent);
  if (Fails(slot)) return 0;
  if (origin) *origin = o;
  if (extent) *extent = e;
  return 1;
}
int WINAPI SetWindow(HODC odc, const POINT *origin, const SIZE *extent) {
  return SetPair(16, odc, origin, extent, &gState.windowOrigin, &gState.windowExtent);
}
int WINAPI GetWindow(HODC odc, POINT *origin, SIZE *extent) {
  return GetPair(17, odc, origin, extent, gState.windowOrigin, gState.windowExtent);
}
int WINAPI SetViewport(HODC odc, const POINT *origin, const SIZE *extent) {
  return SetPair(18, odc, origin, extent, &gState.viewportOrigin, &gState.viewportExtent);
}
int WINAPI GetViewport(HODC odc, POINT *origin, SIZE *extent) {
  return GetPair(19, odc, origin, extent, gState.viewportOrigin, gState.viewportExtent);
}
LONG Map(LONG v, LONG from, LONG fromExt, LONG to, LONG toExt) {
  return fromExt == 0 ? to : static_cast<LONG>((static_cast<long long>(v) - from) * toExt / fromExt + to);
}
int WINAPI LogToDev(HODC odc, const POINT *source, POINT *destination, int count) {
  Rec(20, odc, source, destination, count);
  if (Fails(20)) return 0;
  for (int i = 0; i < count; ++i)
    destination[i] = POINT{Map(source[i].x, gState.windowOrigin.x, gState.windowExtent.cx, gState.viewportOrigin.x,
                               gState.viewportExtent.cx),
                           Map(source[i].y, gState.windowOrigin.y, gState.windowExtent.cy, gState.viewportOrigin.y,
                               gState.viewportExtent.cy)};
  return 1;
}
int WINAPI DevToLog(HODC odc, const POINT *source, POINT *destination, int count) {
  Rec(21, odc, source, destination, count);
  if (Fails(21)) return 0;
  for (int i = 0; i < count; ++i)
    destination[i] = POINT{Map(source[i].x, gState.viewportOrigin.x, gState.viewportExtent.cx, gState.windowOrigin.x,
                               gState.windowExtent.cx),
                           Map(source[i].y, gState.viewportOrigin.y, gState.viewportExtent.cy, gState.windowOrigin.y,
                               gState.windowExtent.cy)};
  return 1;
}
// Attribute slots 22 to 43 record their value and answer 1 (getters 0).
template <int Slot, typename Value>
int WINAPI SetValue(HODC odc, Value value) {
  Rec(Slot, odc, value);
  if (Fails(Slot)) return 0;
  gState.values[Slot] = static_cast<LONG>(value);
  return 1;
}
// The getter of slot Slot answers what its setter, Slot - 1, was given last.
template <int Slot, typename Result>
Result WINAPI GetValue(HODC odc) {
  Rec(Slot, odc);
  return static_cast<Result>(gState.values[Slot - 1]);
}
int WINAPI SetOrigin(HODC odc, const POINT *point) {
  Rec(42, odc, point);
  return !Fails(42);
}
int WINAPI GetOrigin(HODC odc, POINT *point) {
  Rec(43, odc, point);
  return !Fails(43);
}
int WINAPI SetFillPattern(HODC odc, const void *dib, DWORD length) {
  Rec(40, odc, dib, length);
  return !Fails(40);
}
DWORD WINAPI GetFillPattern(HODC odc, void *buffer) {
  Rec(41, odc, buffer);
  return 0;
}
template <int Slot>
int WINAPI Points(HODC odc, const POINT *points, int count) {
  Rec(Slot, odc, points, count);
  KeepPoints(points, count);
  return !Fails(Slot);
}
int WINAPI PolyPolygon(HODC odc, const POINT *points, const INT *counts, int rings) {
  Rec(48, odc, points, counts, rings);
  long long total = 0;
  bool usable = rings >= 0 && (rings == 0 || counts != nullptr);
  for (int i = 0; usable && i < rings; ++i) total += counts[i];
  KeepPoints(points, usable && total <= kRecMaxPoints ? static_cast<int>(total) : -1);
  if (usable && gState.callCount > 0 && rings <= kRecMaxRings - gState.ringsUsed) {
    RecCall &call = gState.calls[gState.callCount - 1];
    call.firstRing = gState.ringsUsed;
    call.ringCount = rings;
    for (int i = 0; i < rings; ++i) gState.rings[gState.ringsUsed++] = counts[i];
  }
  return !Fails(48);
}
template <int Slot>
int WINAPI Rect(HODC odc, const RECT *rect) {
  Rec(Slot, odc, rect);
  KeepRect(rect);
  return !Fails(Slot);
}
int WINAPI RoundRect(HODC odc, const RECT *rect, const POINT *radii) {
  Rec(51, odc, rect, radii);
  if (rect && radii) {
    const POINT kept[3] = {{rect->left, rect->top}, {rect->right, rect->bottom}, *radii};
    KeepPoints(kept, 3);
  }
  return !Fails(51);
}
int WINAPI DrawDIB(HODC odc, int x, int y, int sx, int sy, const void *bits, const BITMAPINFO *info, DWORD rop) {
  Rec(52, odc, x, y, sx, sy, bits, info, rop);
  if (gState.callCount > 0) {
    gState.calls[gState.callCount - 1].viewportOrigin = gState.viewportOrigin;
    gState.calls[gState.callCount - 1].brushColor = static_cast<COLORREF>(gState.values[32]);
  }
  return !Fails(52);
}
template <int Slot>
int WINAPI Text(HODC odc, int x, int y, const INT *ax, const INT *ay, const char *text, int count,
                const TypefaceRecord *face, int height, int width, int escapement, COLORREF color) {
  Rec(Slot, odc, x, y, text, count, face, height, escapement);
  if (gState.callCount > 0) {
    RecCall &call = gState.calls[gState.callCount - 1];
    for (int i = 0; i < count && i < kRecMaxText - 1; ++i) {
      call.text[i] = text[i];
      call.stepsX[i] = ax[i];
      call.stepsY[i] = ay[i];
    }
    call.width = width;
    call.escapement = escapement;
    call.color = color;
  }
  if (Slot == 54 && gState.metricsInText && gIma && gExportZdc) {
    ImaFontMetrics metrics{};
    gState.metricsResult = gIma->getFontMetrics(gExportZdc, &metrics);
    gState.metricsAscent = metrics.ascent;
  }
  return !Fails(Slot);
}
int WINAPI Pie(HODC odc, const RECT *rect, const POINT *start, const POINT *end) {
  Rec(55, odc, rect, start, end);
  if (rect && start && end) {
    const POINT kept[4] = {{rect->left, rect->top}, {rect->right, rect->bottom}, *start, *end};
    KeepPoints(kept, 4);
  }
  return !Fails(55);
}
int WINAPI StretchDIB(HODC odc, const RECT *destination, const BitmapDescriptor *bitmap) {
  Rec(56, odc, destination, bitmap);
  KeepRect(destination);
  if (bitmap && gState.callCount > 0) gState.calls[gState.callCount - 1].bitmap = *bitmap;
  return !Fails(56);
}

const ZRO_TABLE kTable = {
    CreateInstance,
    DestroyInstance,
    Info,
    CreateWindowODC,
    CreatePaintODC,
    CreateMetafileODC,
    CreatePrinterODC,
    CreateBitmapODC,
    CreateExportODC,
    GetDC,
    DeleteODC,
    PushODC,
    PopODC,
    GetOutputCaps,
    SetMapMode,
    GetMapMode,
    SetWindow,
    GetWindow,
    SetViewport,
    GetViewport,
    LogToDev,
    DevToLog,
    SetValue<22, COLORREF>,
    GetValue<23, COLORREF>,
    SetValue<24, COLORREF>,
    GetValue<25, COLORREF>,
    SetValue<26, int>,
    GetValue<27, int>,
    SetValue<28, int>,
    GetValue<29, int>,
    SetValue<30, int>,
    GetValue<31, int>,
    SetValue<32, COLORREF>,
    GetValue<33, COLORREF>,
    SetValue<34, COLORREF>,
    GetValue<35, COLORREF>,
    SetValue<36, int>,
    GetValue<37, int>,
    SetValue<38, int>,
    GetValue<39, int>,
    SetFillPattern,
    GetFillPattern,
    SetOrigin,
    GetOrigin,
    Points<44>,
    nullptr,
    Points<46>,
    nullptr,
    PolyPolygon,
    Rect<49>,
    Rect<50>,
    RoundRect,
    DrawDIB,
    Text<53>,
    Text<54>,
    Pie,
    StretchDIB,
    {},
};

int WINAPI Info(ModuleInfo *info, void *table) {
  if (info == nullptr) return 0;
  info->versionGiven = ZRO_VERSION;
  info->kind = gState.kind;
  info->component = 950;
  info->componentClass = ZR_CLASS_OUTPUT;
  info->tableSize = ZR_TABLE_BYTES(ZRO_SLOTS);
  if (info->versionAsked != ZRO_VERSION) return 0;
  if (table) {
    ++gState.infoCalls;
    ZRO_TABLE copy = kTable;
    void **slots = reinterpret_cast<void **>(&copy);
    for (int i = 0; i < ZRO_SLOTS; ++i)
      if ((gState.absent >> i) & 1) slots[i] = nullptr;
    memcpy(table, &copy, sizeof copy);
  }
  return Fails(2) ? 0 : 1;
}

}  // namespace

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gState = RecState{};
    gState.kind = ZRO_KIND_NATIVE;
    gState.caps[0] = 1;   // a raster display
    gState.caps[1] = 96;  // pixels per inch
    gState.caps[2] = 96;
    gState.windowExtent = gState.viewportExtent = SIZE{1, 1};
    gState.mapMode = 1;
  }
  return TRUE;
}

ZR_EXPORT int WINAPI ZRO_INFO(ModuleInfo *info, void *table) { return Info(info, table); }

ZR_EXPORT RecState *WINAPI ZroRecState(void) { return &gState; }
