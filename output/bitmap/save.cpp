// Closing an export: the native bitmap device context closed, the bitmap
// saved through the image library in the format of the export's format
// key after the colour reduction the format needs, with the status dialog
// and its progress, into a new file that replaces the old one only when
// the save is complete.

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bitodc.h"
#include "gauge/gauge.h"
#include "win/writecause.h"

namespace {

// The save in progress (one at a time: the library's binding allows one).
struct SaveContext {
  ODC head;  // a copy of the record's: its own key, status dialog and cancelled flag
  LONG count;
};
SaveContext *gSaving = nullptr;

struct KeyType {
  const char *key;
  int type;
};
constexpr KeyType kKeyTypes[] = {
    {"TIF", 0},  {"BMP", 1},  {"PCX", 2},  {"TGA", 3},  {"GIF", 4},  {"WPG", 5},  {"WMF", 6},  {"DCX", 11},
    {"JPG", 13}, {"EPS", 14}, {"PCT", 15}, {"CAL", 18}, {"LV", 19},  {"XBM", 20}, {"MAC", 21}, {"GX2", 22},
    {"KFX", 23}, {"ICA", 24}, {"ICO", 25}, {"IFF", 26}, {"CLP", 27}, {"IMG", 28}, {"301", 29}, {"MSP", 30},
    {"CUT", 31}, {"ATT", 34}, {"XPM", 35}, {"XWD", 36}, {"RAS", 37}, {"TXT", 38}, {"PCD", 39}, {"PSD", 41},
};

int WINAPI Progress(void *context, int total) {
  auto *save = static_cast<SaveContext *>(context);
  if (save == nullptr || save != gSaving) return -1;
  ++save->count;
  int position = ImageProgressPosition(save->count, total);
  if (save->count % 10 == 0 && !PumpExportMessages(save->head.handle)) return -1;
  if (save->head.statusWindow && IsWindow(save->head.statusWindow))
    SendDlgItemMessage(save->head.statusWindow, kZroStatusGauge, kGaugeSetPosition, static_cast<WPARAM>(position), 0);
  return save->head.cancelled ? -1 : 0;
}

// The image saved into a private folder made beside the target, under
// the target's own name, so that the library names a companion file (the
// palette of a CUT file) after it; only a complete save moves what it made
// there beside the target, all of it or none, so a failed or cancelled save
// leaves the target and its companions as they were. 0, the library's error
// code, or 1 after a report of our own.
int WriteImage(BitmapExport *record, int image, int type) {
  const char *fileName = record->head.fileName;
  std::string target = ExportTargetPath(fileName);
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string work = folder + "/.zrobit.XXXXXX";
  struct stat before;
  bool existed = stat(target.c_str(), &before) == 0;
  bool loop = !existed && errno == ELOOP;  // renamed over, a link of the loop would become the file
  SetExportFileCause("");
  if (loop || (existed && !S_ISREG(before.st_mode))) {
    SetExportFileCause(loop                      ? strerror(ELOOP)
                       : S_ISDIR(before.st_mode) ? "it is a folder"
                                                 : "it is not a regular file");
    ReportExportFileError(&record->head, kBitModule, __LINE__, ZROE_OPEN);
    return 1;
  }
  // The folder is listed among the platform's files in flight, so that a
  // signal that ends the process takes it away with what it holds.
  ZrHoldExitSignals();
  bool folderMade = mkdtemp(work.data()) != nullptr;
  int error = errno;
  ZRPENDING scratch = folderMade ? ZrPendingAdd(work.c_str(), TRUE) : 0;
  ZrReleaseExitSignals();
  if (!folderMade) {
    SetExportFileCause(strerror(error));
    ReportExportFileError(&record->head, kBitModule, __LINE__, ZROE_OPEN);
    return 1;
  }
  int code = record->lib.saveBitmap(image, (work + "/" + name).c_str(), type);
  if (code > 0) code = IMG_ERR_UNKNOWN;
  // The library writes through the platform's safe writer, which says why
  // a write failed.
  if (code < 0) SetExportFileCause(ZrSafeFileError());
  std::vector<std::string> made;
  if (DIR *d = opendir(work.c_str())) {
    while (dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) made.push_back(e->d_name);
    closedir(d);
  }
  // The moves and their undoing are one step for a signal: it sees the
  // files all in the folder, or all beside the target with no second name
  // of an older file left in the folder.
  ZrHoldExitSignals();
  // The target first, then its companions. A name that a move replaces
  // gets a second name first, so that when a later move fails the files
  // moved are put back as they were (or removed where there was none).
  std::stable_partition(made.begin(), made.end(), [&](const std::string &m) { return m == name; });
  struct Moved {
    std::string to, kept;  // kept: the older file's second name, or empty
    bool existed;
  };
  std::vector<Moved> moved;
  bool complete = code == 0;
  for (const std::string &m : made) {
    std::string from = work + "/" + m, to = folder + "/" + m;
    if (complete) {
      struct stat old;
      Moved move{to, "", lstat(to.c_str(), &old) == 0};
      if (move.existed && S_ISREG(old.st_mode)) {
        std::string kept = work + "/.kept." + m;
        if (link(to.c_str(), kept.c_str()) == 0) move.kept = kept;
      }
      if (rename(from.c_str(), to.c_str()) == 0) {
        if (m == name && existed) chmod(to.c_str(), before.st_mode & 07777);
        moved.push_back(move);
        continue;
      }
      SetExportFileCause(strerror(errno));
      if (!move.kept.empty()) unlink(move.kept.c_str());
      complete = false;
    }
    unlink(from.c_str());
  }
  for (const Moved &m : moved) {
    if (complete) {
      if (!m.kept.empty()) unlink(m.kept.c_str());
    } else if (!m.kept.empty()) {
      if (rename(m.kept.c_str(), m.to.c_str()) != 0) unlink(m.kept.c_str());
    } else if (!m.existed) {
      unlink(m.to.c_str());
    }
  }
  rmdir(work.c_str());
  ZrPendingForget(scratch);
  ZrReleaseExitSignals();
  if (code == 0 && !complete) {
    ReportExportFileError(&record->head, kBitModule, __LINE__, ZROE_WRITE);
    return 1;
  }
  return code;
}

}  // namespace

int TypeOfFormatKey(const char *key) {
  if (key)
    for (const KeyType &k : kKeyTypes)
      if (strcasecmp(key, k.key) == 0) return k.type;
  return IMG_TYPE_BMP;
}

ImgImageProc ReductionFor(const ImageLibTable &lib, int type, int bits) {
  switch (type) {
    case 3:
    case 13:
      return bits < 8 ? lib.promote8 : nullptr;
    case 4:
    case 22:
      return bits > 8 ? lib.popularityColor : bits == 4 ? lib.promote8 : nullptr;
    case 5:
      return bits > 8 ? lib.popularityColor : nullptr;
    case 18:
    case 19:
    case 20:
    case 21:
    case 23:
    case 24:
    case 29:
    case 30:
    case 38:
      return bits > 1 ? lib.halftoneMono : nullptr;
    case 25:
    case 28:
      return bits > 4 ? lib.diffusionColor : nullptr;
    case 31:
      return bits > 8 ? lib.popularityColor : bits < 8 ? lib.promote8 : nullptr;
    case 37:
    case 41:
      return bits == 4 ? lib.promote8 : nullptr;
    case 39:
      return bits < 24 ? lib.promote24 : nullptr;
  }
  return nullptr;
}

int SaveBitmapFile(BitmapExport *record) {
  SetExportFileCause("");
  CallerInstance *instance = OdcInstance(&record->head);
  CallerInfo ci = {1, 0, "", "", nullptr, nullptr};
  if (instance)
    ci = CallerInfo{
        1, instance->callerValue, instance->appName, instance->profilePath, instance->callback, instance->owner};
  if (!LoadImageLibrary(Frame().module, &ci, &record->lib)) return 0;
  const ImageLibTable &lib = record->lib;

  SaveContext save;
  memset(&save, 0, sizeof save);
  save.head = record->head;
  save.head.handle = nullptr;
  save.head.statusWindow = nullptr;
  save.head.savedCursor = nullptr;
  save.head.cancelled = 0;
  save.head.cancelHook = nullptr;  // the record's hook is called once the save has stopped
  save.head.fileHandle = -1;
  save.head.textStream = nullptr;
  if (RegisterOdc(&save.head) == nullptr) {
    ReportOdc(&record->head, kBitModule, __LINE__, ZROE_LOCALMEMORY, ZRMSG_FAILURE);
    FreeImageLibrary();
    return 0;
  }
  gSaving = &save;
  DWORD flags = record->head.exportFlags;
  if (flags & ZROX_STATUS) {
    if (record->head.savedCursor) {
      SetCursor(record->head.savedCursor);
      record->head.savedCursor = nullptr;
    }
    if (!ShowExportStatus(&save.head)) ReportOdc(&record->head, kBitModule, __LINE__, ZROE_STATUSDIALOG, ZRMSG_WARNING);
  }
  HWND owner = record->head.owner;
  if ((flags & ZROX_DISABLEOWNER) && owner) EnableWindow(owner, FALSE);
  lib.setStatusbar(&save, Progress, 1);

  int result = 0, code;
  int image = lib.createHandleDdb(record->bitmap, record->palette);
  if (image < 0) {
    code = image;
  } else {
    int width = 0, height = 0, bits = 0;
    lib.bitmapInfo(image, &width, &height, &bits);
    int type = TypeOfFormatKey(record->head.descriptor.formatKey);
    ImgImageProc reduce = ReductionFor(lib, type, bits);
    code = reduce ? reduce(image) : 0;
    if (code >= 0) code = WriteImage(record, image, type);
    if (code == 0) result = 1;
  }
  if (code < 0) {
    if (save.head.cancelled) {
      record->head.cancelled = 1;
      if (record->head.cancelHook) record->head.cancelHook(record->head.handle, 1);
    } else if (*ExportFileCause() != '\0') {  // a write that failed, and why
      ReportExportFileError(&record->head, kBitModule, __LINE__, ImageLibErrorMessage(code));
    } else {
      ReportOdc(&record->head, kBitModule, __LINE__, ImageLibErrorMessage(code), ZRMSG_FAILURE);
    }
  }

  lib.setStatusbar(nullptr, nullptr, 0);
  if ((flags & ZROX_DISABLEOWNER) && owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (save.head.statusWindow && IsWindow(save.head.statusWindow)) DestroyWindow(save.head.statusWindow);
  if (image >= 0) lib.deleteBitmap(image);
  gSaving = nullptr;
  UnregisterOdc(&save.head);
  FreeImageLibrary();
  memset(&record->lib, 0, sizeof record->lib);
  return result;
}

LONG_PTR WINAPI CloseBitmapExport(HODC odc) {
  BitmapExport *record = TakeExport(odc);
  if (record == nullptr) return 0;
  SelectObject(record->dc, record->previousBitmap);
  LONG_PTR drawn = record->nativeClose(record->bitmapOdc);
  record->bitmapOdc = nullptr;
  record->dc = nullptr;
  // A failed or cancelled save leaves the file that was there.
  int saved = SaveBitmapFile(record);
  if (record->palette) DeleteObject(record->palette);
  DeleteObject(record->bitmap);
  ReleaseNative(record);
  if (record->head.savedCursor) SetCursor(record->head.savedCursor);
  FreeExport(record);
  return drawn && saved ? 1 : 0;
}
