// The filter's frame hooks: the import main that binds the symbol engine
// around the driver, the settings step with the pens and the options
// dialog, the pre-check and the import.

#include "vectrine.h"

namespace vct {
namespace {

int Settings(ZriImportContext &c) {
  ResetInterpreter(c);
  int result = ReadPens(c);
  if (result != ZRIR_DONE) return result;
  OptionSource options = ImportOptions(c);
  if (c.flags & ZRIF_OPTIONS) {
    INT_PTR shown = RunOptionsDialog(c);
    if (shown < 0) {
      ZriReport(c, __LINE__, ZRIE_RESOURCE, nullptr, ZRMSG_FAILURE);
      return ZRIE_RESOURCE;
    }
    if (shown == 0) return ZRIR_OPTIONSCANCELLED;
  }
  if (!GetOptionInt(options, kZriOptionsSectionId, kForgetKeyId, 0)) WritePens(c);
  return ZRIR_DONE;
}

int ImportMain(CallerInstance *instance, const ZRI_REQUEST *request, const BYTE *block, DWORD size) {
  int result;
  ZriImportContext *c = NewImportContext(instance, request, block, size, &result);
  if (c == nullptr) return result;
  BindEngine(*c);
  result = RunImportDriver(*c);
  Fields &f = FieldsOf(*c);
  if (f.infoDialog) DestroyWindow(f.infoDialog);
  UnbindEngine(*c);
  FreeImportContext(c);
  return result;
}

int ImportFile(CallerInstance *instance, const ZRI_REQUEST *request) {
  return ImportMain(instance, request, nullptr, 0);
}

int Attach(HINSTANCE module) { return RegisterPaletteClass(module) ? 1 : 0; }

}  // namespace
}  // namespace vct

const ZriFilter kZriFilter = {
    .fieldsSize = sizeof(vct::Fields),
    .importFile = vct::ImportFile,
    .importMemory = vct::ImportMain,
    .settings = vct::Settings,
    .precheck = vct::Precheck,
    .import = vct::RunImport,
};

const FrameLibrary kFrameLibrary = {
    .component = 115,
    .componentClass = 6,
    .kindWord = 0x000F,
    .versionText = "1.13",
    .table = &kZriTable,
    .attach = vct::Attach,
    .fillModuleInfo = nullptr,
    .initInstance = nullptr,
    .closeInstance = nullptr,
    .lastInstance = nullptr,
    .detach = nullptr,
};
