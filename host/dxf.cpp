// zrhost dxf: draws a fixed test picture through the DXF output processor,
// as the imaging system will, into a DXF file, with the processor's matrix
// slots of the imaging system standing in for it. Its text is a text
// entity, or the outlines of its glyphs when the processor refuses text
// entities (the option AllTextToLines).

#include <stdio.h>
#include <string.h>

#include <vector>

#include "glyphs.h"
#include "host.h"
#include "output.h"
#include "imamatrix.h"
#include "zro.h"

namespace zrhost {
namespace {

constexpr int kWidth = 400, kHeight = 300;  // the page, in device units
constexpr LONG kResolution = 100;           // 4 by 3 inches

// False when the processor fails a slot.
bool DrawPicture(const ZRO_TABLE &t, HODC odc) {
  RECT frame{10, 10, 390, 290};
  t.setPenColor(odc, RGB(0, 0, 0));
  t.rectangle(odc, &frame);

  t.setPenColor(odc, RGB(0, 150, 0));
  t.setPenWidth(odc, 2);
  POINT triangle[3] = {{200, 30}, {260, 120}, {140, 120}};
  t.polygon(odc, triangle, 3);

  t.setPenColor(odc, RGB(220, 0, 0));
  t.setPenStyle(odc, ZROLS_DASH);
  POINT zigzag[5] = {{290, 150}, {310, 230}, {330, 150}, {350, 230}, {370, 150}};
  t.polyline(odc, zigzag, 5);

  t.setPenColor(odc, RGB(0, 0, 200));
  t.setPenStyle(odc, ZROLS_DASHDOT);
  t.setPenWidth(odc, 0);
  POINT rings[8] = {{30, 150}, {150, 150}, {150, 230}, {30, 230}, {60, 170}, {120, 170}, {120, 210}, {60, 210}};
  INT counts[2] = {4, 4};
  t.polyPolygon(odc, rings, counts, 2);

  t.setPenStyle(odc, ZROLS_SOLID);
  const char *text = "Zarnow";
  if (t.getOutputCaps(odc, ZROCAP_TEXTENTITIES)) {
    INT dx[6] = {21, 20, 15, 21, 20, 21}, dy[6] = {};
    return t.exportText(odc, 40, 100, dx, dy, text, 6, nullptr, 30, 0, 0, RGB(80, 0, 120)) == 1;
  }
  // The processor refuses text entities: the text as the closed outlines
  // of its glyphs.
  std::vector<Rings> shapes = TextAsShapes("DejaVu Sans", text, 40, 100, 30, "dxf");
  t.setPenColor(odc, RGB(80, 0, 120));
  t.setPenWidth(odc, 0);
  for (const Rings &r : shapes) {
    size_t at = 0;
    for (INT n : r.counts) {
      std::vector<POINT> ring(r.points.begin() + at, r.points.begin() + at + n);
      at += static_cast<size_t>(n);
      ring.push_back(ring.front());
      if (t.polyline(odc, ring.data(), static_cast<int>(ring.size())) != 1) return false;
    }
  }
  return true;
}

}  // namespace

int Dxf(const Args &args) {
  const std::string &file = args.operands[0];
  if (!Writable("dxf", file)) return 1;
  HMODULE module = LoadLibrary("ZRODXF32.DLL");
  auto info = module ? reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRO_INFO")) : nullptr;
  ModuleInfo mi{};
  mi.versionAsked = ZRO_VERSION;
  ZRO_TABLE t{};
  if (info == nullptr || info(&mi, &t) != 1) {
    fprintf(stderr, "zrhost dxf: ZRODXF32.DLL does not load or bind\n");
    if (module) FreeLibrary(module);
    return 1;
  }
  CallerInfo caller = HostCaller();
  caller.version = ZRO_VERSION;
  void *instance = t.createInstance(&caller);
  bool ok = false;
  if (instance) {
    ZRO_TABLE copy = t;
    IMA_TABLE ima = imamatrix::Table();
    ExportParams request{};
    request.scale = 1;  // page units are inches
    request.originY = kHeight;
    request.resolution = kResolution;
    request.bounds = request.page = RECT{0, 0, kWidth, kHeight};
    request.target = ZroRectF{0, 3, 4, 0};
    auto options = args.Option("--options");
    request.options = options ? options->c_str() : nullptr;
    strcpy(request.descriptor.displayName, "AutoCAD DXF");
    strcpy(request.descriptor.libraryFile, "ZRODXF32.DLL");
    strcpy(request.descriptor.formatKey, "DXF");
    HODC odc = t.createExportODC(instance, file.c_str(), &request, &ima, &copy);
    if (odc) {
      ok = DrawPicture(t, odc);
      ok = t.deleteODC(odc) == 1 && ok;
    }
    t.destroyInstance(instance);
  } else {
    fprintf(stderr, "zrhost dxf: the processor opens no instance\n");
  }
  FreeLibrary(module);
  if (!ok) {
    return CannotWrite("dxf", file, WriteFailure(file));
  }
  printf("%s\n", file.c_str());
  return 0;
}

}  // namespace zrhost
