// zrhost math: opens the imaging system and the math text library and
// draws markup texts into a bitmap device context, each framed by its
// bounds, and prints each text's bounds and extent.
// The file of texts is read as mathfile.h says.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codepage.h"
#include "faces.h"
#include "host.h"
#include "output.h"
#include "imagingsys.h"
#include "mathfile.h"
#include "zrmath.h"

namespace zrhost {
namespace {

constexpr COLORREF kFrameColor = RGB(160, 200, 255);
constexpr COLORREF kPointColor = RGB(255, 170, 0);
constexpr int kMargin = 10;  // around stacked texts
constexpr const char *kDefaultFace = "DejaVu Sans";

// The texts of a file; false after one line on standard error.
bool ReadSamples(const std::string &path, std::vector<Sample> *samples) {
  std::string text, error;
  if (std::string why = ReadTextFile(path, &text); !why.empty()) {
    fprintf(stderr, "zrhost math: %s\n", why.c_str());
    return false;
  }
  if (!ParseSamples(text, samples, &error)) {
    fprintf(stderr, "zrhost math: %s:%s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

struct MathLibrary {
  ~MathLibrary() {
    if (instance) done(instance);
    if (module) FreeLibrary(module);
  }
  bool Open(const IMA_TABLE &ima) {
    module = LoadLibrary("ZRMATH32.DLL");
    if (module == nullptr) {
      fprintf(stderr, "zrhost math: ZRMATH32.DLL does not load (error %u)\n", GetLastError());
      return false;
    }
    auto get = [&](const char *name) { return GetProcAddress(module, name); };
    init = reinterpret_cast<MtxInitProc>(get("MTX_INIT"));
    done = reinterpret_cast<MtxDoneProc>(get("MTX_DONE"));
    closeContext = reinterpret_cast<MtxCloseContextProc>(get("MTX_CLOSECONTEXT"));
    textOut = reinterpret_cast<MtxTextOutProc>(get("MTX_TEXTOUT"));
    bounds = reinterpret_cast<MtxGetTextBoundsProc>(get("MTX_GETTEXTBOUNDS"));
    extent = reinterpret_cast<MtxGetTextExtentProc>(get("MTX_GETTEXTEXTENT"));
    setTabStops = reinterpret_cast<MtxSetTabStopsProc>(get("MTX_SETTABSTOPS"));
    if (!init || !done || !closeContext || !textOut || !bounds || !extent || !setTabStops) {
      fprintf(stderr, "zrhost math: ZRMATH32.DLL does not bind\n");
      return false;
    }
    CallerInfo caller = HostCaller();
    instance = init(&caller, &ima);
    if (instance == 0) fprintf(stderr, "zrhost math: the math text library opens no instance\n");
    return instance != 0;
  }
  HMODULE module = nullptr;
  MTX_HANDLE instance = 0;
  MtxInitProc init = nullptr;
  MtxDoneProc done = nullptr;
  MtxCloseContextProc closeContext = nullptr;
  MtxTextOutProc textOut = nullptr;
  MtxGetTextBoundsProc bounds = nullptr;
  MtxGetTextExtentProc extent = nullptr;
  MtxSetTabStopsProc setTabStops = nullptr;
};

// The world point of a page point: the y-up world has its origin at the
// bottom left of the picture.
float WorldY(float pageY, bool yUp, int height) { return yUp ? static_cast<float>(height) - pageY : pageY; }

void Polyline(const IMA_TABLE &ima, IMA_ZDC zdc, COLORREF color, std::vector<float> points) {
  ima.setLineColor(zdc, color);
  ima.polyline(zdc, points.data(), static_cast<int>(points.size() / 2));
}

// A value as printed: -0 as 0.
double Shown(float v) { return static_cast<double>(v) + 0.0; }

// Draws every sample; the exit status.
int DrawSamples(const IMA_TABLE &ima, MathLibrary &math, IMA_ZDC zdc, std::vector<Sample> &samples, bool yUp,
                int height) {
  int status = 0;
  float nextTop = kMargin;
  for (size_t k = 0; k < samples.size(); ++k) {
    Sample &s = samples[k];
    ima.setTextAlign(zdc, static_cast<WORD>(s.align));
    float box[4] = {0, 0, 0, 0}, size[2] = {0, 0};
    if (math.bounds(math.instance, zdc, s.text.c_str(), box) != 1 ||
        math.extent(math.instance, zdc, s.text.c_str(), size) != 1) {
      fprintf(stderr, "zrhost math: text %zu is not measured\n", k + 1);
      status = 1;
      continue;
    }
    // The bounds are about the first line's origin, in a frame whose y runs
    // down the page; that origin lies off the point by the alignment.
    const float down[4] = {box[0], yUp ? -box[3] : box[1], box[2], yUp ? -box[1] : box[3]};
    float dx = 0, dy = -down[1];
    if ((s.align >> 8) == 2) dx = -size[0] * 0.5f;
    if ((s.align >> 8) == 3) dx = -size[0];
    if ((s.align & 0xFF) == 2) dy = 0;
    if ((s.align & 0xFF) == 3) dy = -down[3];
    if ((s.align & 0xFF) == 4) dy = -(down[1] + down[3]) * 0.5f;
    const float left = dx + down[0], right = dx + down[2], top = dy + down[1], bottom = dy + down[3];
    if (!s.placed) {
      s.x = kMargin - left;
      s.y = nextTop - top;
    }
    if (!s.placed || s.y + bottom + kMargin > nextTop) nextTop = s.y + bottom + kMargin;
    const float x = s.x, y = WorldY(s.y, yUp, height);
    const float x0 = x + left, x1 = x + right;
    const float y0 = yUp ? y - bottom : y + top, y1 = yUp ? y - top : y + bottom;
    Polyline(ima, zdc, kFrameColor, {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0});
    Polyline(ima, zdc, kPointColor, {x - 3, y, x + 4, y});
    Polyline(ima, zdc, kPointColor, {x, y - 3, x, y + 4});
    // The frame in device pixels.
    const float corners[4] = {x0, y0, x1, y1};
    POINT d[2] = {};
    ima.transformPoints(zdc, corners, d, 2, 5);
    // Drawn with the bounds just measured: the library lays the text out by
    // them and reports a faulty text only once, from the extent.
    if (math.textOut(math.instance, zdc, x, y, s.text.c_str(), box) != 1) {
      fprintf(stderr, "zrhost math: text %zu is not drawn\n", k + 1);
      status = 1;
    }
    printf("text %zu at %g %g align 0x%04X: bounds %g %g %g %g extent %g %g pixels %ld %ld %ld %ld\n", k + 1,
           static_cast<double>(s.x), static_cast<double>(s.y), s.align, Shown(box[0]), Shown(box[1]), Shown(box[2]),
           Shown(box[3]), Shown(size[0]), Shown(size[1]), static_cast<long>(std::min(d[0].x, d[1].x)),
           static_cast<long>(std::min(d[0].y, d[1].y)), static_cast<long>(std::max(d[0].x, d[1].x)),
           static_cast<long>(std::max(d[0].y, d[1].y)));
  }
  return status;
}

}  // namespace

int Math(const Args &args) {
  std::vector<Sample> samples;
  for (const std::string &text : args.operands) {
    samples.push_back(Sample{});
    if (std::string why = TextArgument(text, &samples.back().text); !why.empty())
      return ArgumentError("math", "the text " + why);
  }
  if (const std::string *file = args.Option("--file"))
    if (!ReadSamples(*file, &samples)) return 1;
  if (samples.empty()) return ArgumentError("math", "give a text or --file FILE");
  int width = 400, height = 300;
  if (const std::string *size = args.Option("--size"))
    if (!PictureSize(*size, &width, &height)) return ArgumentError("math", kPictureSizeRule + *size);
  std::string face = kDefaultFace;
  if (const std::string *given = args.Option("--face"))
    if (std::string why = TextArgument(*given, &face); !why.empty()) return ArgumentError("math", "--face " + why);
  float textHeight = 16;
  if (const std::string *h = args.Option("--height"))
    if (!ParseNumber(*h, &textHeight) || textHeight <= 0)
      return ArgumentError("math", "--height is a positive number of pixels: " + *h);
  float tabWidth = 10;
  if (const std::string *t = args.Option("--tab-width"))
    if (!ParseNumber(*t, &tabWidth) || tabWidth <= 0)
      return ArgumentError("math", "--tab-width is a positive number of average widths: " + *t);
  const std::string *png = args.Option("--png");
  if (png && (png->size() < 4 || strcasecmp(png->c_str() + png->size() - 4, ".png") != 0))
    return ArgumentError("math", "--png names a .png file: " + *args.AsGiven("--png"));
  OutputRules rules;
  if (const std::string *file = args.Option("--file")) rules.reads.push_back(*file);
  if (png && !Writable("math", *png, rules)) return 1;
  const bool yUp = args.Option("--y-up") != nullptr;

  ImagingSystem imaging("math");
  if (!imaging.Open()) return 1;
  const IMA_TABLE &ima = imaging.ima;
  MathLibrary math;
  if (!math.Open(ima)) return 1;
  int result = 1;
  BitmapPicture picture(imaging, width, height);
  if (IMA_ZDC zdc = picture.zdc()) {
    if (yUp) {
      const float m[6] = {1, 0, 0, -1, 0, static_cast<float>(height)};
      ima.combineMatrix2D(zdc, m, 3);
    }
    ima.setTextStyle(zdc, 0xC104);
    if (UseFace(ima, zdc, face, kDefaultFace, "math")) {
      ima.setTextHeight(zdc, textHeight);
      ima.setTextMode(zdc, 0x8000);  // filled glyph outlines
      ima.setTextColor(zdc, RGB(0, 0, 0));
      const float stops[1] = {tabWidth};
      math.setTabStops(math.instance, zdc, 1, stops);
      result = DrawSamples(ima, math, zdc, samples, yUp, height);
      math.closeContext(math.instance, zdc);
    }
    if (result == 0 && png && !picture.Save(*png)) result = 1;
  }
  if (result == 0 && png) printf("%s\n", png->c_str());
  return result;
}

}  // namespace zrhost
