// The DXF processor's export context: options and what is written back,
// the options dialog, the page-to-drawing transform, the file's start in
// both encodings, write failures, cancel, push and pop, the capabilities
// and the refused slots.

#include <locale.h>
#include <math.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "dxfdriver.h"

namespace dxftest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string Profile(const zrtest::RecordingHost &host, const char *key) {
  char value[80];
  GetPrivateProfileString("Options,ZRODXF", key, "<none>", value, sizeof value, host.profile().c_str());
  return value;
}

TEST_F(DxfTest, AsciiFileStartsWithTheSectionGroupInCrLfLines) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  std::vector<Group> groups = Close(odc);
  std::string bytes = zrtest::ReadFile(Path());
  EXPECT_EQ(bytes.substr(0, 14), "  0\r\nSECTION\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 10), "  0\r\nEOF\r\n");
  // Every line ends with exactly CR LF.
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r' && (i < 2 || bytes[i - 2] != '\r')) << i;
    }
  ASSERT_GE(groups.size(), 12u);
  EXPECT_THAT(std::vector<Group>(groups.begin(), groups.begin() + 8),
              ElementsAre(Group{0, "SECTION"}, Group{2, "HEADER"}, Group{0, "ENDSEC"}, Group{0, "SECTION"},
                          Group{2, "TABLES"}, Group{0, "TABLE"}, Group{2, "LTYPE"}, Group{70, "5"}));
  std::vector<Group> tail(groups.end() - 6, groups.end());
  EXPECT_THAT(tail, ElementsAre(Group{0, "ENDTAB"}, Group{0, "ENDSEC"}, Group{0, "SECTION"}, Group{2, "ENTITIES"},
                                Group{0, "ENDSEC"}, Group{0, "EOF"}));
  EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(DxfTest, DefaultsWithFormatAsciiZeroWritesBinaryWithTheOtherDefaults) {
  HODC odc = Export("Defaults=1,FormatASCII=0");
  ASSERT_NE(odc, nullptr);
  // AllTextToLines is a default: no text entities.
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_TEXTENTITIES), 0);
  POINT line[2] = {{0, 800}, {1000, 0}};
  EXPECT_EQ(T().polyline(odc, line, 2), 1);
  std::vector<Group> groups = Close(odc);
  std::string bytes = zrtest::ReadFile(Path());
  const char start[] = "AutoCAD Binary DXF\r\n\x1A\0\0SECTION";
  ASSERT_GE(bytes.size(), sizeof start);
  EXPECT_EQ(bytes.substr(0, sizeof start), std::string(start, sizeof start));
  size_t at = Find(groups, "POLYLINE").at(0);
  // AllStylesSame is a default: no line type; colour and width are written.
  EXPECT_THAT(EntityAt(groups, at),
              ElementsAre(Group{0, "POLYLINE"}, Group{8, "ZRLAYER"}, Group{62, "0"}, Group{40, "0.000000"},
                          Group{41, "0.000000"}, Group{70, "128"}, Group{66, "1"}));
  EXPECT_THAT(EntityAt(groups, at + 7),
              ElementsAre(Group{0, "VERTEX"}, Group{8, "ZRLAYER"}, Group{10, "0.000000"}, Group{20, "0.000000"}));
  EXPECT_THAT(EntityAt(groups, at + 11),
              ElementsAre(Group{0, "VERTEX"}, Group{8, "ZRLAYER"}, Group{10, "10.000000"}, Group{20, "8.000000"}));
  EXPECT_EQ(groups.back(), (Group{0, "EOF"}));
  // The profile got the flags, not the binary file's request alone.
  EXPECT_EQ(Profile(host, "FormatASCII"), "0");
}

// Which flags an export ends up with, seen in what it writes back.
struct OptionsCase {
  const char *name;
  const char *profileKey;  // set in the profile first, or null
  const char *profileValue;
  const char *options;
  const char *key;       // read back from the profile afterwards
  const char *expected;  // "<none>": not written
};

class DxfOptions : public DxfTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(DxfOptions, FlagsComeFromTheOptionsStringThenTheProfile) {
  const OptionsCase &c = GetParam();
  if (c.profileKey) host.SetProfile("Options,ZRODXF", c.profileKey, c.profileValue);
  HODC odc = Export(c.options);
  ASSERT_NE(odc, nullptr);
  Close(odc);
  EXPECT_EQ(Profile(host, c.key), c.expected);
}

const OptionsCase kOptionsCases[] = {
    {"NothingSetGivesTheDefaults", nullptr, nullptr, nullptr, "AllStylesSame", "1"},
    {"NothingSetAscii", nullptr, nullptr, nullptr, "FormatASCII", "1"},
    {"ProfileCountsWithoutDefaults", "AllColorsSame", "1", nullptr, "AllColorsSame", "1"},
    {"DefaultsIgnoreTheProfile", "AllColorsSame", "1", "Defaults=1", "AllColorsSame", "0"},
    {"DefaultsTakeTheOptionsString", nullptr, nullptr, "Defaults=1,AllColorsSame=1", "AllColorsSame", "1"},
    {"OptionsStringBeforeProfile", "AllWidthsSame", "0", "AllWidthsSame=1", "AllWidthsSame", "1"},
    {"ProfileDefaultsInTheProfile", "Defaults", "1", nullptr, "AllTextToLines", "1"},
    {"ForgetWritesNothing", nullptr, nullptr, "ForgetOptions=1", "FormatASCII", "<none>"},
    {"SaveScalingIsNeverWritten", nullptr, nullptr, "SaveScalingInfo=1", "SaveScalingInfo", "<none>"},
    {"SaveScalingWritesTheValues", nullptr, nullptr, "SaveScalingInfo=1", "APPUpperRightX", "10.000000"},
    {"SaveScalingWritesTheDxfValues", nullptr, nullptr, "SaveScalingInfo=1", "DXFUpperRightY", "8.000000"},
    {"SaveScalingWritesSixDecimals", nullptr, nullptr, "SaveScalingInfo=1,DXFUpperRightX=4.1666666", "DXFUpperRightX",
     "4.166667"},
    {"NoSaveScalingNoValues", nullptr, nullptr, nullptr, "APPUpperRightX", "<none>"},
};
INSTANTIATE_TEST_SUITE_P(Table, DxfOptions, ::testing::ValuesIn(kOptionsCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DxfTest, PageMapsOntoTheTargetRectangle) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  POINT line[3] = {{0, 800}, {1000, 0}, {250, 400}};
  ASSERT_EQ(T().polyline(odc, line, 3), 1);
  std::vector<Group> groups = Close(odc);
  std::vector<std::string> xy;
  for (size_t at : Find(groups, "VERTEX"))
    for (const Group &g : EntityAt(groups, at))
      if (g.code == 10 || g.code == 20) xy.push_back(g.value);
  EXPECT_THAT(xy, ElementsAre("0.000000", "0.000000", "10.000000", "8.000000", "2.500000", "4.000000"));
}

TEST_F(DxfTest, SavedScalingMapsTheSavedRectangles) {
  // Page units are inches here: device (100, 700) is page (1, 1).
  HODC odc = Export(
      "ScalingSourceApp=0,APPLowerLeftX=1,APPLowerLeftY=1,APPUpperRightX=3,APPUpperRightY=2,"
      "DXFLowerLeftX=100,DXFLowerLeftY=50,DXFUpperRightX=300,DXFUpperRightY=60");
  ASSERT_NE(odc, nullptr);
  POINT line[2] = {{100, 700}, {300, 600}};
  ASSERT_EQ(T().polyline(odc, line, 2), 1);
  std::vector<Group> groups = Close(odc);
  std::vector<std::string> xy;
  for (size_t at : Find(groups, "VERTEX"))
    for (const Group &g : EntityAt(groups, at))
      if (g.code == 10 || g.code == 20) xy.push_back(g.value);
  EXPECT_THAT(xy, ElementsAre("100.000000", "50.000000", "300.000000", "60.000000"));
}

struct RefusedCase {
  const char *name;
  const char *options;
  LONG resolution;
  float scale;
  RECT page;
  const char *heard;
};
class DxfRefused : public DxfTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DxfRefused, DegenerateScalingEndsTheCreation) {
  const RefusedCase &c = GetParam();
  request.resolution = c.resolution;
  request.scale = c.scale;
  request.page = c.page;
  EXPECT_EQ(Export(c.options), nullptr);
  EXPECT_THAT(Heard(), ElementsAre(c.heard));
  EXPECT_FALSE(Exists(Path()));
  EXPECT_EQ(request.odc, nullptr);
  // Nothing was written back.
  EXPECT_EQ(Profile(host, "FormatASCII"), "<none>");
}

const RefusedCase kRefusedCases[] = {
    {"PageWithoutWidth", nullptr, 100, 1, {500, 0, 500, 800}, "15000:32769"},
    {"PageWithoutHeight", nullptr, 100, 1, {0, 400, 1000, 400}, "15000:32769"},
    {"SavedWithoutWidth", "ScalingSourceApp=0,APPUpperRightX=0", 100, 1, {0, 0, 1000, 800}, "15000:32769"},
    {"TargetWithoutHeight", "DXFUpperRightY=0", 100, 1, {0, 0, 1000, 800}, "15000:32769"},
    {"InfiniteValue", "DXFUpperRightX=1e999", 100, 1, {0, 0, 1000, 800}, "15000:32769"},
    {"ResolutionZero", nullptr, 0, 1, {0, 0, 1000, 800}, "13609:32769"},
    {"ScaleZero", nullptr, 100, 0, {0, 0, 1000, 800}, "13609:32769"},
    {"ScaleNotFinite", nullptr, 100, INFINITY, {0, 0, 1000, 800}, "13609:32769"},
};
INSTANTIATE_TEST_SUITE_P(Table, DxfRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DxfTest, NullArgumentsAndUnopenablePathsAreRefused) {
  EXPECT_EQ(T().createExportODC(instance, nullptr, &request, &ima, &copy), nullptr);
  EXPECT_EQ(T().createExportODC(instance, Path().c_str(), nullptr, &ima, &copy), nullptr);
  EXPECT_EQ(T().createExportODC(instance, Path().c_str(), &request, nullptr, &copy), nullptr);
  EXPECT_EQ(T().createExportODC(instance, Path().c_str(), &request, &ima, nullptr), nullptr);
  EXPECT_THAT(Heard(), ElementsAre("13605:32769", "13605:32769", "13605:32769", "13605:32769"));
  host.Clear();
  mkdir(Path("folder.dxf").c_str(), 0755);
  EXPECT_EQ(Export(kAllGroups, "folder.dxf"), nullptr);
  EXPECT_EQ(Export(kAllGroups, "missing/out.dxf"), nullptr);
  EXPECT_THAT(Heard(), ElementsAre("13612:32769", "13609:32769", "13612:32769", "13609:32769"));
}

TEST_F(DxfTest, MissingKeywordStringEndsTheCreation) {
  ZrTestHideString("ZRODXF32.DLL", 15102);  // "HEADER"
  EXPECT_EQ(Export(kAllGroups), nullptr);
  ZrTestShowStrings();
  EXPECT_THAT(Heard(), ElementsAre("13600:32769", "13609:32769"));
  EXPECT_FALSE(Exists(Path()));
}

// Writes fail once the file reaches a size limit.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_;
};

class DxfFullDisk : public DxfTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(DxfFullDisk, FirstFailedWriteIsReportedOnceAndFailsTheExport) {
  HODC odc = Export(GetParam());
  ASSERT_NE(odc, nullptr);
  POINT line[2] = {{0, 0}, {100, 100}};
  int failures = 0;
  {
    FileSizeLimit limit(4096);
    // Writes are buffered: the failure comes when a block is written.
    for (int i = 0; i < 1000; ++i) failures += T().polyline(odc, line, 2) == 0;
    EXPECT_EQ(T().deleteODC(odc), 0);
  }
  EXPECT_GT(failures, 500);
  EXPECT_THAT(Heard(), ElementsAre("13613:32769"));
  // The target is not replaced by a broken file.
  EXPECT_FALSE(Exists(Path()));
}
INSTANTIATE_TEST_SUITE_P(Encodings, DxfFullDisk, ::testing::Values(kAllGroups, "Defaults=1,FormatASCII=0"));

HWND statusDialog = nullptr;
int WINAPI KeepDialog(HWND dialog, HODC) {
  statusDialog = dialog;
  return 1;
}

TEST_F(DxfTest, CancelledExportLeavesNoFile) {
  zrtest::TempDir keep;
  request.flags = ZROX_STATUS;
  request.dialogHook = KeepDialog;
  statusDialog = nullptr;
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  ASSERT_NE(statusDialog, nullptr);
  EXPECT_EQ(request.odc, odc);
  EXPECT_EQ(request.getCancelState(odc), 0);
  SendMessage(statusDialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(request.getCancelState(odc), 1);
  POINT line[2] = {{0, 0}, {100, 100}};
  EXPECT_EQ(T().polyline(odc, line, 2), 1);
  EXPECT_EQ(T().deleteODC(odc), 1);
  EXPECT_FALSE(Exists(Path()));
  EXPECT_THAT(Heard(), IsEmpty());
}

// A host window that destroys the export when its message comes: the
// one the test names, else the one of the request.
HODC gDoomed = nullptr;
const ZRO_TABLE *gTable = nullptr;
const ExportParams *gRequest = nullptr;
LRESULT CALLBACK Destroyer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 9 || message == WM_TIMER) {
    KillTimer(window, 1);
    HODC doomed = gDoomed ? gDoomed : gRequest ? gRequest->odc : nullptr;
    if (doomed) gTable->deleteODC(doomed);
    gDoomed = nullptr;
    gRequest = nullptr;
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

std::vector<Group> ParseOrEmpty(const std::string &bytes) {
  std::vector<Group> groups;
  std::string error;
  EXPECT_TRUE(ParseDxf(bytes, &groups, &error)) << error;
  return groups;
}

class DxfPumped : public DxfTest {
 protected:
  void SetUp() override {
    DxfTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = Destroyer;
    wc.lpszClassName = "DxfTestHost";
    ASSERT_TRUE(RegisterClass(&wc));
    window = CreateWindow("DxfTestHost", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    request.flags = ZROX_PUMP;
    gTable = table;
  }
  void TearDown() override {
    gRequest = nullptr;
    gDoomed = nullptr;
    DestroyWindow(window);
    UnregisterClass("DxfTestHost", nullptr);
    DxfTest::TearDown();
  }
  HWND window = nullptr;
};

TEST_F(DxfPumped, DestroyedBeforeALineStopsTheDrawingAndEndsTheFile) {
  gDoomed = Export(kAllGroups);
  ASSERT_NE(gDoomed, nullptr);
  HODC odc = gDoomed;
  PostMessage(window, WM_USER + 9, 0, 0);
  POINT line[2] = {{0, 0}, {10, 10}};
  EXPECT_EQ(T().polyline(odc, line, 2), 0);
  EXPECT_EQ(gDoomed, nullptr);
  EXPECT_EQ(T().deleteODC(odc), 0);  // gone already
  std::vector<Group> groups;
  std::string error;
  ASSERT_TRUE(ParseDxf(zrtest::ReadFile(Path()), &groups, &error)) << error;
  EXPECT_EQ(groups.back(), (Group{0, "EOF"}));
  EXPECT_TRUE(Find(groups, "POLYLINE").empty());
}

TEST_F(DxfPumped, MessagesWaitWhileTheExportIsCreated) {
  gRequest = &request;
  PostMessage(window, WM_USER + 9, 0, 0);
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  EXPECT_EQ(gRequest, &request);  // not yet destroyed
  POINT line[2] = {{0, 0}, {10, 10}};
  EXPECT_EQ(T().polyline(odc, line, 2), 0);
  EXPECT_EQ(gRequest, nullptr);
  EXPECT_TRUE(Find(ParseOrEmpty(zrtest::ReadFile(Path())), "POLYLINE").empty());
}

TEST_F(DxfPumped, DestroyedAmongTheVerticesEndsThePolylineWithTheVerticesWritten) {
  gDoomed = Export(kAllGroups);
  ASSERT_NE(gDoomed, nullptr);
  HODC odc = gDoomed;
  ZrTestSetClockAutoAdvance(1);
  SetTimer(window, 1, 200, nullptr);
  std::vector<POINT> points(5000);
  for (size_t i = 0; i < points.size(); ++i) points[i] = POINT{static_cast<LONG>(i % 1000), static_cast<LONG>(i / 10)};
  EXPECT_EQ(T().polyline(odc, points.data(), static_cast<int>(points.size())), 0);
  ASSERT_EQ(gDoomed, nullptr) << "the timer did not come";
  std::vector<Group> groups;
  std::string error;
  ASSERT_TRUE(ParseDxf(zrtest::ReadFile(Path()), &groups, &error)) << error;
  ASSERT_EQ(Find(groups, "POLYLINE").size(), 1u);
  size_t vertices = Find(groups, "VERTEX").size();
  EXPECT_GT(vertices, 0u);
  EXPECT_LT(vertices, points.size());
  // Every vertex is whole, and the polyline is ended.
  for (size_t at : Find(groups, "VERTEX")) EXPECT_EQ(EntityAt(groups, at).size(), 4u);
  std::vector<Group> tail(groups.end() - 3, groups.end());
  EXPECT_THAT(tail, ElementsAre(Group{0, "SEQEND"}, Group{0, "ENDSEC"}, Group{0, "EOF"}));
}

TEST_F(DxfTest, DialogChoosesBinary) {
  request.flags = ZROX_OPTIONS;
  ZrTestScriptDialog("DXFOPTIONSDLG");
  ZrTestScriptClick(101);
  ZrTestScriptClick(IDOK);
  HODC odc = Export(nullptr);
  ASSERT_NE(odc, nullptr);
  T().deleteODC(odc);
  EXPECT_EQ(zrtest::ReadFile(Path()).substr(0, 18), "AutoCAD Binary DXF");
  EXPECT_EQ(Profile(host, "FormatASCII"), "0");
}

struct DialogLook {
  std::vector<std::string> edits;
  std::vector<int> checked;  // 100 .. 108
};
void Look(HWND dialog, void *data) {
  auto *look = static_cast<DialogLook *>(data);
  look->edits.clear();
  look->checked.clear();
  char text[80];
  for (int id = 200; id < 208; ++id) {
    GetDlgItemText(dialog, id, text, sizeof text);
    look->edits.push_back(text);
  }
  for (int id = 100; id <= 108; ++id) look->checked.push_back(IsDlgButtonChecked(dialog, id) == BST_CHECKED);
}

TEST_F(DxfTest, DialogRecomputesTheValuesForEachSource) {
  request.flags = ZROX_OPTIONS;
  DialogLook app, saved, defaults;
  ZrTestScriptDialog("DXFOPTIONSDLG");
  ZrTestScriptCall(Look, &app);
  ZrTestScriptClick(103);  // Saved
  ZrTestScriptCheck(106, 1);
  ZrTestScriptCall(Look, &saved);
  ZrTestScriptClick(400);  // Defaults
  ZrTestScriptCall(Look, &defaults);
  ZrTestScriptClick(IDCANCEL);
  EXPECT_EQ(Export(nullptr), nullptr);
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_THAT(app.edits, ElementsAre("0", "0", "0", "0", "10", "8", "10", "8"));
  EXPECT_THAT(app.checked, ElementsAre(1, 0, 1, 0, 0, 1, 0, 0, 1));
  EXPECT_THAT(saved.edits, ElementsAre("0", "0", "0", "0", "10", "10", "10", "10"));
  EXPECT_THAT(saved.checked, ElementsAre(1, 0, 0, 1, 0, 1, 1, 0, 1));
  EXPECT_THAT(defaults.edits, app.edits);
  EXPECT_THAT(defaults.checked, app.checked);
  EXPECT_FALSE(Exists(Path()));
}

TEST_F(DxfTest, DialogOkWithAnEmptyRectangleStaysOpen) {
  request.flags = ZROX_OPTIONS;
  DialogLook after;
  ZrTestScriptDialog("DXFOPTIONSDLG");
  ZrTestScriptSetText(204, "0");  // application upper-right x = lower-left x
  ZrTestScriptClick(IDOK);
  ZrTestScriptCall(Look, &after);
  ZrTestScriptSetText(204, "20");
  ZrTestScriptClick(IDOK);
  HODC odc = Export(nullptr);
  ASSERT_NE(odc, nullptr);
  EXPECT_THAT(Heard(), ElementsAre("15000:32769"));
  EXPECT_EQ(after.edits.at(4), "0");
  // The page is now 20 units wide: device x 1000 is drawing x 0.5 * ... 10 / 20.
  POINT line[2] = {{0, 800}, {1000, 800}};
  T().polyline(odc, line, 2);
  std::vector<Group> groups = Close(odc);
  std::vector<size_t> v = Find(groups, "VERTEX");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(EntityAt(groups, v[1]).at(2), (Group{10, "5.000000"}));
}

// A host in a locale that writes decimal commas.
class CommaLocale {
 public:
  explicit CommaLocale(const std::string &dir) {
    std::string out;
    if (zrtest::RunCommand("timeout 60 localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8", &out) != 0) return;
    setenv("LOCPATH", dir.c_str(), 1);
    active_ = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() {
    setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

TEST_F(DxfTest, NumbersAreWrittenAndReadInTheCLocaleWhateverTheHostsLocale) {
  zrtest::TempDir locales;
  CommaLocale comma(locales.path());
  ASSERT_TRUE(comma.active()) << "localedef (Debian package locales) makes no de_DE locale";
  char probe[16];
  snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");
  request.flags = ZROX_OPTIONS;
  DialogLook look;
  ZrTestScriptDialog("DXFOPTIONSDLG");
  ZrTestScriptCall(Look, &look);
  ZrTestScriptClick(IDOK);
  HODC odc = Export("Defaults=1,SaveScalingInfo=1,DXFUpperRightX=12.5");
  ASSERT_NE(odc, nullptr);
  POINT line[2] = {{0, 800}, {1000, 0}};
  T().polyline(odc, line, 2);
  std::vector<Group> groups = Close(odc);
  EXPECT_EQ(look.edits.at(6), "12.5");
  std::vector<size_t> v = Find(groups, "VERTEX");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(EntityAt(groups, v[1]).at(2), (Group{10, "12.500000"}));
  EXPECT_EQ(Profile(host, "DXFUpperRightX"), "12.500000");
}

TEST_F(DxfTest, PushAndPopRestoreTheAttributes) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  EXPECT_EQ(T().popODC(odc), 0);
  EXPECT_THAT(Heard(), ElementsAre("13611:32769"));
  BYTE pattern[40] = {40};
  T().setPenColor(odc, 0x0000FF);
  T().setFillPattern(odc, pattern, sizeof pattern);
  ASSERT_EQ(T().pushODC(odc), 1);
  T().setPenColor(odc, 0xFF0000);
  T().setFillPattern(odc, nullptr, 0);
  ASSERT_EQ(T().pushODC(odc), 1);  // left pushed at close: freed there
  ASSERT_EQ(T().popODC(odc), 1);
  EXPECT_EQ(T().getPenColor(odc), 0xFF0000u);
  ASSERT_EQ(T().popODC(odc), 1);
  EXPECT_EQ(T().getPenColor(odc), 0x0000FFu);
  EXPECT_EQ(T().getFillPattern(odc, nullptr), sizeof pattern);
  ASSERT_EQ(T().pushODC(odc), 1);
  POINT line[2] = {{0, 0}, {10, 10}};
  T().polyline(odc, line, 2);
  std::vector<Group> groups = Close(odc);
  EXPECT_EQ(EntityAt(groups, Find(groups, "POLYLINE").at(0)).at(3), (Group{62, "1"}));
}

TEST_F(DxfTest, CapabilitiesOfAnExport) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_LOGPIXELSX), 100);
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_LOGPIXELSY), 100);
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_TECHNOLOGY), DT_METAFILE);
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_HORZRES), 0x7FFFFFFF);
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_HORZSIZE), static_cast<LONG>(trunc(2147483647.0 / 100 * 25.4000508 + 0.5)));
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_ASPECTXY), 141);
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_USERSTYLES), 1);
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_TEXTENTITIES), 1);
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_EQ(T().getOutputCaps(odc, ZROCAP_BITSPIXEL), 0);
  EXPECT_THAT(Heard(), ElementsAre("13620:3"));
  // The mapping is stored and given back.
  EXPECT_EQ(T().getMapMode(odc), MM_ANISOTROPIC);
  POINT o{5, 6};
  SIZE e{};
  EXPECT_EQ(T().setWindow(odc, &o, nullptr), 1);
  EXPECT_EQ(T().getWindow(odc, &o, &e), 1);
  EXPECT_EQ(e.cx, 32767);
  Close(odc);
}

TEST_F(DxfTest, RefusedSlotsAndStaleKeys) {
  EXPECT_EQ(T().createWindowODC(instance, nullptr, &ima, &copy), nullptr);
  EXPECT_EQ(T().createMetafileODC(instance, &ima, &copy), nullptr);
  EXPECT_EQ(T().createBitmapODC(instance, nullptr, &ima, &copy), nullptr);
  EXPECT_THAT(Heard(), ElementsAre("13614:3", "13616:3", "13618:3"));
  EXPECT_EQ(T().ellipse, nullptr);
  EXPECT_EQ(T().drawDIB, nullptr);
  host.Clear();
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  EXPECT_EQ(T().getDC(odc), nullptr);
  POINT p{};
  EXPECT_EQ(T().logToDev(odc, &p, &p, 1), 0);
  EXPECT_EQ(T().setViewport(odc, &p, nullptr), 0);
  EXPECT_EQ(T().textOut(odc, 0, 0, nullptr, nullptr, "A", 1, nullptr, 10, 0, 0, 0), 1);
  EXPECT_THAT(Heard(), ElementsAre("13619:3", "13622:3", "13621:3", "13604:3"));
  Close(odc);
  host.Clear();
  // The key is dead after the close.
  POINT line[2] = {{0, 0}, {1, 1}};
  EXPECT_EQ(T().polyline(odc, line, 2), 0);
  EXPECT_EQ(T().deleteODC(odc), 0);
  EXPECT_THAT(Heard(), ElementsAre("13604:32769", "13604:32769"));
}

}  // namespace
}  // namespace dxftest
