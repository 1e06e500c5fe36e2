// Text drawn and measured: the string's own coordinate system at its
// point, the alignment shifts, device and positioned text through the
// processor, 3D text on a plane, and the string's size and box.
//
// Text operations keep the transform they change in a local copy, not on
// the device context's ten-entry stack: a host deep in its own matrix
// pushes still gets its text. A processor may call back into the table
// (slot 87) from inside its text slots; nothing here holds state outside
// the device context and the stack frame.

#include <math.h>
#include <string.h>

#include "draw.h"
#include "imaging.h"
#include "text.h"
#include "zrmem/zrmem.h"

namespace ima {
namespace {

// The transform as it was; put back when the operation ends. A perspective
// part makes the font's device height depend on where the text is, so the
// state realised at the text's origin is stale at another.
class SavedTransform {
 public:
  explicit SavedTransform(Zdc *zdc) : zdc_(zdc) { memcpy(saved_, zdc->matrix, sizeof saved_); }
  ~SavedTransform() {
    memcpy(zdc_->matrix, saved_, sizeof saved_);
    if (stale_ || IsSkewedTransform(saved_)) zdc_->text.stale = 1;
  }
  void MarkStale() { stale_ = true; }

 private:
  Zdc *zdc_;
  float saved_[16];
  bool stale_ = false;
};

void Translate(Zdc *zdc, double tx, double ty) {
  ImaTranslate3D(zdc->matrix, static_cast<float>(tx), static_cast<float>(ty), 0, 0);
}

// The pen positions before each character and after the last, in logical
// units; `steps` receives the n differences, the last one `lastStep`.
struct PenSteps {
  BYTE *block = nullptr;
  POINT start{};
  INT *dx = nullptr;
  INT *dy = nullptr;
  ~PenSteps() {
    if (block) MemFree(block);
  }
  bool Make(Zdc *zdc, const char *text, size_t n, bool lastAdvance) {
    // Two step arrays, the world positions and their logical points.
    const unsigned long long bytes = 8ull * n + 16ull * (n + 1);
    block = bytes <= 0x7FFFFFF0ull ? static_cast<BYTE *>(MemAlloc(static_cast<DWORD>(bytes))) : nullptr;
    if (block == nullptr) {
      IMA_REPORT(ZRMSG_FAILURE, kMsgGlobalMemory);
      return false;
    }
    dx = reinterpret_cast<INT *>(block);
    dy = dx + n;
    auto *world = reinterpret_cast<float *>(dy + n);
    auto *logical = reinterpret_cast<POINT *>(world + 2 * (n + 1));
    const WORD *widths = zdc->text.metrics.widths;
    double pen = 0;
    for (size_t i = 0; i <= n; ++i) {
      world[2 * i] = static_cast<float>(pen);
      world[2 * i + 1] = 0;
      if (i < n) pen += widths[static_cast<BYTE>(text[i])];
    }
    ImaMatrixTransform(zdc->matrix, world, logical, static_cast<int>(n + 1), 5);
    start = logical[0];
    for (size_t i = 0; i < n; ++i) {
      const bool last = i + 1 == n;
      if (last && !lastAdvance) {
        dx[i] = dy[i] = 0;
      } else {
        dx[i] = ClampToInt(static_cast<double>(logical[i + 1].x) - logical[i].x);
        dy[i] = ClampToInt(static_cast<double>(logical[i + 1].y) - logical[i].y);
      }
    }
    return true;
  }
};

template <auto Slot>
int ProcessorText(Zdc *zdc, const char *text, bool fromTop) {
  const size_t n = strlen(text);
  if (n == 0) return 1;
  if (n > 0x7FFFFFF) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgGlobalMemory);
    return 0;
  }
  const TextState &t = zdc->text;
  Translate(zdc, HorizontalShift(zdc, StringAdvance(zdc, text)), VerticalShift(zdc, fromTop));
  PenSteps steps;
  if (!steps.Make(zdc, text, n, !fromTop)) return 0;
  int result = CallOP<Slot>(zdc, zdc->odc, steps.start.x, steps.start.y, steps.dx, steps.dy, text, static_cast<int>(n),
                            &t.realised, t.deviceHeight, t.deviceWidth, t.request.escapement, t.color);
  if (!result) {
    IMA_REPORT(ZRMSG_INTERNALWARN, kMsgGlyphDrawing, 0, t.realised.name);
    return 0;
  }
  return 1;
}

}  // namespace

GlyphBuffer::~GlyphBuffer() {
  if (data) MemFree(data);
}

bool GlyphBuffer::Reserve(DWORD size) {
  if (size <= capacity && data) return true;
  DWORD want = size > kGlyphBufferStart ? size : kGlyphBufferStart;
  void *grown = data ? MemRealloc(data, want) : MemAlloc(want);
  if (grown == nullptr) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgGlobalMemory);
    return false;
  }
  data = static_cast<BYTE *>(grown);
  capacity = want;
  return true;
}

int FetchCharMetrics(Zdc *zdc, BYTE code, CharMetrics *out) {
  const ZRT_TABLE &tm = G().typeTable;
  return tm.getCharMetrics &&
                 tm.getCharMetrics(zdc->instance->typeInstance, static_cast<WORD>(zdc->text.matchedFace), code, out)
             ? 1
             : 0;
}

double StringAdvance(const Zdc *zdc, const char *text) {
  double advance = 0;
  for (const char *c = text; *c; ++c) advance += zdc->text.metrics.widths[static_cast<BYTE>(*c)];
  return advance;
}

float VerticalShift(const Zdc *zdc, bool fromTop) {
  const float E = static_cast<float>(zdc->text.metrics.emSize), D = static_cast<float>(zdc->text.metrics.descent);
  switch (zdc->text.align & 0xFF) {
    case 1:
      return fromTop ? 0 : D - E;
    case 2:
      return fromTop ? E - D : 0;
    case 3:
      return fromTop ? E : D;
    case 4:
      return fromTop ? E * 0.5f : D - E * 0.5f;
  }
  return 0;
}

float HorizontalShift(const Zdc *zdc, double advance) {
  switch ((zdc->text.align >> 8) & 0xFF) {
    case 2:
      return static_cast<float>(-advance / 2);
    case 3:
      return static_cast<float>(-advance);
  }
  return 0;
}

int DrawDeviceText(Zdc *zdc, const char *text) { return ProcessorText<&ZRO_TABLE::textOut>(zdc, text, true); }

int DrawPositionedText(Zdc *zdc, const char *text) { return ProcessorText<&ZRO_TABLE::exportText>(zdc, text, false); }

int TextOutAt(Zdc *zdc, const float point[2], const char *text, bool clip) {
  if (clip && OutsideClip(zdc, point[0], point[1])) return 1;
  SavedTransform saved(zdc);
  Translate(zdc, point[0], point[1]);
  if (!RealizeFont(zdc)) return 0;
  TextState &t = zdc->text;
  if (t.deviceHeight == 0 || t.deviceWidth == 0) return 1;
  void *handle = HandleOf(zdc);
  if (!ImaPushZDC(handle)) return 0;
  const float s = TextScale(zdc);
  ImaScale3D(zdc->matrix, s, TransformMirrors(zdc->matrix) ? s : -s, 1, 0);
  float origin[16];
  memcpy(origin, zdc->matrix, sizeof origin);
  int result;
  if (t.deviceText)
    result = DrawDeviceText(zdc, text);
  else if (t.positionedText)
    result = DrawPositionedText(zdc, text);
  else if (t.glyphBitmaps)
    result = DrawGlyphBitmaps(zdc, text);
  else
    result = DrawGlyphOutlines(zdc, text);
  // Lines the realised face does not draw itself.
  const WORD asked = t.requested.style, has = t.realised.style;
  if ((asked & ZRT_STRIKEOUT) && !(has & ZRT_STRIKEOUT)) {
    memcpy(zdc->matrix, origin, sizeof origin);
    result &= DrawTextDecoration(zdc, text, t.metrics.strikeoutThickness, t.metrics.strikeoutPosition);
  }
  if ((asked & ZRT_UNDERLINE) && !(has & ZRT_UNDERLINE)) {
    memcpy(zdc->matrix, origin, sizeof origin);
    result &= DrawTextDecoration(zdc, text, t.metrics.underlineThickness, t.metrics.underlinePosition);
  }
  if (!ImaPopZDC(handle)) result = 0;
  return result;
}

}  // namespace ima

using namespace ima;

namespace {

bool TextArgs(const void *point, const char *text) {
  if (point == nullptr || text == nullptr) {
    IMA_INTERNAL();
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

int WINAPI ImaTextOut(IMA_ZDC handle, const float point[2], const char *text) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || !TextArgs(point, text)) return 0;
  return TextOutAt(zdc, point, text, true);
}

// 3D text lies in the plane of its base and up directions through its
// point; like every 3D primitive it is not clipped.
int WINAPI ImaTextOut3D(IMA_ZDC handle, const float point[3], const float directions[6], const char *text) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || !TextArgs(point, text) || !TextArgs(directions, text)) return 0;
  const double b[3] = {directions[0], directions[1], directions[2]};
  const double up[3] = {directions[3], directions[4], directions[5]};
  const double lb = sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  const double lu = sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
  if (!(lb > 1e-30) || !(lu > 1e-30)) {
    IMA_INTERNAL();
    return 0;
  }
  const double u[3] = {b[0] / lb, b[1] / lb, b[2] / lb}, v[3] = {up[0] / lu, up[1] / lu, up[2] / lu};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  if (!(sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) > 1e-30)) {
    IMA_INTERNAL();
    return 0;
  }
  float plane[16] = {};
  for (int k = 0; k < 3; ++k) {
    plane[k] = static_cast<float>(u[k]);
    plane[4 + k] = static_cast<float>(v[k]);
    plane[8 + k] = static_cast<float>(n[k]);
    plane[12 + k] = point[k];
  }
  plane[15] = 1;
  int result;
  {
    SavedTransform saved(zdc);
    saved.MarkStale();  // realised for the plane, not for the transform put back
    ImaMultiply3D(zdc->matrix, plane, 0);
    const float origin[2] = {0, 0};
    result = TextOutAt(zdc, origin, text, false);
  }
  return result;
}

int WINAPI ImaGetTextSize(IMA_ZDC handle, const char *text, float out[2]) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || !TextArgs(out, text)) return 0;
  if (!RealizeFont(zdc)) return 0;
  out[0] = static_cast<float>(StringAdvance(zdc, text) * TextScale(zdc));
  out[1] = zdc->text.height;
  return 1;
}

// The box of the string from its point before alignment, where it is
// drawn: under a mirroring transform the glyphs hang the other way.
int WINAPI ImaGetTextBox(IMA_ZDC handle, const char *text, float out[4]) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || !TextArgs(out, text)) return 0;
  float size[2];
  if (!ImaGetTextSize(handle, text, size)) return 0;
  const TypefaceMetrics &m = zdc->text.metrics;
  const float s = TextScale(zdc), H = zdc->text.height;
  const float bottom =
      TransformMirrors(zdc->matrix) ? -static_cast<float>(m.descent) * s : static_cast<float>(m.descent - m.emSize) * s;
  float box[4] = {0, bottom, size[0], bottom + H};
  const size_t n = strlen(text);
  if (n > 0) {
    CharMetrics first, last;
    if (!FetchCharMetrics(zdc, static_cast<BYTE>(text[0]), &first) ||
        !FetchCharMetrics(zdc, static_cast<BYTE>(text[n - 1]), &last))
      return 0;
    if (first.left < 0) box[0] += static_cast<float>(first.left) * s;
    const double overhang = static_cast<double>(last.advance) - last.left - static_cast<double>(last.blackBoxWidth);
    if (overhang < 0) box[2] -= static_cast<float>(overhang * s);
  }
  memcpy(out, box, sizeof box);
  return 1;
}

}  // extern "C"
