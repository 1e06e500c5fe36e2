// Device contexts of the GDI processor: the handshake, the six creators and
// close by kind, push and pop, the capabilities, mapping and conversions,
// and the export files.

#include <sys/stat.h>

#include "gdidriver.h"

namespace gditest {
namespace {

const std::string kFailure = std::to_string(ZRMSG_FAILURE);

TEST_F(GdiTest, TheHandshakeAndTheTableAreTheNativeProcessors) {
  EXPECT_EQ(gdi.info.versionGiven, ZRO_VERSION);
  EXPECT_EQ(gdi.info.kind, ZRO_KIND_GDI);
  EXPECT_EQ(gdi.info.component, ZR_COMP_GDI);
  EXPECT_EQ(gdi.info.componentClass, ZR_CLASS_OUTPUT);
  EXPECT_EQ(gdi.info.tableSize, ZRO_SLOTS * sizeof(void *));
  for (int slot = 0; slot < ZRO_SLOTS; ++slot) {
    bool null = slot == 45 || slot == 47 || slot >= 57;
    EXPECT_EQ(gdi.table[static_cast<size_t>(slot)] == nullptr, null) << "slot " << slot;
  }
}

TEST_F(GdiTest, EachCreatorOpensItsDeviceAndCloseGivesItBackByKind) {
  ZrTestAddPrinter("Test Printer", 850, 1100, 100, FALSE);
  HWND window =
      CreateWindow("STATIC", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HODC onWindow = Window(window);
  HODC onScreen = Window();
  InvalidateRect(window, nullptr, TRUE);
  HODC painting = T().createBeginPaintODC(instance, window, nullptr, &copy);
  HODC printer = T().createPrinterODC(instance, nullptr, "Test Printer", nullptr, nullptr, nullptr, &copy);
  HODC bitmap = T().createBitmapODC(instance, onScreen, nullptr, &copy);
  HODC metafile = Metafile();
  for (HODC odc : {onWindow, onScreen, painting, printer, bitmap, metafile}) {
    ASSERT_NE(odc, nullptr);
    EXPECT_NE(T().getDC(odc), nullptr);
  }
  EXPECT_EQ(T().getOutputCaps(printer, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(T().getOutputCaps(onScreen, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(T().getOutputCaps(onScreen, ZROCAP_USERSTYLES), 0);
  EXPECT_EQ(T().getOutputCaps(onScreen, ZROCAP_TEXTENTITIES), 0);
  for (HODC odc : {onWindow, onScreen, painting, printer, bitmap}) EXPECT_EQ(T().deleteODC(odc), 1);
  HMETAFILE mf = CloseMetafile(metafile);
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(GetObjectType(mf), static_cast<DWORD>(OBJ_METAFILE));
  DeleteMetaFile(mf);
  EXPECT_TRUE(Heard().empty());
  // The keys are dead now.
  EXPECT_EQ(T().getDC(onWindow), nullptr);
  EXPECT_EQ(T().deleteODC(onWindow), 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13604:" + kFailure, "13604:" + kFailure}));
  DestroyWindow(window);
}

TEST_F(GdiTest, CreatorsRefuseMissingArgumentsAndFailedDevices) {
  EXPECT_EQ(T().createWindowODC(instance, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(T().createBeginPaintODC(instance, nullptr, nullptr, &copy), nullptr);
  EXPECT_EQ(T().createBitmapODC(instance, nullptr, nullptr, &copy), nullptr);
  EXPECT_EQ(T().createExportODC(instance, nullptr, &request, nullptr, &copy), nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::string>(4, "13605:" + kFailure)));
  host.Clear();
  EXPECT_EQ(T().createPrinterODC(instance, nullptr, "No Such Printer", nullptr, nullptr, nullptr, &copy), nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEPEN, 0, 1);
  EXPECT_EQ(Window(), nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEBRUSH, 0, 1);
  EXPECT_EQ(Metafile(), nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  EXPECT_EQ(Metafile(), nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13609:" + kFailure, "13609:" + kFailure, "13609:" + kFailure,
                                               "13602:" + kFailure}));
  // A foreign instance: the frame's warning box, and nothing made.
  int boxes = ZrTestMessageBoxCount();
  EXPECT_EQ(T().createMetafileODC(&copy, nullptr, &copy), nullptr);
  EXPECT_EQ(ZrTestMessageBoxCount(), boxes + 1);
}

TEST_F(GdiTest, PopWithoutPushChangesNothingAndPushedPensLive) {
  HODC odc = Window();
  T().setPenColor(odc, RGB(255, 0, 0));
  EXPECT_EQ(T().popODC(odc), 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13611:" + kFailure}));
  EXPECT_EQ(T().getPenColor(odc), RGB(255, 0, 0));

  POINT line[2] = {{0, 0}, {5, 0}};
  T().polyline(odc, line, 2);  // the red pen is made and current
  HDC dc = T().getDC(odc);
  HGDIOBJ red = GetCurrentObject(dc, OBJ_PEN);
  ASSERT_EQ(T().pushODC(odc), 1);
  T().setPenColor(odc, RGB(0, 0, 255));
  T().polyline(odc, line, 2);  // a blue pen replaces it; the pushed state still names the red one
  HGDIOBJ blue = GetCurrentObject(dc, OBJ_PEN);
  EXPECT_NE(blue, red);
  EXPECT_EQ(GetObjectType(red), static_cast<DWORD>(OBJ_PEN));
  ASSERT_EQ(T().popODC(odc), 1);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
  EXPECT_EQ(GetObjectType(red), static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(GetObjectType(blue), 0u);
  EXPECT_EQ(T().getPenColor(odc), RGB(255, 0, 0));
  // Pushed with nothing changed: the pen after the pop is the one of the push.
  ASSERT_EQ(T().pushODC(odc), 1);
  ASSERT_EQ(T().popODC(odc), 1);
  EXPECT_EQ(GetObjectType(red), static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(T().deleteODC(odc), 1);
}

TEST_F(GdiTest, CloseFreesWhatPushedStatesStillHold) {
  HODC odc = Window();
  HDC dc = T().getDC(odc);
  POINT line[2] = {{0, 0}, {5, 0}};
  T().setPenColor(odc, RGB(255, 0, 0));
  T().polyline(odc, line, 2);
  HGDIOBJ red = GetCurrentObject(dc, OBJ_PEN);
  ASSERT_EQ(T().pushODC(odc), 1);
  T().setPenColor(odc, RGB(0, 0, 255));
  T().polyline(odc, line, 2);
  HGDIOBJ blue = GetCurrentObject(dc, OBJ_PEN);
  ASSERT_EQ(T().pushODC(odc), 1);  // the blue pen is named twice now
  EXPECT_EQ(T().deleteODC(odc), 1);
  EXPECT_EQ(GetObjectType(red), 0u);
  EXPECT_EQ(GetObjectType(blue), 0u);
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
  EXPECT_TRUE(Heard().empty());
}

TEST_F(GdiTest, MappingAndConversion) {
  HODC odc = Window();
  SIZE ext{2, 2};
  POINT org{10, 20};
  EXPECT_EQ(T().setMapMode(odc, MM_ANISOTROPIC), 1);
  EXPECT_EQ(T().getMapMode(odc), MM_ANISOTROPIC);
  EXPECT_EQ(T().setWindow(odc, &org, &ext), 1);
  SIZE vext{4, 6};
  EXPECT_EQ(T().setViewport(odc, nullptr, &vext), 1);
  POINT gotOrg{}, gotViewportOrg{1, 1};
  SIZE gotExt{}, gotViewExt{};
  EXPECT_EQ(T().getWindow(odc, &gotOrg, &gotExt), 1);
  EXPECT_EQ(T().getViewport(odc, &gotViewportOrg, &gotViewExt), 1);
  EXPECT_EQ(gotOrg.x, 10);
  EXPECT_EQ(gotExt.cy, 2);
  EXPECT_EQ(gotViewportOrg.x, 0);
  EXPECT_EQ(gotViewExt.cy, 6);
  POINT source[2] = {{10, 20}, {12, 21}}, out[2] = {};
  EXPECT_NE(T().logToDev(odc, source, out, 2), 0);
  EXPECT_EQ(source[1].x, 12);  // the source is left as it was
  EXPECT_EQ(out[1].x, 4);
  EXPECT_EQ(out[1].y, 3);
  EXPECT_NE(T().devToLog(odc, out, out, 2), 0);  // in place
  EXPECT_EQ(out[1].x, 12);
  EXPECT_EQ(T().logToDev(odc, source, out, -1), 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13604:" + kFailure}));
  T().deleteODC(odc);
}

TEST_F(GdiTest, AClosedMetafileEndsWithTheStockBlackPenAndBrush) {
  HODC odc = Metafile();
  T().setPenColor(odc, RGB(0, 128, 0));
  T().setBrushColor(odc, RGB(0, 0, 200));
  RECT r{10, 10, 50, 40};
  T().rectangle(odc, &r);
  HMETAFILE mf = CloseMetafile(odc);
  ASSERT_NE(mf, nullptr);
  std::vector<Record> records = Records(MetafileBits(mf));
  DeleteMetaFile(mf);
  // After the rectangle: a black pen and a black brush are selected.
  size_t at = 0;
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].function == kRectangle) at = i;
  ASSERT_GT(at, 0u);
  bool blackPen = false, blackBrush = false;
  for (size_t i = at; i < records.size(); ++i) {
    const Record &rec = records[i];
    if (rec.function == kCreatePen) blackPen = rec.params[0] == PS_SOLID && rec.params[3] == 0 && rec.params[4] == 0;
    if (rec.function == kCreateBrush)
      blackBrush = rec.params[0] == BS_SOLID && rec.params[1] == 0 && rec.params[2] == 0;
  }
  EXPECT_TRUE(blackPen);
  EXPECT_TRUE(blackBrush);
  EXPECT_EQ(records.back().function, 0);
}

// ---- Export files ----------------------------------------------------------------------------

std::vector<WORD> Words(const std::string &bytes, size_t count) {
  std::vector<WORD> w;
  for (size_t i = 0; i < count; ++i)
    w.push_back(static_cast<WORD>(static_cast<BYTE>(bytes[2 * i]) | (static_cast<BYTE>(bytes[2 * i + 1]) << 8)));
  return w;
}

TEST_F(GdiTest, AnExportWritesAPlaceableMetafile) {
  std::string file = dir / "picture.wmf";
  HODC odc = Export(file);
  ASSERT_NE(odc, nullptr);
  EXPECT_EQ(request.odc, odc);
  ASSERT_NE(request.getCancelState, nullptr);
  EXPECT_EQ(request.getCancelState(odc), 0);
  POINT line[3] = {{100, 100}, {900, 100}, {500, 700}};
  EXPECT_EQ(T().polyline(odc, line, 3), 1);
  EXPECT_EQ(T().deleteODC(odc), 1);
  std::string bytes = zrtest::ReadFile(file);
  ASSERT_GT(bytes.size(), 22u + 18u);
  std::vector<WORD> w = Words(bytes, 11);
  WORD sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= w[static_cast<size_t>(i)];
  EXPECT_EQ(std::vector<WORD>(w.begin(), w.begin() + 10),
            (std::vector<WORD>{0xCDD7, 0x9AC6, 0, 0, 0, 1000, 800, 1000, 0, 0}));
  EXPECT_EQ(w[10], sum);
  std::vector<BYTE> bits(bytes.begin() + 22, bytes.end());
  std::vector<Record> lines = Only(Records(bits), kPolyline);
  ASSERT_EQ(lines.size(), 1u);  // a metafile takes the points as they are
  EXPECT_EQ(lines[0].params, (std::vector<WORD>{3, 100, 100, 900, 100, 500, 700}));
  EXPECT_TRUE(Heard().empty());
}

TEST_F(GdiTest, TheClipboardKeyInAnyCaseWritesAClipboardFile) {
  for (const char *key : {"CLP", "clp"}) {
    std::string file = dir / (std::string(key[0] == 'C' ? "upper" : "lower") + ".clp");
    HODC odc = Export(file, key);
    ASSERT_NE(odc, nullptr);
    RECT r{0, 0, 500, 400};
    T().ellipse(odc, &r);
    ASSERT_EQ(T().deleteODC(odc), 1);
    std::string bytes = zrtest::ReadFile(file);
    ASSERT_GT(bytes.size(), 101u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x50\xC3\x01\x00\x03\x00", 6)) << key;
    DWORD length = Words(bytes.substr(6), 2)[0] | (DWORD{Words(bytes.substr(6), 2)[1]} << 16);
    EXPECT_EQ(length, bytes.size() - 101 + 8);
    EXPECT_EQ(bytes.substr(14, 9), std::string("&Picture\0", 9));
    // mapping mode 8, the extents in 0.01 mm: 1 inch by 0.8 inch
    EXPECT_EQ(Words(bytes.substr(93), 3), (std::vector<WORD>{8, 2540, 2032}));
  }
}

TEST_F(GdiTest, ACancelledExportLeavesNoFile) {
  std::string file = dir / "cancelled.wmf";
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  HODC odc = Export(file, "WMF", ZROX_STATUS | ZROX_WAITCURSOR);
  ASSERT_NE(odc, nullptr);
  HWND status = FindWindow(nullptr, "Export Status");
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(ZrTestClick(GetDlgItem(status, IDCANCEL)));
  EXPECT_EQ(request.getCancelState(odc), 1);
  POINT line[2] = {{0, 0}, {10, 10}};
  T().polyline(odc, line, 2);
  EXPECT_EQ(T().deleteODC(odc), 1);
  struct stat st;
  EXPECT_NE(stat(file.c_str(), &st), 0);
  EXPECT_FALSE(IsWindow(status));
  ASSERT_EQ(ZrTestCursorCount(), 3);  // the wait cursor, and the one before it back
  EXPECT_STREQ(ZrTestCursorName(ZrTestCursor(1)), "IDC_WAIT");
  EXPECT_STREQ(ZrTestCursorName(ZrTestCursor(2)), "IDC_ARROW");
}

TEST_F(GdiTest, ExportsThatTheHeaderCannotHoldAreRefused) {
  request.bounds = RECT{0, 0, 40000, 800};
  EXPECT_EQ(Export(dir / "a.wmf"), nullptr);
  request.bounds = RECT{0, 0, 1000, 800};
  request.resolution = 0;
  EXPECT_EQ(Export(dir / "b.wmf"), nullptr);
  request.resolution = 1000;
  EXPECT_EQ(Export(std::string(300, 'n')), nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13609:" + kFailure, "13609:" + kFailure, "13612:" + kFailure}));
}

TEST_F(GdiTest, AFailedOpenIsReportedAndWritesNothing) {
  HODC odc = Export(dir / "missing/a.wmf");
  ASSERT_NE(odc, nullptr);
  EXPECT_EQ(T().deleteODC(odc), 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13612:" + kFailure}));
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

TEST_F(GdiTest, AHostThatDestroysTheExportWhileItPumpsStopsTheDrawingCleanly) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Destroyer;
  wc.lpszClassName = "GdiTestHost";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND window = CreateWindow("GdiTestHost", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  std::string file = dir / "pumped.wmf";
  gDoomed = Export(file, "WMF", ZROX_PUMP);
  gTable = table;
  ASSERT_NE(gDoomed, nullptr);
  PostMessage(window, WM_USER + 9, 0, 0);
  POINT line[2] = {{0, 0}, {10, 10}};
  EXPECT_EQ(T().polyline(gDoomed, line, 2), 0);
  EXPECT_EQ(T().deleteODC(gDoomed), 0);  // gone already
  DestroyWindow(window);
  UnregisterClass("GdiTestHost", nullptr);
}

}  // namespace
}  // namespace gditest
