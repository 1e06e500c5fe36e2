// The Vectrine plot-file filter on any bytes, loaded by name as a host
// loads it: each input is imported from memory as the text variant and,
// behind the binary signature and header, as the binary variant. Every
// record must be sound and every import must end.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <string>

#include "held_modules.h"
#include "win/win.h"
#include "zri.h"

namespace {

int CALLBACK Quiet(MessageRecord *) { return 0; }

int WINAPI CheckRecord(const ZRI_RECORD *r, ULONG_PTR) {
  switch (r->head.type) {
    case ZRI_BEGIN:
    case ZRI_END:
      break;
    case ZRI_POLYLINE:
      if (r->polyline.pointCount < 2 || r->polyline.points == nullptr) abort();
      for (DWORD i = 0; i < 2 * r->polyline.pointCount; ++i)
        if (!std::isfinite(r->polyline.points[i])) abort();
      break;
    case ZRI_TEXT:
      if (!std::isfinite(r->text.x) || !std::isfinite(r->text.y) || !std::isfinite(r->text.height)) abort();
      if (memchr(r->text.faceName, '\0', sizeof r->text.faceName) == nullptr) abort();
      if (strlen(r->text.text) > 255) abort();
      break;
    default:
      abort();
  }
  return 1;
}

struct Filter {
  ZRI_TABLE table{};
  void *instance = nullptr;
  Filter() {
    // Its texts open the typeface manager.
    HoldModules({ZR_FUZZ_HELD_TYPE_MODULES});
    table = BindModule<ZRI_TABLE>(ZR_BIN_DIR "/ZRIVCT32.DLL", "ZRI_INFO", ZRI_VERSION);
    table.recordSink = CheckRecord;
    CallerInfo caller{1, 0, "Fuzz", "/dev/null", Quiet, nullptr};
    instance = table.createInstance(&caller);
    if (instance == nullptr) abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Filter filter;
  std::string text(reinterpret_cast<const char *>(data), size);
  std::string binary = "102758" + std::string(250, '\0') + text;
  ZRI_REQUEST request{ZRIF_PRECHECK | ZRIF_IMPORT, "fuzz.vct", &filter.table, 0, nullptr};
  for (const std::string *bytes : {&text, &binary})
    filter.table.importMemory(filter.instance, &request, bytes->data(), static_cast<DWORD>(bytes->size()));
  request.flags = ZRIF_IMPORT;
  filter.table.importMemory(filter.instance, &request, text.data(), static_cast<DWORD>(text.size()));
  return 0;
}
