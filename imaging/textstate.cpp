// The text state of a device context: its setters and getters, what makes
// it stale, and its realisation (the matched face and its metrics, the
// escapement, device height and width, the text path and the font context).

#include <math.h>
#include <string.h>
#include <strings.h>

#include "imaging.h"
#include "text.h"

namespace ima {

int ClampToInt(double v) {
  if (!(v == v)) return 0;  // NaN
  // Both bounds are tested before the cast, because casting a double outside the int range is
  // undefined in C++.
  if (v >= 2147483647.0) return 0x7FFFFFFF;
  if (v <= -2147483648.0) return static_cast<int>(0x80000000u);
  return static_cast<int>(v);
}

// 572.9577951 is 1800 / pi, so radians become tenths of a degree. An axis angle of 1.5708 is
// negated to -1.5708, raised by a full turn to 4.7124, and gives 2700.
int Escapement(const float m[16]) {
  float a = -TransformAngle(m);
  if (a < 0) a += 6.2831855f;
  double tenths = static_cast<double>(a) * 572.9577951;
  // Rounding to nearest can reach the full turn: 3599.7 becomes 3600 here, which the return folds
  // to 0.
  int e = static_cast<int>(tenths < 0 ? tenths - 0.5 : tenths + 0.5);
  // A full turn is no turn: one key for the glyph cache.
  return e >= 3600 ? e - 3600 : e;
}

// Reads the realised face, t.deviceHeight and the matrix, so RealizeFont fills those in first.
// With all three flags left at 0, TextOutAt falls through to glyph outlines.
int ChooseTextPath(Zdc *zdc, double axisRatio) {
  TextState &t = zdc->text;
  t.deviceText = t.positionedText = t.glyphBitmaps = 0;
  t.request.xResolution = t.request.yResolution = t.request.width = t.request.height = 0;
  ImaInstance *instance = zdc->instance;
  int pathWord = t.pathWord;
  if (zdc->kind >= kZdcWindow && zdc->kind <= kZdcFile) {
    // A setting for this processor and kind outranks the context's own word. Kind k uses presence
    // bit k - 1 and words[k - 1]; the range test above keeps the shift and the index valid.
    // t.pathWord itself stays unchanged.
    const TextPathSetting &setting = instance->textPaths[zdc->processor];
    if (setting.presence & (1u << (zdc->kind - 1))) pathWord = setting.words[zdc->kind - 1];
  }
  auto caps = [&](int index) { return CallOP<&ZRO_TABLE::getOutputCaps>(zdc, zdc->odc, index); };
  const bool noDevice = pathWord & kPathNoDevice, noPositioned = pathWord & kPathNoPositioned;
  if (!IsSkewedTransform(zdc->matrix)) {
    t.deviceText =
        !noDevice && (instance->processors[zdc->processor].flags & kOpNative) && (t.realised.style & ZRT_DEVICEFONT);
    // May be set together with deviceText; TextOutAt tests deviceText first, so that one wins.
    t.positionedText = !noPositioned && caps(ZROCAP_TEXTENTITIES) != 0;
    // The limit is exclusive and 0 turns bitmaps off: a limit of 40 admits heights of 1 to 39
    // pixels.
    const int limit = pathWord & kPathBitmapLimit;
    if (!t.deviceText && !t.positionedText && (zdc->kind == kZdcWindow || zdc->kind == kZdcPrinter) && limit != 0 &&
        zdc->table.drawDIB != nullptr && (t.realised.style & ZRT_BITMAPS)) {
      // The height is mapped as two points and subtracted, so any offset of the device origin
      // cancels. The absolute value serves either direction of the y axis.
      const POINT logical[2] = {{0, 0}, {0, t.deviceHeight}};
      POINT device[2] = {};
      if (CallOP<&ZRO_TABLE::logToDev>(zdc, zdc->odc, logical, device, 2)) {
        long long pixels = llabs(static_cast<long long>(device[1].y) - device[0].y);
        if (pixels > 0 && pixels < limit) {
          t.request.xResolution = caps(ZROCAP_LOGPIXELSX);
          t.request.yResolution = caps(ZROCAP_LOGPIXELSY);
          t.request.height = static_cast<LONG>(pixels);
          // Rounded to nearest: 30 pixels at a ratio of 1.5 give 20. A ratio of 0 must not reach
          // the division.
          t.request.width = axisRatio == 0 ? 0 : ClampToInt(static_cast<double>(pixels) / axisRatio + 0.5);
          t.glyphBitmaps = 1;
        }
      }
    }
  } else {
    // Under a skewed transform only positioned text or outlines remain.
    t.positionedText = !noPositioned && caps(ZROCAP_TEXTENTITIES) != 0;
  }
  // A plotter draws every text as outlines.
  if (zdc->kind == kZdcPrinter && caps(ZROCAP_TECHNOLOGY) == 0) {
    t.deviceText = t.positionedText = t.glyphBitmaps = 0;
    // The bitmap size must go with the flag, as the request is handed to openFontContext next.
    t.request.xResolution = t.request.yResolution = t.request.width = t.request.height = 0;
  }
  return pathWord;
}

// The order matters: face, metrics, device size, text path, then the context opened from the
// finished request. Every failure returns before stale is cleared, so the next call tries again.
int RealizeFont(Zdc *zdc) {
  TextState &t = zdc->text;
  if (!t.stale && t.fontContext) return 1;
  ImaInstance *instance = zdc->instance;
  const ZRT_TABLE &tm = G().typeTable;
  int index = FindFace(instance, &t.requested);
  if (index < 0) return 0;
  if (tm.getTypeface == nullptr || tm.getFontMetrics == nullptr || tm.openFontContext == nullptr ||
      !tm.getTypeface(instance->typeInstance, static_cast<WORD>(index), &t.realised))
    return 0;
  // Metrics are fetched only when the face changes. matchedFace is -1 during the fetch, so a
  // failed one is not mistaken later for cached metrics.
  if (index != t.matchedFace) {
    t.matchedFace = -1;
    if (!tm.getFontMetrics(instance->typeInstance, static_cast<WORD>(index), &t.metrics)) return 0;
    t.matchedFace = index;
  }
  // Every scale divides by the em size.
  if (t.metrics.emSize <= 0) {
    t.matchedFace = -1;
    IMA_INTERNAL();
    return 0;
  }
  t.request.escapement = Escapement(zdc->matrix);
  // The text height as a vector from the current origin. Its mapped length ignores rotation: a
  // mapped difference of (3, 4) gives a device height of 5.
  const float ends[4] = {0, 0, 0, t.height};
  float mapped[4];
  ImaMatrixTransform(zdc->matrix, ends, mapped, 2, 9);
  t.deviceHeight =
      ClampToInt(hypot(static_cast<double>(mapped[2]) - mapped[0], static_cast<double>(mapped[3]) - mapped[1]) + 0.5);
  double ratio = static_cast<double>(TransformAxisRatio(zdc->matrix)) * t.realised.aspect;
  // A height of 40 at a ratio of 2 gives a width of 20. A width or height of 0 makes TextOutAt
  // draw nothing and still answer 1.
  t.deviceWidth = ratio == 0 ? 0 : ClampToInt(t.deviceHeight / ratio + 0.5);
  t.request.typeface = static_cast<WORD>(index);
  ChooseTextPath(zdc, ratio);
  // The new context is opened before the old one is released, so a failed open leaves
  // t.fontContext as it was.
  void *context = tm.openFontContext(instance->typeInstance, &t.request);
  if (context == nullptr) return 0;
  ReleaseFont(zdc);
  t.fontContext = context;
  t.stale = 0;
  return 1;
}

}  // namespace ima

using namespace ima;

namespace {

// A text-state slot's device context; null after a report.
Zdc *Text(IMA_ZDC handle, int line) { return CheckZdc(handle, line); }

// For the fields a realisation depends on. An equal value keeps the realised font; a NaN height
// never compares equal, so setting it always marks the state stale.
template <typename T>
void SetMarking(Zdc *zdc, T &field, T value) {
  if (!(field == value)) zdc->text.stale = 1;
  field = value;
}

ImaInstance *Instance() {
  ImaInstance *instance = CurrentInstance();
  if (instance == nullptr) IMA_INTERNAL();
  return instance;
}

}  // namespace

extern "C" {

int WINAPI ImaGetFaceCount(void) {
  ImaInstance *instance = Instance();
  if (instance == nullptr || G().typeTable.getTypefaces == nullptr) return 0;
  // Called with a null buffer, getTypefaces is taken to answer a size in bytes, hence the division
  // by the size of one record.
  return static_cast<int>(G().typeTable.getTypefaces(instance->typeInstance, nullptr) / ZR_TYPEFACE_BYTES);
}

int WINAPI ImaGetFace(int index, TypefaceRecord *record) {
  ImaInstance *instance = Instance();
  if (instance == nullptr) return 0;
  // The upper bound keeps the cast to WORD exact: 65536 would otherwise ask for face 0.
  if (index < 0 || index > 0xFFFF || record == nullptr) {
    IMA_INTERNAL();
    return 0;
  }
  const ZRT_TABLE &tm = G().typeTable;
  return tm.getTypeface && tm.getTypeface(instance->typeInstance, static_cast<WORD>(index), record) ? 1 : 0;
}

int WINAPI ImaSetTextColor(IMA_ZDC handle, COLORREF color) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr) return 0;
  // Realisation does not read the colour, so the state is not made stale.
  zdc->text.color = color;
  return 1;
}

COLORREF WINAPI ImaGetTextColor(IMA_ZDC handle) {
  Zdc *zdc = Text(handle, __LINE__);
  return zdc ? zdc->text.color : 0;
}

int WINAPI ImaSetFaceName(IMA_ZDC handle, const char *name) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (name == nullptr) {
    IMA_INTERNAL();
    return 0;
  }
  char copy[sizeof zdc->text.requested.name] = {};
  strncpy(copy, name, sizeof copy - 1);
  // Compared after truncation and without regard to case. A change of case alone is stored and
  // read back but does not cause a new realisation.
  if (strcasecmp(copy, zdc->text.requested.name) != 0) zdc->text.stale = 1;
  memcpy(zdc->text.requested.name, copy, sizeof copy);
  return 1;
}

// No size is passed: the buffer must hold as many bytes as the requested name field, terminator
// included.
int WINAPI ImaGetFaceName(IMA_ZDC handle, char *buffer) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr || buffer == nullptr) return 0;
  const char *name = zdc->text.requested.name;
  size_t length = strnlen(name, sizeof zdc->text.requested.name - 1);
  memcpy(buffer, name, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

int WINAPI ImaSetTextStyle(IMA_ZDC handle, WORD style) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr) return 0;
  SetMarking(zdc, zdc->text.requested.style, style);
  return 1;
}

// The stored words read back sign-extended.
int WINAPI ImaGetTextStyle(IMA_ZDC handle) {
  Zdc *zdc = Text(handle, __LINE__);
  // A style of 0xFFFF reads back as -1.
  return zdc ? static_cast<int16_t>(zdc->text.requested.style) : 0;
}

int WINAPI ImaSetPitchFamily(IMA_ZDC handle, WORD pitchFamily) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr) return 0;
  SetMarking(zdc, zdc->text.requested.pitchFamily, pitchFamily);
  return 1;
}

int WINAPI ImaGetPitchFamily(IMA_ZDC handle) {
  Zdc *zdc = Text(handle, __LINE__);
  return zdc ? static_cast<int16_t>(zdc->text.requested.pitchFamily) : 0;
}

int WINAPI ImaSetTextHeight(IMA_ZDC handle, float height) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr) return 0;
  // A height of 0 is accepted; it realises to a device height of 0.
  SetMarking(zdc, zdc->text.height, height);
  return 1;
}

float WINAPI ImaGetTextHeight(IMA_ZDC handle) {
  Zdc *zdc = Text(handle, __LINE__);
  return zdc ? zdc->text.height : 0;
}

int WINAPI ImaSetTextAlign(IMA_ZDC handle, WORD align) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr) return 0;
  // The shifts read this word at drawing time, so nothing becomes stale. In 0x0203 the high byte 2
  // centres the string and the low byte 3 selects the vertical shift.
  zdc->text.align = align;
  return 1;
}

int WINAPI ImaGetTextAlign(IMA_ZDC handle) {
  Zdc *zdc = Text(handle, __LINE__);
  return zdc ? zdc->text.align : 0;
}

int WINAPI ImaSetTextMode(IMA_ZDC handle, WORD pathWord) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr) return 0;
  // Widened to int to match the field's type, so 0x8000 stays positive here.
  SetMarking(zdc, zdc->text.pathWord, static_cast<int>(pathWord));
  return 1;
}

int WINAPI ImaGetTextMode(IMA_ZDC handle) {
  Zdc *zdc = Text(handle, __LINE__);
  // This is the context's own word, even where an instance setting overrides it in ChooseTextPath.
  return zdc ? zdc->text.pathWord : 0;
}

int WINAPI ImaGetFontMetrics(IMA_ZDC handle, ImaFontMetrics *out) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (out == nullptr) {
    IMA_INTERNAL();
    return 0;
  }
  if (!RealizeFont(zdc)) return 0;
  const TypefaceMetrics &m = zdc->text.metrics;
  // Lengths go from font units to world units: an ascent of 1800 at an em size of 2000 and a
  // height of 10 gives 9. The em size, character codes and pair count stay unscaled.
  const float s = TextScale(zdc);
  constexpr float kRadiansPerTenth = 0.0017453292f;
  ImaFontMetrics f{};
  f.emSize = m.emSize;
  f.ascent = m.ascent * s;
  f.descent = m.descent * s;
  f.internalLeading = m.internalLeading * s;
  f.externalLeading = m.externalLeading * s;
  f.averageWidth = m.averageWidth * s;
  f.maximumWidth = m.maximumWidth * s;
  // Angles are stored in tenths of a degree: 150 becomes about 0.262 radians.
  f.italicAngle = m.italicAngle * kRadiansPerTenth;
  f.obliqueAngle = m.obliqueAngle * kRadiansPerTenth;
  f.smallestSize = m.smallestSize * s;
  f.strikeoutThickness = m.strikeoutThickness * s;
  f.strikeoutPosition = m.strikeoutPosition * s;
  f.underlineThickness = m.underlineThickness * s;
  f.underlinePosition = m.underlinePosition * s;
  f.defaultChar = m.defaultChar;
  f.breakChar = m.breakChar;
  f.pairCount = m.pairCount;
  memcpy(out, &f, sizeof f);
  return 1;
}

int WINAPI ImaGetCharMetrics(IMA_ZDC handle, int code, float out[5]) {
  Zdc *zdc = Text(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (out == nullptr || code < 0 || code > 255) {
    IMA_INTERNAL();
    return 0;
  }
  // Must come first: FetchCharMetrics looks in matchedFace, and TextScale divides by that face's
  // em size.
  if (!RealizeFont(zdc)) return 0;
  CharMetrics c;
  if (!FetchCharMetrics(zdc, static_cast<BYTE>(code), &c)) return 0;
  const float s = TextScale(zdc);
  out[0] = static_cast<float>(c.blackBoxWidth) * s;
  out[1] = static_cast<float>(c.blackBoxHeight) * s;
  out[2] = static_cast<float>(c.left) * s;
  out[3] = static_cast<float>(c.top) * s;
  out[4] = static_cast<float>(c.advance) * s;
  return 1;
}

}  // extern "C"
