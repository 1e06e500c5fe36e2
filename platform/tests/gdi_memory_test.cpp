// GDI calls whose memory grows with the caller's or a file's sizes answer
// as failed calls when it runs out, with ERROR_NOT_ENOUGH_MEMORY; nothing
// is thrown through the interface and the process goes on.

#include <string.h>

#include "kernel_test.h"

namespace zrtest {
namespace {

class GdiMemoryTest : public KernelTest {};

TEST_F(GdiMemoryTest, CallsThatRunOutOfMemoryFail) {
#if defined(__SANITIZE_ADDRESS__) || ZR_HAS_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#else
  // A metafile of 96 MB: a valid header, then blank records.
  std::string big(96u << 20, '\0');
  const unsigned char header[18] = {1, 0, 9, 0, 0, 3};
  memcpy(big.data(), header, sizeof header);
  const std::string file = windows.Write("big.wmf", big);
  big.clear();
  big.shrink_to_fit();
  // Room for what the process has and 32 MB more.
  int signal = 0;
  int code = ExitUnderMemoryLimit(
      32u << 20,
      [&file] {
        int failed = 0;
        auto outOfMemory = [](bool answeredFailure) {
          bool ok = answeredFailure && GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
          SetLastError(0);
          return ok;
        };
        // 2^26 pixels, 256 MB.
        if (!outOfMemory(CreateBitmap(8192, 8192, 1, 32, nullptr) == nullptr)) failed |= 1;
        HDC screen = GetDC(nullptr);
        if (!outOfMemory(CreateCompatibleBitmap(screen, 8192, 8192) == nullptr)) failed |= 2;
        // A one-bit DIB of 8 MB whose pixels take 256 MB once decoded.
        std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + 8 + (8192 / 8) * 8192, 0);
        BITMAPINFOHEADER h{sizeof h, 8192, 8192, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
        memcpy(dib.data(), &h, sizeof h);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP small = CreateCompatibleBitmap(screen, 4, 4);
        HGDIOBJ old = SelectObject(memory, small);
        int drawn = StretchDIBits(memory, 0, 0, 4, 4, 0, 0, 8192, 8192, dib.data() + sizeof h + 8,
                                  reinterpret_cast<const BITMAPINFO *>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
        if (!outOfMemory(drawn == 0)) failed |= 4;
        SelectObject(memory, old);
        DeleteObject(small);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        if (!outOfMemory(GetMetaFile(file.c_str()) == nullptr)) failed |= 8;
        // Records past the room: the recording fails, and so does its close.
        HDC meta = CreateMetaFile(nullptr);
        for (int i = 0; i < 4000000; ++i) LineTo(meta, i & 1023, i >> 10);
        if (!outOfMemory(CloseMetaFile(meta) == nullptr)) failed |= 16;
        // Within the room the same calls work.
        HBITMAP fits = CreateBitmap(64, 64, 1, 32, nullptr);
        if (fits == nullptr) failed |= 32;
        DeleteObject(fits);
        HDC again = CreateMetaFile(nullptr);
        LineTo(again, 5, 5);
        HMETAFILE mf = CloseMetaFile(again);
        if (mf == nullptr) failed |= 64;
        DeleteMetaFile(mf);
        return failed;
      },
      &signal);
  EXPECT_EQ(signal, 0) << "the child died of a signal";
  EXPECT_EQ(code, 0);
#endif
}

}  // namespace
}  // namespace zrtest
