// The open and save file dialogs: real dialogs from a built-in template or
// the caller's, with the caller's hook called first for every message.

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "internal.h"
#include "user/dialog.h"
#include "user/item_list.h"
#include "user/window.h"
#include "win/comdlg.h"

namespace zrwin {
namespace {

// Runs the open and save dialogs as one modal dialog over the caller's OPENFILENAME. Run checks
// the structure, picks a template and passes a FileDialog from its own stack to FileDialogProc,
// which finds it again by window handle. Folder and pattern in that record decide what the lists
// show, so code that changes either calls Fill afterwards. OnOk parses the typed text, either
// moves to another folder or pattern or checks each name, and Answer writes the result back.
// Failures end up in lastError, which tells them apart from a plain cancel.
constexpr DWORD kVisible = WS_CHILD | WS_VISIBLE;
// For a label that no code looks up.
constexpr WORD kNoId = 0xFFFF;

// The order matters: it is the tab order, and a label's mnemonic moves to the next control that
// can take the focus. LBS_NOTIFY makes the lists send the selection and double-click codes that
// Command acts on. SS_NOPREFIX keeps an ampersand in a folder name visible.
const ZrDialogItem kItems[] = {
    {"STATIC", "File &Name:", stc3, kVisible, 0, 6, 6, 76, 9},
    {"EDIT", "", edt1, kVisible | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 0, 6, 16, 90, 12},
    {"LISTBOX", "", lst1, kVisible | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 6, 32, 90, 68},
    {"STATIC", "&Directories:", kNoId, kVisible, 0, 110, 6, 92, 9},
    {"STATIC", "", stc1, kVisible | SS_NOPREFIX, 0, 110, 18, 92, 9},
    {"LISTBOX", "", lst2, kVisible | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 110, 32, 92, 68},
    {"STATIC", "List Files of &Type:", stc2, kVisible, 0, 6, 104, 90, 9},
    {"COMBOBOX", "", cmb1, kVisible | CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0, 6, 114, 90,
     36},
    {"STATIC", "Dri&ves:", stc4, kVisible, 0, 110, 104, 92, 9},
    {"COMBOBOX", "", cmb2, kVisible | CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 0, 110, 114, 92, 68},
    {"BUTTON", "OK", IDOK, kVisible | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 208, 6, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kVisible | WS_TABSTOP, 0, 208, 24, 50, 14},
    {"BUTTON", "&Help", pshHelp, kVisible | WS_TABSTOP, 0, 208, 46, 50, 14},
    {"BUTTON", "&Read Only", chx1, kVisible | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 0, 208, 68, 50, 12},
};

// The caption is only a placeholder, since Run puts the final title into its copy. The item count
// is computed, so a new row in kItems needs no change here.
const ZrDialogTemplate kTemplate = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    0,
                                    36,
                                    24,
                                    264,
                                    134,
                                    "Open",
                                    nullptr,
                                    nullptr,
                                    0,
                                    kItems,
                                    sizeof kItems / sizeof kItems[0]};

struct Filter {
  std::string description, pattern;
};

// State of one running dialog, owned by Run's stack frame. The structure behind ofn belongs to the
// caller and must outlive the modal loop. A nonzero error makes Run return FALSE.
struct FileDialog {
  OPENFILENAME *ofn = nullptr;
  bool save = false;
  HWND dialog = nullptr;
  std::string folder;
  std::string pattern = "*";
  std::string title;
  std::vector<Filter> filters;
  UINT okMessage = 0, selectMessage = 0, helpMessage = 0;
  DWORD error = 0;
};

// Keyed by window, so a hook may open a second file dialog while the first is still running. The
// error is shared, and the dialog that finishes last sets it.
struct Dialogs {
  std::map<HWND, FileDialog *> open;
  DWORD lastError = 0;
};

Dialogs &State() {
  static Dialogs *s = new Dialogs;
  return *s;
}

bool HasHook(const FileDialog &fd) { return (fd.ofn->Flags & OFN_ENABLEHOOK) && fd.ofn->lpfnHook; }

// An empty result from Resolve counts as not found; the same holds in IsFile.
bool IsFolder(const std::string &path) {
  std::string real = Resolve(path);
  struct stat st;
  return !real.empty() && stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Anything that exists and is not a directory counts, devices and pipes included.
bool IsFile(const std::string &path) {
  std::string real = Resolve(path);
  struct stat st;
  return !real.empty() && stat(real.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// An absolute name replaces the folder. "/tmp" and "a" give "/tmp/a", while "/" and "a" give "/a"
// without a doubled slash.
std::string Join(const std::string &folder, const std::string &name) {
  if (!name.empty() && name[0] == '/') return name;
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// "/tmp/a" gives "/tmp" and "/a" gives "/". A name without a slash gives "", which callers read as
// no folder given.
std::string FolderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Trim(std::string s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool HasWildcard(const std::string &s) { return s.find_first_of("*?") != std::string::npos; }

// Reads pairs of NUL-terminated strings, description then pattern, until an empty description. The
// cap of 256 pairs bounds the loop.
std::vector<Filter> ParseFilters(const char *p) {
  std::vector<Filter> out;
  for (int n = 0; p && *p && n < 256; ++n) {
    Filter f;
    f.description = p;
    p += f.description.size() + 1;
    f.pattern = p;
    p += f.pattern.size() + 1;
    out.push_back(f);
    // An empty pattern may be the list's final NUL, so reading on could run past the caller's
    // buffer. The pair is kept, and SetPatternFromFilter turns its pattern into "*".
    if (f.pattern.empty()) break;
  }
  return out;
}

// Rebuilds both lists and the folder label from the current folder and pattern.
void Fill(FileDialog &fd) {
  HWND d = fd.dialog;
  SendDlgItemMessage(d, lst1, LB_RESETCONTENT, 0, 0);
  for (const std::string &name : ListDirectory(Join(fd.folder, fd.pattern).c_str(), 0))
    SendDlgItemMessage(d, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SendDlgItemMessage(d, lst2, LB_RESETCONTENT, 0, 0);
  // Folders are listed with "*" whatever the filter is, or a pattern such as "*.txt" would hide
  // the way into them.
  for (const std::string &name : ListDirectory(Join(fd.folder, "*").c_str(), 0x8010))
    SendDlgItemMessage(d, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SetDlgItemText(d, stc1, fd.folder.c_str());
}

// An index out of range, such as the negative one for no selection, keeps the current pattern. An
// empty pattern becomes "*", so the file list is never asked for an empty name.
void SetPatternFromFilter(FileDialog &fd, int index) {
  if (index >= 0 && static_cast<size_t>(index) < fd.filters.size()) fd.pattern = fd.filters[index].pattern;
  if (fd.pattern.empty()) fd.pattern = "*";
}

// Runs once, before the hook's WM_INITDIALOG, so the hook finds the controls already filled and
// can change them.
void Init(FileDialog &fd) {
  OPENFILENAME &ofn = *fd.ofn;
  HWND d = fd.dialog;
  SetWindowText(d, fd.title.c_str());
  // The length is bounded by nMaxFile because the caller's buffer need not hold a terminator.
  std::string initial = ofn.lpstrFile ? std::string(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile)) : "";
  char cwd[4096];
  // Later sources win: the working directory, then lpstrInitialDir, then a folder in the initial
  // name. With "/tmp/a.txt" the dialog starts in "/tmp" and the edit field shows "a.txt". A folder
  // that does not exist is passed over.
  fd.folder = getcwd(cwd, sizeof cwd) ? cwd : "/";
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir && IsFolder(ofn.lpstrInitialDir)) fd.folder = ofn.lpstrInitialDir;
  if (!FolderOf(initial).empty() && IsFolder(FolderOf(initial))) fd.folder = FolderOf(initial);
  std::string name = NameOf(initial);
  fd.filters = ParseFilters(ofn.lpstrFilter);
  for (const Filter &f : fd.filters)
    SendDlgItemMessage(d, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
  // nFilterIndex counts from 1, so 2 selects list entry 1. Zero and values past the end select the
  // first entry.
  int index = ofn.nFilterIndex > 0 ? static_cast<int>(ofn.nFilterIndex) - 1 : 0;
  if (static_cast<size_t>(index) >= fd.filters.size()) index = 0;
  SendDlgItemMessage(d, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SetPatternFromFilter(fd, index);
  // The custom filter is a description followed by its pattern, and it counts only when the caller
  // chose no numbered filter. The pattern replaces the one just taken from the list.
  if (ofn.nFilterIndex == 0 && ofn.lpstrCustomFilter && *ofn.lpstrCustomFilter) {
    const char *custom = ofn.lpstrCustomFilter;
    std::string pattern = custom + strlen(custom) + 1;
    if (!pattern.empty()) fd.pattern = pattern;
  }
  SendDlgItemMessage(d, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("/"));
  SendDlgItemMessage(d, cmb2, CB_SETCURSEL, 0, 0);
  SetDlgItemText(d, edt1, name.empty() ? fd.pattern.c_str() : name.c_str());
  Fill(fd);
  // A caller's template may leave out this check box or the help button, so both are looked up
  // before use.
  if (HWND ro = GetDlgItem(d, chx1)) {
    if (ofn.Flags & OFN_HIDEREADONLY) ShowWindow(ro, SW_HIDE);
    CheckDlgButton(d, chx1, (ofn.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
  }
  if (HWND help = GetDlgItem(d, pshHelp))
    if (!(ofn.Flags & OFN_SHOWHELP)) ShowWindow(help, SW_HIDE);
}

// True unless the user gave the answer passed as `no`. Plain notices pass 0 and ignore the result.
bool Ask(FileDialog &fd, const std::string &text, UINT type, int no) {
  return MessageBox(fd.dialog, text.c_str(), fd.title.c_str(), type) != no;
}

// Writes the answer into the caller's structure; false when it does not fit.
// `givenOffset` is the first name's offset when the caller knows it.
bool Answer(FileDialog &fd, const std::string &answer, const std::string &firstName, size_t givenOffset) {
  OPENFILENAME &ofn = *fd.ofn;
  // The extra byte is the terminator. When the buffer is too short, its first two bytes receive
  // the needed size, capped at 65535, provided there is room for them.
  if (answer.size() + 1 > ofn.nMaxFile) {
    if (ofn.nMaxFile >= 2) {
      WORD need = static_cast<WORD>(std::min<size_t>(answer.size() + 1, 0xFFFF));
      memcpy(ofn.lpstrFile, &need, sizeof need);
    }
    fd.error = FNERR_BUFFERTOOSMALL;
    return false;
  }
  // Copies by length, since an explorer answer holds NULs inside; the extra byte supplies the last
  // one.
  memcpy(ofn.lpstrFile, answer.c_str(), answer.size() + 1);
  size_t nameAt = answer.rfind('/');
  nameAt = nameAt == std::string::npos ? 0 : nameAt + 1;
  // An explorer answer ends in a NUL of its own, so measuring back from its end would miss the
  // name. The caller's offset therefore goes first.
  if (givenOffset != std::string::npos)
    nameAt = givenOffset;
  else if (firstName.size() != answer.size() - nameAt)
    nameAt = answer.size() - firstName.size();
  ofn.nFileOffset = static_cast<WORD>(std::min<size_t>(nameAt, 0xFFFF));
  size_t dot = firstName.rfind('.');
  // Points behind the dot: "/tmp/a.txt" has its name at 5 and its dot at 1 within the name, giving
  // 7. Zero means no extension.
  ofn.nFileExtension = dot == std::string::npos ? 0 : static_cast<WORD>(std::min<size_t>(nameAt + dot + 1, 0xFFFF));
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle)
    CopyText(firstName, ofn.nMaxFileTitle, reinterpret_cast<LPARAM>(ofn.lpstrFileTitle));
  LRESULT sel = SendDlgItemMessage(fd.dialog, cmb1, CB_GETCURSEL, 0, 0);
  // Back to counting from 1; without a selection the caller's value stays.
  if (sel >= 0) ofn.nFilterIndex = static_cast<DWORD>(sel + 1);
  // Both flags are cleared first, so that what the caller passed in cannot pass for a result.
  ofn.Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
  if (IsDlgButtonChecked(fd.dialog, chx1) == BST_CHECKED) ofn.Flags |= OFN_READONLY;
  if (ofn.lpstrDefExt && *ofn.lpstrDefExt) {
    std::string ext = dot == std::string::npos ? "" : firstName.substr(dot + 1);
    // Case is ignored, so "a.TXT" matches "txt". A name without an extension counts as different.
    if (!EqualNoCase(ext, ofn.lpstrDefExt)) ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  }
  return true;
}

// The checks of one chosen name; the full path, or "" to stay.
std::string Check(FileDialog &fd, const std::string &name) {
  OPENFILENAME &ofn = *fd.ofn;
  std::string path = Join(fd.folder, name);
  std::string last = NameOf(path);
  // The default extension goes only onto names without a dot. When opening "report" with "txt", an
  // existing "report" is kept unless "report.txt" exists too; when saving, the extension is always
  // added.
  if (last.find('.') == std::string::npos && ofn.lpstrDefExt && *ofn.lpstrDefExt) {
    std::string withExt = path + "." + ofn.lpstrDefExt;
    if (fd.save || !IsFile(path) || IsFile(withExt)) path = withExt;
  }
  // This also skips the prompts for creating and overwriting below.
  if (ofn.Flags & OFN_NOVALIDATE) return path;
  std::string folder = FolderOf(path);
  if (!folder.empty() && !IsFolder(folder)) {
    Ask(fd, path + "\nPath does not exist.\nPlease verify the correct path was given.", MB_OK | MB_ICONEXCLAMATION, 0);
    return "";
  }
  bool exists = IsFile(path);
  if (exists) path = Resolve(path);
  // Comes before the create prompt, so with both flags set an open dialog refuses a missing file
  // without offering to create it.
  if (!fd.save && !exists && (ofn.Flags & OFN_FILEMUSTEXIST)) {
    Ask(fd, path + "\nFile not found.\nPlease verify the correct filename was given.", MB_OK | MB_ICONEXCLAMATION, 0);
    return "";
  }
  if (!exists && (ofn.Flags & OFN_CREATEPROMPT) &&
      !Ask(fd, path + "\nThis file does not exist.\nCreate the file?", MB_YESNO | MB_ICONQUESTION, IDNO))
    return "";
  if (fd.save && exists && (ofn.Flags & OFN_OVERWRITEPROMPT) &&
      !Ask(fd, path + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION, IDNO))
    return "";
  // A new file has nothing to resolve in the plain way, so Resolve is called with its second
  // argument set. An empty result leaves the path as typed.
  if (!exists) {
    std::string real = Resolve(path, true);
    if (!real.empty()) path = real;
  }
  return path;
}

// Handles the OK button and a double click on a file. Every early return without EndDialog leaves
// the dialog open.
void OnOk(FileDialog &fd) {
  HWND d = fd.dialog;
  // The whole text: many names chosen at once can be longer than any path.
  HWND edit = GetDlgItem(d, edt1);
  // One byte more than the text length, for the terminator that GetDlgItemText writes.
  std::string buffer(static_cast<size_t>(edit ? GetWindowTextLength(edit) : 0) + 1, '\0');
  GetDlgItemText(d, edt1, buffer.data(), static_cast<int>(buffer.size()));
  std::string text = Trim(buffer.c_str());
  if (text.empty()) return;
  OPENFILENAME &ofn = *fd.ofn;
  std::vector<std::string> names;
  bool explorer = (ofn.Flags & OFN_ALLOWMULTISELECT) && (ofn.Flags & OFN_EXPLORER);
  if (explorer && text.find('"') != std::string::npos) {
    // Names in double quotes, so that a name may hold blanks.
    size_t at = 0;
    // Takes what stands between each pair of quotes: `"a b" "c"` yields "a b" from positions 0 to
    // 4, then "c" from 6 to 8. A missing closing quote ends the name at the end of the text, and
    // empty pairs are dropped.
    while ((at = text.find('"', at)) != std::string::npos) {
      size_t end = text.find('"', at + 1);
      if (end == std::string::npos) end = text.size();
      if (end > at + 1) names.push_back(text.substr(at + 1, end - at - 1));
      at = end + 1;
      if (at >= text.size()) break;
    }
    if (names.empty()) return;
  } else if (explorer) {
    // Without quotes the whole text is one name, blanks included.
    names.push_back(text);
  } else if ((ofn.Flags & OFN_ALLOWMULTISELECT) && text.find(' ') != std::string::npos) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
      // Skips the empty pieces between repeated blanks.
      if (end > start) names.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  } else {
    names.push_back(text);
  }
  if (names.size() == 1) {
    std::string path = Join(fd.folder, names[0]);
    if (HasWildcard(names[0])) {
      if (!FolderOf(path).empty() && IsFolder(FolderOf(path))) fd.folder = FolderOf(path);
      fd.pattern = NameOf(path);
      Fill(fd);
      return;
    }
    if (IsFolder(path)) {
      fd.folder = Resolve(path);
      SetDlgItemText(d, edt1, fd.pattern.c_str());
      Fill(fd);
      return;
    }
  }
  // All names are checked before anything is written, so one refusal leaves the caller's structure
  // untouched.
  std::vector<std::string> paths;
  for (const std::string &n : names) {
    std::string p = Check(fd, n);
    if (p.empty()) return;
    paths.push_back(p);
  }
  std::string answer = paths[0], firstName = NameOf(paths[0]);
  size_t nameAt = std::string::npos;
  if (paths.size() > 1 && explorer) {
    // The folder and each name ended by a NUL, the list by a second one.
    answer = fd.folder;
    // For "a" and "b" in "/tmp" the bytes are "/tmp", NUL, "a", NUL, "b", NUL, and the first name
    // starts at 5. The closing second NUL comes from the copy in Answer.
    answer.push_back('\0');
    nameAt = answer.size();
    for (const std::string &p : paths) {
      answer += NameOf(p);
      answer.push_back('\0');
    }
  } else if (paths.size() > 1) {
    answer = fd.folder;
    for (const std::string &p : paths) answer += " " + NameOf(p);
  } else if (explorer) {
    // A single name also needs two NULs, because explorer callers walk the result as a list. The
    // offset leaves this added NUL out: "/tmp/a" plus NUL has size 7, so the name is at 7 - 1 - 1
    // = 5.
    answer.push_back('\0');
    nameAt = answer.size() - 1 - firstName.size();
  }
  if (!Answer(fd, answer, firstName, nameAt)) {
    // The dialog closes even though names were chosen; Run then reports fd.error.
    EndDialog(d, FALSE);
    return;
  }
  // Runs after Answer, so the hook can inspect the finished structure. A nonzero return vetoes the
  // choice and keeps the dialog open.
  if (HasHook(fd) && fd.okMessage && ofn.lpfnHook(d, fd.okMessage, 0, reinterpret_cast<LPARAM>(&ofn))) return;
  EndDialog(d, TRUE);
}

void ChangeFolder(FileDialog &fd) {
  LRESULT sel = SendDlgItemMessage(fd.dialog, lst2, LB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  char name[1024];
  // The length excludes the terminator, so 1023 characters are the most that fit.
  if (SendDlgItemMessage(fd.dialog, lst2, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0) >=
      static_cast<LRESULT>(sizeof name))
    return;
  SendDlgItemMessage(fd.dialog, lst2, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name));
  std::string n = name;
  // Folder entries may come in brackets: "[src]" becomes "src". For ".." the last part of the
  // current folder is cut off, and "/" stays "/".
  if (n.size() >= 2 && n.front() == '[' && n.back() == ']') n = n.substr(1, n.size() - 2);
  std::string target = n == ".." ? FolderOf(fd.folder) : Join(fd.folder, n);
  if (target.empty()) target = "/";
  // The folder may have vanished since the list was filled; the dialog then stays where it is.
  if (!IsFolder(target)) return;
  fd.folder = Resolve(target);
  Fill(fd);
}

void OnFileSelected(FileDialog &fd) {
  HWND d = fd.dialog;
  HWND list = GetDlgItem(d, lst1);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  char name[1024];
  if (SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0) >= static_cast<LRESULT>(sizeof name)) return;
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name));
  SetDlgItemText(d, edt1, name);
  // Sent to the dialog itself, so that it passes through FileDialogProc and reaches the hook. The
  // low word carries the index of the chosen entry.
  if (fd.selectMessage) SendMessage(d, fd.selectMessage, lst1, MAKELPARAM(sel, CD_LBSELCHANGE));
}

INT_PTR Command(FileDialog &fd, int id, int code) {
  switch (id) {
    case IDOK:
      OnOk(fd);
      return TRUE;
    case IDCANCEL:
      EndDialog(fd.dialog, FALSE);
      return TRUE;
    case pshHelp:
      // The request goes to the owner window, so without an owner the button does nothing.
      if (fd.ofn->hwndOwner && fd.helpMessage)
        SendMessage(fd.ofn->hwndOwner, fd.helpMessage, reinterpret_cast<WPARAM>(fd.dialog),
                    reinterpret_cast<LPARAM>(fd.ofn));
      return TRUE;
    case cmb1:
      if (code == CBN_SELCHANGE) {
        SetPatternFromFilter(fd, static_cast<int>(SendDlgItemMessage(fd.dialog, cmb1, CB_GETCURSEL, 0, 0)));
        char text[1024];
        GetDlgItemText(fd.dialog, edt1, text, sizeof text);
        // Replaces the text only when it is empty or a pattern, so a file name already typed
        // survives a change of filter.
        if (*text == '\0' || HasWildcard(text)) SetDlgItemText(fd.dialog, edt1, fd.pattern.c_str());
        Fill(fd);
      }
      return TRUE;
    case lst1:
      if (code == LBN_SELCHANGE) OnFileSelected(fd);
      // OnOk reads the edit field, not the list, so this relies on the earlier selection change
      // having copied the name there.
      if (code == LBN_DBLCLK) OnOk(fd);
      return TRUE;
    case lst2:
      if (code == LBN_DBLCLK) ChangeFolder(fd);
      return TRUE;
    default:
      return FALSE;
  }
}

// Routes messages to the hook first and then to Command. Messages that arrive before WM_INITDIALOG
// find no entry in the map and are left to default handling.
INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialogs &s = State();
  if (message == WM_INITDIALOG) {
    auto *fd = reinterpret_cast<FileDialog *>(lParam);
    fd->dialog = dialog;
    s.open[dialog] = fd;
    Init(*fd);
    // The hook receives the caller's OPENFILENAME as lParam, not the internal record that came
    // with the message.
    if (HasHook(*fd)) return fd->ofn->lpfnHook(dialog, message, wParam, reinterpret_cast<LPARAM>(fd->ofn));
    return TRUE;
  }
  auto it = s.open.find(dialog);
  if (it == s.open.end()) return FALSE;
  FileDialog &fd = *it->second;
  if (HasHook(fd))
    if (UINT_PTR r = fd.ofn->lpfnHook(dialog, message, wParam, lParam)) return static_cast<INT_PTR>(r);
  if (message == WM_NCDESTROY) {
    State().open.erase(dialog);
    return FALSE;
  }
  if (message == WM_COMMAND) return Command(fd, LOWORD(wParam), HIWORD(wParam));
  return FALSE;
}

BOOL Run(LPOPENFILENAME ofn, bool save) {
  Dialogs &s = State();
  s.lastError = 0;
  // The size is checked first, because the other fields can be read only if the caller uses the
  // same structure layout.
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAME)) {
    s.lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    s.lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook == nullptr) {
    s.lastError = CDERR_NOHOOK;
    return FALSE;
  }
  // A copy, so that setting the caption below changes neither the built-in template nor the
  // caller's.
  ZrDialogTemplate t = kTemplate;
  std::string name;
  HINSTANCE module = nullptr;
  if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) {
    if (ofn->hInstance == nullptr) {
      s.lastError = CDERR_NOHINSTANCE;
      return FALSE;
    }
    // With this flag hInstance holds the address of a template, not a module.
    t = *reinterpret_cast<const ZrDialogTemplate *>(ofn->hInstance);
  } else if (ofn->Flags & OFN_ENABLETEMPLATE) {
    const ZrResource *r =
        ofn->lpTemplateName ? ZrFindResource(ofn->hInstance, ofn->lpTemplateName, RT_DIALOG) : nullptr;
    if (r == nullptr || r->data == nullptr) {
      s.lastError = CDERR_FINDRESFAILURE;
      return FALSE;
    }
    t = *static_cast<const ZrDialogTemplate *>(r->data);
    module = ofn->hInstance;
    // A numeric resource id is written as text, so id 5 becomes "#5".
    name = IS_INTRESOURCE(ofn->lpTemplateName) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(ofn->lpTemplateName))
                                               : std::string(ofn->lpTemplateName);
  }
  FileDialog fd;
  fd.ofn = ofn;
  fd.save = save;
  // Without a title a caller's template keeps its own caption.
  const bool ownTemplate = (ofn->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) && t.caption && *t.caption;
  // The caller's title wins, then the caption of the caller's template, then the standard wording.
  fd.title = ofn->lpstrTitle ? ofn->lpstrTitle : ownTemplate ? t.caption : save ? "Save As" : "Open";
  // Points into fd.title, which must not change while the dialog runs.
  t.caption = fd.title.c_str();
  fd.okMessage = RegisterWindowMessage(FILEOKSTRING);
  fd.selectMessage = RegisterWindowMessage(LBSELCHSTRING);
  fd.helpMessage = RegisterWindowMessage(HELPMSGSTRING);
  INT_PTR result = RunModalDialog(module, &t, name, ofn->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&fd));
  // Needed when a hook handled WM_NCDESTROY itself and so kept FileDialogProc from erasing the
  // entry, which points at the local fd. Erasing twice does no harm.
  State().open.erase(fd.dialog);
  if (result == -1) {
    State().lastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  // A cancel leaves 0 here, so FALSE with no extended error means the user backed out.
  State().lastError = fd.error;
  return result == TRUE && fd.error == 0;
}

}  // namespace

// The map is left alone, since its entries belong to Run calls that remove them on return.
void ResetFileDialogs() { State().lastError = 0; }

}  // namespace zrwin

using namespace zrwin;

extern "C" {

BOOL WINAPI GetOpenFileName(LPOPENFILENAME ofn) { return Run(ofn, false); }
BOOL WINAPI GetSaveFileName(LPOPENFILENAME ofn) { return Run(ofn, true); }
DWORD WINAPI CommDlgExtendedError(void) { return State().lastError; }

// Returns 0 on success, -1 when the path holds no name, or else the size needed with the
// terminator. "/tmp/a.txt" with size 5 returns 6. The cap at 0x7FFF keeps a large size from
// turning negative and looking like an error.
short WINAPI GetFileTitle(LPCSTR path, LPSTR buffer, WORD size) {
  if (path == nullptr || *path == '\0') return -1;
  std::string name = NameOf(path);
  if (name.empty()) return -1;
  if (buffer == nullptr || size < name.size() + 1) return static_cast<short>(std::min<size_t>(name.size() + 1, 0x7FFF));
  memcpy(buffer, name.c_str(), name.size() + 1);
  return 0;
}

}  // extern "C"
