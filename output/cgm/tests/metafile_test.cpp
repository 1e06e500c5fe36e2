// The CGM processor's device context: the metafile's start and end as
// golden bytes, the options and their dialog, the capabilities and the
// refused slots, and what a failed or cancelled export leaves.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "cgmdriver.h"

namespace cgmtest {
namespace {

namespace fs = std::filesystem;

Bytes FileBytes(const std::string &path) {
  std::string s = zrtest::ReadFile(path);
  return Bytes(s.begin(), s.end());
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

TEST_F(CgmTest, TheFileStartsWithTheApplicationNameInEitherForm) {
  struct Case {
    const char *app;
    Bytes start;  // BEGIN METAFILE, METAFILE VERSION, METAFILE DESCRIPTION
  } cases[] = {
      // 5 characters: 0x0020 + 6, count, name; even, no pad.
      {"Hello",
       Cat({Words({0x0026}), {5}, Text("Hello"), Words({0x1022, 1, 0x1054}), {19}, Text("Hello, CGM ver 1.00")})},
      // 12 characters: pad after the name; the description is 26
      // characters, length 27 in the short form 0x105B, and a pad byte.
      {"Twelve chars", Cat({Words({0x002D}),
                            {12},
                            Text("Twelve chars"),
                            {0},
                            Words({0x1022, 1, 0x105B}),
                            {26},
                            Text("Twelve chars, CGM ver 1.00"),
                            {0},
                            Words({0x1062})})},
      // 35 characters: the long form, 0x003F and the length word 36.
      {"An application name of 35 character", Cat({Words({0x003F, 36}),
                                                   {35},
                                                   Text("An application name of 35 character"),
                                                   Words({0x1022, 1, 0x105F, 50}),
                                                   {49},
                                                   Text("An application name of 35 character, CGM ver 1.00"),
                                                   Words({0x1062})})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.app);
    Open(c.app);
    HODC odc = Export();
    ASSERT_NE(odc, nullptr);
    ASSERT_EQ(T().deleteODC(odc), 1);
    Bytes all = FileBytes(Path("out.cgm"));
    ASSERT_GE(all.size(), c.start.size());
    EXPECT_EQ(Bytes(all.begin(), all.begin() + static_cast<long>(c.start.size())), c.start);
    std::vector<std::string> lines = Decode(Path("out.cgm"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string("0/1 BEGIN_METAFILE \"") + c.app + "\"");
  }
}

TEST_F(CgmTest, TheDescriptorsAndThePictureFrameHoldTheirValues) {
  HODC odc = Export();
  ASSERT_NE(odc, nullptr);
  ASSERT_EQ(T().deleteODC(odc), 1);
  Bytes all = FileBytes(Path("out.cgm"));
  // The file ends with END PICTURE and END METAFILE.
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(Bytes(all.end() - 4, all.end()), Words({0x00A0, 0x0040}));
  // The element list: header, length word 226, 56, and 56 pairs: 230 bytes.
  Bytes list = Words({0x117F, 226, 56});
  auto at = std::search(all.begin(), all.end(), list.begin(), list.end());
  ASSERT_NE(at, all.end());
  ASSERT_GE(all.end() - at, 230);
  EXPECT_EQ(Bytes(at + 226, at + 230), Words({5, 30}));   // the last pair
  EXPECT_EQ(Bytes(at + 230, at + 232), Words({0x11A6}));  // FONT LIST follows
  std::vector<std::string> expected = {
      "0/1 BEGIN_METAFILE \"CgmTest\"",
      "1/1 METAFILE_VERSION 1",
      "1/2 METAFILE_DESCRIPTION \"CgmTest, CGM ver 1.00\"",
      "1/3 VDC_TYPE 0",
      "1/4 INTEGER_PRECISION 16",
      "1/5 REAL_PRECISION 0 9 23",
      "1/6 INDEX_PRECISION 16",
      "1/7 COLOUR_PRECISION 16",
      "1/10 COLOUR_VALUE_EXTENT 0 0 0 255 255 255",
      "1/11 METAFILE_ELEMENT_LIST 56 0 1 0 2 0 3 0 4 0 5 1 1 1 2 1 3 1 4 1 5 1 6 1 7 1 10 1 11 1 13 2 1 2 2 2 3 2 5 "
      "2 6 2 7 3 1 3 2 3 3 3 4 3 5 3 6 4 1 4 4 4 5 4 7 4 8 4 11 4 17 4 18 4 19 5 2 5 3 5 4 5 10 5 11 5 12 5 13 5 14 "
      "5 15 5 16 5 17 5 18 5 22 5 23 5 24 5 25 5 27 5 28 5 29 5 30",
      "1/13 FONT_LIST \"ARIAL\"",
      "0/3 BEGIN_PICTURE \"Picture 1\"",
      "2/1 SCALING_MODE 0 0.0",
      "2/2 COLOUR_SELECTION_MODE 1",
      "2/3 LINE_WIDTH_SPECIFICATION_MODE 0",
      "2/5 EDGE_WIDTH_SPECIFICATION_MODE 0",
      "2/6 VDC_EXTENT 0 -1500 2000 0",
      "2/7 BACKGROUND_COLOUR 255 255 255",  // the owner's device context: white
      "0/4 BEGIN_PICTURE_BODY",
      "0/5 END_PICTURE",
      "0/2 END_METAFILE",
  };
  EXPECT_EQ(Decode(Path("out.cgm")), expected);
}

TEST_F(CgmTest, APageBeyondSixteenBitsIsRefusedWithoutAFile) {
  const RECT pages[] = {{0, 0, 40000, 1500}, {0, 0, 2000, 32769}, {-32769, 0, 2000, 1500}, {0, -32768, 10, 10}};
  for (const RECT &page : pages) {
    request.page = page;
    host.Clear();
    EXPECT_EQ(Export("big.cgm"), nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"13609:32769"}));
    ASSERT_FALSE(host.Texts().empty());
    EXPECT_NE(host.Texts()[0].text.find("16-bit"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("big.cgm")));
  }
  // The extremes themselves fit.
  request.page = RECT{-32768, -32767, 32767, 32768};
  HODC odc = Export("edge.cgm");
  ASSERT_NE(odc, nullptr);
  EXPECT_EQ(T().deleteODC(odc), 1);
  EXPECT_EQ(Only(Decode(Path("edge.cgm")), "VDC_EXTENT"),
            (std::vector<std::string>{"2/6 VDC_EXTENT -32768 -32768 32767 32767"}));
}

TEST_F(CgmTest, AFileThatCannotBeOpenedReportsOpenThenCreate) {
  request.page = RECT{0, 0, 100, 100};
  HODC odc = T().createExportODC(instance, (dir.path() + "/missing/x.cgm").c_str(), &request, &ima, &copy);
  EXPECT_EQ(odc, nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13612:32769", "13609:32769"}));
  host.Clear();
  EXPECT_EQ(T().createExportODC(instance, Path("x.cgm").c_str(), &request, nullptr, &copy), nullptr);
  EXPECT_EQ(T().createExportODC(instance, nullptr, &request, &ima, &copy), nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13605:32769", "13605:32769"}));
}

TEST_F(CgmTest, OptionsComeFromTheStringTheProfileAndTheDefaults) {
  struct Case {
    const char *defaults, *stored, *forget, *options;
    LONG textEntities;
    const char *written;  // the profile's value afterwards
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, 1, "0"},
      {nullptr, nullptr, nullptr, "AllTextToPolygons=1", 0, "1"},
      {nullptr, "1", nullptr, nullptr, 0, "1"},
      {"1", nullptr, nullptr, nullptr, 0, "1"},                // the default flags
      {"1", "0", nullptr, nullptr, 0, "1"},                    // the stored value is not read
      {"1", nullptr, nullptr, "AllTextToPolygons=0", 1, "0"},  // but the string's is
      {nullptr, "0", "1", "AllTextToPolygons=1", 0, "0"},      // ForgetOptions: nothing written
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.defaults ? c.defaults : "-") + (c.stored ? c.stored : "-") +
                 (c.forget ? c.forget : "-") + (c.options ? c.options : "-"));
    host.SetProfile("Options,ZROCGM", "Defaults", c.defaults);
    host.SetProfile("Options,ZROCGM", "AllTextToPolygons", c.stored);
    host.SetProfile("Options,ZROCGM", "ForgetOptions", c.forget);
    HODC odc = Export("o.cgm", 0, c.options);
    ASSERT_NE(odc, nullptr);
    EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_TEXTENTITIES), c.textEntities);
    EXPECT_EQ(T().deleteODC(odc), 1);
    char value[16];
    GetPrivateProfileString("Options,ZROCGM", "AllTextToPolygons", "", value, sizeof value, host.profile().c_str());
    EXPECT_STREQ(value, c.written);
  }
}

TEST_F(CgmTest, TheOptionsDialogSetsTheFlagOrCancelsTheExport) {
  // Check the box, OK: text becomes polygons.
  ZrTestScriptDialog("CGMOPTIONSDLG");
  ZrTestScriptCheck(100, BST_CHECKED);
  ZrTestScriptClick(IDOK);
  HODC odc = Export("d.cgm", ZROX_OPTIONS);
  ASSERT_NE(odc, nullptr);
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_TEXTENTITIES), 0);
  EXPECT_EQ(T().deleteODC(odc), 1);
  // Defaults sets the flag too; Cancel ends the export with no report and no file.
  ZrTestScriptDialog("CGMOPTIONSDLG");
  ZrTestScriptClick(400);
  ZrTestScriptClick(IDCANCEL);
  host.Clear();
  EXPECT_EQ(Export("c.cgm", ZROX_OPTIONS), nullptr);
  EXPECT_TRUE(Heard().empty());
  EXPECT_FALSE(fs::exists(Path("c.cgm")));
  // Defaults, then the box unchecked, OK.
  ZrTestScriptDialog("CGMOPTIONSDLG");
  ZrTestScriptClick(400);
  ZrTestScriptCheck(100, BST_UNCHECKED);
  ZrTestScriptClick(IDOK);
  odc = Export("e.cgm", ZROX_OPTIONS);
  ASSERT_NE(odc, nullptr);
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_TEXTENTITIES), 1);
  EXPECT_EQ(T().deleteODC(odc), 1);
}

TEST_F(CgmTest, CapabilitiesAndRefusedSlots) {
  HODC odc = Export();
  ASSERT_NE(odc, nullptr);
  struct Cap {
    int index;
    LONG value;
  } caps[] = {{ZROCAP_TECHNOLOGY, 5},       {ZROCAP_HORZSIZE, 54546194},  {ZROCAP_VERTSIZE, 54546194},
              {ZROCAP_HORZRES, 0x7FFFFFFF}, {ZROCAP_VERTRES, 0x7FFFFFFF}, {ZROCAP_ASPECTX, 100},
              {ZROCAP_ASPECTY, 100},        {ZROCAP_ASPECTXY, 141},       {ZROCAP_LOGPIXELSX, 1000},
              {ZROCAP_LOGPIXELSY, 1000},    {ZROCAP_USERSTYLES, 0},       {ZROCAP_TEXTENTITIES, 1}};
  for (const Cap &c : caps) EXPECT_EQ(T().getOutputCaps(odc, c.index), c.value) << c.index;
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(T().getOutputCaps(odc, 12), 0);
  EXPECT_EQ(T().getDC(odc), nullptr);
  POINT p{1, 2};
  SIZE s{3, 4};
  EXPECT_EQ(T().setViewport(odc, &p, &s), 0);
  EXPECT_EQ(T().logToDev(odc, &p, &p, 1), 0);
  EXPECT_EQ(T().devToLog(odc, &p, &p, 1), 0);
  EXPECT_EQ(T().createWindowODC(instance, nullptr, &ima, &copy), nullptr);
  EXPECT_EQ(T().createMetafileODC(instance, &ima, &copy), nullptr);
  EXPECT_EQ(T().createBitmapODC(instance, odc, &ima, &copy), nullptr);
  EXPECT_EQ(T().textOut(odc, 0, 0, nullptr, nullptr, "x", 1, nullptr, 10, 0, 0, 0), 1);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13620:3", "13619:3", "13621:3", "13622:3", "13623:3", "13614:3",
                                               "13616:3", "13618:3", "13604:3"}));
  // The mapping values are kept and answered.
  EXPECT_EQ(T().getMapMode(odc), 8);
  EXPECT_EQ(T().setMapMode(odc, 1), 1);
  EXPECT_EQ(T().getMapMode(odc), 1);
  POINT origin;
  SIZE extent;
  EXPECT_EQ(T().getWindow(odc, &origin, &extent), 1);
  EXPECT_EQ(extent.cx, 32767);
  EXPECT_EQ(T().deleteODC(odc), 1);
  // A dead key is refused everywhere.
  host.Clear();
  EXPECT_EQ(T().deleteODC(odc), 0);
  EXPECT_EQ(T().setPenColor(odc, 1), 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13604:32769", "13604:32769"}));
}

TEST_F(CgmTest, PushAndPopRestoreTheAttributesAndStatesLeftAreFreed) {
  HODC odc = Export();
  ASSERT_NE(odc, nullptr);
  const BYTE pattern[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(T().setFillPattern(odc, pattern, sizeof pattern), 1);
  T().setPenColor(odc, 0x0000FF);
  T().setBrushStyle(odc, 5);
  ASSERT_EQ(T().pushODC(odc), 1);
  T().setPenColor(odc, 0x00FF00);
  T().setBrushStyle(odc, 0);
  const BYTE other[] = {9, 9};
  T().setFillPattern(odc, other, sizeof other);
  ASSERT_EQ(T().pushODC(odc), 1);
  ASSERT_EQ(T().popODC(odc), 1);
  EXPECT_EQ(T().getPenColor(odc), 0x00FF00u);
  ASSERT_EQ(T().popODC(odc), 1);
  EXPECT_EQ(T().getPenColor(odc), 0x0000FFu);
  EXPECT_EQ(T().getBrushStyle(odc), 5);
  BYTE back[8] = {};
  ASSERT_EQ(T().getFillPattern(odc, back), sizeof pattern);
  EXPECT_EQ(memcmp(back, pattern, sizeof pattern), 0);
  EXPECT_EQ(T().popODC(odc), 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13611:32769"}));
  // States still pushed at the close go with the device context.
  ASSERT_EQ(T().pushODC(odc), 1);
  ASSERT_EQ(T().pushODC(odc), 1);
  EXPECT_EQ(T().deleteODC(odc), 1);
  Decode(Path("out.cgm"));
}

TEST_F(CgmTest, ACancelledExportLeavesNoFile) {
  HODC odc = Export("cancel.cgm", ZROX_STATUS | ZROX_PUMP);
  ASSERT_NE(odc, nullptr);
  POINT line[] = {{0, 0}, {100, 100}};
  EXPECT_EQ(T().polyline(odc, line, 2), 1);
  HWND status = FindWindow(nullptr, "Export Status");
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(ZrTestClick(GetDlgItem(status, IDCANCEL)));
  EXPECT_EQ(request.getCancelState(odc), 1);
  EXPECT_EQ(T().deleteODC(odc), 1);
  EXPECT_FALSE(fs::exists(Path("cancel.cgm")));
  EXPECT_EQ(FindWindow(nullptr, "Export Status"), nullptr);
}

// A disk that fills: the file may grow to a few kilobytes only. The
// export runs in a child process, which reports what it saw in its exit
// status.
int FullDiskChild(CgmTest *t) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {4096, 4096};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
  HODC odc = t->Export("full.cgm");
  if (odc == nullptr) return 11;
  POINT line[] = {{0, 0}, {100, 100}};
  int failures = 0;
  for (int i = 0; i < 20000; ++i) failures += t->T().polyline(odc, line, 2) == 0;
  if (failures == 0) return 12;
  if (t->T().polygon(odc, line, 2) != 0) return 13;
  if (t->T().deleteODC(odc) != 0) return 14;
  if (t->Heard() != std::vector<std::string>{"13613:32769"}) return 15;
  if (fs::exists(t->Path("full.cgm"))) return 16;
  return 0;
}

TEST_F(CgmTest, AFullDiskIsReportedOnceAndTheCloseAnswersZero) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(FullDiskChild(this));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that went wrong (see FullDiskChild)";
}

HODC gDoomed = nullptr;
const ZRO_TABLE *gTable = nullptr;
LRESULT CALLBACK Destroyer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 9) {
    gTable->deleteODC(gDoomed);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(CgmTest, AHostThatClosesTheExportWhileItPumpsStopsTheDrawingCleanly) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Destroyer;
  wc.lpszClassName = "CgmTestHost";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND window = CreateWindow("CgmTestHost", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  gDoomed = Export("pumped.cgm", ZROX_PUMP);
  gTable = table;
  ASSERT_NE(gDoomed, nullptr);
  PostMessage(window, WM_USER + 9, 0, 0);
  POINT line[2] = {{0, 0}, {10, 10}};
  EXPECT_EQ(T().polyline(gDoomed, line, 2), 0);
  EXPECT_EQ(T().deleteODC(gDoomed), 0);  // gone already
  // The close in the pump finished the file.
  EXPECT_EQ(Body(Decode(Path("pumped.cgm"))), std::vector<std::string>{});
  DestroyWindow(window);
  UnregisterClass("CgmTestHost", nullptr);
}

}  // namespace
}  // namespace cgmtest
