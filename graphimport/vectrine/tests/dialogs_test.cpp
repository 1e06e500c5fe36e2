// The options dialog answered by the scripted user: Cancel, Default Pens
// and File Info.

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "vcthost.h"

using namespace vcttest;

namespace {

constexpr WORD kWithOptions = ZRIF_IMPORT | ZRIF_OPTIONS;
const std::string kDrawing = "SP 3\nMA 0 0\nPA 1 1\n";

TEST(VctDialogs, CancelWritesNothing) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  ZrTestScriptDialog("VCTOPTIONSDLG");
  ZrTestScriptClick(IDCANCEL);
  EXPECT_EQ(vct.ImportMemory(kDrawing, kWithOptions, "Pen2=1;1;1;0;0;0"), ZRIR_OPTIONSCANCELLED);
  EXPECT_TRUE(vct.records.empty());
  EXPECT_EQ(vct.Setting("Pen2"), "");
}

TEST(VctDialogs, DefaultPensAndFileInfo) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  vct.Set("Pen3", "1;2;3;0;0.1;0");
  ZrTestScriptDialog("VCTOPTIONSDLG");
  ZrTestScriptClick(100);
  ZrTestScriptClick(102);
  ZrTestScriptClick(IDOK);
  ASSERT_EQ(vct.ImportMemory(kDrawing, kWithOptions), 1);
  EXPECT_EQ(vct.Setting("Pen3"), "");
  ASSERT_EQ(vct.records.size(), 3u);
  EXPECT_EQ(BuiltinPenNumber(vct.records[1].line), 3);
  // After File Info the begin record carries the extents, and the import
  // starts from a fresh interpreter.
  EXPECT_TRUE(vct.records[0].hasExtents);
  EXPECT_EQ(vct.records[0].extents.left, 0);
  EXPECT_EQ(vct.records[0].extents.top, 1);
  EXPECT_EQ(vct.records[1].points, (std::vector<double>{0, 0, 1, 1}));
}

// Activates a cell of the palette as a double click would.
void Activate(HWND dialog, void *cell) {
  auto n = reinterpret_cast<WPARAM>(cell);
  SendDlgItemMessage(dialog, 101, WM_USER + 3, n, 0);
  SendMessage(dialog, 101, 102, static_cast<LPARAM>(n));
}

TEST(VctDialogs, WidthDialog) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  struct Row {
    const char *stored;  // before
    const char *typed;   // null: OK on the text shown
    const char *written;
    int boxes;
  } rows[] = {
      {nullptr, "0.3", "0;0;0;0;0.300000;0;", 0},
      {nullptr, " 0.25  more", "0;0;0;0;0.250000;0;", 0},
      {nullptr, "0.7", "", 1},
      {nullptr, "abc", "", 1},
      {nullptr, "", "", 0},
      {"0;0;0;0;0.125;0", nullptr, "0;0;0;0;0.125000;0;", 0},
  };
  int shown = 0;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.typed ? row.typed : "(shown)");
    vct.Set("Pen1", row.stored);
    int boxes = ZrTestMessageBoxCount();
    ZrTestScriptDialog("VCTOPTIONSDLG");
    ZrTestScriptCall(Activate, reinterpret_cast<void *>(0));
    ZrTestScriptClick(IDOK);
    ZrTestScriptDialog("VCTWIDTHDLG");
    if (row.typed) ZrTestScriptSetText(120, row.typed);
    ZrTestScriptClick(IDOK);
    // An OK that is refused leaves the dialog open: the user cancels.
    if (row.boxes || (row.typed && !*row.typed)) ZrTestScriptClick(IDCANCEL);
    ASSERT_EQ(vct.ImportMemory(kDrawing, kWithOptions), 1);
    EXPECT_EQ(vct.Setting("Pen1"), row.written);
    EXPECT_EQ(ZrTestMessageBoxCount() - boxes, row.boxes);
    if (row.boxes) {
      const ZrMessageBoxRecord *box = ZrTestMessageBox(ZrTestMessageBoxCount() - 1);
      EXPECT_STREQ(box->caption, "Invalid Value");
      EXPECT_STREQ(box->text, "Pen width must be >= 0.0 and <= 0.5");
    }
    EXPECT_EQ(ZrTestScriptErrorCount(), 0);
    int widthDialogs = 0;
    for (int i = 0; i < ZrTestDialogCount(); ++i)
      widthDialogs += strcmp(ZrTestDialog(i)->name, "VCTWIDTHDLG") == 0 && ZrTestDialog(i)->scripted;
    EXPECT_EQ(widthDialogs, ++shown);
  }
}

LineAttr gEdited;
int gEditAnswer = 1;
int WINAPI EditLine(HWND, LineAttr *line) {
  *line = gEdited;
  return gEditAnswer;
}

TEST(VctDialogs, HostLineAttributeDialogEditsACopy) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  vct.table.lineAttrDialog = EditLine;
  struct Row {
    LONG style;
    double width;
    LONG dashCount;
    int answer;
    const char *written;
  } rows[] = {
      {-1, 0.2, 2, 1, "10;20;30;-1;0.200000;2;1.000000;2.000000;"},
      {3, 0.1, 0, 0, ""},   // not confirmed
      {3, 0.9, 0, 1, ""},   // too wide: a beep, the pen stays
      {3, 0.1, 12, 1, ""},  // too many dashes
      {7, 0.1, 0, 1, ""},   // no such style
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.written);
    vct.Set("Pen2", nullptr);
    gEdited = LineAttr{};
    gEdited.color = ZriColor{30, 20, 10};
    gEdited.style = row.style;
    gEdited.width = row.width;
    gEdited.dashCount = row.dashCount;
    gEdited.dashes[0] = 1;
    gEdited.dashes[1] = 2;
    gEditAnswer = row.answer;
    int beeps = ZrTestBeepCount();
    ZrTestScriptDialog("VCTOPTIONSDLG");
    ZrTestScriptCall(Activate, reinterpret_cast<void *>(3));
    ZrTestScriptClick(IDOK);
    ASSERT_EQ(vct.ImportMemory(kDrawing, kWithOptions), 1);
    EXPECT_EQ(vct.Setting("Pen2"), row.written);
    bool refused = row.answer && !*row.written;
    EXPECT_EQ(ZrTestBeepCount() - beeps, refused ? 1 : 0);
  }
}

struct InfoSeen {
  std::string bottom, top, left, right;
  std::vector<std::string> pens;
  bool found = false;
};

void ReadInfo(HWND, void *data) {
  auto *seen = static_cast<InfoSeen *>(data);
  HWND info = FindWindow(nullptr, "File Info");
  if (info == nullptr) return;
  seen->found = true;
  char text[80];
  std::string *fields[] = {&seen->bottom, &seen->top, &seen->left, &seen->right};
  for (int i = 0; i < 4; ++i) {
    GetDlgItemText(info, 110 + i, text, sizeof text);
    *fields[i] = text;
  }
  LRESULT n = SendDlgItemMessage(info, 114, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    SendDlgItemMessage(info, 114, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    seen->pens.push_back(text);
  }
}

TEST(VctDialogs, InformationDialog) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  struct Row {
    std::string drawing;
    InfoSeen expected;
  } rows[] = {
      {"FL 0\n", {"1.79e+308", "-1.79e+308", "1.79e+308", "-1.79e+308", {"Pen 1"}, true}},
      {"SP 3\nMA -2 1\nPA 4 7.5\nSP 12\nSP 3\n",
       {"1.000000", "7.500000", "-2.000000", "4.000000", {"Pen 1", "Pen 3", "Pen 12"}, true}},
      {"MA 0 -1e300\nPA 1e300 5\n", {"-1.000000e+300", "5.000000", "0.000000", "1.000000e+300", {"Pen 1"}, true}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.drawing);
    InfoSeen seen;
    ZrTestScriptDialog("VCTOPTIONSDLG");
    ZrTestScriptClick(102);
    ZrTestScriptCall(ReadInfo, &seen);
    ZrTestScriptClick(IDOK);
    ASSERT_EQ(vct.ImportMemory(row.drawing, kWithOptions), 1);
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.bottom, row.expected.bottom);
    EXPECT_EQ(seen.top, row.expected.top);
    EXPECT_EQ(seen.left, row.expected.left);
    EXPECT_EQ(seen.right, row.expected.right);
    EXPECT_EQ(seen.pens, row.expected.pens);
    // The dialog closed with the options dialog.
    EXPECT_EQ(FindWindow(nullptr, "File Info"), nullptr);
  }
}

// ---- What the dialog shows ----------------------------------------------------------

struct Sample {
  RECT rect;
  ZriColor color;
};
std::vector<Sample> gSamples;

int WINAPI PaintSample(int code, HWND, HDC dc, const RECT *rect, const LineAttr *line) {
  if (code != ZRILS_DRAW) return 1;
  gSamples.push_back(Sample{*rect, line->color});
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(line->color.red, line->color.green, line->color.blue));
  HGDIOBJ old = SelectObject(dc, pen);
  int y = (rect->top + rect->bottom) / 2;
  MoveToEx(dc, rect->left + 4, y, nullptr);
  LineTo(dc, rect->right - 4, y);
  SelectObject(dc, old);
  DeleteObject(pen);
  return 1;
}

struct Ink {
  int samples = 0, inked = 0;
  bool framed = false;
};

// Each sample's ink lies inside its own cell, and the selection frame
// around the first width cell.
void FindInk(HWND dialog, void *data) {
  auto *ink = static_cast<Ink *>(data);
  HWND palette = GetDlgItem(dialog, 101);
  gSamples.clear();
  InvalidateRect(palette, nullptr, TRUE);
  UpdateWindow(palette);
  HBITMAP picture = ZrTestWindowPicture(palette);
  if (picture == nullptr) return;
  RECT window;
  GetWindowRect(palette, &window);
  POINT origin{0, 0};
  ClientToScreen(palette, &origin);
  int dx = origin.x - window.left, dy = origin.y - window.top;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  for (const Sample &s : gSamples) {
    ++ink->samples;
    bool found = false;
    COLORREF want = RGB(s.color.red, s.color.green, s.color.blue);
    for (int y = s.rect.top + 2; y < s.rect.bottom - 1 && !found; ++y)
      for (int x = s.rect.left + 2; x < s.rect.right - 1 && !found; ++x) found = GetPixel(dc, x + dx, y + dy) == want;
    ink->inked += found;
  }
  // Cell 0 is selected: its frame runs one pixel outside it, above its top.
  RECT first{};
  if (!gSamples.empty()) first = gSamples[0].rect;  // cell 1: cell 0 lies left of it
  int frameY = first.top - 1 + dy, frameX = first.left - 20 + dx;
  ink->framed = GetPixel(dc, frameX, frameY) == RGB(0, 0, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
}

TEST(VctDialogs, SamplesAreInkedInTheirCells) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  vct.table.lineSample = PaintSample;
  Ink ink;
  ZrTestScriptDialog("VCTOPTIONSDLG");
  ZrTestScriptCall(FindInk, &ink);
  ZrTestScriptClick(IDOK);
  ASSERT_EQ(vct.ImportMemory(kDrawing, kWithOptions), 1);
  EXPECT_EQ(ink.samples, 10);  // ten pens shown
  EXPECT_EQ(ink.inked, 10);
  EXPECT_TRUE(ink.framed);
}

// zrhost's --dialog picture: read back with GraphicsMagick, it holds the
// samples of the coloured pens.
TEST(VctDialogs, ZrhostSavesTheDialog) {
  zrtest::TempDir dir;
  std::string out;
  std::string png = dir / "pens.png", info = dir / "info.png", ppm = dir / "pens.ppm";
  ASSERT_EQ(zrtest::RunCommand("ZRWIN_WINDIR=" + dir.path() + " " + ZRTEST_BIN_DIR +
                                   "/zrhost import --filter ZRIVCT32.DLL --dialog " + png + " --file-info " + info +
                                   " " + FixturePath("mixed.txt.vct"),
                               &out),
            0)
      << out;
  EXPECT_NE(out.find("begin @0 component=115 extents=5,6,14,0"), std::string::npos) << out;
  ASSERT_EQ(zrtest::RunCommand("gm convert " + png + " " + ppm, &out), 0) << out;
  ASSERT_EQ(zrtest::RunCommand("gm identify " + info, &out), 0) << out;
  std::string bytes = zrtest::ReadFile(ppm);
  int w = 0, h = 0, max = 0, n = 0;
  ASSERT_EQ(sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &max, &n), 3);
  const unsigned char *pixels = reinterpret_cast<const unsigned char *>(bytes.data()) + n + 1;
  ASSERT_GE(bytes.size(), static_cast<size_t>(n + 1 + 3 * w * h));
  const unsigned char colours[][3] = {{0, 0, 255}, {0, 255, 0},   {0, 255, 255},
                                      {255, 0, 0}, {255, 0, 255}, {255, 255, 0}};
  for (const auto &c : colours) {
    bool found = false;
    for (int i = 0; i < w * h && !found; ++i)
      found = pixels[3 * i] == c[0] && pixels[3 * i + 1] == c[1] && pixels[3 * i + 2] == c[2];
    EXPECT_TRUE(found) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
  }
}

}  // namespace

namespace {

// The trying host's default profile names the filter for .vct files and
// gives texts the Hershey face declared as DEFAULT.SYM.
TEST(VctZrhost, DefaultProfile) {
  zrtest::TempDir dir;
  std::string out;
  std::string env = "ZRWIN_WINDIR=" + dir.path() + " ";
  ASSERT_EQ(zrtest::RunCommand(env + "bash " + ZRTEST_SOURCE_DIR + "/scripts/profile.sh " + ZRTEST_BUILD_DIR, &out), 0)
      << out;
  ASSERT_EQ(zrtest::RunCommand(env + ZRTEST_BIN_DIR + "/zrhost import " + FixturePath("text.bin.vct"), &out), 0) << out;
  EXPECT_NE(out.find("text @"), std::string::npos) << out;
  EXPECT_NE(out.find("face=\"Hershey Default\" style=0x6104"), std::string::npos) << out;
  EXPECT_NE(out.find("result 1"), std::string::npos) << out;
  // --picture draws the text by the face's strokes: thin red lines of the
  // height the record gives (futural's capitals are 21 of its 32 units).
  std::string plot =
      dir.Write("hello.vct", "MA 0 0\nPA 100 0\nPA 100 100\nPA 0 100\nPA 0 0\nSP 5\nPS 10 40 42 0 \"HH\"\n");
  std::string png = dir / "hello.png", ppm = dir / "hello.ppm";
  ASSERT_EQ(zrtest::RunCommand(env + ZRTEST_BIN_DIR + "/zrhost import --picture " + png + " " + plot, &out), 0) << out;
  ASSERT_EQ(zrtest::RunCommand("gm convert " + png + " " + ppm, &out), 0) << out;
  std::string bytes = zrtest::ReadFile(ppm);
  int w = 0, h = 0, max = 0, n = 0;
  ASSERT_EQ(sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &max, &n), 3);
  const unsigned char *px = reinterpret_cast<const unsigned char *>(bytes.data()) + n + 1;
  int top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char *p = px + 3 * (static_cast<size_t>(y) * w + x);
      if (p[0] == 255 && p[1] == 0 && p[2] == 0) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  ASSERT_GE(bottom, 0) << "no red ink";
  // 800 pixels for 100 units: the capitals stand 42 x 32/21 x 21/32 = 42 units
  // above the baseline at y 40 (pixel 8 + 60 x 7.84).
  double scale = (800 - 16) / 100.0;
  EXPECT_NEAR(bottom, 8 + (100 - 40) * scale, 3);
  EXPECT_NEAR(top, 8 + (100 - 40 - 42) * scale, 3);
}

}  // namespace
