// The drawing-text import filter: settings, pre-check and import on the
// graphics-import frame.

#include "zritext.h"

#include <math.h>
#include <string.h>

#include <string_view>

#include "reader.h"

namespace zritext {
namespace {

constexpr int kLineRoom = 256;  // a line holds at most 254 characters and its line feed

int Settings(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  f.scale = 1.0;
  memset(&f.pen, 0, sizeof f.pen);
  char key[40], value[80];
  if (LoadString(Frame().module, kScaleKeyId, key, sizeof key) == 0) {
    ZriReport(c, __LINE__, ZRIE_RESOURCE, nullptr, ZRMSG_FAILURE);
    return ZRIE_RESOURCE;
  }
  OptionSource options = ImportOptions(c);
  if (GetOptionById(options, kZriOptionsSectionId, key, value, sizeof value)) {
    f.scale = IsNumber(value) ? ParseDouble(value) : NAN;
    if (!isfinite(f.scale)) {
      ZriReport(c, __LINE__, ZRIE_OPTIONS, nullptr, ZRMSG_FAILURE);
      return ZRIE_OPTIONS;
    }
  }
  if (!(c.flags & ZRIF_OPTIONS)) return ZRIR_DONE;
  INT_PTR shown = RunOptionsDialog(c);
  if (shown < 0) {
    ZriReport(c, __LINE__, ZRIE_RESOURCE, nullptr, ZRMSG_FAILURE);
    return ZRIE_RESOURCE;
  }
  if (shown == 0) return ZRIR_OPTIONSCANCELLED;
  if (!GetOptionInt(options, kZriOptionsSectionId, kForgetKeyId, 0))
    WriteProfileDouble(options.instance, kZriOptionsSectionId, kScaleKeyId, f.scale);
  return ZRIR_DONE;
}

int Precheck(ZriImportContext &c) {
  if (!OpenTextSource(c.source, "rb")) return 0;
  char line[kLineRoom];
  int n = ReadSourceLine(c.source, line, sizeof line);
  CloseTextSource(c.source);
  return n > 0 && IsHeader(std::string_view(line, static_cast<size_t>(n)));
}

bool Scaled(const Fields &f, const double *in, int count, double *out) {
  for (int i = 0; i < count; ++i) {
    out[i] = in[i] * f.scale;
    if (!isfinite(out[i])) return false;
  }
  return true;
}

// The record of one command; 0 for a command whose numbers do not scale.
int Send(ZriImportContext &c, const Parsed &p) {
  Fields &f = FieldsOf(c);
  ZRI_RECORD r;
  memset(&r, 0, sizeof r);
  double points[2 * kMaxPoints];
  switch (p.command) {
    case Command::kNothing:
      return ZRIR_DONE;
    case Command::kStatus:
      ZRISetStatusText(&c, p.text);
      return ZRIR_DONE;
    case Command::kPen:
      f.pen.color = ZriColor{static_cast<BYTE>(p.blue), static_cast<BYTE>(p.green), static_cast<BYTE>(p.red)};
      if (p.hasWidth) f.pen.width = p.width;
      if (p.hasStyle) f.pen.style = p.style;
      return ZRIR_DONE;
    case Command::kLine:
      if (!Scaled(f, p.points, 2 * p.pointCount, points)) return 0;
      r.head.type = ZRI_POLYLINE;
      r.head.mask = ZRI_LINEVALID;
      r.polyline.line = f.pen;
      r.polyline.pointCount = static_cast<DWORD>(p.pointCount);
      r.polyline.points = points;
      return SendRecord(c, r);
    case Command::kRect:
      if (!Scaled(f, p.points, 4, points)) return 0;
      r.head.type = ZRI_RECTANGLE;
      r.head.mask = ZRI_LINEVALID | ZRI_FILLVALID;
      r.rectangle.left = points[0];
      r.rectangle.top = points[1];
      r.rectangle.right = points[2];
      r.rectangle.bottom = points[3];
      r.rectangle.x = (points[0] + points[2]) / 2;
      r.rectangle.y = (points[1] + points[3]) / 2;
      r.rectangle.line = f.pen;
      r.rectangle.fill.kind = ZRI_FILL_HOLLOW;
      r.rectangle.fill.backgroundMode = ZRI_BK_TRANSPARENT;
      return SendRecord(c, r);
    case Command::kText: {
      double at[3] = {p.points[0], p.points[1], p.height};
      if (!Scaled(f, at, 3, points)) return 0;
      r.head.type = ZRI_TEXT;
      r.head.mask = ZRI_FILLVALID;
      r.text.x = points[0];
      r.text.y = points[1];
      r.text.height = points[2];
      r.text.widthFactor = 1.0;
      strcpy(r.text.faceName, "Arial");
      r.text.style = 0x0104;  // normal weight, ANSI
      r.text.pitchFamily = 0x22;
      r.text.fill.fill = f.pen.color;
      r.text.fill.backgroundMode = ZRI_BK_TRANSPARENT;
      r.text.fill.kind = ZRI_FILL_SOLID;
      r.text.alignment = ZRI_ALIGN_LEFT | ZRI_ALIGN_BASELINE;
      r.text.text = p.text;
      return SendRecord(c, r);
    }
  }
  return ZRIR_DONE;
}

int FormatError(ZriImportContext &c, int line, long fileLine) {
  ZriReportFileError(c, line, ZRIE_FORMAT, fileLine, ZRMSG_FAILURE);
  return ZRIE_FORMAT;
}

// Begin record, one record per drawing command, end record.
int Lines(ZriImportContext &c) {
  int result = SendBeginRecord(c, nullptr);
  char line[kLineRoom];
  Parsed parsed;
  for (long number = 1; result == ZRIR_DONE; ++number) {
    int n = ReadSourceLine(c.source, line, sizeof line);
    if (n < 0) {
      ZriReportFileError(c, __LINE__, ZRIE_READ, 0, ZRMSG_FAILURE);
      return ZRIE_READ;
    }
    if (n == 0) return number == 1 ? FormatError(c, __LINE__, 0) : SendEndRecord(c);
    std::string_view text(line, static_cast<size_t>(n));
    if (n == kLineRoom - 1 && line[n - 1] != '\n') return FormatError(c, __LINE__, number);
    if (number == 1) {
      if (!IsHeader(text)) return FormatError(c, __LINE__, number);
      continue;
    }
    if (!ParseLine(text, parsed)) return FormatError(c, __LINE__, number);
    result = Send(c, parsed);
    if (result == 0) return FormatError(c, __LINE__, number);
    UpdateProgress(c);
    if (result == ZRIR_DONE) result = PumpMessages(c);
  }
  return result;
}

int Import(ZriImportContext &c) {
  if (!OpenTextSource(c.source, "rb")) {
    ZriReportFileError(c, __LINE__, ZRIE_OPEN, 0, ZRMSG_FAILURE);
    return ZRIE_OPEN;
  }
  int result = Lines(c);
  CloseTextSource(c.source);
  return result;
}

}  // namespace
}  // namespace zritext

const ZriFilter kZriFilter = {
    .fieldsSize = sizeof(zritext::Fields),
    .importFile = nullptr,
    .importMemory = nullptr,
    .settings = zritext::Settings,
    .precheck = zritext::Precheck,
    .import = zritext::Import,
};

const FrameLibrary kFrameLibrary = {
    .component = 911,
    .componentClass = ZR_CLASS_GRAPHIMPORT,
    .kindWord = 0x020A,  // polylines, text and rectangles
    .versionText = "0.91",
    .table = &kZriTable,
    .attach = nullptr,
    .fillModuleInfo = nullptr,
    .initInstance = nullptr,
    .closeInstance = nullptr,
    .lastInstance = nullptr,
    .detach = nullptr,
};
