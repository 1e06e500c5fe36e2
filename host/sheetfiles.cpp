// zrhost sheet --load IN --save OUT: reads IN through the import filters
// the profile names (wksLoadFile), shows the document in a worksheet window
// of zrhost's own frame and saves it with the window's Save As command, the
// scripted user choosing the type and the options of the dialog.

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "host.h"
#include "sheetdoc.h"
#include "win/test.h"
#include "wks.h"
#include "wkslib.h"

namespace zrhost {
namespace {

const char kJob[] = "sheet";
constexpr UINT kSaveAs = 10125;
// Controls of the Save As dialog.
constexpr int kTypeList = 1136, kBackup = 104, kComma = 127, kSpace = 128, kQuote = 129;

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

}  // namespace

int SheetFiles(const Args &args) {
  const std::string *in = args.Option("--load");
  const std::string *out = args.Option("--save");
  if (in == nullptr || out == nullptr) return ArgumentError(kJob, "--load and --save go together");
  if (!args.operands.empty()) return ArgumentError(kJob, "no FILE with --load");
  bool sylk = !args.Has("--ascii") && EndsWithNoCase(*out, ".slk");
  if (sylk && (args.Has("--space") || args.Has("--noquote")))
    return ArgumentError(kJob, "--space and --noquote are options of ASCII files");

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
    if (library.Open(kJob, frame, client)) {
      WKS_TABLE &t = library.t;
      HWKS doc = t.wksLoadFile(WorksheetLibrary::kHostKey, frame, in->c_str(), 0);
      if (doc == nullptr) {
        fprintf(stderr, "zrhost sheet: %s was not read\n", in->c_str());
      } else {
        RECT place = {0, 0, 660, 440};
        HWND window = t.wksCreateWindow(doc, &place, 0);
        if (window == nullptr) {
          fprintf(stderr, "zrhost sheet: the worksheet window was not made\n");
        } else {
          ScriptSaveAs(args, *out, sylk);
          int dialogs = ZrTestDialogCount();
          SendMessage(window, WM_COMMAND, kSaveAs, 0);
          char saved[1024] = "";
          t.wksGetFileName(doc, saved, sizeof saved);
          // Saved: the dialog was answered and the document took the new path.
          bool answered = ZrTestDialogCount() > dialogs && ZrTestDialog(ZrTestDialogCount() - 1)->result != 0;
          if (answered && t.wksIsDirty(doc) == 0 &&
              (EndsWithNoCase(saved, NameOf(*out).c_str()) || EndsWithNoCase(saved, (NameOf(*out) + ".dat").c_str()))) {
            LONG c1, r1, c2, r2;
            t.WksGetUsedLimits(doc, &c1, &r1, &c2, &r2);
            long rows = r2 >= r1 ? r2 - r1 + 1 : 0, columns = c2 >= c1 ? c2 - c1 + 1 : 0;
            printf("%s: %ld rows, %ld columns as %s\n", saved, rows, columns, sylk ? "SYLK" : "ASCII");
            status = 0;
          } else {
            fprintf(stderr, "zrhost sheet: %s was not written\n", out->c_str());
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
