// zribit32, the bitmap import filter: the import main that binds the image
// library around the driver and puts a memory block into a temporary file,
// the image-number settings, the pre-check and the import of one image as
// one bitmap record.

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "bitimport.h"
#include "gauge/gauge.h"
#include "status/status.h"

namespace bit {
namespace {

constexpr UINT kLibraryFailed = 14104;  // the loader has reported why

bool TiffLike(int type) {
  switch (type) {
    case 0:
    case 7:
    case 8:
    case 9:
    case 10:
    case 16:
    case 17:
      return true;
  }
  return false;
}

int Settings(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  f.fileType = f.lib.getFiletype(c.source.path);
  f.imageNumber = 1;
  UINT key = ImageNumberKey(f.fileType);
  if (key == 0) return ZRIR_DONE;
  OptionSource options = ImportOptions(c);
  // With "Defaults" only the options string can change the first image.
  if (!GetOptionInt(options, kZriOptionsSectionId, kDefaultsKeyId, 0) || HasOptionById(options, key))
    f.imageNumber = GetOptionInt(options, kZriOptionsSectionId, key, 1);
  if (f.imageNumber < 1) f.imageNumber = 1;
  if (c.flags & ZRIF_OPTIONS) {
    INT_PTR shown = RunOptionsDialog(c);
    if (shown < 0) {
      ZriReport(c, __LINE__, ZRIE_RESOURCE, nullptr, ZRMSG_FAILURE);
      return ZRIE_RESOURCE;
    }
    if (shown == 0) return ZRIR_OPTIONSCANCELLED;
  }
  if (!GetOptionInt(options, kZriOptionsSectionId, kForgetKeyId, 0)) {
    char text[16];
    snprintf(text, sizeof text, "%d", f.imageNumber);
    WriteProfileText(options.instance, kZriOptionsSectionId, key, text);
  }
  return ZRIR_DONE;
}

int Precheck(ZriImportContext &c) {
  int type = FieldsOf(c).fileType;
  return type >= 0 && type <= IMG_TYPE_LAST ? 1 : 0;
}

int WINAPI Progress(void *context, int total) {
  ZriImportContext *c = LiveImportContext(context);
  if (c == nullptr) return -1;
  Fields &f = FieldsOf(*c);
  ++f.calls;
  if (c->statusDialog && IsWindow(c->statusDialog))
    SendDlgItemMessage(c->statusDialog, kStatusGauge, kGaugeSetPosition,
                       static_cast<WPARAM>(ImageProgressPosition(f.calls, total)), 0);
  if (f.calls % 10 == 0 && PumpMessages(*c) != ZRIR_DONE) return -1;
  return c->cancel ? -1 : 0;
}

// One image of the open source as one bitmap record: the sink's result,
// 3 when cancelled, or the error reported.
int ReadImage(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  const ImageLibTable &lib = f.lib;
  f.calls = 0;
  lib.setStatusbar(&c, Progress, 1);
  int image = lib.decompressBitmapFd(c.source.file, 0, f.imageNumber - 1);
  lib.setStatusbar(nullptr, nullptr, 0);
  if (!InstanceAlive(c)) {
    if (image >= 0) lib.deleteBitmap(image);
    return ZRIR_BADINSTANCE;
  }
  if (image < 0) {
    if (c.cancel) return ZRIR_USERCANCEL;
    UINT id = ImageLibErrorMessage(image);
    ZriReportFileError(c, __LINE__, id, 0, ZRMSG_FAILURE);
    return static_cast<int>(id);
  }
  int width = 0, height = 0, bits = 0;
  HGLOBAL dib = lib.bitmapInfo(image, &width, &height, &bits);
  const BYTE *p = dib ? static_cast<const BYTE *>(GlobalLock(dib)) : nullptr;
  if (p == nullptr) {
    lib.deleteBitmap(image);
    ZriReport(c, __LINE__, ZRIE_GLOBALMEMORY, nullptr, ZRMSG_FAILURE);
    return ZRIE_GLOBALMEMORY;
  }
  int result;
  if (!DibFitsBlock(p, GlobalSize(dib))) {
    // The host never gets a bitmap whose rows lie outside its block.
    UINT id = ImageLibErrorMessage(IMG_ERR_BADFILE);
    ZriReportFileError(c, __LINE__, id, 0, ZRMSG_FAILURE);
    result = static_cast<int>(id);
  } else {
    LONG w, h;
    memcpy(&w, p + 4, 4);
    memcpy(&h, p + 8, 4);
    ZRI_RECORD record;
    memset(&record, 0, sizeof record);
    record.head.type = ZRI_BITMAP;
    record.bitmap.bitmap = p;
    // A pixel a unit, the picture's bottom left corner first and its top
    // right second, as every bitmap record has them; a top-down DIB has a
    // negative height and is seen the same way up.
    record.bitmap.x1 = 0;
    record.bitmap.y1 = 0;
    record.bitmap.x2 = w;
    record.bitmap.y2 = h < 0 ? -static_cast<double>(h) : h;
    record.bitmap.zero = 0;
    result = SendRecord(c, record);
  }
  GlobalUnlock(dib);
  lib.deleteBitmap(image);
  return result;
}

int Import(ZriImportContext &c) {
  if (!OpenSource(c.source, OF_READ)) return ZRIR_NOFILE;
  int result = SendBeginRecord(c, nullptr);
  if (result == ZRIR_DONE) result = ReadImage(c);
  if (result == ZRIR_DONE) result = SendEndRecord(c);
  CloseSource(c.source);
  return result;
}

// A file of the system's temporary folder, made exclusively and readable
// by its owner only, and listed among the platform's files in flight while
// it lives (a signal that ends the process removes it).
class Temporary {
 public:
  Temporary() = default;
  ~Temporary() { Remove(); }
  Temporary(const Temporary &) = delete;
  Temporary &operator=(const Temporary &) = delete;
  // The block written into a new file; false when it cannot be made or
  // written whole.
  bool Write(const BYTE *block, DWORD size);
  const std::string &path() const { return path_; }

 private:
  void Remove() {
    if (path_.empty()) return;
    unlink(path_.c_str());
    ZrPendingForget(entry_);
    path_.clear();
  }
  std::string path_;
  ZRPENDING entry_ = 0;
};

bool Temporary::Write(const BYTE *block, DWORD size) {
  const char *folder = getenv("TMPDIR");
  std::string path = std::string(folder && *folder == '/' ? folder : "/tmp") + "/ZRIXXXXXX";
  ZrHoldExitSignals();
  int fd = mkstemp(path.data());
  if (fd >= 0) {
    path_ = path;
    entry_ = ZrPendingAdd(path.c_str(), FALSE);
  }
  ZrReleaseExitSignals();
  if (fd < 0) return false;
  const BYTE *p = block;
  DWORD left = size;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<DWORD>(n);
  }
  if (close(fd) != 0 || left > 0) {
    Remove();
    return false;
  }
  return true;
}

int ImportMain(CallerInstance *instance, const ZRI_REQUEST *request, const BYTE *block, DWORD size) {
  Temporary temporary;
  if (block && !temporary.Write(block, size)) return ZRIR_NOFILE;
  int result;
  ZRI_REQUEST fileRequest = *request;
  if (block) fileRequest.path = temporary.path().c_str();
  ZriImportContext *c = NewImportContext(instance, &fileRequest, nullptr, 0, &result);
  if (c == nullptr) return result;
  Fields &f = FieldsOf(*c);
  f.temporary = block != nullptr;
  CallerInfo ci = {
      1, instance->callerValue, instance->appName, instance->profilePath, instance->callback, instance->owner};
  if (!LoadImageLibrary(Frame().module, &ci, &f.lib)) {
    result = kLibraryFailed;
  } else {
    result = RunImportDriver(*c);
    FreeImageLibrary();
  }
  FreeImportContext(c);
  return result;
}

int ImportFile(CallerInstance *instance, const ZRI_REQUEST *request) {
  return ImportMain(instance, request, nullptr, 0);
}

}  // namespace

UINT ImageNumberKey(int fileType) {
  if (TiffLike(fileType)) return kTifImageKeyId;
  if (fileType == IMG_TYPE_DCX) return kDcxImageKeyId;
  return 0;
}

bool DibFitsBlock(const BYTE *p, size_t size) {
  auto u32 = [&](size_t at) { return p[at] | (p[at + 1] << 8) | (p[at + 2] << 16) | (uint64_t(p[at + 3]) << 24); };
  if (size < 40) return false;
  uint64_t header = u32(0);
  if (header < 40 || header > size) return false;
  int64_t width = static_cast<int32_t>(u32(4)), height = static_cast<int32_t>(u32(8));
  unsigned planes = p[12] | (p[13] << 8), bits = p[14] | (p[15] << 8);
  uint64_t compression = u32(16), sizeImage = u32(20), used = u32(32);
  if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  uint64_t colours = used ? used : bits <= 8 ? (1u << bits) : 0;
  if (bits <= 8 && colours > (1u << bits)) return false;
  uint64_t masks = compression == 3 && header == 40 ? 12 : 0;
  uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
  uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  uint64_t bitsBytes;
  switch (compression) {
    case 0:
    case 3:
      bitsBytes = stride * rows;
      break;
    case 1:  // run lengths: the bytes the header names
    case 2:
      if (height < 0 || sizeImage == 0) return false;
      bitsBytes = sizeImage;
      break;
    default:
      return false;
  }
  return header + masks + colours * 4 + bitsBytes <= size;
}

}  // namespace bit

const ZriFilter kZriFilter = {
    .fieldsSize = sizeof(bit::Fields),
    .importFile = bit::ImportFile,
    .importMemory = bit::ImportMain,
    .settings = bit::Settings,
    .precheck = bit::Precheck,
    .import = bit::Import,
};

const FrameLibrary kFrameLibrary = {
    .component = ZR_COMP_BITMAPIMPORT,
    .componentClass = ZR_CLASS_GRAPHIMPORT,
    .kindWord = 0x0040,  // the bitmap record alone
    .versionText = "1.13",
    .table = &kZriTable,
    .attach = nullptr,
    .fillModuleInfo = nullptr,
    .initInstance = nullptr,
    .closeInstance = nullptr,
    .lastInstance = nullptr,
    .detach = nullptr,
};
