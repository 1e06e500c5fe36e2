// Saving an image by file type: the formats written by hand first, then
// those that a codec library codes. The file (and a companion file beside
// it) is written safely: a failed or cancelled save leaves an older file as
// it was, and a file and its companion are replaced together.

#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "encode.h"
#include "image.h"

using namespace accu;

namespace {

// Types with no public description or meaning, and the one whose sizes and
// coding are proprietary.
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

int EncodeByLibrary(int type, const Image &image, Output &out, Progress &progress) {
  switch (type) {
    case IMG_TYPE_TIF:
      return EncodeTiff(image, out, progress);
    case IMG_TYPE_GIF:
      return EncodeGif(image, out, progress);
    case IMG_TYPE_JPG:
      return EncodeJpeg(image, out, progress);
    case IMG_TYPE_XPM:
      return EncodeXpm(image, out, progress);
    case IMG_TYPE_CAL:
      return EncodeCals(image, out, progress);
    case IMG_TYPE_WMF:
      return EncodeWmf(image, out, progress);
    default:
      return IMG_ERR_UNSUPPORTED;
  }
}

// The target's name with its extension replaced (or one added).
std::string CompanionPath(const std::string &path, const std::string &extension) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return stem + "." + extension;
}

struct SafeFile {
  ZRSAFEFILE handle = 0;
  ~SafeFile() {
    if (handle) ZrSafeFileDiscard(handle);
  }
};

// The file that a commit to `path` replaces, as the safe writer finds it:
// the name found whatever its letter case, links followed (also to a file
// not made yet); empty when there is no file there yet.
std::string ReplacedFile(const char *path) {
  char target[PATH_MAX];
  struct stat st;
  if (ZrSafeFileTarget(path, target, sizeof target) == 0 || stat(target, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return target;
}

// A second name for the file that an image's commit replaces, taken
// before it, so that the image can be put back when its companion's commit
// fails after it: the two are replaced together or not at all.
class KeptImage {
 public:
  explicit KeptImage(const char *path) : path_(path), old_(ReplacedFile(path)) {
    if (old_.empty()) return;
    size_t slash = old_.rfind('/');
    std::string stem = old_.substr(0, slash + 1) + "." + old_.substr(slash + 1) + ".kept.";
    for (unsigned n = 0; n < 100 && kept_.empty(); ++n) {
      std::string name = stem + std::to_string(getpid()) + "." + std::to_string(n);
      if (link(old_.c_str(), name.c_str()) == 0)
        kept_ = name;
      else if (errno != EEXIST)
        break;
    }
  }
  ~KeptImage() {
    if (!kept_.empty()) unlink(kept_.c_str());
  }
  KeptImage(const KeptImage &) = delete;
  KeptImage &operator=(const KeptImage &) = delete;
  // After the image's commit: the older file back, or the new one gone when
  // there was none. Without a second name (a file system without links)
  // the new image stays.
  void PutBack() {
    if (!kept_.empty()) {
      if (rename(kept_.c_str(), old_.c_str()) == 0) kept_.clear();
    } else if (old_.empty()) {
      std::string made = ReplacedFile(path_);
      if (!made.empty()) unlink(made.c_str());
    }
  }

 private:
  const char *path_;
  std::string old_, kept_;
};

}  // namespace

ZR_EXPORT int WINAPI IMG_save_bitmap(int handle, const char *path, int type) {
  Image *image = FindImage(handle);
  if (image == nullptr) return IMG_ERR_HANDLE;
  if (path == nullptr || *path == '\0') return IMG_ERR_CREATE;
  if (type < 0 || type > IMG_TYPE_LAST || Refused(type)) return IMG_ERR_UNSUPPORTED;
  Progress progress(image->height);
  WriteOutput out;
  int status;
  try {
    status = WriteHandFormat(type, image->View(), out);
    if (status == kNotHandWritten) {
      status = EncodeByLibrary(type, *image, out.bytes, progress);
    } else if (status == 0) {
      // The hand-coded writers make the file at once; its rows are the steps.
      for (int y = 0; y < image->height; ++y)
        if (!progress.Step()) return IMG_ERR_CANCELLED;
    }
  } catch (const std::bad_alloc &) {
    return IMG_ERR_MEMORY;
  }
  if (status < 0) return status;
  if (status > 0) return IMG_ERR_UNKNOWN;

  SafeFile file, companion;
  file.handle = ZrSafeFileCreate(path);
  if (file.handle == 0) return IMG_ERR_CREATE;
  if (!out.companionExtension.empty()) {
    companion.handle = ZrSafeFileCreate(CompanionPath(path, out.companionExtension).c_str());
    if (companion.handle == 0) return IMG_ERR_CREATE;
    if (!ZrSafeFileWrite(companion.handle, out.companion.data(), out.companion.size())) return IMG_ERR_WRITE;
  }
  if (!ZrSafeFileWrite(file.handle, out.bytes.data(), out.bytes.size())) return IMG_ERR_WRITE;
  if (!out.tail.empty() && !ZrSafeFileWrite(file.handle, out.tail.data(), out.tail.size())) return IMG_ERR_WRITE;
  if (companion.handle == 0) {
    BOOL ok = ZrSafeFileCommit(file.handle);
    file.handle = 0;
    return ok ? 0 : IMG_ERR_WRITE;
  }
  // The image first, then its companion; when the companion fails the
  // image that was there comes back, so the pair on the disk is never half
  // old and half new.
  // One step for a signal that ends the process: it finds the older pair
  // and no second name, or the new pair.
  struct ExitSignalsHeld {
    ExitSignalsHeld() { ZrHoldExitSignals(); }
    ~ExitSignalsHeld() { ZrReleaseExitSignals(); }
  } held;
  KeptImage kept(path);
  BOOL ok = ZrSafeFileCommit(file.handle);
  file.handle = 0;
  if (!ok) return IMG_ERR_WRITE;
  ok = ZrSafeFileCommit(companion.handle);
  companion.handle = 0;
  if (!ok) {
    kept.PutBack();
    return IMG_ERR_WRITE;
  }
  return 0;
}
