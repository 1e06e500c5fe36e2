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

#include <algorithm>
#include <charconv>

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

// The sentinel that opens a binary file.
constexpr char kSentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ',  'B',  'i',  'n',
                                'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0x00};

bool Ascii(const DxfOdc *odc) { return (odc->flags & kDxfAscii) != 0; }

// The first failure is reported; the export is failed from then on.
int Failed(DxfOdc *odc, int line) {
  if (!odc->failed) {
    odc->failed = true;
    ReportExportFileError(&odc->head, kDxfModule, line, ZROE_WRITE);
  }
  return 0;
}

// Groups are written in blocks: the first failed one fails the export.
// An ASCII block is whole lines; the stream's line writer adds the last
// line end.
int Flush(DxfOdc *odc, int line) {
  if (odc->failed) return 0;
  size_t n = odc->outUsed;
  odc->outUsed = 0;
  if (n == 0) return 1;
  bool ok;
  if (Ascii(odc)) {
    odc->out[n - 2] = '\0';
    ok = WriteExportLine(&odc->head, reinterpret_cast<const char *>(odc->out));
  } else {
    ok = WriteExportBytes(&odc->head, odc->out, n);
  }
  if (!ok) return Failed(odc, line);
  return 1;
}

int WriteBytes(DxfOdc *odc, const void *data, size_t count, int line) {
  if (odc->failed) return 0;
  if (count <= kDxfBlock - odc->outUsed) {
    memcpy(odc->out + odc->outUsed, data, count);
    odc->outUsed += count;
    return 1;
  }
  const BYTE *p = static_cast<const BYTE *>(data);
  while (count > 0) {
    if (odc->outUsed == kDxfBlock && !Flush(odc, line)) return 0;
    size_t n = std::min(count, kDxfBlock - odc->outUsed);
    memcpy(odc->out + odc->outUsed, p, n);
    odc->outUsed += n;
    p += n;
    count -= n;
  }
  return 1;
}

// An ASCII group: the code right-aligned in three columns and the value,
// each ended by CR LF.
int WriteAsciiGroup(DxfOdc *odc, int code, const char *value, size_t length) {
  if (odc->failed) return 0;
  if (code < 0 || code > 999 || length > kDxfBlock - 7) return Failed(odc, __LINE__);
  // A block holds whole groups.
  if (odc->outUsed + 5 + length + 2 > kDxfBlock && !Flush(odc, __LINE__)) return 0;
  BYTE *p = odc->out + odc->outUsed;
  p[0] = code >= 100 ? static_cast<BYTE>('0' + code / 100) : ' ';
  p[1] = code >= 10 ? static_cast<BYTE>('0' + code / 10 % 10) : ' ';
  p[2] = static_cast<BYTE>('0' + code % 10);
  p[3] = '\r';
  p[4] = '\n';
  memcpy(p + 5, value, length);
  p[5 + length] = '\r';
  p[6 + length] = '\n';
  odc->outUsed += length + 7;
  return 1;
}

// The code byte of a binary group.
int WriteCode(DxfOdc *odc, int code) {
  BYTE b = static_cast<BYTE>(code);
  return WriteBytes(odc, &b, 1, __LINE__);
}

}  // namespace

int WriteGroupString(DxfOdc *odc, int code, const char *text) {
  if (odc == nullptr || odc->failed) return 0;
  size_t n = strlen(text);
  if (Ascii(odc)) return WriteAsciiGroup(odc, code, text, n);
  return WriteCode(odc, code) && WriteBytes(odc, text, n + 1, __LINE__);
}

int WriteGroupReal(DxfOdc *odc, int code, double value) {
  if (odc == nullptr || odc->failed) return 0;
  // A number that is not finite has no DXF form.
  if (!isfinite(value)) {
    Report(odc, __LINE__, ZROE_CONVERSION, ZRMSG_FAILURE);
    return 0;
  }
  if (Ascii(odc)) {
    // "%lf": six decimals, and in the C locale whatever the host's is.
    auto r = std::to_chars(odc->text, odc->text + sizeof odc->text, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return Failed(odc, __LINE__);
    return WriteAsciiGroup(odc, code, odc->text, static_cast<size_t>(r.ptr - odc->text));
  }
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  BYTE b[9] = {static_cast<BYTE>(code)};
  for (int i = 0; i < 8; ++i) b[1 + i] = static_cast<BYTE>(bits >> (8 * i));
  return WriteBytes(odc, b, sizeof b, __LINE__);
}

int WriteGroupInt(DxfOdc *odc, int code, int value) {
  if (odc == nullptr || odc->failed) return 0;
  if (Ascii(odc)) {
    auto r = std::to_chars(odc->text, odc->text + sizeof odc->text, value);
    return WriteAsciiGroup(odc, code, odc->text, static_cast<size_t>(r.ptr - odc->text));
  }
  // Binary integers are 16 bits.
  auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
  BYTE b[3] = {static_cast<BYTE>(code), static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
  return WriteBytes(odc, b, sizeof b, __LINE__);
}

const char *Keyword(DxfOdc *odc, UINT id) {
  if (id < kKwEof || id > kKwText) return nullptr;
  char *text = odc->keywords[id - kKwEof];
  if (text[0] == '\0' && LoadString(Frame().module, id, text, sizeof odc->keywords[0]) == 0) {
    Report(odc, __LINE__, ZROE_RESOURCE, ZRMSG_FAILURE);
    return nullptr;
  }
  return text;
}

int WriteGroupKeyword(DxfOdc *&odc, int code, UINT keyword) {
  if (odc == nullptr || odc->failed) return 0;
  const char *text = Keyword(odc, keyword);
  if (text == nullptr) return 0;
  // The host's messages run where the file is whole up to here, so that a
  // host that destroys the device context meanwhile leaves a file whose
  // close can end it: between entities and before a vertex.
  bool boundary = odc->entity == kNoEntity || (odc->entity == kPolylineEntity && keyword == kKwVertex);
  if (boundary && !odc->noPump) {
    HODC handle = odc->head.handle;
    odc = reinterpret_cast<DxfOdc *>(ExportStep(handle));
    if (odc == nullptr) return 0;
  } else {
    ExportStatusTick(&odc->head);
  }
  return WriteGroupString(odc, code, text);
}

bool StartDxfFile(DxfOdc *odc) {
  ODC *head = &odc->head;
  if (Ascii(odc) ? !OpenExportStream(head, "wt") : !OpenExportFile(head)) {
    ReportExportFileError(head, kDxfModule, __LINE__, ZROE_OPEN);
    return false;
  }
  // The record must outlive its creation: no messages run meanwhile.
  odc->noPump = true;
  DxfOdc *p = odc;
  bool ok = Ascii(odc) || WriteBytes(odc, kSentinel, sizeof kSentinel, __LINE__);
  ok = ok && WriteGroupKeyword(p, 0, kKwSection) && WriteGroupKeyword(p, 2, kKwHeader) &&
       WriteGroupKeyword(p, 0, kKwEndsec);
  ok = ok && WriteGroupKeyword(p, 0, kKwSection) && WriteGroupKeyword(p, 2, kKwTables) &&
       WriteGroupKeyword(p, 0, kKwTable) && WriteGroupKeyword(p, 2, kKwLtype) &&
       WriteGroupInt(p, 70, odc->userStyles + 5) && WriteLineTypes(p) && WriteGroupKeyword(p, 0, kKwEndtab) &&
       WriteGroupKeyword(p, 0, kKwEndsec);
  ok = ok && WriteGroupKeyword(p, 0, kKwSection) && WriteGroupKeyword(p, 2, kKwEntities) && Flush(odc, __LINE__);
  odc->noPump = false;
  if (!ok) DiscardExportFile(head);
  return ok;
}

bool FinishDxfFile(DxfOdc *odc) {
  ODC *head = &odc->head;
  odc->noPump = true;
  DxfOdc *p = odc;
  if (head->cancelled) {
    DiscardExportFile(head);
    return true;
  }
  // A POLYLINE that the host ended by destroying the device context while
  // it pumped ends with the vertices it has.
  if (odc->entity == kPolylineEntity) {
    odc->entity = kNoEntity;
    WriteGroupKeyword(p, 0, kKwSeqend);
  }
  odc->entity = kNoEntity;
  bool ok =
      !odc->failed && WriteGroupKeyword(p, 0, kKwEndsec) && WriteGroupKeyword(p, 0, kKwEof) && Flush(odc, __LINE__);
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
