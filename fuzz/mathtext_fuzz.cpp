// Math text markup from any bytes: laid out, measured and drawn over a
// minimal imaging table whose device context counts its pushes. The first
// byte picks the alignment word and the world's orientation; the rest is
// the text. Every call must leave the pushes balanced and the alignment
// as it was.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "win/win.h"
#include "zrmath.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

struct FakeZdc {
  int depth = 0;
  WORD align = 0x0101, style = 4;
  float height = 16;
  DWORD color = 0;
  bool yUp = false;
} gZdc;

int WINAPI Push(void *) { return ++gZdc.depth < 200; }
int WINAPI Pop(void *) {
  if (--gZdc.depth < 0) abort();
  return 1;
}
int WINAPI GetMatrix(void *, float m[16]) {
  memset(m, 0, 16 * sizeof(float));
  m[0] = m[10] = m[15] = 1;
  m[5] = gZdc.yUp ? -1 : 1;
  return 1;
}
int WINAPI SetColor(void *, DWORD v) { return gZdc.color = v, 1; }
DWORD WINAPI GetColor(void *) { return gZdc.color; }
int WINAPI SetFace(void *, const char *face) { return strlen(face) < 32; }
int WINAPI SetWord(void *, WORD) { return 1; }
int WINAPI SetStyle(void *, WORD v) { return gZdc.style = v, 1; }
WORD WINAPI GetStyle(void *) { return gZdc.style; }
int WINAPI SetHeight(void *, float v) { return gZdc.height = v, 1; }
float WINAPI GetHeight(void *) { return gZdc.height; }
int WINAPI SetAlign(void *, WORD v) { return gZdc.align = v, 1; }
WORD WINAPI GetAlign(void *) { return gZdc.align; }
int WINAPI GetFontMetrics(void *, ImaFontMetrics *m) {
  memset(m, 0, sizeof *m);
  m->averageWidth = gZdc.height / 2;
  return 1;
}
int WINAPI TextOut(void *, const float *, const char *text) { return strlen(text) < 1u << 20; }
int WINAPI GetSize(void *, const char *text, float out[2]) {
  out[0] = static_cast<float>(strlen(text)) * gZdc.height / 2;
  out[1] = gZdc.height;
  return 1;
}
int WINAPI GetBox(void *, const char *text, float out[4]) {
  out[0] = 0;
  out[1] = gZdc.yUp ? -gZdc.height / 4 : -gZdc.height * 3 / 4;
  out[2] = static_cast<float>(strlen(text)) * gZdc.height / 2;
  out[3] = out[1] + gZdc.height;
  return 1;
}

int CALLBACK Callback(MessageRecord *) { return 1; }

MTX_HANDLE Instance(IMA_TABLE *table) {
  static MTX_HANDLE handle = 0;
  if (handle) return handle;
  DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
  auto *slots = reinterpret_cast<ImaProc *>(table);
  auto put = [&](int i, auto fn) { slots[i] = reinterpret_cast<ImaProc>(fn); };
  put(16, &Push);
  put(17, &Pop);
  put(18, &GetMatrix);
  put(75, &SetColor);
  put(76, &GetColor);
  put(77, &SetFace);
  put(79, &SetStyle);
  put(80, &GetStyle);
  put(81, &SetWord);
  put(83, &SetHeight);
  put(84, &GetHeight);
  put(85, &SetAlign);
  put(86, &GetAlign);
  put(87, &GetFontMetrics);
  put(88, &TextOut);
  put(91, &GetSize);
  put(92, &GetBox);
  CallerInfo caller{};
  caller.callback = &Callback;
  handle = MTX_INIT(&caller, table);
  return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static IMA_TABLE table{};
  MTX_HANDLE h = Instance(&table);
  if (h == 0 || size == 0) return 0;
  const WORD aligns[] = {0x0101, 0x0102, 0x0103, 0x0104, 0x0201, 0x0202, 0x0303, 0x0002};
  gZdc.align = aligns[data[0] & 7];
  gZdc.yUp = data[0] & 8;
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  void *zdc = &gZdc;
  const WORD align = gZdc.align;
  float box[4], extent[2];
  MTX_GETTEXTBOUNDS(h, zdc, text.c_str(), box);
  MTX_GETTEXTEXTENT(h, zdc, text.c_str(), extent);
  MTX_TEXTOUT(h, zdc, 1, 2, text.c_str(), nullptr);
  MTX_TEXTOUT(h, zdc, 1, 2, text.c_str(), box);
  if (gZdc.depth != 0 || gZdc.align != align) abort();
  return 0;
}
