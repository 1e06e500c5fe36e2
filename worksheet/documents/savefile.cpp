// Saving documents into data files.

#include "documents/savefile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "commands/dialogs.h"
#include "commands/progress.h"
#include "context.h"
#include "documents/documents.h"
#include "documents/sheetwrite.h"
#include "entries.h"
#include "hostmsg.h"
#include "report.h"
#include "tables.h"
#include "textcopy.h"
#include "win/comdlg.h"
#include "win/writecause.h"

namespace {

const char kModule[] = "wksfileo";
const char kDialogModule[] = "wksfidlg";
const char kOptionsProperty[] = "pSaveOptions";
constexpr UINT kSaveAsCommand = 10125;
constexpr int kBackupCheck = 104, kCommaRadio = 127, kSpaceRadio = 128, kQuoteCheck = 129, kOptionsGroup = 130;
constexpr int kNameEdit = 1152, kTypeList = 1136;
int gFailBackups = 0;

// The writers' bytes into a safely written file.
class SafeFileSink : public ByteSink {
 public:
  explicit SafeFileSink(ZRSAFEFILE file) : file_(file) {}
  bool Put(const char *bytes, size_t size) override { return ZrSafeFileWrite(file_, bytes, size) != FALSE; }

 private:
  ZRSAFEFILE file_;
};

DWORD ProfileType(const WksDoc *doc) {
  UINT value = doc->instance ? GetPrivateProfileInt("Worksheet", "DataFileType", kTypeAscii, doc->instance->profilePath)
                             : kTypeAscii;
  return value == kTypeSylk ? kTypeSylk : kTypeAscii;
}

DWORD SaveType(const WksDoc *doc) {
  switch (doc->fileType) {
    case 'A':
    case 'E':
      return kTypeAscii;
    case 'B':
      return kTypeSylk;
    default:
      return ProfileType(doc);
  }
}

const char *DefaultExtension(DWORD type) { return type == kTypeSylk ? ".slk" : ".dat"; }

std::string NameOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The existing file a path names (whatever its letter case), or "".
std::string Existing(const std::string &path) {
  char found[4096];
  if (ZrResolvePath(path.c_str(), found, sizeof found, FALSE) == 0) return "";
  struct stat st;
  if (stat(found, &st) != 0) return "";
  return found;
}

bool IsRegular(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The save's own calls of the system, each with its seam for the tests:
// a call that the seam fails answers -1 with errno set, as a failing disk's
// would.
struct CallSeam {
  int calls = 0;  // since the seam was last set
  int skip = 0;
  int error = 0;  // 0: no call fails
};
CallSeam gSeams[static_cast<int>(SaveCall::kCount)];

bool SeamFails(SaveCall call) {
  CallSeam &seam = gSeams[static_cast<int>(call)];
  ++seam.calls;
  if (seam.error == 0) return false;
  if (seam.skip > 0) {
    --seam.skip;
    return false;
  }
  errno = seam.error;
  seam.error = 0;
  return true;
}

int LinkFollowing(const std::string &from, const std::string &to) {
  return SeamFails(SaveCall::kLink) ? -1 : linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW);
}
int RenameFile(const std::string &from, const std::string &to) {
  return SeamFails(SaveCall::kRename) ? -1 : rename(from.c_str(), to.c_str());
}
int UnlinkFile(const std::string &path) { return SeamFails(SaveCall::kUnlink) ? -1 : unlink(path.c_str()); }

// The system's words for an error number.
std::string Words(int error) {
  char buffer[128];
  return strerror_r(error, buffer, sizeof buffer);
}

// The bytes of one open file into another; false with errno set.
bool CopyBytes(int in, int out) {
  char chunk[65536];
  for (;;) {
    ssize_t n = read(in, chunk, sizeof chunk);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t at = 0; at < n;) {
      ssize_t w = SeamFails(SaveCall::kCopyWrite) ? -1 : write(out, chunk + at, static_cast<size_t>(n - at));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = ENOSPC;
        return false;
      }
      at += w;
    }
  }
}

// A second name of the old file beside its backup, made without touching
// the old backup: a hard link, else a copy. "" on failure, with the
// system's words for why in `why`. A symbolic link is followed: the backup
// holds the bytes of the file it names, which the save is about to
// replace, never a second name of the link.
std::string StageBackup(const std::string &old, const std::string &backup, std::string *why) {
  if (gFailBackups > 0) {
    --gFailBackups;
    *why = Words(ENOSPC);
    return "";
  }
  for (int i = 0; i < 100; ++i) {
    char suffix[48];
    snprintf(suffix, sizeof suffix, ".~%u.%d", static_cast<unsigned>(getpid()), i);
    std::string staged = backup + suffix;
    if (LinkFollowing(old, staged) == 0) return staged;
    if (errno == EEXIST) continue;
    // No hard links here: a copy of the bytes.
    int in = open(old.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      *why = Words(errno);
      return "";
    }
    int outFd = open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (outFd < 0) {
      int error = errno;
      close(in);
      if (error == EEXIST) continue;
      *why = Words(error);
      return "";
    }
    int error = CopyBytes(in, outFd) ? 0 : errno;
    int closed = SeamFails(SaveCall::kCopyClose) ? (close(outFd), -1) : close(outFd);
    if (closed != 0 && error == 0) error = errno;
    close(in);
    if (error == 0) return staged;
    unlink(staged.c_str());
    *why = Words(error);
    return "";
  }
  *why = Words(EEXIST);
  return "";
}

// The path, and why its safe write failed when the platform says:
// "PATH: CAUSE".
std::string WithCause(const std::string &path) {
  const char *cause = ZrSafeFileError();
  return cause != nullptr && *cause != '\0' ? path + ": " + cause : path;
}

void EnableAsciiOptions(HWND dialog, bool on) {
  for (int id : {kCommaRadio, kSpaceRadio, kQuoteCheck, kOptionsGroup})
    if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on);
}

}  // namespace

void WksFailBackups(int count) { gFailBackups = count; }

void WksFailSaveCall(SaveCall call, int skip, int error) {
  if (call >= SaveCall::kCount) return;
  gSeams[static_cast<int>(call)] = CallSeam{0, skip, error};
}

int WksSaveCallCount(SaveCall call) { return call < SaveCall::kCount ? gSeams[static_cast<int>(call)].calls : 0; }

std::string ReplaceExtension(const std::string &path, const char *extension, int mode) {
  size_t nameAt = path.rfind('/');
  nameAt = nameAt == std::string::npos ? 0 : nameAt + 1;
  size_t dot = path.rfind('.');
  bool has = dot != std::string::npos && dot > nameAt;
  if (!has) return path + extension;
  return mode == 0 ? path : path.substr(0, dot) + extension;
}

UINT_PTR CALLBACK SaveAsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto *ofn = reinterpret_cast<const OPENFILENAME *>(lParam);
      auto *options = ofn ? reinterpret_cast<WORD *>(ofn->lCustData) : nullptr;
      SetProp(dialog, kOptionsProperty, options);
      WORD word = options ? *options : 0;
      CheckDlgButton(dialog, kBackupCheck, (word & kSaveBackup) ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, kCommaRadio, (word & kSaveComma) ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, kSpaceRadio, (word & kSaveComma) ? BST_UNCHECKED : BST_CHECKED);
      CheckDlgButton(dialog, kQuoteCheck, (word & kSaveQuote) ? BST_CHECKED : BST_UNCHECKED);
      EnableAsciiOptions(dialog, SendDlgItemMessage(dialog, kTypeList, CB_GETCURSEL, 0, 0) == 0);
      break;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == kTypeList && HIWORD(wParam) == CBN_SELCHANGE) {
        LRESULT selection = SendDlgItemMessage(dialog, kTypeList, CB_GETCURSEL, 0, 0);
        HWND edit = GetDlgItem(dialog, kNameEdit);
        std::string name(static_cast<size_t>(edit ? GetWindowTextLength(edit) : 0) + 1, '\0');
        GetDlgItemText(dialog, kNameEdit, name.data(), static_cast<int>(name.size()));
        name.resize(strlen(name.c_str()));
        if (!name.empty() && name.find_first_of("*?") == std::string::npos)
          SetDlgItemText(dialog, kNameEdit, ReplaceExtension(name, selection == 0 ? ".dat" : ".slk", 1).c_str());
        EnableAsciiOptions(dialog, selection == 0);
      } else if (id == kCommaRadio || id == kSpaceRadio) {
        CheckDlgButton(dialog, kCommaRadio, id == kCommaRadio ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kSpaceRadio, id == kSpaceRadio ? BST_CHECKED : BST_UNCHECKED);
      } else if (id == IDOK) {
        if (auto *options = static_cast<WORD *>(GetProp(dialog, kOptionsProperty))) {
          WORD word = static_cast<WORD>(*options & ~0x000F);
          if (IsDlgButtonChecked(dialog, kBackupCheck) == BST_CHECKED) word |= kSaveBackup;
          if (IsDlgButtonChecked(dialog, kCommaRadio) == BST_CHECKED) word |= kSaveComma;
          if (IsDlgButtonChecked(dialog, kSpaceRadio) == BST_CHECKED) word |= kSaveSpace;
          if (IsDlgButtonChecked(dialog, kQuoteCheck) == BST_CHECKED) word |= kSaveQuote;
          *options = word;
        }
      }
      break;
    }
    case WM_DESTROY:
      RemoveProp(dialog, kOptionsProperty);
      break;
  }
  return static_cast<UINT_PTR>(DefaultDialogProc(dialog, message, wParam, lParam));
}

DWORD SaveAsDialog(HWND owner, const std::string &name, DWORD type, WORD *options, std::string *path) {
  static const char kFilter[] = "ASCII Files (*.DAT)\0*.DAT\0SYLK Files (*.SLK)\0*.SLK\0";
  std::string proposed = ReplaceExtension(name, DefaultExtension(type), 1);
  std::vector<char> buffer(4096, '\0');
  CopyText(buffer.data(), buffer.size(), proposed.c_str());
  WORD chosen = *options;
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = gWks.module;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = type == kTypeSylk ? 2 : 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = "Save As";
  ofn.lpstrDefExt = "dat";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK;
  ofn.lpTemplateName = MAKEINTRESOURCE(kSaveAsTemplate);
  ofn.lpfnHook = SaveAsHook;
  ofn.lCustData = reinterpret_cast<LPARAM>(&chosen);
  const WksInstance *instance = gWks.currentDoc ? gWks.currentDoc->instance : nullptr;
  HWND frame = instance ? instance->frame : nullptr;
  SendHostMessage(frame, WKSM_HELPCONTEXT, kSaveAsTemplate, 0);
  BOOL ok = GetSaveFileName(&ofn);
  SendHostMessage(frame, WKSM_HELPCONTEXT, 0, 0);
  if (!ok) return 0;
  *options = chosen;
  *path = buffer.data();
  return ofn.nFilterIndex == 2 ? kTypeSylk : kTypeAscii;
}

int WriteDataFile(HWND owner, WksDoc *doc, DWORD type, WORD options, const std::string &path, bool backup) {
  // The backup's two names, checked before anything is written.
  std::string old, backupName, backupExisting;
  if (backup) {
    old = Existing(path);
    backupName = ReplaceExtension(path, ".bak", 1);
    if (!old.empty() && strcasecmp(NameOf(backupName).c_str(), NameOf(path).c_str()) == 0) old.clear();
    if (!old.empty()) {
      backupExisting = Existing(backupName);
      if (!backupExisting.empty() && !IsRegular(backupExisting)) {
        WKS_REPORT(kModule, ZRMSG_FAILURE, kIdBackupDelete, (backupName + ": it is no regular file").c_str());
        return 0;
      }
      if (!backupExisting.empty()) backupName = backupExisting;
    }
  }
  ZRSAFEFILE file = ZrSafeFileCreate(path.c_str());
  if (file == 0) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdUnableToOpen, WithCause(path).c_str());
    return 0;
  }
  DocContext current(doc);
  LONG columns = doc->lastColumn >= doc->firstColumn ? doc->lastColumn - doc->firstColumn + 1 : 1;
  int64_t rows = doc->lastRow >= doc->firstRow ? int64_t{doc->lastRow} - doc->firstRow + 1 : 0;
  int run = BeginProgress(owner, rows, 10000 / columns, kOpWriting, kOpWriting);
  SetInputLocking(true);
  SafeFileSink sink(file);
  bool cancelled = false;
  bool written = type == kTypeSylk ? WriteSylk(doc, sink, &cancelled) : WriteAscii(doc, options, sink, &cancelled);
  SetInputLocking(false);
  if (run != kProgressRefused) EndProgress(owner);
  if (!written) {
    std::string failed = WithCause(path);
    ZrSafeFileDiscard(file);
    if (!cancelled) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdWriteFailed, failed.c_str());
    return 0;
  }
  // The old file gets a second name beside its backup before the new one
  // is put in place, and that name becomes the backup: so the old bytes
  // keep a name whatever fails. From the second name to its rename, one
  // step for a signal that ends the process: it finds the old file
  // unchanged and no second name, or the new file and the backup (or the
  // second name, when its rename failed). The reports come after it.
  ZrHoldExitSignals();
  std::string why;
  const std::string staged = old.empty() ? "" : StageBackup(old, backupName, &why);
  const bool staging = !old.empty() && staged.empty();  // no second name could be made
  if (staging) ZrSafeFileDiscard(file);
  const bool committed = !staging && ZrSafeFileCommit(file);
  const std::string failed = committed ? "" : WithCause(path);
  // Not written: the old file is where it was, and its second name goes.
  const bool strayName = !committed && !staged.empty() && UnlinkFile(staged) != 0;
  // Written: the old file's bytes become the backup. When they cannot,
  // they keep the second name, which the report gives.
  int renameError = 0;
  if (committed && !staged.empty() && RenameFile(staged, backupName) != 0) renameError = errno;
  ZrReleaseExitSignals();
  if (staging) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdBackupRename, (path + ": " + why + "; " + path + " is as it was").c_str());
    return 0;
  }
  if (!committed) {
    std::string text = failed;
    if (strayName) text += "; a second name of the old file stays: " + staged;
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdWriteFailed, text.c_str());
    return 0;
  }
  if (renameError != 0) {
    WKS_REPORT(
        kModule, ZRMSG_FAILURE, kIdBackupRename,
        (path + ": " + Words(renameError) + "; " + path + " is written, and the file it replaced is kept as " + staged)
            .c_str());
    return kWrittenWithoutBackup;
  }
  return 1;
}

int SaveDataFile(HWND owner, WksDoc *doc, UINT command, const char *path) {
  if (!IsLiveDoc(doc) || doc->instance == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  WksInstance *instance = doc->instance;
  DWORD type = SaveType(doc);
  std::string target = ReplaceExtension(path ? path : DocPathOrTitle(doc), DefaultExtension(type), 0);
  if (doc->flags & kDocFromOtherApp) {
    WksSetReportSource(kModule, __LINE__);
    if (!wksReportMessage(ZRMSG_QUESTION, kIdForeignFile, target.c_str())) return 0;
    doc->flags &= static_cast<WORD>(~kDocFromOtherApp);
  }
  WORD options = instance->saveOptions;
  if (command == kSaveAsCommand || doc->path[0] == '\0' || doc->fileType != type) {
    DocContext current(doc);
    std::string chosen;
    WksSetReportSource(kDialogModule, __LINE__);
    type = SaveAsDialog(owner, target, type, &options, &chosen);
    if (type == 0) return 0;
    instance->saveOptions = options;
    target = chosen;
  }
  if (target.size() >= sizeof doc->path) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdPathTooLong, target.c_str());
    return 0;
  }
  const int written = WriteDataFile(owner, doc, type, options, target, (options & kSaveBackup) != 0);
  if (written == 0) return 0;
  // A file written without its backup is the document's file all the
  // same, but the save as asked failed.
  const int result = written == kWrittenWithoutBackup ? 0 : 1;
  if (!IsLiveDoc(doc)) return result;
  CopyText(doc->path, sizeof doc->path, target.c_str());
  doc->flags &= static_cast<WORD>(~kDocModified);
  doc->fileType = type;
  char value[16];
  snprintf(value, sizeof value, "%d", static_cast<int>(type));
  WritePrivateProfileString("Worksheet", "DataFileType", value, instance->profilePath);
  return result;
}

// The host's file entries of saving.

namespace {
const char kEntryModule[] = "wksfilei";
constexpr UINT kSaveCommand = 10124;
}  // namespace

int WINAPI wksSaveFile(HWND owner, HWKS handle, const char *path) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kEntryModule, "wksSaveFile - invalid hWks passed");
    return WKS_SAVE_BADHANDLE;
  }
  // A path that does not fit the document's is refused, not cut.
  if (path && strlen(path) >= sizeof doc->path) {
    WKS_INTERNAL_TEXT(kEntryModule, "wksSaveFile - path too long");
    return WKS_SAVE_FAILED;
  }
  return SaveDataFile(owner, doc, kSaveCommand, path) ? 1 : WKS_SAVE_FAILED;
}

int WINAPI wksQuerySaveFile(HWND owner, HWKS handle) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kEntryModule, "wksQuerySaveFile - invalid hWks passed");
    return WKS_SAVE_BADHANDLE;
  }
  int type = doc->fileType ? static_cast<int>(doc->fileType) : 'A';
  if (!(doc->flags & kDocModified)) return type;
  char question[320];
  snprintf(question, sizeof question, "Save changes to worksheet  %s ?", DocTitle(doc).c_str());
  const char *caption = doc->instance ? doc->instance->appName : "";
  switch (MessageBox(owner, question, caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return SaveDataFile(owner, doc, kSaveCommand, nullptr) ? type : WKS_SAVE_FAILED;
    case IDNO:
      return WKS_SAVE_NO;
    default:
      return 0;
  }
}
