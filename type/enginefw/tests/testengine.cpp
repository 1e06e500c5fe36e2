// A test font engine on the font-engine frame (see testengine.h).

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "enginefw.h"
#include "glyph/glyph.h"
#include "testengine.h"
#include "win/resource.h"

#ifndef ZFETEST_NAME
#define ZFETEST_NAME "ZFETESTA"
#endif

namespace {

struct TestFace {
  char name[32];
  WORD style;
  WORD pitchFamily;
};

int gCalls[kCallCount];

int Switch(const char *key) { return static_cast<int>(GetProfileInt(ZFETEST_NAME, key, 0)); }
TestFace *FaceAt(WORD i) { return static_cast<TestFace *>(Faces().records) + i; }

int BuildFaceList(CallerInstance *) {
  ++gCalls[kCallBuild];
  std::vector<TestFace> faces;
  for (int i = 0; i < 8; ++i) {
    char key[8], value[80];
    snprintf(key, sizeof key, "Face%d", i);
    if (GetProfileString(ZFETEST_NAME, key, "", value, sizeof value) == 0) continue;
    TestFace f{};
    char *comma = strchr(value, ',');
    if (comma == nullptr) continue;
    *comma = '\0';
    CopyBounded(f.name, sizeof f.name, value);
    char *end = nullptr;
    f.style = static_cast<WORD>(strtoul(comma + 1, &end, 0));
    f.pitchFamily = static_cast<WORD>(end && *end == ',' ? strtoul(end + 1, nullptr, 0) : 0);
    faces.push_back(f);
  }
  if (faces.empty()) faces = {{"Alpha", 0xD104, 0x22}, {"Beta", 0x6004, 0x22}};
  // Many faces: "Many<i>".
  if (int many = Switch("ManyFaces"); many > 0) {
    faces.assign(static_cast<size_t>(many), TestFace{});
    for (size_t i = 0; i < faces.size(); ++i) {
      snprintf(faces[i].name, sizeof faces[i].name, "Many%zu", i);
      faces[i].style = 0xD104;
      faces[i].pitchFamily = 0x22;
    }
  }
  Faces().records = FrameAlloc(static_cast<DWORD>(faces.size() * sizeof(TestFace)));
  if (Faces().records == nullptr) return 0;
  memcpy(Faces().records, faces.data(), faces.size() * sizeof(TestFace));
  Faces().count = static_cast<WORD>(faces.size());
  return 1;
}

void FillTypeface(WORD i, TypefaceRecord *r) {
  memcpy(r->name, FaceAt(i)->name, sizeof r->name);
  r->style = FaceAt(i)->style;
  r->pitchFamily = FaceAt(i)->pitchFamily;
  r->aspect = 2.0f;
  r->faceIndex = i;
}

DWORD FontMetricsOf(CallerInstance *, WORD face, void *buffer) {
  ++gCalls[kCallMetrics];
  WORD pairs = static_cast<WORD>(Switch("Pairs"));
  DWORD size = ZrMetricsReplySize(pairs);
  if (buffer == nullptr) return size;
  FontMetrics m{};
  LONG *ints = &m.emSize;
  for (int i = 0; i < 14; ++i) ints[i] = 100 * (i + 1) + face;
  m.emSize = 1000 + face;
  m.defaultChar = 'x';
  m.breakChar = '-';
  m.pairCount = pairs;
  for (int c = 0; c < 256; ++c) m.widths[c] = 10 * c + face;
  m.widths[255] = 70000 + face;
  memcpy(buffer, &m, sizeof m);
  BYTE *p = static_cast<BYTE *>(buffer) + sizeof m;
  for (DWORD i = 0; i < 8u * pairs; ++i) p[i] = static_cast<BYTE>(i + 1);
  return 1;
}

int CharMetricsOf(CallerInstance *, WORD, WORD code, CharMetrics *m) {
  *m = CharMetrics{code, static_cast<DWORD>(code + 1), -code, 2 * code, 3 * code};
  return 1;
}

EngineContext *Open(CallerInstance *instance, const FontRequest *request) {
  ++gCalls[kCallOpen];
  if (request->typeface >= Faces().count) return nullptr;
  auto *c = static_cast<EngineContext *>(FrameAlloc(sizeof(EngineContext)));
  if (c) InitEngineContext(c, instance, request);
  return c;
}

void Close(EngineContext *c) {
  ++gCalls[kCallClose];
  FrameFree(c);
}

bool Fails(WORD code) { return GetProfileInt(ZFETEST_NAME, "FailCode", -1) == static_cast<UINT>(code); }

DWORD Bitmap(EngineContext *c, WORD code, void *buffer) {
  ++gCalls[buffer ? kCallBitmapData : kCallBitmapSize];
  if (Fails(code)) return 0;
  DWORD w = static_cast<DWORD>(c->width > 0 ? c->width : 1), h = static_cast<DWORD>(c->height);
  unsigned long long size = ZrGlyphBitmapReportedSize(w, h);
  if (buffer) {
    if (!InitGlyphBitmap(buffer, size, w, h, 0, 0)) return 0;
    SetGlyphPixel(buffer, code % w, 0);
  }
  return ZrGlyphResult(size);
}

DWORD Outline(EngineContext *c, WORD code, void *buffer) {
  ++gCalls[buffer ? kCallOutlineData : kCallOutlineSize];
  if (Fails(code)) return 0;
  OutlinePath path;
  for (int i = 0; i < 2 + code % 5; ++i) path.push_back({static_cast<float>(code), static_cast<float>(i + c->face)});
  std::vector<OutlinePath> paths = {path};
  return DeliverGlyphOutline(paths, LayoutOfStyle(FaceAt(c->face)->style), buffer);
}

WORD Find(CallerInstance *, const char *) { return ZRT_NOMATCH; }

void FreeFaces() { FrameFree(Faces().records); }

int FillModuleInfo(ModuleInfo *info, void *table) {
  if (Switch("Refuse")) return 0;
  int result = DefaultFillModuleInfo(info, table);
  // Binds with a table of the instance slots only.
  if (result && table && Switch("NoSlots")) {
    ZFE_TABLE *t = static_cast<ZFE_TABLE *>(table);
    memset(&t->getTypefaces, 0, sizeof *t - offsetof(ZFE_TABLE, getTypefaces));
  }
  return result;
}
int InitInstance(CallerInstance *instance) {
  if (Switch("NoInstance")) return 0;
  ReportModuleVersion(instance, "9.99");
  return 1;
}
// Tells the host which instance closes, so that the order shows.
int CloseInstance(CallerInstance *instance) {
  EngineCloseInstance(instance);
  char text[80];
  snprintf(text, sizeof text, "Closing %s", instance->appName);
  ReportToCaller(instance, "testinter", __LINE__, 0, text, ZRMSG_INFO);
  return Switch("FailDestroy") ? 0 : 1;
}

const ZrStringResource kStrings[] = {
    {1000, "Test Engine " ZFETEST_NAME},
    {1001, ZFETEST_NAME},
    {1007, "ZFETEST.HLP"},
    ZFE_ENGINE_STRINGS,
};
const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)

const FontEngine kFontEngine = {
    "ZFETEST Error", "testinter", BuildFaceList, FillTypeface, FontMetricsOf, CharMetricsOf, Open,
    Close,           Bitmap,      Outline,       Find,         FreeFaces,
};

const FrameLibrary kFrameLibrary = {
    904,           ZR_CLASS_FONTENGINE, 0,       "9.99", &kEngineTable, EngineAttach, FillModuleInfo, InitInstance,
    CloseInstance, EngineLastInstance,  nullptr,
};

ZR_EXPORT int ZfeTestCalls(int call) { return call >= 0 && call < kCallCount ? gCalls[call] : -1; }
ZR_EXPORT void ZfeTestReset() { memset(gCalls, 0, sizeof gCalls); }
