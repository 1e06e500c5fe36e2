/*
 * Picks the encoder for a type code and runs it, so that callers see an error code and an empty
 * output on failure. The refused types are ruled out first, then the encoder is looked up, and
 * only then is the image checked; a type that cannot be written is therefore reported as such even
 * if the image is bad too.
 */
#include <new>

#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

using Writer = int (*)(const RasterView &, WriteOutput &);

Writer HandWriter(int type) {
  switch (type) {
    case IMG_TYPE_BMP:
      return WriteBmp;
    case IMG_TYPE_PCX:
      return WritePcx;
    case IMG_TYPE_DCX:
      return WriteDcx;
    case IMG_TYPE_TGA:
      return WriteTga;
    case IMG_TYPE_XBM:
      return WriteXbm;
    case IMG_TYPE_XWD:
      return WriteXwd;
    case IMG_TYPE_RAS:
      return WriteSunRaster;
    case IMG_TYPE_PCT:
      return WritePict;
    case IMG_TYPE_WPG:
      return WriteWpg;
    case IMG_TYPE_ICO:
      return WriteIco;
    case IMG_TYPE_MAC:
      return WriteMacPaint;
    case IMG_TYPE_CUT:
      return WriteCut;
    case IMG_TYPE_EPS:
      return WriteEps;
    case IMG_TYPE_PSD:
      return WritePsd;
    case IMG_TYPE_MSP:
      return WriteMsp;
    case IMG_TYPE_IFF:
      return WriteIlbm;
    case IMG_TYPE_IMG:
      return WriteGemImg;
    case IMG_TYPE_CLP:
      return WriteClipboard;
    default:
      return nullptr;
  }
}

// Types this library knows by name but does not write: no public
// description of the format, or (PCD) fixed picture sizes and a
// proprietary coding.
bool Refused(int type) {
  switch (type) {
    case IMG_TYPE_LV:
    case IMG_TYPE_GX2:
    case IMG_TYPE_KFX:
    case IMG_TYPE_ICA:
    case IMG_TYPE_301:
    case IMG_TYPE_ATT:
    case IMG_TYPE_TXT:
    case IMG_TYPE_PCD:
      return true;
    default:
      return false;
  }
}

}  // namespace

int WriteHandFormat(int type, const RasterView &image, WriteOutput &out) {
  // Writers append to the bytes, and some patch fixed offsets from the start (the ILBM length at
  // 4, the PICT size at 512), so old content would corrupt the result.
  out = WriteOutput{};
  if (Refused(type)) return IMG_ERR_UNSUPPORTED;
  Writer writer = HandWriter(type);
  if (writer == nullptr) return kNotHandWritten;
  if (int e = CheckView(image)) return e;
  int result;
  try {
    // Only a failed allocation becomes an error code; another exception would leave here with the
    // output partly filled.
    result = writer(image, out);
  } catch (const std::bad_alloc &) {
    result = IMG_ERR_MEMORY;
  }
  // A refused image leaves nothing half written behind.
  if (result != 0) out = WriteOutput{};
  return result;
}

}  // namespace accu
