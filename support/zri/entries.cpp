// The two import entries of a graphics import filter (slots 3 and 4).

#include "zri/zriframe.h"

namespace {

int BadParameter(CallerInstance *instance, int line) {
  ReportToCaller(instance, kFrameKind.reportModule, line, ZRIE_BADPARAMETER, nullptr, ZRMSG_FAILURE);
  return ZRIE_BADPARAMETER;
}

}  // namespace

int WINAPI ZRIImportFile(void *handle, const ZRI_REQUEST *request) {
  if (!CheckInstance(handle)) return ZRIR_BADINSTANCE;
  auto *instance = InstanceOf(handle);
  if (request == nullptr || request->path == nullptr) return BadParameter(instance, __LINE__);
  // Only whether the file opens; the import opens it again as it needs.
  HFILE file = _lopen(request->path, OF_READ);
  if (file == HFILE_ERROR) return ZRIR_NOFILE;
  _lclose(file);
  if (kZriFilter.importFile) return kZriFilter.importFile(instance, request);
  return RunImportMain(instance, request, nullptr, 0);
}

int WINAPI ZRIImportMemory(void *handle, const ZRI_REQUEST *request, const void *block, DWORD size) {
  if (!CheckInstance(handle)) return ZRIR_BADINSTANCE;
  auto *instance = InstanceOf(handle);
  if (request == nullptr || (block == nullptr && request->path == nullptr)) return BadParameter(instance, __LINE__);
  auto *bytes = static_cast<const BYTE *>(block);
  if (kZriFilter.importMemory) return kZriFilter.importMemory(instance, request, bytes, size);
  return RunImportMain(instance, request, bytes, size);
}
