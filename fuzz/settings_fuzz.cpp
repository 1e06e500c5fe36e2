// Settings read from profiles of outside bytes. The same bytes are the
// caller's profile of the delimited-text filter (its flags and delimiter)
// and of the plot-file filter (its pens, and the font engines and glyph
// cache of the typeface manager that its texts open), and the WIN.INI of
// the Windows directory, where the companion-file search looks first for
// the libraries those filters load. Whatever the profile says, each
// import ends, reported or done, and every record it sends is sound.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "held_modules.h"
#include "win/test.h"
#include "win/win.h"
#include "wsi.h"
#include "zri.h"

namespace {

std::string gFolder, gProfile, gWinIni;

int CALLBACK Quiet(MessageRecord *) { return 0; }

int WINAPI CheckCell(const WSI_CELLREC *record, ULONG_PTR) {
  if (record->row < 0 || record->column < 0) abort();
  return 1;
}

int WINAPI CheckRecord(const ZRI_RECORD *r, ULONG_PTR) {
  if (r->head.type == ZRI_POLYLINE) {
    if (r->polyline.pointCount < 2 || r->polyline.points == nullptr) abort();
    for (DWORD i = 0; i < 2 * r->polyline.pointCount; ++i)
      if (!std::isfinite(r->polyline.points[i])) abort();
  }
  return 1;
}

void Write(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

const char kCells[] = "1\t2.5\t\"a,b\"\r\n3,4 5\r\n";
const char kPlot[] = "SP 3\nMA 0 0\nPA 5 5\nSP 7\nPA 9 1\nPS 2 2 1 0 \"label\"\nPA 1 1\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gFolder = "/tmp/zr-settings-fuzz-" + std::to_string(getpid());
  std::string windows = gFolder + "/windows";
  mkdir(gFolder.c_str(), 0700);
  mkdir(windows.c_str(), 0700);
  gProfile = gFolder + "/host.ini";
  gWinIni = windows + "/WIN.INI";
  ZrTestSetWindowsDirectory(windows.c_str());
  atexit([] {
    std::remove(gProfile.c_str());
    std::remove(gWinIni.c_str());
    rmdir((gFolder + "/windows").c_str());
    rmdir(gFolder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool held = HoldModules({ZR_FUZZ_HELD_TYPE_MODULES});
  (void)held;
  static WSI_TABLE text = BindModule<WSI_TABLE>(ZR_BIN_DIR "/ZRWTXT32.DLL", "WSI_INFO", WSI_VERSION);
  static ZRI_TABLE plot = BindModule<ZRI_TABLE>(ZR_BIN_DIR "/ZRIVCT32.DLL", "ZRI_INFO", ZRI_VERSION);
  Write(gProfile, data, size);
  Write(gWinIni, data, size);
  CallerInfo caller{1, 0, "Fuzz", gProfile.c_str(), Quiet, nullptr};

  text.cellSink = CheckCell;
  if (void *instance = text.createInstance(&caller)) {
    WSI_REQUEST request{WSIF_PRECHECK | WSIF_IMPORT, nullptr, "fuzz.txt", &text, 0};
    text.importMemory(instance, &request, kCells, sizeof kCells - 1);
    text.destroyInstance(instance);
  }

  plot.recordSink = CheckRecord;
  if (void *instance = plot.createInstance(&caller)) {
    ZRI_REQUEST request{ZRIF_PRECHECK | ZRIF_IMPORT, "fuzz.vct", &plot, 0, nullptr};
    plot.importMemory(instance, &request, kPlot, sizeof kPlot - 1);
    plot.destroyInstance(instance);
  }
  return 0;
}
