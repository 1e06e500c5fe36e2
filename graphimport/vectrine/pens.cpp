// The pen table: the built-in pens, the pen values of the options string
// and the profile, and their write-back.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "vectrine.h"

namespace vct {
namespace {

// Pen values are read whole, whatever their length, so that a value this
// filter wrote is never cut when it is read back.
constexpr int kValueRoom = 1024;

LineAttr MakePen(BYTE red, BYTE green, BYTE blue, LONG style) {
  LineAttr pen{};
  pen.color = ZriColor{blue, green, red};
  pen.style = style;
  return pen;
}

const LineAttr kBuiltin[kPens] = {
    MakePen(0, 0, 0, 0),   MakePen(0, 0, 255, 0),   MakePen(0, 255, 0, 0),   MakePen(0, 255, 255, 0),
    MakePen(255, 0, 0, 0), MakePen(255, 0, 255, 0), MakePen(255, 255, 0, 0), MakePen(255, 255, 255, 0),
    MakePen(0, 0, 0, 1),   MakePen(0, 0, 255, 1),   MakePen(0, 255, 0, 1),   MakePen(0, 255, 255, 1),
    MakePen(255, 0, 0, 1), MakePen(255, 0, 255, 1), MakePen(255, 255, 0, 1), MakePen(255, 255, 255, 1),
};

// The next ';'-separated field of `*rest`, copied into `out`; false when
// there is none.
bool Field(const char **rest, char *out, size_t size) {
  const char *s = *rest;
  if (s == nullptr) return false;
  const char *semicolon = strchr(s, ';');
  size_t n = semicolon ? static_cast<size_t>(semicolon - s) : strlen(s);
  if (n >= size) n = size - 1;
  memcpy(out, s, n);
  out[n] = '\0';
  *rest = semicolon ? semicolon + 1 : nullptr;
  return true;
}

bool Number(const char *text, double *out) {
  if (!IsNumber(text)) return false;
  *out = ParseDouble(text);
  return isfinite(*out);
}

BYTE Clamped(double v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); }

void PenKey(ZriImportContext &c, int n, char *key, size_t size) {
  char stem[40];
  LoadResString(kPenStemId, stem, sizeof stem);
  snprintf(key, size, "%s%d", stem, n);
  (void)c;
}

}  // namespace

const LineAttr &BuiltinPen(int index) { return kBuiltin[index & 15]; }

void CopyBuiltinPens(LineAttr *pens) { memcpy(pens, kBuiltin, sizeof kBuiltin); }

int ParsePen(const char *value, LineAttr &pen) {
  LineAttr p{};
  const char *rest = value;
  char field[kValueRoom];
  double rgb[3];
  for (double &v : rgb) {
    if (!Field(&rest, field, sizeof field)) return ZRIE_OPTIONS;
    if (!Number(field, &v)) return kColorRangeId;
  }
  p.color = ZriColor{Clamped(rgb[2]), Clamped(rgb[1]), Clamped(rgb[0])};
  if (!Field(&rest, field, sizeof field)) return ZRIE_OPTIONS;
  int style = ParseInt(field);
  if (style < ZRI_LINE_CUSTOM || style > ZRI_LINE_INVISIBLE) return ZRIE_OPTIONS;
  p.style = style;
  if (!Field(&rest, field, sizeof field)) return ZRIE_OPTIONS;
  if (!Number(field, &p.width) || p.width < 0.0 || p.width > 0.5) return kWidthRangeId;
  if (!Field(&rest, field, sizeof field)) return ZRIE_OPTIONS;
  int count = ParseInt(field);
  if (count > ZRI_MAX_DASHES) return ZRIE_OPTIONS;
  for (int i = 0; i < count; ++i) {
    double dash;
    if (!Field(&rest, field, sizeof field)) return ZRIE_OPTIONS;
    if (!Number(field, &dash) || fabs(dash) > 3.4e38) return kWidthRangeId;
    if (dash < 0) return ZRIE_OPTIONS;
    p.dashes[i] = static_cast<float>(dash);
  }
  p.dashCount = count > 0 ? count : 0;
  pen = p;
  return ZRIR_DONE;
}

int ReadPens(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  char stem[40];
  if (LoadResString(kPenStemId, stem, sizeof stem) == 0) {
    ZriReport(c, __LINE__, ZRIE_RESOURCE, nullptr, ZRMSG_FAILURE);
    return ZRIE_RESOURCE;
  }
  CopyBuiltinPens(f.pens);
  OptionSource options = ImportOptions(c);
  bool defaults = GetOptionInt(options, kZriOptionsSectionId, kDefaultsKeyId, 0) != 0;
  char key[48], value[kValueRoom];
  for (int n = 1; n <= kPens; ++n) {
    snprintf(key, sizeof key, "%s%d", stem, n);
    if (defaults && !HasOption(options, key)) continue;
    if (!GetOptionById(options, kZriOptionsSectionId, key, value, sizeof value)) continue;
    int fault = ParsePen(value, f.pens[n - 1]);
    if (fault != ZRIR_DONE) {
      ZriReport(c, __LINE__, static_cast<UINT>(fault), nullptr, ZRMSG_FAILURE);
      return ZRIE_OPTIONS;
    }
  }
  return ZRIR_DONE;
}

bool SamePen(const LineAttr &a, const LineAttr &b) {
  return a.color.red == b.color.red && a.color.green == b.color.green && a.color.blue == b.color.blue &&
         a.style == b.style && a.width == b.width && a.dashCount == b.dashCount;
}

void FormatPen(const LineAttr &pen, char *out, size_t size) {
  char number[kDoubleTextSize];
  int count = LineAttrDashCount(&pen);
  int n = snprintf(out, size, "%u;%u;%u;%d;", pen.color.red, pen.color.green, pen.color.blue,
                   count > 0 ? ZRI_LINE_CUSTOM : static_cast<int>(pen.style));
  auto append = [&](const char *text) {
    if (n >= 0 && static_cast<size_t>(n) < size) n += snprintf(out + n, size - static_cast<size_t>(n), "%s;", text);
  };
  DoubleToStr(number, sizeof number, pen.width);
  append(number);
  snprintf(number, sizeof number, "%d", count);
  append(number);
  for (int i = 0; i < count; ++i) {
    DoubleToStr(number, sizeof number, static_cast<double>(pen.dashes[i]));
    append(number);
  }
}

int WritePens(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  if (!InstanceAlive(c)) return 0;
  char section[80], key[48], value[kValueRoom];
  if (LoadResString(kZriOptionsSectionId, section, sizeof section) == 0) return 0;
  const char *profile = c.instance->profilePath;
  for (int n = 1; n <= kPens; ++n) {
    PenKey(c, n, key, sizeof key);
    BOOL ok;
    if (SamePen(f.pens[n - 1], kBuiltin[n - 1])) {
      ok = WritePrivateProfileString(section, key, nullptr, profile);
      // Deleting a key that is not there is no failure.
      if (!ok) ok = GetPrivateProfileString(section, key, "", value, 2, profile) == 0;
    } else {
      FormatPen(f.pens[n - 1], value, sizeof value);
      ok = WritePrivateProfileString(section, key, value, profile);
    }
    if (!ok) {
      ZriReport(c, __LINE__, kWriteFailedId, nullptr, ZRMSG_WARNING);
      return 0;
    }
  }
  return 1;
}

}  // namespace vct
