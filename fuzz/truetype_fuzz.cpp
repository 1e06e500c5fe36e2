// TrueType font files from outside bytes: a user's font is any file in a
// fonts folder. The bytes are the one file of a fonts folder; each face the
// catalogue takes from it is listed, mapped and measured (text and outline
// metrics, widths, extents), and its glyphs are fetched as native outlines,
// which the TrueType engine's decoder reads, and as bitmaps, and drawn.
// Every answer stays inside the buffer it was given.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decode.h"
#include "gdi_target.h"
#include "win/test.h"
#include "win/win.h"

namespace {

std::string gFolder, gFile;
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

int CALLBACK Family(const LOGFONT *font, const TEXTMETRIC *, DWORD, LPARAM data) {
  auto *names = reinterpret_cast<std::vector<std::string> *>(data);
  if (names->size() < 4) names->emplace_back(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE));
  return 1;
}

// A glyph's outline or bitmap fetched as a caller does: the size first,
// then the data into a buffer of that size with a guard after it.
void Glyph(HDC dc, UINT code, UINT format) {
  GLYPHMETRICS gm;
  DWORD size = GetGlyphOutline(dc, code, format, &gm, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR || size == 0 || size > (1u << 22)) return;
  std::vector<BYTE> buffer(size + 16, 0xA5);
  DWORD got = GetGlyphOutline(dc, code, format, &gm, size, buffer.data(), &kIdentity);
  for (size_t i = size; i < buffer.size(); ++i)
    if (buffer[i] != 0xA5) abort();
  if (got == GDI_ERROR || format != GGO_NATIVE) return;
  FlatOutline outline;
  DecodeNativeOutline(buffer.data(), got < size ? got : size, 256, 2, &outline);
}

void Face(HDC dc, const std::string &name, int height, int weight, bool italic) {
  HFONT font = CreateFont(height, 0, 0, 0, weight, italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, name.c_str());
  if (font == nullptr) return;
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  UINT size = GetOutlineTextMetrics(dc, 0, nullptr);
  if (size > 0 && size < (1u << 16)) {
    std::vector<BYTE> otm(size + 16, 0xA5);
    GetOutlineTextMetrics(dc, size, reinterpret_cast<LPOUTLINETEXTMETRIC>(otm.data()));
    for (size_t i = size; i < otm.size(); ++i)
      if (otm[i] != 0xA5) abort();
  }
  INT widths[256];
  GetCharWidth(dc, 0, 255, widths);
  ABC abc[256];
  GetCharABCWidths(dc, 0, 255, abc);
  char face[LF_FACESIZE + 8];
  memset(face, 0xA5, sizeof face);
  GetTextFace(dc, LF_FACESIZE, face);
  if (static_cast<unsigned char>(face[LF_FACESIZE]) != 0xA5) abort();
  static const char kText[] = "Hg \xC0\xE9\xFF~A1";
  SIZE extent;
  GetTextExtentPoint32(dc, kText, sizeof kText - 1, &extent);
  TextOut(dc, 2, 2, kText, sizeof kText - 1);
  for (UINT code : {0u, 32u, 65u, 103u, 0xC0u, 0xFFu}) {
    Glyph(dc, code, GGO_NATIVE);
    Glyph(dc, code, GGO_BITMAP);
    Glyph(dc, code, GGO_METRICS);
  }
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gFolder = "/tmp/zr-truetype-fuzz-" + std::to_string(getpid());
  gFile = gFolder + "/font.ttf";
  std::string make = gFolder;
  if (mkdir(make.c_str(), 0700) != 0) return 0;
  atexit([] {
    std::remove(gFile.c_str());
    rmdir(gFolder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = std::fopen(gFile.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // Naming another folder first drops the catalogue, so the file is read
  // again for each input.
  ZrTestSetFontDirectory("/nonexistent");
  ZrTestSetFontDirectory(gFolder.c_str());

  FuzzTarget t;
  std::vector<std::string> names;
  EnumFontFamilies(t.dc, nullptr, Family, reinterpret_cast<LPARAM>(&names));
  for (const std::string &name : names) {
    Face(t.dc, name, 24, FW_NORMAL, false);
    Face(t.dc, name, -9, FW_BOLD, true);
  }
  ZrTestSetFontDirectory("/nonexistent");
  return 0;
}
