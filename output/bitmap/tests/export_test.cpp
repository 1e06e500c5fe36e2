// The raster bitmap processor on the imaging system and the native
// processor, saving through the test build of the image library: which
// type and reduction each format key saves with, the size of the bitmap
// (the screen's, or the size dialog's), the table copy slot 8 writes, the
// palette of palette screens, cancelled and failed saves, and a save
// started while another holds the library.

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "accuisr5.h"
#include "bitdriver.h"

namespace bittest {
namespace {

namespace fs = std::filesystem;

int Files(const std::string &folder) {
  int n = 0;
  for (const auto &entry : fs::directory_iterator(folder)) n += entry.is_regular_file();
  return n;
}

TEST_F(BitExport, EveryFormatKeySavesItsTypeAfterItsReduction) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  struct Case {
    const char *key;
    int type;
    const char *reduction;  // from 24 bits per pixel
    int bits;               // after it
  } cases[] = {
      {"TIF", 0, "", 24},
      {"BMP", 1, "", 24},
      {"PCX", 2, "", 24},
      {"TGA", 3, "", 24},
      {"GIF", 4, "IMG_popularity_color", 8},
      {"WPG", 5, "IMG_popularity_color", 8},
      {"WMF", 6, "", 24},
      {"DCX", 11, "", 24},
      {"JPG", 13, "", 24},
      {"EPS", 14, "", 24},
      {"PCT", 15, "", 24},
      {"CAL", 18, "IMG_halftone_mono", 1},
      {"LV", 19, "IMG_halftone_mono", 1},
      {"XBM", 20, "IMG_halftone_mono", 1},
      {"MAC", 21, "IMG_halftone_mono", 1},
      {"GX2", 22, "IMG_popularity_color", 8},
      {"KFX", 23, "IMG_halftone_mono", 1},
      {"ICA", 24, "IMG_halftone_mono", 1},
      {"ICO", 25, "IMG_diffusion_color", 4},
      {"IFF", 26, "", 24},
      {"CLP", 27, "", 24},
      {"IMG", 28, "IMG_diffusion_color", 4},
      {"301", 29, "IMG_halftone_mono", 1},
      {"MSP", 30, "IMG_halftone_mono", 1},
      {"CUT", 31, "IMG_popularity_color", 8},
      {"ATT", 34, "", 24},
      {"XPM", 35, "", 24},
      {"XWD", 36, "", 24},
      {"RAS", 37, "", 24},
      {"TXT", 38, "IMG_halftone_mono", 1},
      {"PCD", 39, "", 24},
      {"PSD", 41, "", 24},
      // Letter case does not count; any other key saves BMP.
      {"gif", 4, "IMG_popularity_color", 8},
      {"Tif", 0, "", 24},
      {"PNG", 1, "", 24},
      {"png", 1, "", 24},
      {"???", 1, "", 24},
  };
  int i = 0;
  for (const Case &c : cases) {
    OpenWith({c.key});
    Control(0, 0);
    std::string file = dir / ("picture" + std::to_string(i++) + ".gif");
    EXPECT_EQ(Export(file), 1) << c.key;
    std::string expected = "ddb:0 ";
    if (*c.reduction) expected += std::string(c.reduction) + " ";
    expected += "save:" + std::to_string(c.type) + "@" + std::to_string(c.bits);
    EXPECT_EQ(Log(), expected) << c.key;
    EXPECT_TRUE(fs::exists(file)) << c.key;
    EXPECT_TRUE(Heard().empty()) << c.key << " " << (Texts().empty() ? "" : Texts()[0].text);
  }
  // Nothing but the files themselves (and the CUT file's palette) is left
  // in the folder.
  EXPECT_EQ(Files(dir.path()), i + 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), i + 1);
}

TEST_F(BitExport, TheBitmapHasTheScreensSizeAndTheDrawingOnWhite) {
  ZrTestSetScreen(120, 80, 96, 24, FALSE);
  OpenWith({"BMP"});
  // With the window set through the imaging system, and without: until
  // then a logical unit is a pixel.
  for (bool window : {true, false}) {
    std::string file = dir / "drawing.bmp";
    IMA_ZDC zdc = Create(file);
    ASSERT_NE(zdc, nullptr);
    ASSERT_EQ(DrawAndClose(zdc, window), 1);
    Picture p;
    ASSERT_TRUE(ReadBmp(file, &p));
    EXPECT_EQ(p.width, 120);
    EXPECT_EQ(p.height, 80);
    EXPECT_EQ(p.At(0, 0), RGB(255, 255, 255)) << window;
    EXPECT_EQ(p.At(119, 79), RGB(255, 255, 255)) << window;
    EXPECT_EQ(p.At(20, 5), RGB(0, 0, 0)) << window;
    EXPECT_EQ(p.At(20, 7), RGB(255, 255, 255)) << window;
  }
  CloseImaging();
  FreeLibrary(imaging);
  imaging = nullptr;
  // Unloaded with nothing of its memory left: no warning box.
  EXPECT_EQ(GetModuleHandle("zrobit32.so"), nullptr);
  EXPECT_EQ(ZrTestMessageBoxCount(), 0);
}

TEST_F(BitExport, TheSizeDialogTakesSidesFrom1To32767) {
  ZrTestSetScreen(100, 60, 96, 24, FALSE);
  OpenWith({"BMP"});
  struct Case {
    const char *width;  // null: the fields as shown
    const char *height;
    bool defaults;  // Default pressed before OK
    bool cancel;    // Cancel in place of OK
    int beeps;      // OK refused (the script then runs dry: cancelled)
    int w, h;       // the bitmap made; 0 when none
  } cases[] = {
      {"64", "48", false, false, 0, 64, 48},  {nullptr, nullptr, false, false, 0, 100, 60},
      {"64", "48", true, false, 0, 100, 60},  {" 7 ", "32767", false, false, 0, 7, 32767},
      {"0", "48", false, false, 1, 0, 0},     {"64", "abc", false, false, 1, 0, 0},
      {"32768", "48", false, false, 1, 0, 0}, {"-5", "48", false, false, 1, 0, 0},
      {"", "48", false, false, 1, 0, 0},      {"64", "48", false, true, 0, 0, 0},
  };
  int i = 0;
  for (const Case &c : cases) {
    ZrTestScriptClear();
    ZrTestScriptDialog("BITOPTIONSDLG");
    if (c.width) ZrTestScriptSetText(101, c.width);
    if (c.height) ZrTestScriptSetText(102, c.height);
    if (c.defaults) ZrTestScriptClick(200);
    ZrTestScriptClick(c.cancel ? IDCANCEL : IDOK);
    int beeps = ZrTestBeepCount();
    host.Clear();
    std::string file = dir / ("size" + std::to_string(i++) + ".bmp");
    IMA_ZDC zdc = Create(file, 1, ZROX_OPTIONS);
    EXPECT_EQ(ZrTestBeepCount() - beeps, c.beeps) << i;
    if (c.w == 0) {
      EXPECT_EQ(zdc, nullptr) << i;
      // A cancelled dialog is no failure of the processor's.
      for (const std::string &h : Heard()) EXPECT_NE(h.substr(0, 5), "1360") << i << " " << h;
      continue;
    }
    ASSERT_NE(zdc, nullptr) << i;
    // The tallest side is made; its save is not needed.
    if (c.h > 1000) Control(2, IMG_ERR_WRITE);
    LONG_PTR closed = DrawAndClose(zdc);
    if (c.h > 1000) continue;
    EXPECT_EQ(closed, 1) << i;
    Picture p;
    ASSERT_TRUE(ReadBmp(file, &p)) << i;
    EXPECT_EQ(p.width, c.w) << i;
    EXPECT_EQ(p.height, c.h) << i;
  }
}

// Blocks of the memory module still allocated when the library goes are
// told in a warning box owned by no window.
TEST(BitUnload, MemoryLeftAtUnloadIsShownInAWarningBox) {
  struct Case {
    DWORD leak;
    const char *text;  // null: no box
  } cases[] = {{0, nullptr}, {200, "Global memory remaining: 200 bytes!"}};
  for (const Case &c : cases) {
    ZrTestReset();
    HMODULE module = LoadLibrary(ZRTEST_TESTBIN_DIR "/zrobitleak.so");
    ASSERT_NE(module, nullptr);
    auto leak = reinterpret_cast<void(WINAPI *)(DWORD)>(GetProcAddress(module, "ZrobitTestLeak"));
    ASSERT_NE(leak, nullptr);
    if (c.leak) leak(c.leak);
    int beeps = ZrTestBeepCount();
    // The detach of the unload, then the block given back before the
    // module goes (the second detach of FreeLibrary does nothing).
    auto dllMain = reinterpret_cast<BOOL(WINAPI *)(HINSTANCE, DWORD, LPVOID)>(GetProcAddress(module, "DllMain"));
    ASSERT_NE(dllMain, nullptr);
    dllMain(module, DLL_PROCESS_DETACH, nullptr);
    leak(0);
    FreeLibrary(module);
    if (c.text == nullptr) {
      EXPECT_EQ(ZrTestMessageBoxCount(), 0);
      EXPECT_EQ(ZrTestBeepCount(), beeps);
      continue;
    }
    ASSERT_EQ(ZrTestMessageBoxCount(), 1);
    const ZrMessageBoxRecord *box = ZrTestMessageBox(0);
    EXPECT_STREQ(box->text, c.text);
    EXPECT_STREQ(box->caption, "ZROBIT");
    EXPECT_EQ(box->owner, nullptr);
    EXPECT_EQ(box->type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(ZrTestBeepCount(), beeps + 1);
  }
}

// The test's own imaging table: processor 0 is the native one.
int WINAPI NativeInfo(int index, OpInfo *info) {
  if (index != 0) return 0;
  strcpy(info->descriptor.libraryFile, "ZROGDI32.DLL");
  info->module.versionGiven = ZRO_VERSION;
  return 1;
}

TEST_F(BitExport, SlotEightHandsTheNativeTableOverWithItsOwnClose) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  zrtest::Bound bit, gdi;
  ASSERT_TRUE(bit.Load("ZROBIT32.DLL", "ZRO_INFO", ZRO_VERSION, ZRO_SLOTS));
  ASSERT_TRUE(gdi.Load("ZROGDI32.DLL", "ZRO_INFO", ZRO_VERSION, ZRO_SLOTS));
  const auto &own = *reinterpret_cast<const ZRO_TABLE *>(bit.table.data());
  const auto &native = *reinterpret_cast<const ZRO_TABLE *>(gdi.table.data());
  // Only slots 0, 1, 2, 8 and 10 are the processor's own.
  for (int s = 0; s < ZRO_SLOTS; ++s) EXPECT_EQ(bit.table[s] != nullptr, s <= 2 || s == 8 || s == 10) << s;
  CallerInfo ci = host.Caller("Slots");
  ci.version = ZRO_VERSION;
  void *instance = bit.Open(ci);
  ASSERT_NE(instance, nullptr);
  IMA_TABLE table{};
  table.getOPInfo = NativeInfo;
  ZRO_TABLE copy{};
  ExportParams rq{};
  strcpy(rq.descriptor.formatKey, "BMP");
  rq.getCancelState = reinterpret_cast<ZROGetCancelStateProc>(0x84);
  rq.odc = reinterpret_cast<HODC>(0x88);
  std::string file = dir / "slots.bmp";
  HODC odc = own.createExportODC(instance, file.c_str(), &rq, &table, &copy);
  ASSERT_NE(odc, nullptr);
  const void *const *c = reinterpret_cast<const void *const *>(&copy);
  for (int s : {3, 4, 5, 6, 7, 9}) EXPECT_EQ(c[s], gdi.table[s]) << s;
  EXPECT_EQ(c[10], bit.table[10]);
  EXPECT_EQ(copy.polyline, native.polyline);
  // The request keeps what the host wrote there.
  EXPECT_EQ(reinterpret_cast<void *>(rq.getCancelState), reinterpret_cast<void *>(0x84));
  EXPECT_EQ(rq.odc, reinterpret_cast<HODC>(0x88));
  // The native processor draws on the bitmap, through the copy.
  EXPECT_EQ(copy.getOutputCaps(odc, HORZRES), 64);
  // A device context that is not an open export closes to 0 and saves nothing.
  for (HODC other : {static_cast<HODC>(nullptr), reinterpret_cast<HODC>(12345)}) EXPECT_EQ(own.deleteODC(other), 0);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(copy.deleteODC(odc), 1);
  EXPECT_EQ(Log(), "ddb:0 save:1@24");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(own.deleteODC(odc), 0);  // once only
  EXPECT_EQ(bit.Close(instance), 1);
}

TEST_F(BitExport, APaletteScreenGivesThe236EntryPalette) {
  struct Case {
    int bits;
    BOOL palette;
    const char *log;
  } cases[] = {{8, TRUE, "ddb:236 save:1@8"}, {24, FALSE, "ddb:0 save:1@24"}, {32, FALSE, "ddb:0 save:1@24"}};
  for (const Case &c : cases) {
    ZrTestSetScreen(64, 48, 96, c.bits, c.palette);
    OpenWith({"BMP"});
    Control(0, 0);
    EXPECT_EQ(Export(dir / "palette.bmp"), 1) << c.bits;
    EXPECT_EQ(Log(), c.log) << c.bits;
  }
}

// The host presses Cancel of the save's status dialog; it takes effect at
// the next pump of the progress.
struct CancelState {
  int hooked = 0;
  HODC hookOdc = nullptr;
  int cancelled = 0;
} gCancel;

int WINAPI PressCancel(HWND dialog, HODC) {
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  ++gCancel.hooked;
  return 1;
}
int WINAPI CountCancel(HODC odc, int cancelled) {
  gCancel.hookOdc = odc;
  gCancel.cancelled += cancelled;
  return 1;
}

TEST_F(BitExport, ACancelledSaveLeavesTheFileThatWasThereAndCallsTheHook) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  OpenWith({"GIF"});
  for (bool old : {false, true}) {
    gCancel = {};
    Control(0, 0);
    std::string file = dir / "cancelled.gif";
    if (old) dir.Write("cancelled.gif", "old");
    IMA_ZDC zdc = Create(file, 1, ZROX_STATUS | ZROX_PUMP, PressCancel, CountCancel);
    ASSERT_NE(zdc, nullptr);
    EXPECT_EQ(DrawAndClose(zdc), 0) << old;
    EXPECT_EQ(gCancel.hooked, 1) << old;
    EXPECT_EQ(gCancel.cancelled, 1) << old;  // once, after the save stopped
    EXPECT_NE(gCancel.hookOdc, nullptr) << old;
    EXPECT_EQ(Log(), "ddb:0 IMG_popularity_color save:4@8") << old;
    EXPECT_TRUE(Heard().empty()) << old;  // a cancel is no error
    if (old)
      EXPECT_EQ(zrtest::ReadFile(file), "old");
    else
      EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Files(dir.path()), old ? 1 : 0) << old;
  }
}

// A file with a companion (CUT and its palette): both are made beside the
// target, under its name, and only by a complete save.
TEST_F(BitExport, ACompanionFileGoesBesideTheTarget) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  OpenWith({"CUT"});
  struct Case {
    int error;  // of the save, or 0
    bool made;
  } cases[] = {{IMG_ERR_WRITE, false}, {0, true}};
  for (const Case &c : cases) {
    Control(0, 0);
    if (c.error) Control(2, c.error);
    EXPECT_EQ(Export(dir / "picture.cut"), c.made ? 1 : 0);
    EXPECT_EQ(fs::exists(dir / "picture.cut"), c.made);
    EXPECT_EQ(fs::exists(dir / "picture.pal"), c.made);
    EXPECT_EQ(Files(dir.path()), c.made ? 2 : 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), c.made ? 2 : 0);  // no folder left either
  }
}

// The target and its companion are moved beside each other together: when
// the companion cannot take its name (a folder holds it), the target that
// was there stays, or none is left where there was none, with a report.
TEST_F(BitExport, ATargetAndItsCompanionAreMovedTogether) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  OpenWith({"CUT"});
  for (bool old : {true, false}) {
    SCOPED_TRACE(old ? "an older picture" : "no older picture");
    zrtest::TempDir folder;
    if (old) folder.Write("picture.cut", "old");
    fs::create_directory(folder / "picture.pal");
    host.Clear();
    Control(0, 0);
    EXPECT_EQ(Export(folder / "picture.cut"), 0);
    EXPECT_EQ(Heard().size(), 1u);
    if (old)
      EXPECT_EQ(zrtest::ReadFile(folder / "picture.cut"), "old");
    else
      EXPECT_FALSE(fs::exists(folder / "picture.cut"));
    EXPECT_TRUE(fs::is_directory(folder / "picture.pal"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), old ? 2 : 1);  // nothing of the save's
  }
}

// A loop of symbolic links names no file: the save is refused with the
// system's words and the links stay.
TEST_F(BitExport, ALoopOfLinksIsRefusedAndLeftAsItWas) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  OpenWith({"PCX"});
  ASSERT_EQ(symlink("b.pcx", (dir / "a.pcx").c_str()), 0);
  ASSERT_EQ(symlink("a.pcx", (dir / "b.pcx").c_str()), 0);
  Control(0, 0);
  EXPECT_EQ(Export(dir / "a.pcx"), 0);
  std::string said;
  for (const zrtest::Report &r : host.Texts()) said += std::to_string(r.id) + " " + r.text + "\n";
  EXPECT_NE(said.find("Too many levels of symbolic links"), std::string::npos) << said;
  for (const char *name : {"a.pcx", "b.pcx"}) EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
}

TEST_F(BitExport, AFailedSaveIsReportedAndLeavesTheOldFile) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  OpenWith({"PCX"});
  struct Case {
    int code;
    const char *heard;
  } cases[] = {{IMG_ERR_UNSUPPORTED, "16726:32769"},
               {IMG_ERR_WRITE, "16728:32769"},
               {IMG_ERR_RANGE, "16729:32769"},
               {IMG_ERR_CREATE, "16725:32769"},
               {-5, "16724:32769"},
               {-40, "16724:32769"}};
  std::string file = dir.Write("kept.pcx", "old");
  for (const Case &c : cases) {
    host.Clear();
    Control(0, 0);
    Control(2, c.code);
    EXPECT_EQ(Export(file), 0) << c.code;
    EXPECT_EQ(Heard(), std::vector<std::string>{c.heard}) << c.code;
    EXPECT_EQ(zrtest::ReadFile(file), "old") << c.code;
    EXPECT_EQ(Files(dir.path()), 1) << c.code;
  }
}

TEST_F(BitExport, WithoutItsLibraryTheSaveFailsAfterTheLoadersReport) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  OpenWith({"TIF"});
  struct Case {
    const char *library;  // WIN.INI's
    bool hideSearch;
    WORD id;
  } cases[] = {{ZRTEST_TESTBIN_DIR "/zrimgfake.so", true, 16701},
               {ZRTEST_TESTBIN_DIR "/accunooctree.so", false, 16703}};
  for (const Case &c : cases) {
    host.Clear();
    ZrTestShowStrings();
    if (c.hideSearch) ZrTestHideString("zrobit32.so", 16601);
    host.SetWinIni("Zarnow Software", "ACCUISR5.DLL", c.library);
    std::string file = dir / "none.tif";
    EXPECT_EQ(Export(file), 0) << c.id;
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u) << c.id;
    EXPECT_EQ(texts[0].id, c.id);
    EXPECT_EQ(texts[0].component, 55);
    EXPECT_EQ(texts[0].internalName, "BitTest");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(GetModuleHandle(ZRTEST_TESTBIN_DIR "/accunooctree.so"), nullptr);
  }
  ZrTestShowStrings();
}

TEST_F(BitExport, ABitmapThatCannotBeMadeEndsTheCreation) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  OpenWith({"BMP"});
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEDIBITMAP, 0, 1);
  std::string file = dir / "nothing.bmp";
  EXPECT_EQ(Create(file), nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEDIBITMAP, 0, 0);
  auto heard = Heard();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "13603:32769"), heard.end());
  EXPECT_FALSE(fs::exists(file));
  // The next export works.
  EXPECT_EQ(Export(file), 1);
}

// A second export closed from inside the first one's save (from its status
// dialog's hook) finds the image library taken: it fails with the busy
// report, and the first save goes on.
BitExport *gOuter = nullptr;
LONG_PTR gInnerResult = -1;
int WINAPI CloseAnother(HWND, HODC) {
  if (gInnerResult != -1) return 1;
  gInnerResult = gOuter->Export(gOuter->dir / "inner.tif", 1, 0);
  return 1;
}

TEST_F(BitExport, ASaveWhileAnotherHoldsTheLibraryIsRefusedAsBusy) {
  ZrTestSetScreen(64, 48, 96, 24, FALSE);
  OpenWith({"TIF"});
  gOuter = this;
  gInnerResult = -1;
  std::string file = dir / "outer.tif";
  IMA_ZDC zdc = Create(file, 1, ZROX_STATUS, CloseAnother, nullptr);
  ASSERT_NE(zdc, nullptr);
  EXPECT_EQ(DrawAndClose(zdc), 1);
  EXPECT_EQ(gInnerResult, 0);
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 16702);
  EXPECT_NE(texts[0].text.find("busy"), std::string::npos);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(dir / "inner.tif"));
}

}  // namespace
}  // namespace bittest
