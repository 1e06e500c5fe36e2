// zrhost sheet --load IN --save OUT: reads IN through the import filters
// the profile names (wksLoadFile), shows the document in a worksheet window
// of zrhost's own frame and saves it with the window's Save As command, the
// scripted user choosing the type and the options of the dialog.

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "host.h"
#include "output.h"
#include "sheetdoc.h"
#include "win/test.h"
#include "wks.h"
#include "wkslib.h"
#include "wsifilters.h"

namespace zrhost {
namespace {

const char kJob[] = "sheet";
constexpr UINT kSaveAs = 10125;
// Controls of the Save As dialog.
constexpr int kTypeList = 1136, kBackup = 104, kComma = 127, kSpace = 128, kQuote = 129;
// The list of the filter-type dialog the loader shows for a file whose
// extension names no filter or several.
constexpr int kFilterTypeList = 101;

LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(w, message, wParam, lParam);
}

bool EndsWithNoCase(const std::string &s, const char *tail) {
  size_t n = strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

std::string NameOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The user's answers to the coming Save As dialog.
void ScriptSaveAs(const Args &args, const std::string &out, bool sylk) {
  ZrTestScriptDialog(nullptr);
  ZrTestScriptSelect(kTypeList, 0);  // the ASCII options can be set only for ASCII
  ZrTestScriptClick(args.Has("--space") ? kSpace : kComma);
  ZrTestScriptCheck(kQuote, args.Has("--noquote") ? BST_UNCHECKED : BST_CHECKED);
  ZrTestScriptCheck(kBackup, args.Has("--backup") ? BST_CHECKED : BST_UNCHECKED);
  if (sylk) ZrTestScriptSelect(kTypeList, 1);
  ZrTestScriptChooseFile(out.c_str());
}

// The name the Save As dialog takes from what is typed into it: without
// the blanks and tabs around it.
std::string DialogName(const std::string &typed) {
  size_t first = typed.find_first_not_of(" \t"), last = typed.find_last_not_of(" \t");
  return first == std::string::npos ? "" : typed.substr(first, last - first + 1);
}

// The file the Save As dialog saves for that name: it adds its default
// extension, .dat, to a name without a dot.
std::string SavedName(const std::string &name) {
  return NameOf(name).find('.') == std::string::npos ? name + ".dat" : name;
}

// The worksheet's reports of the save: its errors and its questions (a
// question that zrhost answers No ends the save), each with its text. The
// save is judged by them and by the worksheet's own state, never by what
// stands at the path afterwards, which other processes may change.
struct SaveReport {
  UINT id;
  std::string text;
};
std::vector<SaveReport> *gSaveReports = nullptr;

int CALLBACK SheetReport(MessageRecord *record) {
  int answer = PrintReport(record);
  int kind = record->flags & ZRMSG_KINDMASK;
  if (gSaveReports && (record->flags & ZRMSG_TEXT) && (kind == ZRMSG_ERROR || kind == ZRMSG_QUESTION))
    gSaveReports->push_back({record->id, record->text ? record->text : ""});
  return answer;
}

// The worksheet's words of a backup that was not made (the line after the
// message's first: the file, why, and where the old bytes are), or "".
std::string BackupFailure(const std::vector<SaveReport> &reports) {
  constexpr UINT kBackupDelete = 10020, kBackupRename = 10021;
  for (const SaveReport &r : reports) {
    if (r.id != kBackupDelete && r.id != kBackupRename) continue;
    size_t line = r.text.find('\n');
    return line == std::string::npos ? r.text : r.text.substr(line + 1);
  }
  return "";
}

// The filter the loader is to take: -1 when IN's extension chooses it,
// else the place of --filter's in the list the loader's dialog shows; -2
// after one line on standard error.
int ChooseFilter(const std::string &in, const std::string *wanted) {
  const char *profile = HostCaller().profilePath;
  std::vector<FilterEntry> list = ReadFilterList(profile);
  std::string extension = Extension(in);
  std::vector<int> found = FiltersForExtension(list, extension);
  if (wanted == nullptr) {
    if (found.size() == 1) return -1;
    if (found.empty())
      fprintf(stderr, "zrhost sheet: %s: %s; name one with --filter\n", in.c_str(),
              NoFilterText(list, extension, profile).c_str());
    else
      fprintf(stderr, "zrhost sheet: %s: more than one filter of [%s] reads .%s files; name one with --filter\n",
              in.c_str(), kWorksheetFilterSection, extension.c_str());
    return -2;
  }
  int place = FindFilterEntry(list, *wanted);
  if (place < 0) {
    std::string names;
    for (const FilterEntry &e : list) names += (names.empty() ? "" : ", ") + e.name;
    fprintf(stderr, "zrhost sheet: no filter %s in [%s] of %s (it lists %s)\n", wanted->c_str(),
            kWorksheetFilterSection, profile, names.empty() ? "none" : names.c_str());
    return -2;
  }
  if (found.size() == 1 && found[0] != place) {
    // The worksheet takes the one filter of the extension without asking.
    fprintf(stderr, "zrhost sheet: %s: the worksheet reads .%s files with the filter %s; --filter chooses only for an extension that names no filter or several\n",
            in.c_str(), extension.c_str(), list[static_cast<size_t>(found[0])].name.c_str());
    return -2;
  }
  return found.size() == 1 ? -1 : place;
}

}  // namespace

int SheetFiles(const Args &args) {
  const std::string *in = args.Option("--load");
  const std::string *out = args.Option("--save");
  if (in == nullptr || out == nullptr) return ArgumentError(kJob, "--load and --save go together");
  if (!args.operands.empty()) return ArgumentError(kJob, "no FILE with --load");
  // OUT as the dialog takes it: the type comes from that name, and the
  // checks are made on the very file the save writes.
  const std::string name = DialogName(*out), saved = SavedName(name);
  bool sylk = !args.Has("--ascii") && EndsWithNoCase(name, ".slk");
  if (sylk && (args.Has("--space") || args.Has("--noquote")))
    return ArgumentError(kJob, "--space and --noquote are options of ASCII files");
  if (const char *format = OtherFormat(name); format && !args.Has("--ascii"))
    return ArgumentError(kJob, name + " names " + format +
                                   ", and --save writes SYLK for a .slk name, else delimited ASCII text; --ascii "
                                   "writes that text under this name");
  int filter = ChooseFilter(*in, args.Option("--filter"));
  if (filter == -2) return 1;
  // A name that is a folder, a device or a loop of links is refused as
  // the user gave it, before the dialog adds its extension.
  if (saved != name)
    if (std::string what = NotAFile(name); !what.empty()) return CannotWrite(kJob, name, what);
  if (!Writable(kJob, saved, OutputRules{{*in}, true, args.Has("--replace")})) return 1;
  const std::string target = WrittenFile(saved);

  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "ZrHostSheetFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindow("ZrHostSheetFrame", "zrhost sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500,
                            nullptr, nullptr, wc.hInstance, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 5000};
  HWND client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 680, 460, frame,
                             nullptr, wc.hInstance, &ccs);
  int status = 1;
  {
    WorksheetLibrary library;
    if (library.Open(kJob, frame, client, SheetReport)) {
      WKS_TABLE &t = library.t;
      if (filter >= 0) {
        ZrTestScriptDialog("WSITYPEDLG");
        ZrTestScriptSelect(kFilterTypeList, filter);
        ZrTestScriptClick(IDOK);
      }
      HWKS doc = t.wksLoadFile(WorksheetLibrary::kHostKey, frame, in->c_str(), 0);
      ZrTestScriptClear();
      if (doc == nullptr) {
        // The worksheet's own report says that it did not open; the host says why.
        const std::string why = OpenProblem(*in).empty() ? *in + " was not read" : CannotBeOpened(*in);
        fprintf(stderr, "zrhost sheet: %s\n", why.c_str());
      } else {
        RECT place = {0, 0, 660, 440};
        HWND window = t.wksCreateWindow(doc, &place, 0);
        if (window == nullptr) {
          fprintf(stderr, "zrhost sheet: the worksheet window was not made\n");
        } else {
          ScriptSaveAs(args, saved, sylk);
          int dialogs = ZrTestDialogCount();
          std::vector<SaveReport> reports;
          gSaveReports = &reports;
          SendMessage(window, WM_COMMAND, kSaveAs, 0);
          gSaveReports = nullptr;
          char named[1024] = "";
          t.wksGetFileName(doc, named, sizeof named);
          // Saved: the dialog was answered, the worksheet said nothing
          // went wrong (every failed step of its save is reported), and
          // the document took the file's name.
          bool answered = ZrTestDialogCount() > dialogs && ZrTestDialog(ZrTestDialogCount() - 1)->result != 0;
          if (answered && reports.empty() && t.wksIsDirty(doc) == 0 && WrittenFile(named) == target) {
            LONG c1, r1, c2, r2;
            t.WksGetUsedLimits(doc, &c1, &r1, &c2, &r2);
            long rows = r2 >= r1 ? r2 - r1 + 1 : 0, columns = c2 >= c1 ? c2 - c1 + 1 : 0;
            printf("%s: %ld rows, %ld columns as %s\n", named, rows, columns, sylk ? "SYLK" : "ASCII");
            status = 0;
          } else if (std::string backup = BackupFailure(reports); !backup.empty()) {
            fflush(stdout);  // before the words on standard error
            fprintf(stderr, "zrhost sheet: the backup was not made: %s\n", ReportText(backup).c_str());
          } else {
            CannotWrite(kJob, saved, WriteFailure(saved));
          }
          t.wksDestroyWindow(window);
        }
        t.wksDestroy(doc);
      }
    }
  }
  ZrTestScriptClear();
  DestroyWindow(frame);
  return status;
}

}  // namespace zrhost
