// The test driver of the raster bitmap processor.

#include "bitdriver.h"

#include <stdio.h>
#include <string.h>

namespace bittest {

namespace {
DWORD U32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24); }
}  // namespace

bool ReadBmp(const std::string &path, Picture *out) {
  std::string bytes = zrtest::ReadFile(path);
  const BYTE *p = reinterpret_cast<const BYTE *>(bytes.data());
  if (bytes.size() < 54 || p[0] != 'B' || p[1] != 'M') return false;
  int w = static_cast<int>(U32(p + 18)), h = static_cast<int>(U32(p + 22));
  int bits = p[28] | (p[29] << 8);
  DWORD offset = U32(p + 10);
  if (w <= 0 || h <= 0 || (bits != 24 && bits != 32)) return false;
  size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
  if (offset + stride * h > bytes.size()) return false;
  out->width = w;
  out->height = h;
  out->pixels.assign(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const BYTE *row = p + offset + stride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const BYTE *px = row + size_t(x) * (bits / 8);
      out->pixels[size_t(y) * w + x] = RGB(px[2], px[1], px[0]);
    }
  }
  return true;
}

void BitExport::SetUp() {
  // A fresh platform, with the host's own Windows directory again.
  ZrTestReset();
  ZrTestSetWindowsDirectory(host.windowsDirectory().c_str());
  host.SetWinIni("Zarnow Software", "ZRTYPE32.DLL", ZRTEST_TESTBIN_DIR "/zrtscr32.so");
  host.SetWinIni("Zarnow Software", "ACCUISR5.DLL", ZRTEST_TESTBIN_DIR "/zrimgfake.so");
  fake = LoadLibrary(ZRTEST_TESTBIN_DIR "/zrimgfake.so");
  ASSERT_NE(fake, nullptr);
  control = reinterpret_cast<int(WINAPI *)(int, int)>(GetProcAddress(fake, "ImgFakeControl"));
  log = reinterpret_cast<const char *(WINAPI *)()>(GetProcAddress(fake, "ImgFakeLog"));
  ASSERT_NE(control, nullptr);
  control(0, 0);
  imaging = LoadLibrary(ZRTEST_BIN_DIR "/zrimag32.so");
  ASSERT_NE(imaging, nullptr);
}

void BitExport::TearDown() {
  CloseImaging();
  if (imaging) FreeLibrary(imaging);
  EXPECT_EQ(GetModuleHandle("zrobit32.so"), nullptr);
  if (fake) {
    EXPECT_EQ(control(1, 0), 0) << "images left in the library";
    FreeLibrary(fake);
  }
}

void BitExport::OpenWith(const std::vector<std::string> &keys) {
  CloseImaging();
  const char *profile = host.profile().c_str();
  WritePrivateProfileString("Output Processors", nullptr, nullptr, profile);
  WritePrivateProfileString("Output Processors", "Windows GDI", "ZROGDI32.DLL;N;WMF", profile);
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string name = "Bitmap " + std::to_string(i + 1), value = "ZROBIT32.DLL;F;" + keys[i];
    WritePrivateProfileString("Output Processors", name.c_str(), value.c_str(), profile);
  }
  auto init = reinterpret_cast<int(WINAPI *)(const CallerInfo *, void *)>(GetProcAddress(imaging, "ImaInit"));
  CallerInfo caller = host.Caller("BitTest");
  ASSERT_EQ(init(&caller, &ima), 1);
  open = true;
  host.Clear();
}

void BitExport::CloseImaging() {
  if (!open) return;
  ima.term();
  open = false;
}

IMA_ZDC BitExport::Create(const std::string &file, int index, DWORD flags, ZRODialogHookProc dialogHook,
                          ZROCancelHookProc cancelHook) {
  memset(&request, 0, sizeof request);
  OpInfo info{};
  info.module.versionAsked = ZRO_VERSION;
  ima.getOPInfo(index, &info);
  request.descriptor = info.descriptor;
  request.flags = flags;
  request.resolution = 96;
  request.dialogHook = dialogHook;
  request.cancelHook = cancelHook;
  return ima.createFileZDC(file.c_str(), &request, index, 0);
}

LONG_PTR BitExport::DrawAndClose(IMA_ZDC zdc, bool window) {
  // One logical unit a pixel, as a host maps its drawing onto the bitmap.
  SIZE extent = {ima.getDeviceCaps(zdc, HORZRES) - 1, ima.getDeviceCaps(zdc, VERTRES) - 1};
  POINT origin = {0, 0};
  if (window) {
    EXPECT_NE(ima.setWindow(zdc, &origin, &extent), 0);
  }
  const POINT line[2] = {{10, 5}, {30, 5}};
  EXPECT_EQ(ima.polylineDev(zdc, line, 2), 1);
  return ima.destroyZDC(zdc);
}

LONG_PTR BitExport::Export(const std::string &file, int index, DWORD flags) {
  IMA_ZDC zdc = Create(file, index, flags);
  if (zdc == nullptr) return -1;
  return DrawAndClose(zdc);
}

std::string BitExport::Log() const { return log(); }

std::vector<zrtest::Report> BitExport::Texts() const {
  std::vector<zrtest::Report> out;
  for (const zrtest::Report &r : host.Texts())
    if (r.id != 0) out.push_back(r);
  return out;
}

std::vector<std::string> BitExport::Heard() const {
  std::vector<std::string> out;
  for (const zrtest::Report &r : Texts())
    out.push_back(std::to_string(r.id) + ":" + std::to_string(r.flags & ~ZRMSG_TEXT));
  return out;
}

}  // namespace bittest
