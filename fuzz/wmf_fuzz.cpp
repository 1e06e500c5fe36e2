// Metafiles from outside bytes: SetMetaFileBitsEx of the bytes, and
// GetMetaFile of a file holding them, played into a memory DC. Bad bytes
// are refused or played safely, the bits come back as given, and the DC
// keeps its own objects.

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gdi_target.h"
#include "win/test.h"
#include "win/win.h"

namespace {

std::string gPath;

void Play(HMETAFILE m) {
  FuzzTarget t;
  HGDIOBJ pen = GetCurrentObject(t.dc, OBJ_PEN), brush = GetCurrentObject(t.dc, OBJ_BRUSH);
  HGDIOBJ font = GetCurrentObject(t.dc, OBJ_FONT);
  PlayMetaFile(t.dc, m);
  if (GetCurrentObject(t.dc, OBJ_PEN) != pen || GetCurrentObject(t.dc, OBJ_BRUSH) != brush ||
      GetCurrentObject(t.dc, OBJ_FONT) != font || GetCurrentObject(t.dc, OBJ_BITMAP) != t.bitmap)
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ZrTestSetFontDirectory("/usr/share/fonts/truetype/dejavu");
  gPath = "/tmp/zr-wmf-fuzz-" + std::to_string(getpid()) + ".wmf";
  atexit([] { std::remove(gPath.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<BYTE> bytes(data, data + size);  // exactly the input: reads past it are caught
  if (HMETAFILE m = SetMetaFileBitsEx(static_cast<UINT>(size), bytes.data())) {
    std::vector<BYTE> back(size);
    if (GetMetaFileBitsEx(m, static_cast<UINT>(size), back.data()) != size || back != bytes) abort();
    Play(m);
    DeleteMetaFile(m);
  }
  FILE *f = fopen(gPath.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  if (HMETAFILE m = GetMetaFile(gPath.c_str())) {
    Play(m);
    DeleteMetaFile(m);
  }
  return 0;
}
