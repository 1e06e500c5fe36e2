// The text state: the face of the selected symbol set, from the symbol
// engine, or the fallback face "ZR " and the set's name.

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "vectrine.h"

namespace vct {
namespace {

// The typeface record and em size of the engine's face for `file`.
bool FromEngine(Fields &f, const char *file, TextState &t) {
  if (f.engineInstance == nullptr) return false;
  WORD face = f.engine.findTypeface(f.engineInstance, file);
  if (face == ZRT_NOMATCH) return false;
  DWORD bytes = f.engine.getTypefaces(f.engineInstance, nullptr);
  DWORD count = bytes / ZR_TYPEFACE_BYTES;
  if (face >= count) return false;
  std::vector<TypefaceRecord> faces(count);
  if (f.engine.getTypefaces(f.engineInstance, faces.data()) == 0) return false;
  const TypefaceRecord &r = faces[face];
  // The metrics fill a buffer of the size the engine asks for; a reply
  // shorter than the record is no metrics.
  DWORD size = f.engine.getFontMetrics(f.engineInstance, face, nullptr) & 0xFFFF;
  if (size < sizeof(FontMetrics)) return false;
  std::vector<BYTE> buffer(size);
  if (f.engine.getFontMetrics(f.engineInstance, face, buffer.data()) == 0) return false;
  FontMetrics metrics;
  memcpy(&metrics, buffer.data(), sizeof metrics);
  snprintf(t.face, sizeof t.face, "%.*s", static_cast<int>(sizeof r.name) - 1, r.name);
  t.style = r.style;
  t.pitchFamily = r.pitchFamily;
  t.widthFactor = static_cast<double>(r.aspect);
  t.em = metrics.emSize;
  return true;
}

}  // namespace

void SelectSymbolSet(ZriImportContext &c, const char *name) {
  Fields &f = FieldsOf(c);
  TextState t{};
  t.style = 0x104;
  t.pitchFamily = 0x22;
  t.widthFactor = 1.0;
  t.em = 21;
  t.alignment = ZRI_ALIGN_LEFT | ZRI_ALIGN_BASELINE;
  // The file part follows the last separator of either kind of path.
  const char *part = name;
  for (const char *s = name; *s; ++s)
    if (*s == '/' || *s == '\\' || *s == ':') part = s + 1;
  char file[kNameMax + 8];
  snprintf(file, sizeof file, "%.*s%s", kNameMax, part, strchr(part, '.') ? "" : ".SYM");
  if (!FromEngine(f, file, t)) {
    char *dot = strrchr(file, '.');
    if (dot) *dot = '\0';
    for (char *s = file; *s; ++s) *s = static_cast<char>(toupper(static_cast<unsigned char>(*s)));
    snprintf(t.face, sizeof t.face, "ZR %.76s", file);
  }
  f.text = t;
}

}  // namespace vct
