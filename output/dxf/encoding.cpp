// The file's encoding: groups of a code and a value, as two CR LF lines
// (ASCII) or as a code byte and the value's bytes (binary); the section
// structure around the entities; the page-to-drawing transform.
//
// Numbers are written in the C locale whatever the host's locale is, so
// the file reads the same everywhere.

#include <fcntl.h>
#include <locale.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "dxfodc.h"

int FormatC(char *buffer, size_t size, const char *format, ...) {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  locale_t old = c ? uselocale(c) : static_cast<locale_t>(0);
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, size, format, args);
  va_end(args);
  if (c) uselocale(old);
  return n;
}

namespace {

constexpr int kKeywordSize = 80;
// The sentinel that opens a binary file.
constexpr char kSentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ',  'B',  'i',  'n',
                                'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0x00};

bool Ascii(const DxfOdc *odc) { return (odc->flags & kDxfAscii) != 0; }

// The first failure is reported; the export is failed from then on.
int Failed(DxfOdc *odc, int line) {
  if (!odc->failed) {
    odc->failed = true;
    Report(odc, line, ZROE_WRITE, ZRMSG_FAILURE);
  }
  return 0;
}

int WriteBytes(DxfOdc *odc, const void *data, size_t count, int line) {
  if (odc->failed) return 0;
  if (!WriteExportBytes(&odc->head, data, count)) return Failed(odc, line);
  return 1;
}

// The code line of an ASCII group, or the code byte of a binary one.
int WriteCode(DxfOdc *odc, int code) {
  if (odc->failed) return 0;
  if (Ascii(odc)) {
    FormatC(odc->text, sizeof odc->text, "%3d", code);
    if (!WriteExportLine(&odc->head, odc->text)) return Failed(odc, __LINE__);
    return 1;
  }
  BYTE b = static_cast<BYTE>(code);
  return WriteBytes(odc, &b, 1, __LINE__);
}

int WriteValueLine(DxfOdc *odc, const char *text) {
  if (!WriteExportLine(&odc->head, text)) return Failed(odc, __LINE__);
  return 1;
}

}  // namespace

int WriteGroupString(DxfOdc *odc, int code, const char *text) {
  if (odc == nullptr || !WriteCode(odc, code)) return 0;
  if (Ascii(odc)) return WriteValueLine(odc, text);
  return WriteBytes(odc, text, strlen(text) + 1, __LINE__);
}

int WriteGroupReal(DxfOdc *odc, int code, double value) {
  if (odc == nullptr || odc->failed) return 0;
  // A number that is not finite has no DXF form.
  if (!isfinite(value)) {
    Report(odc, __LINE__, ZROE_CONVERSION, ZRMSG_FAILURE);
    return 0;
  }
  if (!WriteCode(odc, code)) return 0;
  if (Ascii(odc)) {
    FormatC(odc->text, sizeof odc->text, "%lf", value);
    return WriteValueLine(odc, odc->text);
  }
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  BYTE b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<BYTE>(bits >> (8 * i));
  return WriteBytes(odc, b, sizeof b, __LINE__);
}

int WriteGroupInt(DxfOdc *odc, int code, int value) {
  if (odc == nullptr || !WriteCode(odc, code)) return 0;
  if (Ascii(odc)) {
    FormatC(odc->text, sizeof odc->text, "%d", value);
    return WriteValueLine(odc, odc->text);
  }
  // Binary integers are 16 bits.
  auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
  BYTE b[2] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
  return WriteBytes(odc, b, sizeof b, __LINE__);
}

int WriteGroupKeyword(DxfOdc *&odc, int code, UINT keyword) {
  if (odc == nullptr || odc->failed) return 0;
  char text[kKeywordSize];
  if (LoadString(Frame().module, keyword, text, sizeof text) == 0) {
    Report(odc, __LINE__, ZROE_RESOURCE, ZRMSG_FAILURE);
    return 0;
  }
  if (!WriteGroupString(odc, code, text)) return 0;
  if (odc->closing) {
    ExportStatusTick(&odc->head);
    return 1;
  }
  // The host may destroy the device context while its messages run.
  HODC handle = odc->head.handle;
  odc = reinterpret_cast<DxfOdc *>(ExportStep(handle));
  return odc ? 1 : 0;
}

bool StartDxfFile(DxfOdc *odc) {
  ODC *head = &odc->head;
  if (Ascii(odc) ? !OpenExportStream(head, "wt") : !OpenExportFile(head)) {
    ReportFileError(OdcInstance(head), kDxfModule, __LINE__, ZROE_OPEN, head->fileName, 0, ZRMSG_FAILURE);
    return false;
  }
  DxfOdc *p = odc;
  bool ok = Ascii(odc) || WriteBytes(odc, kSentinel, sizeof kSentinel, __LINE__);
  ok = ok && WriteGroupKeyword(p, 0, kKwSection) && WriteGroupKeyword(p, 2, kKwHeader) &&
       WriteGroupKeyword(p, 0, kKwEndsec);
  ok = ok && WriteGroupKeyword(p, 0, kKwSection) && WriteGroupKeyword(p, 2, kKwTables) &&
       WriteGroupKeyword(p, 0, kKwTable) && WriteGroupKeyword(p, 2, kKwLtype) &&
       WriteGroupInt(p, 70, odc->userStyles + 5) && WriteLineTypes(p) && WriteGroupKeyword(p, 0, kKwEndtab) &&
       WriteGroupKeyword(p, 0, kKwEndsec);
  ok = ok && WriteGroupKeyword(p, 0, kKwSection) && WriteGroupKeyword(p, 2, kKwEntities);
  // During creation the host holds no key yet: the record cannot go.
  if (!ok) DiscardExportFile(head);
  return ok;
}

bool FinishDxfFile(DxfOdc *odc) {
  ODC *head = &odc->head;
  odc->closing = true;
  DxfOdc *p = odc;
  if (head->cancelled) {
    DiscardExportFile(head);
    return true;
  }
  bool ok = !odc->failed && WriteGroupKeyword(p, 0, kKwEndsec) && WriteGroupKeyword(p, 0, kKwEof);
  if (!ok) {
    DiscardExportFile(head);
    return false;
  }
  int closed = Ascii(odc) ? CloseExportStream(head) : CloseExportFile(head);
  if (closed != 0) return Failed(odc, __LINE__) != 0;
  return true;
}

void ToDrawing(const DxfOdc *odc, double x, double y, float out[2]) {
  const float in[2] = {static_cast<float>(x), static_cast<float>(y)};
  odc->ima->matrixTransform(odc->matrix, in, out, 1, 9);
}

float *TransformToDrawing(DxfOdc *odc, const POINT *points, int count) {
  size_t bytes = static_cast<size_t>(count) * 2 * sizeof(float);
  auto *out = bytes <= 0xFFFFFFFFu ? static_cast<float *>(FrameAlloc(static_cast<DWORD>(bytes ? bytes : 1))) : nullptr;
  if (out == nullptr) {
    Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
    return nullptr;
  }
  if (count > 0) odc->ima->matrixTransform(odc->matrix, points, out, count, 8);
  return out;
}
