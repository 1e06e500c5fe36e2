// The options of a device context: its export's options string, then the
// profile of its instance.

#include <math.h>

#include "options/options.h"
#include "zroframe.h"

namespace {

OptionSource SourceOf(const ODC *odc) { return OptionSource{OdcInstance(odc), odc->options}; }

}  // namespace

int GetOutputOption(ODC *odc, const char *section, const char *key, const char *defaultValue, char *buffer, int size) {
  return GetOptionString(SourceOf(odc), section, key, defaultValue, buffer, size);
}

int GetOutputOptionById(ODC *odc, UINT sectionId, const char *key, char *buffer, int size) {
  return GetOptionById(SourceOf(odc), sectionId, key, buffer, size);
}

int GetOutputOptionInt(ODC *odc, UINT sectionId, UINT keyId, int defaultValue) {
  return GetOptionInt(SourceOf(odc), sectionId, keyId, defaultValue, Conversion::kDirect);
}

double GetOutputOptionDouble(ODC *odc, UINT sectionId, UINT keyId, double defaultValue) {
  return GetOptionDouble(SourceOf(odc), sectionId, keyId, defaultValue, Conversion::kDirect);
}

int HasOutputOptionById(ODC *odc, UINT keyId) { return HasOptionById(SourceOf(odc), keyId); }

bool ExportSizeMm(LONG resolution, LONG *millimetres) {
  if (resolution < 1) return false;
  double mm = trunc(2147483647.0 / resolution * 25.4000508 + 0.5);
  *millimetres = mm >= 2147483647.0 ? 0x7FFFFFFF : static_cast<LONG>(mm);
  return true;
}

bool FileOutputCaps(int index, LONG resolution, bool userStyles, bool textEntities, LONG *answer) {
  switch (index) {
    case ZROCAP_TECHNOLOGY:
      *answer = DT_METAFILE;
      return true;
    case ZROCAP_HORZSIZE:
    case ZROCAP_VERTSIZE:
      return ExportSizeMm(resolution, answer);
    case ZROCAP_HORZRES:
    case ZROCAP_VERTRES:
      *answer = 0x7FFFFFFF;
      return true;
    case ZROCAP_ASPECTX:
    case ZROCAP_ASPECTY:
      *answer = 100;
      return true;
    case ZROCAP_ASPECTXY:
      *answer = 141;
      return true;
    case ZROCAP_LOGPIXELSX:
    case ZROCAP_LOGPIXELSY:
      *answer = resolution;
      return true;
    case ZROCAP_USERSTYLES:
      *answer = userStyles ? 1 : 0;
      return true;
    case ZROCAP_TEXTENTITIES:
      *answer = textEntities ? 1 : 0;
      return true;
  }
  return false;
}
