// The test driver of the raster bitmap processor: the imaging system
// loaded by name with the native processor and, in a profile of the test's
// own, zrobit32 under the format keys a test names; the test build of the
// image library (testbin/zrimgfake.so) named in WIN.INI, held by the test
// so that its log outlives each save.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ima.h"
#include "win/test.h"
#include "win/win.h"
#include "zro.h"
#include "zrtest.h"

namespace bittest {

// A BMP file read back: its size and 24- or 32-bit pixels (0x00BBGGRR),
// top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool ReadBmp(const std::string &path, Picture *out);

class BitExport : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Opens the imaging system with the native processor (index 0) and one
  // bitmap processor entry per key (index 1 and up).
  void OpenWith(const std::vector<std::string> &keys);
  void CloseImaging();
  // A file device context of processor `index` for `file`.
  IMA_ZDC Create(const std::string &file, int index = 1, DWORD flags = 0, ZRODialogHookProc dialogHook = nullptr,
                 ZROCancelHookProc cancelHook = nullptr);
  // Draws the test's line (10, 5) to (30, 5) and closes: the close's answer.
  // `window`: one logical unit a pixel set through the imaging system first.
  LONG_PTR DrawAndClose(IMA_ZDC zdc, bool window = true);
  // Create, draw, close.
  LONG_PTR Export(const std::string &file, int index = 1, DWORD flags = 0);

  // The image library's log since the last Clear, its live images.
  std::string Log() const;
  int LiveImages() const { return control(1, 0); }
  void Control(int what, int value) const { control(what, value); }
  // Reports that reached the text phase, but for the version reports of
  // the instances opened.
  std::vector<zrtest::Report> Texts() const;
  // The same as "id:flags".
  std::vector<std::string> Heard() const;

  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  HMODULE imaging = nullptr;
  HMODULE fake = nullptr;
  int(WINAPI *control)(int, int) = nullptr;
  const char *(WINAPI *log)() = nullptr;
  IMA_TABLE ima{};
  bool open = false;
  ExportParams request{};
};

}  // namespace bittest
