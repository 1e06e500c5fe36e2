// The bitmap import filter, loaded by name, reading through the test build
// of the image library: the bitmap record and its corners, the image
// number by file type from the options string, the profile and the dialog,
// memory imports through a private temporary file that never stays, the
// pre-check, a cancel during decoding, and the library's failures.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "accuisr5.h"
#include "importsweep.h"
#include "win/test.h"
#include "zri.h"
#include "zrtest.h"

namespace {

namespace fs = std::filesystem;

void Put32(std::string &s, DWORD v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
void Put16(std::string &s, WORD v) {
  s += static_cast<char>(v);
  s += static_cast<char>(v >> 8);
}

// A 24-bit packed DIB whose pixel (x, y) of the stored rows is
// (x, y, seed) as blue, green, red.
std::string Dib(LONG width, LONG height, int seed) {
  std::string d;
  LONG rows = height < 0 ? -height : height;
  DWORD stride = ((DWORD(width) * 24 + 31) / 32) * 4;
  Put32(d, 40);
  Put32(d, static_cast<DWORD>(width));
  Put32(d, static_cast<DWORD>(height));
  Put16(d, 1);
  Put16(d, 24);
  Put32(d, 0);
  Put32(d, stride * rows);
  for (int i = 0; i < 4; ++i) Put32(d, 0);
  for (LONG y = 0; y < rows; ++y) {
    std::string row;
    for (LONG x = 0; x < width; ++x) row += {static_cast<char>(x), static_cast<char>(y), static_cast<char>(seed)};
    row.resize(stride, '\0');
    d += row;
  }
  return d;
}

std::string Bmp(const std::string &dib) {
  std::string f = "BM";
  Put32(f, static_cast<DWORD>(14 + dib.size()));
  Put32(f, 0);
  Put32(f, 14 + 40);
  return f + dib;
}

// The test container of several images: its type byte, then the pages.
std::string Pages(int type, const std::vector<std::string> &pages) {
  std::string f = "ZRPAGES";
  f += static_cast<char>(type);
  f += static_cast<char>(pages.size());
  for (const std::string &p : pages) {
    Put32(f, static_cast<DWORD>(p.size()));
    f += p;
  }
  return f;
}

// Pages 10, 20 and 30 pixels wide.
std::string ThreePages(int type) {
  return Pages(type, {Bmp(Dib(10, 12, 1)), Bmp(Dib(20, 12, 2)), Bmp(Dib(30, 12, 3))});
}

struct Seen {
  DWORD type;
  double corners[4];
  DWORD zero;
  std::string dib;
};

DWORD U32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24); }

class BitImport : public ::testing::Test {
 public:
  void SetUp() override {
    host.SetWinIni("Zarnow Software", "ACCUISR5.DLL", ZRTEST_TESTBIN_DIR "/zrimgfake.so");
    fake = LoadLibrary(ZRTEST_TESTBIN_DIR "/zrimgfake.so");
    ASSERT_NE(fake, nullptr);
    control = reinterpret_cast<int(WINAPI *)(int, int)>(GetProcAddress(fake, "ImgFakeControl"));
    control(0, 0);
    setenv("TMPDIR", temp.path().c_str(), 1);
    ASSERT_TRUE(lib.Load(std::string(ZRTEST_BIN_DIR) + "/ZRIBIT32.DLL", "ZRI_INFO", ZRI_VERSION, ZRI_SLOTS));
    memcpy(&table, lib.table.data(), sizeof table);
    table.recordSink = Sink;
    instance = lib.Open(host.Caller("BitImport"));
    ASSERT_NE(instance, nullptr);
    host.Clear();
    gCurrent = this;
  }
  void TearDown() override {
    gCurrent = nullptr;
    if (instance) lib.Close(instance);
    lib.Unload();
    unsetenv("TMPDIR");
    EXPECT_EQ(control(1, 0), 0) << "images left in the library";
    FreeLibrary(fake);
  }

  int ImportFile(const std::string &path, WORD flags = ZRIF_IMPORT, const char *options = nullptr) {
    seen.clear();
    ZRI_REQUEST request{flags, path.c_str(), &table, 0, options};
    return table.importFile(instance, &request);
  }
  int ImportBytes(const std::string &bytes, WORD flags = ZRIF_IMPORT, const char *options = nullptr) {
    seen.clear();
    ZRI_REQUEST request{flags, "memory.tif", &table, 0, options};
    return table.importMemory(instance, &request, bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  std::vector<DWORD> Types() const {
    std::vector<DWORD> out;
    for (const Seen &s : seen) out.push_back(s.type);
    return out;
  }
  const Seen *Bitmap() const {
    for (const Seen &s : seen)
      if (s.type == ZRI_BITMAP) return &s;
    return nullptr;
  }
  std::vector<std::string> Heard() const {
    std::vector<std::string> out;
    for (const zrtest::Report &r : host.Texts())
      if (r.id != 0) out.push_back(std::to_string(r.id) + ":" + std::to_string(r.flags & ~ZRMSG_TEXT));
    return out;
  }
  std::string Profile(const char *key) const {
    char value[64];
    GetPrivateProfileString("Options,ZRIBIT", key, "(none)", value, sizeof value, host.profile().c_str());
    return value;
  }
  int TempFiles() const { return static_cast<int>(std::distance(fs::directory_iterator(temp.path()), {})); }

  static int WINAPI Sink(const ZRI_RECORD *record, ULONG_PTR) {
    BitImport *t = gCurrent;
    Seen s{record->head.type, {}, 0, {}};
    if (record->head.type == ZRI_BITMAP) {
      const ZriBitmapRecord &b = record->bitmap;
      s.corners[0] = b.x1;
      s.corners[1] = b.y1;
      s.corners[2] = b.x2;
      s.corners[3] = b.y2;
      s.zero = b.zero;
      LONG w = static_cast<LONG>(U32(b.bitmap + 4)), h = static_cast<LONG>(U32(b.bitmap + 8));
      DWORD stride = ((DWORD(w) * (b.bitmap[14] | (b.bitmap[15] << 8)) + 31) / 32) * 4;
      s.dib.assign(reinterpret_cast<const char *>(b.bitmap), 40 + stride * DWORD(h < 0 ? -h : h));
    }
    t->seen.push_back(s);
    return t->onRecord ? t->onRecord(*record) : 1;
  }

  static BitImport *gCurrent;
  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  zrtest::TempDir temp;  // the system's temporary folder of the import
  zrtest::Bound lib;
  ZRI_TABLE table{};
  void *instance = nullptr;
  HMODULE fake = nullptr;
  int(WINAPI *control)(int, int) = nullptr;
  std::vector<Seen> seen;
  std::function<int(const ZRI_RECORD &)> onRecord;
};
BitImport *BitImport::gCurrent = nullptr;

TEST_F(BitImport, AnImageIsOneBitmapRecordFromItsCorners) {
  struct Case {
    LONG width, height;
  } cases[] = {{100, 50}, {100, -50}, {1, 1}};
  for (const Case &c : cases) {
    std::string dib = Dib(c.width, c.height, 7);
    std::string file = dir.Write("picture.bmp", Bmp(dib));
    for (bool memory : {false, true}) {
      int result = memory ? ImportBytes(Bmp(dib)) : ImportFile(file);
      EXPECT_EQ(result, ZRIR_DONE) << c.height;
      EXPECT_EQ(Types(), (std::vector<DWORD>{ZRI_BEGIN, ZRI_BITMAP, ZRI_END})) << c.height;
      const Seen *b = Bitmap();
      ASSERT_NE(b, nullptr);
      double rows = c.height < 0 ? -c.height : c.height;
      // The bottom left corner first, the top right second, whichever way
      // the DIB stores its rows.
      EXPECT_EQ(b->corners[0], 0);
      EXPECT_EQ(b->corners[1], 0) << c.height;
      EXPECT_EQ(b->corners[2], c.width);
      EXPECT_EQ(b->corners[3], rows) << c.height;
      EXPECT_EQ(b->zero, 0u);
      EXPECT_EQ(b->dib, dib) << c.height;
      EXPECT_TRUE(Heard().empty());
      EXPECT_EQ(TempFiles(), 0) << memory;
    }
  }
}

TEST_F(BitImport, TheImageNumberComesByFileTypeFromOptionsAndProfile) {
  struct Case {
    const char *what;
    int type;             // of the container; 1 a BMP file
    const char *options;  // the request's
    const char *tif;      // the profile's TIFImageNum, DCXImageNum, Defaults, ForgetOptions (null: none)
    const char *dcx;
    const char *defaults;
    const char *forget;
    LONG width;  // of the page read
    const char *tifAfter, *dcxAfter;
  } cases[] = {
      {"nothing set", 0, nullptr, nullptr, nullptr, nullptr, nullptr, 10, "1", "(none)"},
      {"the profile", 0, nullptr, "2", nullptr, nullptr, nullptr, 20, "2", "(none)"},
      {"0 counts as 1", 0, nullptr, "0", nullptr, nullptr, nullptr, 10, "1", "(none)"},
      {"below 1 counts as 1", 0, nullptr, "-5", nullptr, nullptr, nullptr, 10, "1", "(none)"},
      {"the options string wins", 0, "TIFImageNum=3", "2", nullptr, nullptr, nullptr, 30, "3", "(none)"},
      {"Defaults: the profile's key is passed over", 0, nullptr, "3", nullptr, "1", nullptr, 10, "1", "(none)"},
      {"Defaults: the options string counts", 0, "TIFImageNum=2", "3", nullptr, "1", nullptr, 20, "2", "(none)"},
      {"ForgetOptions: nothing written", 0, "TIFImageNum=2", "3", nullptr, nullptr, "1", 20, "3", "(none)"},
      {"another TIFF kind", 16, nullptr, "3", nullptr, nullptr, nullptr, 30, "3", "(none)"},
      {"DCX has its own key", 11, nullptr, "3", "2", nullptr, nullptr, 20, "3", "2"},
      {"DCX without its key", 11, nullptr, "3", nullptr, nullptr, nullptr, 10, "3", "1"},
      {"other types read the first", 2, "TIFImageNum=3", "3", "3", nullptr, nullptr, 10, "3", "3"},
  };
  for (const Case &c : cases) {
    host.Clear();
    const char *profile = host.profile().c_str();
    WritePrivateProfileString("Options,ZRIBIT", nullptr, nullptr, profile);
    WritePrivateProfileString("Options,ZRIBIT", "TIFImageNum", c.tif, profile);
    WritePrivateProfileString("Options,ZRIBIT", "DCXImageNum", c.dcx, profile);
    WritePrivateProfileString("Options,ZRIBIT", "Defaults", c.defaults, profile);
    WritePrivateProfileString("Options,ZRIBIT", "ForgetOptions", c.forget, profile);
    std::string file = dir.Write("pages.tif", ThreePages(c.type));
    EXPECT_EQ(ImportFile(file, ZRIF_IMPORT, c.options), ZRIR_DONE) << c.what;
    const Seen *b = Bitmap();
    ASSERT_NE(b, nullptr) << c.what;
    EXPECT_EQ(b->corners[2], c.width) << c.what;
    EXPECT_EQ(Profile("TIFImageNum"), c.tifAfter) << c.what;
    EXPECT_EQ(Profile("DCXImageNum"), c.dcxAfter) << c.what;
  }
  // A page the file does not have is the library's error.
  WritePrivateProfileString("Options,ZRIBIT", nullptr, nullptr, host.profile().c_str());
  host.Clear();
  std::string file = dir.Write("pages.tif", ThreePages(0));
  EXPECT_EQ(ImportFile(file, ZRIF_IMPORT, "TIFImageNum=4"), 16730);
  EXPECT_EQ(Heard(), std::vector<std::string>{"16730:32769"});
  EXPECT_EQ(Types(), std::vector<DWORD>{ZRI_BEGIN});
}

TEST_F(BitImport, TheDialogTakesAnImageNumberFrom1) {
  std::string bytes = ThreePages(0);
  struct Case {
    const char *text;  // null: Cancel
    int beeps;
    int result;
    LONG width;
  } cases[] = {{"2", 0, ZRIR_DONE, 20},
               {"3", 0, ZRIR_DONE, 30},
               {"0", 1, ZRIR_OPTIONSCANCELLED, 0},
               {"x", 1, ZRIR_OPTIONSCANCELLED, 0},
               {"-1", 1, ZRIR_OPTIONSCANCELLED, 0},
               {nullptr, 0, ZRIR_OPTIONSCANCELLED, 0}};
  for (const Case &c : cases) {
    ZrTestScriptClear();
    ZrTestScriptDialog("BITOPTIONSDLG");
    if (c.text) {
      ZrTestScriptSetText(100, c.text);
      ZrTestScriptClick(IDOK);
    } else {
      ZrTestScriptClick(IDCANCEL);
    }
    int beeps = ZrTestBeepCount();
    EXPECT_EQ(ImportBytes(bytes, ZRIF_IMPORT | ZRIF_OPTIONS), c.result) << (c.text ? c.text : "cancel");
    EXPECT_EQ(ZrTestBeepCount() - beeps, c.beeps) << (c.text ? c.text : "cancel");
    const Seen *b = Bitmap();
    EXPECT_EQ(b ? b->corners[2] : 0, c.width) << (c.text ? c.text : "cancel");
    // No temporary file stays, whatever the dialog's end.
    EXPECT_EQ(TempFiles(), 0);
  }
}

// The temporary file of a memory import is the caller's alone while the
// import reads it, and goes on every way out.
TEST_F(BitImport, AMemoryImportsTemporaryFileIsPrivateAndNeverStays) {
  std::string bytes = Bmp(Dib(20, 12, 3));
  int during = 0;
  mode_t mode = 0;
  onRecord = [&](const ZRI_RECORD &r) {
    if (r.head.type != ZRI_BEGIN) return 1;
    for (const auto &entry : fs::directory_iterator(temp.path())) {
      ++during;
      EXPECT_EQ(entry.path().filename().string().substr(0, 3), "ZRI");
      struct stat st;
      stat(entry.path().c_str(), &st);
      mode = st.st_mode & 0777;
    }
    return 1;
  };
  EXPECT_EQ(ImportBytes(bytes), ZRIR_DONE);
  EXPECT_EQ(during, 1);
  EXPECT_EQ(mode, 0600u);
  EXPECT_EQ(TempFiles(), 0);
  onRecord = nullptr;
  struct Case {
    const char *what;
    std::function<void()> setup;
    int result;
  } cases[] = {
      {"the sink stops", [&] { onRecord = [](const ZRI_RECORD &) { return 0; }; }, ZRIR_SINKSTOP},
      {"the library cannot decode", [&] { control(3, IMG_ERR_BADFILE); }, 16722},
      {"no library", [&] { ZrTestHideString("zribit32.so", 16601); }, 14104},
      {"a pre-check", [&] {}, ZRIR_DONE},
  };
  for (const Case &c : cases) {
    c.setup();
    WORD flags = strcmp(c.what, "a pre-check") == 0 ? ZRIF_PRECHECK : ZRIF_IMPORT;
    EXPECT_EQ(ImportBytes(bytes, flags), c.result) << c.what;
    EXPECT_EQ(TempFiles(), 0) << c.what;
    onRecord = nullptr;
    ZrTestShowStrings();
  }
}

TEST_F(BitImport, ThePreCheckPassesImageTypesOnly) {
  struct Case {
    std::string bytes;
    int result;
  } cases[] = {
      {Bmp(Dib(4, 4, 0)), ZRIR_DONE},
      {ThreePages(0), ZRIR_DONE},
      {ThreePages(42), ZRIR_DONE},
      {ThreePages(43), ZRIR_PRECHECKFAILED},
      {"not an image at all", ZRIR_PRECHECKFAILED},
      {"", ZRIR_PRECHECKFAILED},
  };
  for (const Case &c : cases) {
    std::string file = dir.Write("check.img", c.bytes);
    EXPECT_EQ(ImportFile(file, ZRIF_PRECHECK), c.result) << c.bytes.size();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Heard().empty());
  }
  EXPECT_EQ(ImportFile(dir / "missing.bmp", ZRIF_IMPORT), ZRIR_NOFILE);
  EXPECT_TRUE(Heard().empty());
}

TEST_F(BitImport, ACancelDuringDecodingEndsWithoutAnEndRecord) {
  std::string file = dir.Write("tall.bmp", Bmp(Dib(16, 40, 1)));
  onRecord = [](const ZRI_RECORD &r) {
    if (r.head.type == ZRI_BEGIN) {
      EXPECT_TRUE(ZrTestPostKey(FindWindow(nullptr, "Import Status"), VK_ESCAPE, 0));
    }
    return 1;
  };
  EXPECT_EQ(ImportFile(file, ZRIF_IMPORT | ZRIF_STATUS | ZRIF_PUMP), ZRIR_USERCANCEL);
  EXPECT_EQ(Types(), std::vector<DWORD>{ZRI_BEGIN});
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(FindWindow(nullptr, "Import Status"), nullptr);
}

TEST_F(BitImport, TheLibrarysErrorsAreReportedWithTheirMessages) {
  std::string file = dir.Write("picture.bmp", Bmp(Dib(8, 8, 0)));
  struct Case {
    int code;
    int result;
  } cases[] = {{IMG_ERR_BADFILE, 16722}, {IMG_ERR_MEMORY, 16720}, {-5, 16724}, {IMG_ERR_EOF, 16731}};
  for (const Case &c : cases) {
    host.Clear();
    control(3, c.code);
    EXPECT_EQ(ImportFile(file), c.result) << c.code;
    EXPECT_EQ(Heard(), std::vector<std::string>{std::to_string(c.result) + ":32769"}) << c.code;
    // The message, then the file it is about.
    const std::string text = host.Texts().at(0).text;
    EXPECT_EQ(text.substr(text.find('\r')), "\r\n" + file) << c.code;
  }
  // A DIB whose header names more than its block holds never reaches the host.
  struct Bad {
    const char *what;
    size_t at;  // a byte of the header changed, or 0
    char value;
    size_t length;  // the DIB cut to this length, or 0
  } bad[] = {
      {"rows past the block", 0, 0, 40 + 24 * 5},
      {"an unknown coding", 16, 7, 0},
      {"an unknown depth", 14, 7, 0},
      {"two planes", 12, 2, 0},
  };
  for (const Bad &b : bad) {
    std::string dib = Dib(8, 8, 0);
    if (b.at) dib[b.at] = b.value;
    if (b.length) dib.resize(b.length);
    host.Clear();
    std::string file = dir.Write("bad.bmp", Bmp(dib));
    EXPECT_EQ(ImportFile(file), 16722) << b.what;
    EXPECT_EQ(Heard(), std::vector<std::string>{"16722:32769"}) << b.what;
    EXPECT_EQ(Types(), std::vector<DWORD>{ZRI_BEGIN}) << b.what;
  }
  // A binding without every name: the loader's report, then 14104.
  host.Clear();
  host.SetWinIni("Zarnow Software", "ACCUISR5.DLL", ZRTEST_TESTBIN_DIR "/accunooctree.so");
  EXPECT_EQ(ImportFile(file), 14104);
  EXPECT_EQ(Heard(), std::vector<std::string>{"16703:32769"});
  EXPECT_TRUE(seen.empty());
}

// Every allocation and open of an import, failed in turn, through the
// test build of the image library and through the image library itself:
// the import fails with its report (an open that fails with the result
// that says the file did not open), leaves nothing behind (no image in the
// library, no temporary file), and the next import sends every record.
TEST_F(BitImport, EveryFailedCallOfAnImportIsReportedAndTheNextImportWorks) {
  auto seenOf = [&](int result) {
    std::string line = "result " + std::to_string(result) + "\nrecords";
    for (DWORD type : Types()) line += " " + std::to_string(type);
    const Seen *bitmap = Bitmap();
    line += bitmap ? " " + std::to_string(bitmap->dib.size()) + "\n" : "\n";
    line += zrtest::ReportLines(host);
    if (TempFiles() != 0) line += "temporary file left\n";
    return line;
  };
  const std::string bytes = Bmp(Dib(20, 12, 3));
  const std::string file = dir.Write("picture.bmp", bytes);
  for (const char *library : {ZRTEST_TESTBIN_DIR "/zrimgfake.so", ZRTEST_BIN_DIR "/accuisr5.so"}) {
    SCOPED_TRACE(library);
    host.SetWinIni("Zarnow Software", "ACCUISR5.DLL", library);
    int runs = zrtest::SweepGraphicsImport([&] { return seenOf(ImportFile(file, ZRIF_PRECHECK | ZRIF_IMPORT)); }, 0);
    EXPECT_GE(runs, 4) << "the opens, the context, the library's binding";
    runs = zrtest::SweepGraphicsImport([&] { return seenOf(ImportBytes(bytes, ZRIF_PRECHECK | ZRIF_IMPORT)); }, 0);
    EXPECT_GE(runs, 4) << "and the temporary file";
    EXPECT_EQ(control(1, 0), 0) << "images left in the library";
  }
}

}  // namespace
