// zrhost gdi: draws a fixed test picture through the native output
// processor, as the imaging system will, into a bitmap saved as PNG, a
// placeable metafile and a clipboard file.

#include <stdio.h>
#include <string.h>

#include "host.h"
#include "output.h"
#include "win/test.h"
#include "zro.h"

namespace zrhost {
namespace {

// Draws one fixed picture three times through the function table that ZROGDI32.DLL fills in, so
// the same calls are seen on a bitmap and in two export formats. Gdi tests the three output names,
// opens one Processor and hands it to SavePng and then twice to SaveExport. Each of those creates
// its own device context from the shared instance, lets DrawPicture draw into it and deletes it. A
// file that fails does not stop the next one, but it makes the exit code 1.
constexpr int kWidth = 400, kHeight = 300;  // the picture, in device units
constexpr LONG kResolution = 100;           // of the export files: 4 by 3 inches

// The native processor, loaded by name and bound, with one instance.
class Processor {
 public:
  // The instance goes before the library, because destroyInstance is code inside that module. Both
  // tests are needed since Open can stop with either member still null.
  ~Processor() {
    if (instance_) t_.destroyInstance(instance_);
    if (module_) FreeLibrary(module_);
  }
  bool Open() {
    module_ = LoadLibrary("ZROGDI32.DLL");
    auto info = module_ ? reinterpret_cast<InfoExportProc>(GetProcAddress(module_, "ZRO_INFO")) : nullptr;
    ModuleInfo mi{};
    mi.versionAsked = ZRO_VERSION;
    // The null test comes first, so a library that did not load or lacks the export is never
    // called. The module stays in module_ on this path and the destructor frees it.
    if (info == nullptr || info(&mi, &t_) != 1) {
      fprintf(stderr, "zrhost gdi: ZROGDI32.DLL does not load or bind\n");
      return false;
    }
    CallerInfo caller = HostCaller();
    caller.version = ZRO_VERSION;
    instance_ = t_.createInstance(&caller);
    if (instance_ == nullptr) fprintf(stderr, "zrhost gdi: the processor opens no instance\n");
    // The create calls take a writable table pointer. They get this copy, so calls made through
    // t() do not depend on what happens to it.
    copy_ = t_;
    return instance_ != nullptr;
  }
  const ZRO_TABLE &t() const { return t_; }
  void *instance() const { return instance_; }
  ZRO_TABLE *copy() { return &copy_; }

 private:
  HMODULE module_ = nullptr;
  ZRO_TABLE t_{};
  ZRO_TABLE copy_{};
  void *instance_ = nullptr;
};

// The test picture: each kind of shape, a line, text and a bitmap, in the
// device units of a kWidth x kHeight grid.
void DrawPicture(const ZRO_TABLE &t, HODC odc) {
  RECT frame{10, 10, 390, 290};
  t.setPenColor(odc, RGB(0, 0, 0));
  // Hollow, so the frame is an outline only. Pen and brush settings carry over from shape to
  // shape: the width of 2 set for the ellipse also holds for the triangle and the hatched box.
  t.setBrushStyle(odc, ZROFS_HOLLOW);
  t.rectangle(odc, &frame);

  t.setPenWidth(odc, 2);
  t.setPenColor(odc, RGB(0, 0, 160));
  t.setBrushStyle(odc, ZROFS_SOLID);
  t.setBrushColor(odc, RGB(255, 220, 0));
  RECT ellipse{30, 30, 150, 110};
  t.ellipse(odc, &ellipse);

  t.setPenColor(odc, RGB(0, 110, 0));
  t.setBrushColor(odc, RGB(120, 200, 120));
  POINT triangle[3] = {{200, 30}, {260, 120}, {140, 120}};
  t.polygon(odc, triangle, 3);

  t.setPenColor(odc, RGB(128, 0, 0));
  t.setBrushStyle(odc, ZROFS_DIAGCROSS);
  t.setBrushColor(odc, RGB(200, 0, 0));
  RECT box{280, 30, 370, 120};
  t.rectangle(odc, &box);

  t.setPenWidth(odc, 1);
  t.setPenColor(odc, RGB(0, 0, 0));
  t.setBrushStyle(odc, ZROFS_SOLID);
  t.setBrushColor(odc, RGB(0, 160, 220));
  RECT round{30, 150, 150, 230};
  POINT radii{15, 15};
  t.roundRect(odc, &round, &radii);
  RECT pieBox{170, 140, 270, 240};
  // The box's centre is (220, 190), so these points lie straight right of it and straight above
  // it, and the pie's two straight edges meet at a right angle.
  POINT from{270, 190}, to{220, 140};
  t.setBrushColor(odc, RGB(230, 120, 0));
  t.pie(odc, &pieBox, &from, &to);

  t.setPenWidth(odc, 3);
  t.setPenColor(odc, RGB(220, 0, 0));
  POINT zigzag[5] = {{290, 150}, {310, 230}, {330, 150}, {350, 230}, {370, 150}};
  t.polyline(odc, zigzag, 5);

  TypefaceRecord face{};
  strcpy(face.name, "DejaVu Sans");
  face.style = ZRT_WEIGHT_BOLD;
  face.pitchFamily = ZRT_PITCH_VARIABLE | ZRT_FAMILY_SWISS;
  const char *text = "Zarnow";
  // One entry for each letter of the text; a longer text needs both arrays and the count of 6
  // passed to textOut changed with it.
  INT dx[6] = {21, 20, 15, 21, 20, 0}, dy[6] = {};
  t.textOut(odc, 40, 245, dx, dy, text, 6, &face, 30, 0, 0, RGB(80, 0, 120));
}

bool SavePng(Processor &p, const std::string &file) {
  HODC screen = p.t().createWindowODC(p.instance(), nullptr, nullptr, p.copy());
  HODC odc = screen ? p.t().createBitmapODC(p.instance(), screen, nullptr, p.copy()) : nullptr;
  bool ok = false;
  if (odc) {
    HDC dc = p.t().getDC(odc);
    // Made compatible with the screen's context, not with dc: a fresh memory context holds a
    // monochrome bitmap, and a bitmap compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(p.t().getDC(screen), kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawPicture(p.t(), odc);
    // The bitmap must be out of the context before it is saved and deleted, as GDI does not delete
    // a bitmap that is still selected.
    SelectObject(dc, old);
    p.t().deleteODC(odc);
    ok = ZrSaveBitmapPng(bitmap, file.c_str());
    DeleteObject(bitmap);
  }
  if (screen) p.t().deleteODC(screen);
  if (!ok) CannotWrite("gdi", file, WriteFailure(file));
  return ok;
}

bool SaveExport(Processor &p, const std::string &file, const char *key) {
  ExportParams request{};
  request.resolution = kResolution;
  request.bounds = RECT{0, 0, kWidth, kHeight};
  strcpy(request.descriptor.displayName, "Windows Metafile");
  strcpy(request.descriptor.libraryFile, "ZROGDI32.DLL");
  strcpy(request.descriptor.formatKey, key);
  HODC odc = p.t().createExportODC(p.instance(), file.c_str(), &request, nullptr, p.copy());
  if (odc == nullptr) return false;
  DrawPicture(p.t(), odc);
  // The results of the drawing calls are not looked at, so the file counts as written only if
  // closing its context returns 1.
  if (p.t().deleteODC(odc) != 1) {
    CannotWrite("gdi", file, WriteFailure(file));
    return false;
  }
  return true;
}

}  // namespace

int Gdi(const Args &args) {
  const std::string &out = args.operands[0];
  for (const char *extension : {".png", ".wmf", ".clp"})
    if (!Writable("gdi", out + extension)) return 1;
  Processor p;
  if (!p.Open()) return 1;
  bool ok = SavePng(p, out + ".png");
  // The call stands left of && so that it runs even after an earlier file failed; with ok first,
  // it would be skipped.
  ok = SaveExport(p, out + ".wmf", "WMF") && ok;
  ok = SaveExport(p, out + ".clp", "CLP") && ok;
  if (ok) printf("%s.png %s.wmf %s.clp\n", out.c_str(), out.c_str(), out.c_str());
  return ok ? 0 : 1;
}

}  // namespace zrhost
