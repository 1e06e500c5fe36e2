// The export file of the GDI processor, written at close from the memory
// metafile: a placeable metafile, or a clipboard file when the export
// format key is "CLP" (in any letter case).

#include <strings.h>

#include "gdiodc.h"
#include "rules.h"

namespace {

constexpr UINT kClipboardKeyId = 2001;

bool IsClipboardKey(const char *key) {
  char clp[16];
  if (LoadString(Frame().module, kClipboardKeyId, clp, sizeof clp) == 0) CopyBounded(clp, sizeof clp, "CLP");
  return strcasecmp(key, clp) == 0;
}

// Writes the header and the bits; the file is in place only when every
// write and the close worked.
bool WriteFile(GdiOdc *odc, const BYTE *bits, size_t size) {
  ODC *head = &odc->head;
  if (!OpenExportFile(head)) {
    ReportExportFileError(head, kGdiModule, __LINE__, ZROE_OPEN);
    return false;
  }
  bool ok;
  if (IsClipboardKey(head->descriptor.formatKey)) {
    BYTE header[gdirules::kClipboardSize];
    ok = gdirules::ClipboardHeader(odc->bounds, odc->resolution, size, header) &&
         WriteExportBytes(head, header, sizeof header);
  } else {
    BYTE header[gdirules::kPlaceableSize];
    gdirules::PlaceableHeader(odc->bounds, odc->resolution, header);
    ok = WriteExportBytes(head, header, sizeof header);
  }
  ok = ok && WriteExportBytes(head, bits, size);
  if (!ok) {
    DiscardExportFile(head);
  } else {
    ok = CloseExportFile(head) == 0;
  }
  if (!ok) ReportExportFileError(head, kGdiModule, __LINE__, ZROE_WRITE);
  return ok;
}

LONG_PTR Export(GdiOdc *odc) {
  RestoreDC(odc->dc, -1);
  HMETAFILE mf = CloseMetaFile(odc->dc);
  odc->dc = nullptr;
  if (mf == nullptr) {
    Report(odc, __LINE__, ZROE_CLOSEMETAFILE, ZRMSG_FAILURE);
    return 0;
  }
  if (odc->head.cancelled) {
    DeleteMetaFile(mf);
    return 1;
  }
  UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
  HGLOBAL block = size ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
  BYTE *bits = block ? static_cast<BYTE *>(GlobalLock(block)) : nullptr;
  bool got = bits && GetMetaFileBitsEx(mf, size, bits) == size;
  DeleteMetaFile(mf);
  LONG_PTR result = 0;
  if (!got)
    Report(odc, __LINE__, ZROE_CLOSEMETAFILE, ZRMSG_FAILURE);
  else
    result = WriteFile(odc, bits, size) ? 1 : 0;
  if (bits) GlobalUnlock(block);
  if (block) GlobalFree(block);
  return result;
}

}  // namespace

LONG_PTR CloseExport(GdiOdc *odc) {
  LONG_PTR result = Export(odc);
  EndExportUi(&odc->head);
  return result;
}
