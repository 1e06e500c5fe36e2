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

// A second name of the old file beside its backup, made without touching
// the old backup: a hard link, else a copy. "" on failure. A symbolic link
// is followed: the backup holds the bytes of the file it names, which the
// save is about to replace, never a second name of the link.
std::string StageBackup(const std::string &old, const std::string &backup) {
  if (gFailBackups > 0) {
    --gFailBackups;
    return "";
  }
  for (int i = 0; i < 100; ++i) {
    char suffix[48];
    snprintf(suffix, sizeof suffix, ".~%u.%d", static_cast<unsigned>(getpid()), i);
    std::string staged = backup + suffix;
    if (linkat(AT_FDCWD, old.c_str(), AT_FDCWD, staged.c_str(), AT_SYMLINK_FOLLOW) == 0) return staged;
    if (errno == EEXIST) continue;
    // No hard links here: a copy of the bytes.
    int in = open(old.c_str(), O_RDONLY);
    if (in < 0) return "";
    int outFd = open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (outFd < 0) {
      close(in);
      if (errno == EEXIST) continue;
      return "";
    }
    char chunk[65536];
    bool ok = true;
    ssize_t n;
    while (ok && (n = read(in, chunk, sizeof chunk)) != 0) {
      if (n < 0) {
        ok = false;
        break;
      }
      for (ssize_t at = 0; ok && at < n;) {
        ssize_t w = write(outFd, chunk + at, static_cast<size_t>(n - at));
        if (w <= 0)
          ok = false;
        else
          at += w;
      }
    }
    ok = close(outFd) == 0 && ok;
    close(in);
    if (!ok) unlink(staged.c_str());
    return ok ? staged : "";
  }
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
        WKS_REPORT(kModule, ZRMSG_FAILURE, kIdBackupDelete, backupName.c_str());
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
  // From the backup's second name to its rename, one step for a signal
  // that ends the process: it finds the old file unchanged and no second
  // name, or the new file and the backup. The reports come after it.
  ZrHoldExitSignals();
  std::string staged = old.empty() ? "" : StageBackup(old, backupName);
  const bool staging = !old.empty() && staged.empty();  // no second name could be made
  if (staging) ZrSafeFileDiscard(file);
  const bool committed = !staging && ZrSafeFileCommit(file);
  if (!committed && !staged.empty()) unlink(staged.c_str());
  // The new file is in place; the old one's bytes become the backup.
  const bool backedUp = !committed || staged.empty() || rename(staged.c_str(), backupName.c_str()) == 0;
  if (!backedUp) unlink(staged.c_str());
  ZrReleaseExitSignals();
  if (staging) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdBackupRename, path.c_str());
    return 0;
  }
  if (!committed) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdWriteFailed, WithCause(path).c_str());
    return 0;
  }
  if (!backedUp) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdBackupRename, path.c_str());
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
  if (!WriteDataFile(owner, doc, type, options, target, (options & kSaveBackup) != 0)) return 0;
  if (!IsLiveDoc(doc)) return 1;
  CopyText(doc->path, sizeof doc->path, target.c_str());
  doc->flags &= static_cast<WORD>(~kDocModified);
  doc->fileType = type;
  char value[16];
  snprintf(value, sizeof value, "%d", static_cast<int>(type));
  WritePrivateProfileString("Worksheet", "DataFileType", value, instance->profilePath);
  return 1;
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
