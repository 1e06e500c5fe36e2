// zrhost cgm: draws a fixed test picture through the CGM output processor,
// as the imaging system will, into a binary Computer Graphics Metafile:
// lines, filled shapes in their colours, a hatched fill, an ellipse, a
// square with a hole and a text: a text entity, or its glyph outlines as
// filled polygons when the processor refuses text entities.

#include <stdio.h>
#include <string.h>

#include <vector>

#include "glyphs.h"
#include "host.h"
#include "output.h"
#include "ima.h"
#include "zro.h"

namespace zrhost {
namespace {

// False when the processor fails a slot.
bool DrawPicture(const ZRO_TABLE &t, HODC odc) {
  // A blue frame line round the page.
  POINT frame[] = {{50, 50}, {1950, 50}, {1950, 1075}, {50, 1075}, {50, 50}};
  t.setPenColor(odc, RGB(0, 0, 255));
  t.setPenWidth(odc, 12);
  t.polyline(odc, frame, 5);
  // A red rectangle, a green triangle and a cross-hatched square with black edges.
  t.setPenColor(odc, 0);
  t.setPenWidth(odc, 4);
  t.setBrushStyle(odc, ZROFS_SOLID);
  t.setBrushColor(odc, RGB(255, 0, 0));
  RECT red{150, 120, 650, 470};
  t.rectangle(odc, &red);
  POINT triangle[] = {{800, 470}, {1050, 120}, {1300, 470}};
  t.setBrushColor(odc, RGB(0, 192, 0));
  t.polygon(odc, triangle, 3);
  t.setBrushStyle(odc, ZROFS_CROSS);
  t.setBrushColor(odc, 0);
  RECT hatched{1450, 120, 1850, 470};
  t.rectangle(odc, &hatched);
  // A yellow ellipse and a magenta square with a square hole.
  t.setBrushStyle(odc, ZROFS_SOLID);
  t.setBrushColor(odc, RGB(255, 255, 0));
  RECT ellipse{150, 560, 850, 900};
  t.ellipse(odc, &ellipse);
  POINT rings[] = {{1050, 560}, {1450, 560}, {1450, 900}, {1050, 900},
                   {1150, 650}, {1350, 650}, {1350, 810}, {1150, 810}};
  INT counts[] = {4, 4};
  t.setBrushColor(odc, RGB(255, 0, 255));
  t.polyPolygon(odc, rings, counts, 2);
  // A dashed line and a short text.
  POINT dashed[] = {{1550, 560}, {1850, 900}};
  t.setPenStyle(odc, ZROLS_DASH);
  t.polyline(odc, dashed, 2);
  static const char text[] = "CGM test";
  if (t.getOutputCaps(odc, ZROCAP_TEXTENTITIES)) {
    INT dx[8] = {}, dy[8] = {};
    return t.exportText(odc, 400, 980, dx, dy, text, 8, nullptr, 120, 0, 0, RGB(0, 0, 0)) == 1;
  }
  // The processor refuses text entities: the text as filled glyph outlines.
  std::vector<Rings> shapes = TextAsShapes("DejaVu Sans", text, 400, 980, 120, "cgm");
  t.setPenStyle(odc, ZROLS_NONE);
  t.setBrushStyle(odc, ZROFS_SOLID);
  t.setBrushColor(odc, RGB(0, 0, 0));
  for (Rings &r : shapes)
    if (t.polyPolygon(odc, r.points.data(), r.counts.data(), static_cast<int>(r.counts.size())) != 1) return false;
  return true;
}

}  // namespace

int Cgm(const Args &args) {
  if (!Writable("cgm", args.operands[0])) return 1;
  HMODULE module = LoadLibrary("ZROCGM32.DLL");
  auto info = module ? reinterpret_cast<InfoExportProc>(GetProcAddress(module, "ZRO_INFO")) : nullptr;
  ModuleInfo mi{};
  mi.versionAsked = ZRO_VERSION;
  ZRO_TABLE t{};
  if (info == nullptr || info(&mi, &t) != 1) {
    fprintf(stderr, "zrhost cgm: ZROCGM32.DLL does not load or bind\n");
    if (module) FreeLibrary(module);
    return 1;
  }
  CallerInfo caller = HostCaller();
  caller.version = ZRO_VERSION;
  void *instance = t.createInstance(&caller);
  if (instance == nullptr) {
    fprintf(stderr, "zrhost cgm: the processor opens no instance\n");
    FreeLibrary(module);
    return 1;
  }
  ZRO_TABLE copy = t;
  IMA_TABLE ima{};  // no imaging system: the text keeps its cell height
  const std::string &file = args.operands[0];
  ExportParams request{};
  request.resolution = 1000;
  request.page = RECT{0, 0, 2000, 1125};
  const std::string *options = args.Option("--options");
  request.options = options ? options->c_str() : nullptr;
  strcpy(request.descriptor.displayName, "Computer Graphics Metafile");
  strcpy(request.descriptor.libraryFile, "ZROCGM32.DLL");
  strcpy(request.descriptor.formatKey, "CGM");
  bool ok = false;
  if (HODC odc = t.createExportODC(instance, file.c_str(), &request, &ima, &copy)) {
    ok = DrawPicture(t, odc);
    ok = t.deleteODC(odc) == 1 && ok;
  }
  if (ok)
    printf("%s\n", file.c_str());
  else
    CannotWrite("cgm", file, WriteFailure(file));
  t.destroyInstance(instance);
  FreeLibrary(module);
  return ok ? 0 : 1;
}

}  // namespace zrhost
