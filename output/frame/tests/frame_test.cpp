// The output-processor frame, in a test program that is itself an output
// processor: its own string table and dialogs, attached to its own module,
// with one caller instance for the recording host.

#include <dirent.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "findfile/findfile.h"
#include "gauge/gauge.h"
#include "templates.h"
#include "win/resource.h"
#include "zroframe.h"
#include "zrtest.h"

namespace {

enum : UINT { kKeyAllText = 100, kKeyFormat = 101, kSection = 1007 };

const ZrDialogItem kOptionItems[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 8, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 64, 8, 50, 14},
};
const ZrDialogTemplate kOptionTemplate = {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                          0,
                                          0,
                                          0,
                                          120,
                                          30,
                                          "Export",
                                          nullptr,
                                          "MS Sans Serif",
                                          8,
                                          kOptionItems,
                                          2};

const ZrStringResource kStrings[] = {
    ZR_ZRO_KIND_STRINGS,         {1003, "Frame Test"},   {1004, "ZROFTEST"}, {1006, "Credits of the frame test"},
    {1007, "Options,ZROFTEST"},  {1008, "ZROFTEST.HLP"}, {1010, "9.91"},     {kKeyAllText, "AllTextToLines"},
    {kKeyFormat, "FormatASCII"},
};
const ZrResource kItems[] = {ZR_ZRO_DIALOGS, {RT_DIALOG, "TESTOPTDLG", 0, &kOptionTemplate, sizeof kOptionTemplate}};
const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)

const FrameLibrary kFrameLibrary = {
    991, ZR_CLASS_OUTPUT, ZRO_KIND_FILE, "9.91", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

namespace {

// How many names a folder holds.
size_t NamesIn(const std::string &folder) {
  size_t n = 0;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d)) n += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
    closedir(d);
  }
  return n;
}

class ZroFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrTestReset();
    ASSERT_EQ(AttachProcess(GetModuleHandle(nullptr)), 1);
    CallerInfo info = host.Caller("FrameTest");
    instance = CreateCallerInstance(&info);
    ASSERT_NE(instance, nullptr);
    host.Clear();
    InitOdcHead(&odc, instance, ODC_EXPORT);
    RegisterOdc(&odc);
  }
  void TearDown() override {
    EndExportUi(&odc);
    DiscardExportFile(&odc);
    UnregisterOdc(&odc);
    DestroyCallerInstance(instance);
    DetachProcess();
  }
  std::vector<std::string> Heard() const {
    std::vector<std::string> out;
    for (const zrtest::Report &r : host.Texts())
      out.push_back(std::to_string(r.id) + ":" + std::to_string(r.flags & ~ZRMSG_TEXT));
    return out;
  }
  void Name(const std::string &path) { CopyBounded(odc.fileName, sizeof odc.fileName, path.c_str()); }

  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  CallerInstance *instance = nullptr;
  ODC odc;
};

TEST_F(ZroFrameTest, LinesEndWithCrLfAndBytesAreWrittenAsGiven) {
  Name(dir / "a.dxf");
  ASSERT_EQ(OpenExportStream(&odc, "wt"), 1);
  EXPECT_EQ(WriteExportLine(&odc, "  0"), 1);
  EXPECT_EQ(WriteExportLine(&odc, "SECTION"), 1);
  EXPECT_EQ(CloseExportStream(&odc), 0);
  EXPECT_EQ(zrtest::ReadFile(dir / "a.dxf"), "  0\r\nSECTION\r\n");

  Name(dir / "b.wmf");
  const std::string bytes("\x00\n\r\xff\x1a", 5);
  ASSERT_EQ(OpenExportFile(&odc), 1);
  EXPECT_EQ(WriteExportBytes(&odc, bytes.data(), bytes.size()), 1);
  EXPECT_EQ(CloseExportFile(&odc), 0);
  EXPECT_EQ(zrtest::ReadFile(dir / "b.wmf"), bytes);
  // A second close has nothing to close.
  EXPECT_EQ(CloseExportFile(&odc), -1);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13604:3"}));
}

TEST_F(ZroFrameTest, AnExportThatIsDiscardedLeavesTheOldFile) {
  std::string target = dir.Write("old.wmf", "old bytes");
  std::string link = dir / "link.wmf";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  Name(link);
  ASSERT_EQ(OpenExportFile(&odc), 1);
  WriteExportBytes(&odc, "new", 3);
  DiscardExportFile(&odc);
  EXPECT_EQ(zrtest::ReadFile(target), "old bytes");
  // Through the link, the written file replaces its target.
  ASSERT_EQ(OpenExportFile(&odc), 1);
  WriteExportBytes(&odc, "new", 3);
  EXPECT_EQ(CloseExportFile(&odc), 0);
  EXPECT_EQ(zrtest::ReadFile(target), "new");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A link to a file not made yet is written through, as the safe writer
// does it: the file is made where the link leads (an absolute or a
// relative link, a chain of links) and the link stays. A link into a
// folder that does not exist is refused with the system's words, and
// neither the link nor anything else is replaced. Both kinds of export
// file, and the path a writer of its own (the raster processor) takes.
TEST_F(ZroFrameTest, ALinkToAFileNotMadeYetIsWrittenThrough) {
  struct Case {
    const char *what;
    std::vector<std::pair<const char *, const char *>> links;  // name, what it names
    const char *made;                                          // "" when the export is refused
  };
  const Case cases[] = {
      {"an absolute link", {{"l.out", "ABS/out/new.out"}}, "out/new.out"},
      {"a relative link", {{"l.out", "out/new.out"}}, "out/new.out"},
      {"a relative link in another folder", {{"l.out", "sub/l2"}, {"sub/l2", "../out/new.out"}}, "out/new.out"},
      {"a chain of links", {{"l.out", "l2"}, {"l2", "ABS/l3"}, {"l3", "out/new.out"}}, "out/new.out"},
      {"a link into a missing folder", {{"l.out", "missing/new.out"}}, ""},
      {"a link into a missing folder, absolute", {{"l.out", "ABS/missing/new.out"}}, ""},
  };
  enum Kind { kStream, kFile };
  for (const Case &c : cases) {
    for (Kind kind : {kStream, kFile}) {
      SCOPED_TRACE(std::string(c.what) + (kind == kStream ? ", a stream" : ", a file"));
      zrtest::TempDir d;
      ASSERT_EQ(mkdir((d / "out").c_str(), 0755), 0);
      ASSERT_EQ(mkdir((d / "sub").c_str(), 0755), 0);
      for (const auto &[name, to] : c.links) {
        std::string text = to;
        if (text.rfind("ABS/", 0) == 0) text = d / text.substr(4);
        ASSERT_EQ(symlink(text.c_str(), (d / name).c_str()), 0);
      }
      Name(d / "l.out");
      bool opened = kind == kStream ? OpenExportStream(&odc, "wt") == 1 : OpenExportFile(&odc) == 1;
      if (*c.made == '\0') {
        EXPECT_FALSE(opened);
        EXPECT_STREQ(ExportFileCause(), "No such file or directory");
      } else {
        ASSERT_TRUE(opened) << ExportFileCause();
        if (kind == kStream) {
          EXPECT_EQ(WriteExportLine(&odc, "new"), 1);
          EXPECT_EQ(CloseExportStream(&odc), 0);
        } else {
          EXPECT_EQ(WriteExportBytes(&odc, "new\r\n", 5), 1);
          EXPECT_EQ(CloseExportFile(&odc), 0);
        }
        EXPECT_EQ(zrtest::ReadFile(d / c.made), "new\r\n");
        EXPECT_EQ(zrtest::ReadFile(ExportTargetPath(odc.fileName)), "new\r\n") << ExportTargetPath(odc.fileName);
      }
      for (const auto &[name, to] : c.links) {
        struct stat st;
        ASSERT_EQ(lstat((d / name).c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is a link no more";
      }
      // Nothing else: no temporary file left, no file made beside the link.
      size_t names = 0;
      for (const char *folder : {"", "/out", "/sub"}) names += NamesIn(d.path() + folder);
      EXPECT_EQ(names, 2 + c.links.size() + (*c.made != '\0' ? 1 : 0));
    }
  }
}

// A loop of symbolic links names no file: the export is refused with the
// system's words and the links stay.
TEST_F(ZroFrameTest, ALoopOfLinksIsRefusedAndLeftAsItWas) {
  ASSERT_EQ(symlink("b.wmf", (dir / "a.wmf").c_str()), 0);
  ASSERT_EQ(symlink("a.wmf", (dir / "b.wmf").c_str()), 0);
  Name(dir / "a.wmf");
  EXPECT_EQ(OpenExportFile(&odc), 0);
  EXPECT_STREQ(ExportFileCause(), "Too many levels of symbolic links");
  EXPECT_EQ(OpenExportStream(&odc, "wt"), 0);
  EXPECT_STREQ(ExportFileCause(), "Too many levels of symbolic links");
  for (const char *name : {"a.wmf", "b.wmf"}) {
    struct stat st;
    ASSERT_EQ(lstat((dir / name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
  }
}

TEST_F(ZroFrameTest, TheRequestsFileNameMustFitItsField) {
  ExportParams request{};
  strcpy(request.descriptor.displayName, "Frame Test");
  EXPECT_TRUE(TakeExportRequest(&odc, &request, std::string(255, 'a').c_str(), "test"));
  EXPECT_FALSE(TakeExportRequest(&odc, &request, std::string(256, 'a').c_str(), "test"));
  EXPECT_FALSE(TakeExportRequest(&odc, &request, "", "test"));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13612:" + std::to_string(ZRMSG_FAILURE),
                                               "13612:" + std::to_string(ZRMSG_FAILURE)}));
}

TEST_F(ZroFrameTest, KeysAreNeverReusedAndDeadKeysAreRefused) {
  ODC other;
  InitOdcHead(&other, instance, ODC_EXPORT);
  HODC first = RegisterOdc(&other);
  EXPECT_EQ(FindOdc(first), &other);
  UnregisterOdc(&other);
  HODC second = RegisterOdc(&other);
  EXPECT_NE(first, second);
  EXPECT_EQ(CheckOdc(first, "test", 1), nullptr);
  EXPECT_EQ(CheckOdc(reinterpret_cast<HODC>(&other), "test", 2), nullptr);  // an address is no key
  EXPECT_EQ(CheckOdc(second, "test", 3), &other);
  UnregisterOdc(&other);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13604:" + std::to_string(ZRMSG_FAILURE),
                                               "13604:" + std::to_string(ZRMSG_FAILURE)}));
  EXPECT_EQ(GetCancelState(first), 0);
}

int gCancels = 0;
int WINAPI CountCancel(HODC, int cancelled) {
  gCancels += cancelled;
  return 1;
}

TEST_F(ZroFrameTest, TheGaugeStepsEveryHalfSecondAndWraps) {
  ZrTestSetClock(1000);
  odc.exportFlags = ZROX_STATUS;
  strcpy(odc.descriptor.displayName, "Frame Test");
  Name("/tmp/x/picture.wmf");
  ASSERT_EQ(ShowExportStatus(&odc), 1);
  char text[64];
  GetDlgItemText(odc.statusWindow, kZroStatusFile, text, sizeof text);
  EXPECT_STREQ(text, "picture.wmf");
  std::vector<LONG> shown;
  for (int t = 0; t < 30; ++t) {
    ZrTestAdvanceClock(100);
    LONG before = odc.gaugePosition;
    ExportStatusTick(&odc);
    if (odc.gaugePosition != before) shown.push_back(odc.gaugePosition);
  }
  EXPECT_EQ(shown, (std::vector<LONG>{10, 20, 30, 40, 50, 60}));
  for (int t = 0; t < 25; ++t) {
    ZrTestAdvanceClock(100);
    ExportStatusTick(&odc);
  }
  EXPECT_EQ(odc.gaugePosition, 10);  // 5.5 s: 100 was shown and the count began again
}

TEST_F(ZroFrameTest, CancellingTwiceCallsTheHookTwiceAndTheFlagStays) {
  odc.cancelHook = CountCancel;
  gCancels = 0;
  ASSERT_EQ(ShowExportStatus(&odc), 1);
  HWND cancel = GetDlgItem(odc.statusWindow, IDCANCEL);
  ASSERT_TRUE(ZrTestClick(cancel));
  ASSERT_TRUE(ZrTestClick(cancel));
  EXPECT_EQ(gCancels, 2);
  EXPECT_EQ(GetCancelState(odc.handle), 1);
}

HODC gDoomed = nullptr;
LRESULT CALLBACK DestroyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 7) {
    if (ODC *o = FindOdc(gDoomed)) UnregisterOdc(o);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ZroFrameTest, APumpThatLosesItsDeviceContextSaysSo) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DestroyingProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "ZroFrameHost";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND window = CreateWindow("ZroFrameHost", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  odc.exportFlags = ZROX_PUMP;
  EXPECT_TRUE(PumpExportMessages(odc.handle));
  gDoomed = odc.handle;
  PostMessage(window, WM_USER + 7, 0, 0);
  EXPECT_FALSE(PumpExportMessages(gDoomed));
  EXPECT_EQ(ExportStep(gDoomed), nullptr);
  DestroyWindow(window);
  UnregisterClass("ZroFrameHost", wc.hInstance);
  RegisterOdc(&odc);  // for the teardown
}

TEST_F(ZroFrameTest, OptionsComeFromTheStringThenTheProfile) {
  host.SetProfile("Options,ZROFTEST", "AllTextToLines", "7");
  odc.options = "AllTextToLines,FormatASCII=0,FormatASCII=1";
  char value[80];
  EXPECT_EQ(HasOutputOptionById(&odc, kKeyAllText), 1);
  EXPECT_EQ(GetOutputOptionInt(&odc, kSection, kKeyAllText, 0), 7);
  EXPECT_EQ(GetOutputOptionInt(&odc, kSection, kKeyFormat, 5), 0);
  std::string longValue = "K=" + std::string(100, 'v');
  odc.options = longValue.c_str();
  EXPECT_EQ(GetOutputOption(&odc, "S", "K", "", value, sizeof value), 78);
}

void LookAtOptions(HWND dialog, void *data) {
  auto *seen = static_cast<std::vector<std::string> *>(data);
  char text[256];
  GetWindowText(dialog, text, sizeof text);
  seen->push_back(text);
  HMENU menu = GetSystemMenu(dialog, FALSE);
  GetMenuString(menu, kZroAboutItem, text, sizeof text, MF_BYCOMMAND);
  seen->push_back(text);
}

void LookAtAbout(HWND dialog, void *data) {
  auto *seen = static_cast<std::vector<std::string> *>(data);
  char text[256];
  for (int id : {kZroAboutTitle, kZroAboutVersion}) {
    GetDlgItemText(dialog, id, text, sizeof text);
    seen->push_back(text);
  }
}

INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ODC *o = FindOdc(reinterpret_cast<HODC>(lParam));
  switch (message) {
    case WM_INITDIALOG:
      return o ? InitOptionsDialog(dialog, o, "Frame Test") : FALSE;
    case WM_SYSCOMMAND:
      if (ODC *d = DialogOdc(dialog)) return OptionsDialogSysCommand(dialog, d, wParam);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK);
        return TRUE;
      }
  }
  return FALSE;
}

TEST_F(ZroFrameTest, OptionsDialogsShareTitleAboutItemAndAboutBox) {
  strcpy(odc.descriptor.displayName, "Frame Test");
  Name("/data/plan.dxf");
  std::vector<std::string> seen;
  // The About item of the system menu opens the About box.
  struct Chooser {
    static void Choose(HWND dialog, void *) { SendMessage(dialog, WM_SYSCOMMAND, kZroAboutItem, 0); }
  };
  ZrTestScriptDialog("TESTOPTDLG");
  ZrTestScriptCall(LookAtOptions, &seen);
  ZrTestScriptCall(Chooser::Choose, nullptr);
  ZrTestScriptClick(IDOK);
  ZrTestScriptDialog("ZROABOUTDLG");
  ZrTestScriptCall(LookAtAbout, &seen);
  ZrTestScriptClick(IDOK);
  EXPECT_EQ(RunOptionsDialog(&odc, "TESTOPTDLG", OptionsProc), 1);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "Frame Test Export - plan.dxf");
  EXPECT_EQ(seen[1], "&About...");
  EXPECT_EQ(seen[2], "Frame Test");
  EXPECT_EQ(seen[3], "Version 9.91");
}

TEST_F(ZroFrameTest, HelpOpensTheCompanionHelpFileWithItsCommand) {
  ShowHelp(nullptr, kZroHelpContents);
  EXPECT_EQ(ZrTestHelpCount(), 0);  // not found: nothing happens
  zrtest::TempDir help;
  std::string file = help.Write("ZROFTEST.HLP", "help");
  host.SetWinIni("Zarnow Software", "ZROFTEST.HLP", file.c_str());
  ShowHelp(nullptr, kZroHelpContents);
  ASSERT_EQ(ZrTestHelpCount(), 1);
  EXPECT_EQ(ZrTestHelp(0)->command, kZroHelpContents);
  EXPECT_EQ(std::string(ZrTestHelp(0)->file), file);
}

TEST(ZroFrameCaps, TheFileProcessorsSizeNeverOverflows) {
  struct Case {
    LONG resolution;
    bool known;
    LONG mm;
  };
  const Case cases[] = {{1000, true, 54546194}, {254, true, 214748794}, {26, true, 2097930528}, {25, true, 0x7FFFFFFF},
                        {1, true, 0x7FFFFFFF},  {0, false, 0},          {-5, false, 0}};
  for (const Case &c : cases) {
    LONG mm = 0;
    EXPECT_EQ(ExportSizeMm(c.resolution, &mm), c.known) << c.resolution;
    if (c.known) {
      EXPECT_EQ(mm, c.mm) << c.resolution;
    }
  }
}

}  // namespace
