// zrwcsv32, the comma-separated filter: its frame hooks and its rows. It
// has no settings and no dialog; WSIF_OPTIONS changes nothing.

#include "csvfields.h"
#include "frame/wsiframe.h"

namespace {

int CsvRows(WsiImportContext &context) {
  CsvFieldReader reader(context.stream);
  return SendRows(context, reader);
}

}  // namespace

const FrameLibrary kFrameLibrary = {
    ZR_COMP_CSVIMPORT, ZR_CLASS_DATAIMPORT, 3, "1.02", &kWsiTable, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const WsiFilter kWsiFilter = {WSIT_CSV, 0, nullptr, CsvRows};
