// zrmath32's process attach and detach, its instance and context tables,
// the reporter and the exports.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "mtx.h"
#include "typemem/typemem.h"

namespace mtx {
namespace {

Library gLib;

// Caps on the live entries, entry 0 never used; growth is cut to them.
constexpr WORD kInstanceEntries = 208;  // 207 instances
constexpr WORD kContextEntries = 211;   // 210 contexts
constexpr WORD kGrowth = 20;
// The tables live in the memory module: at their caps this build's
// records take more than the 64 KB a local block may hold.
template <typename T>
bool AllocTable(T *&table, WORD &count) {
  table = static_cast<T *>(TypeMgrAlloc(kGrowth * sizeof(T)));
  if (table == nullptr) return false;
  memset(static_cast<void *>(table), 0, kGrowth * sizeof(T));
  count = kGrowth;
  return true;
}

template <typename T>
void FreeTable(T *&table, WORD &count) {
  if (table) TypeMgrFree(table);
  table = nullptr;
  count = 0;
}

// Grows a table by 20 entries, or to its cap; false when at the cap or out
// of memory, the table kept as it was.
template <typename T>
bool GrowTable(T *&table, WORD &count, WORD cap) {
  if (table == nullptr || count >= cap) return false;
  WORD grown = static_cast<WORD>(count + kGrowth > cap ? cap : count + kGrowth);
  T *moved = static_cast<T *>(TypeMgrRealloc(table, grown * sizeof(T)));
  if (moved == nullptr) return false;
  table = moved;
  memset(static_cast<void *>(table + count), 0, (grown - count) * sizeof(T));
  count = grown;
  return true;
}

WORD IndexOf(MTX_HANDLE handle) { return LOWORD(handle); }

MtxInstance *FindInstance(MTX_HANDLE handle) {
  WORD index = IndexOf(handle);
  if (index == 0 || index >= gLib.instanceCount || gLib.instanceTable == nullptr) return nullptr;
  MtxInstance &e = gLib.instanceTable[index];
  if (!e.inUse || e.reuse != HIWORD(handle)) return nullptr;
  return &e;
}

void CopyBounded(char *destination, size_t size, const char *text) {
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) memcpy(destination, text, n);
  destination[n] = '\0';
}

// Frees the contexts of an instance; the number freed, or -1 without a table.
int CloseContextsOf(MTX_HANDLE handle) {
  if (gLib.contextTable == nullptr) return -1;
  int closed = 0;
  for (WORD i = 1; i < gLib.contextCount; ++i) {
    MtxContext &e = gLib.contextTable[i];
    if (e.zdc != nullptr && e.instance == handle) {
      memset(static_cast<void *>(&e), 0, sizeof e);
      ++closed;
    }
  }
  return closed;
}

// Closes an instance: its contexts with a note for each, then its entry.
// Answers 1 when none was open.
int CloseInstance(MTX_HANDLE handle) {
  int closed = CloseContextsOf(handle);
  if (closed < 0) Report(handle, "mtxcom", 210, kMsgNoTable, nullptr, 0x8001);
  for (int i = 0; i < closed; ++i) Report(handle, "mtxcom", 214, kMsgNotClosed, nullptr, 4);
  // The host may have closed it from inside its callback.
  MtxInstance *e = FindInstance(handle);
  if (e != nullptr) {
    WORD reuse = static_cast<WORD>(e->reuse + 1);
    memset(static_cast<void *>(e), 0, sizeof *e);
    e->reuse = reuse;
    --gLib.instances;
  }
  return closed == 0 ? 1 : 0;
}

void FreeTables() {
  FreeTable(gLib.instanceTable, gLib.instanceCount);
  FreeTable(gLib.contextTable, gLib.contextCount);
  gLib.instances = 0;
}

bool LoadMarkup(HINSTANCE module) {
  MarkupChars &m = gLib.markup;
  char *chars[] = {&m.open, &m.close, &m.escape, &m.space, &m.quote, &m.cr, &m.lf, &m.tab};
  char one[4];
  for (UINT i = 0; i < 8; ++i) {
    if (LoadString(module, 1101 + i, one, sizeof one) == 0) return false;
    *chars[i] = one[0];
  }
  memset(m.keywords, 0, sizeof m.keywords);
  for (UINT k = 1; k <= kKeywords; ++k)
    if (LoadString(module, 1109 + k, m.keywords[k], kKeywordSize) == 0) return false;
  return LoadString(module, 1100, m.set, sizeof m.set) > 0;
}

int Attach(HINSTANCE module) {
  DWORD v = GetVersion();
  gLib = Library{};
  gLib.module = module;
  gLib.osVersion = static_cast<WORD>((LOBYTE(v) << 8) | HIBYTE(LOWORD(v)));
  if (LoadString(module, 1001, gLib.internalName, sizeof gLib.internalName) == 0) return 0;
  if (!AllocTable(gLib.instanceTable, gLib.instanceCount) || !AllocTable(gLib.contextTable, gLib.contextCount) ||
      !LoadMarkup(module)) {
    FreeTables();
    return 0;
  }
  return 1;
}

void Detach() {
  if (gLib.detached) return;
  gLib.detached = true;
  // Windows 3.0x closes nothing; the tables go in any case.
  if (gLib.osVersion >= 0x030A || gLib.osVersion < 0x0300) {
    for (WORD i = 1; i < gLib.instanceCount && gLib.instanceTable; ++i) {
      MtxInstance &e = gLib.instanceTable[i];
      if (e.inUse) CloseInstance(MAKELONG(i, e.reuse));
    }
  }
  FreeTables();
}

// The context of a ZDC, made when it has none; its index, or 0 (reported).
WORD GetContext(MTX_HANDLE handle, MTX_ZDC zdc) {
  if (zdc != nullptr && gLib.contextTable != nullptr) {
    for (WORD i = 1; i < gLib.contextCount; ++i)
      if (gLib.contextTable[i].zdc == zdc) return i;
  }
  MtxInstance *instance = FindInstance(handle);
  if (zdc == nullptr || instance == nullptr || gLib.contextTable == nullptr) {
    Report(handle, "mtxcom", 260, kMsgBadContext, nullptr, 0x8001);
    return 0;
  }
  WORD index = 0;
  for (WORD i = 1; i < gLib.contextCount && index == 0; ++i)
    if (gLib.contextTable[i].zdc == nullptr) index = i;
  if (index == 0) {
    WORD before = gLib.contextCount;
    if (!GrowTable(gLib.contextTable, gLib.contextCount, kContextEntries)) {
      Report(handle, "mtxcom", 270, kMsgNoMemory, nullptr, 0x8001);
      return 0;
    }
    index = before;
  }
  MtxContext &c = gLib.contextTable[index];
  memset(static_cast<void *>(&c), 0, sizeof c);
  c.zdc = zdc;
  c.instance = handle;
  c.table = instance->table;
  c.tabWidth = 10.0f;
  return index;
}

// A working copy of the context for one call: a report may reach a host
// that closes the context, or the library, from inside its callback.
bool Enter(MTX_HANDLE handle, MTX_ZDC zdc, MtxContext *c) {
  WORD index = GetContext(handle, zdc);
  if (index == 0) return false;
  *c = gLib.contextTable[index];
  BindSlots(c->table, &c->ima);
  c->depth = 0;
  c->memo = nullptr;
  return true;
}

bool IsMarkup(const char *text) { return strpbrk(text, gLib.markup.set) != nullptr; }

const char *ErrorText(char *buffer, int size) {
  if (LoadString(gLib.module, 1006, buffer, size) == 0) CopyBounded(buffer, size, "*** Math Text Error ***");
  return buffer;
}

// Boxes cross between the y-up world and the frame by reflection.
void Reflect(const float in[4], float out[4]) {
  float y0 = in[1], y1 = in[3];
  out[0] = in[0];
  out[1] = -y1;
  out[2] = in[2];
  out[3] = -y0;
}

bool Refused(MTX_HANDLE handle, const void *a, const void *b) {
  if (a != nullptr && b != nullptr) return false;
  Report(handle, "mtxcom", 300, kMsgBadInfo, nullptr, 0x8001);
  return true;
}

}  // namespace

Library &Lib() { return gLib; }

bool BindSlots(const IMA_TABLE *t, Slots *s) {
  memset(s, 0, sizeof *s);
  if (t == nullptr) return false;
  s->push = reinterpret_cast<MtxZdcProc>(t->pushZDC);
  s->pop = reinterpret_cast<MtxZdcProc>(t->popZDC);
  s->getMatrix = reinterpret_cast<MtxGetMatrixProc>(t->getMatrix);
  s->setColor = reinterpret_cast<MtxSetDwordProc>(t->setTextColor);
  s->getColor = reinterpret_cast<MtxGetDwordProc>(t->getTextColor);
  s->setFace = reinterpret_cast<MtxSetTextProc>(t->setFaceName);
  s->setStyle = reinterpret_cast<MtxSetWordProc>(t->setTextStyle);
  // The getters answer their word sign-extended; the library reads the word.
  s->getStyle = reinterpret_cast<MtxGetWordProc>(reinterpret_cast<ImaProc>(t->getTextStyle));
  s->setPitchFamily = reinterpret_cast<MtxSetWordProc>(t->setPitchFamily);
  s->setHeight = reinterpret_cast<MtxSetFloatProc>(t->setTextHeight);
  s->getHeight = reinterpret_cast<MtxGetFloatProc>(t->getTextHeight);
  s->setAlign = reinterpret_cast<MtxSetWordProc>(t->setTextAlign);
  s->getAlign = reinterpret_cast<MtxGetWordProc>(reinterpret_cast<ImaProc>(t->getTextAlign));
  s->getFontMetrics = reinterpret_cast<ImaGetFontMetricsProc>(t->getFontMetrics);
  s->textOut = reinterpret_cast<MtxTextOutSlot>(t->textOut);
  s->getSize = reinterpret_cast<MtxMeasureSlot>(t->getTextSize);
  s->getBox = reinterpret_cast<MtxMeasureSlot>(t->getTextBox);
  const void *all[] = {
      (void *)s->push,      (void *)s->pop,      (void *)s->getMatrix, (void *)s->setColor,       (void *)s->getColor,
      (void *)s->setFace,   (void *)s->setStyle, (void *)s->getStyle,  (void *)s->setPitchFamily, (void *)s->setHeight,
      (void *)s->getHeight, (void *)s->setAlign, (void *)s->getAlign,  (void *)s->getFontMetrics, (void *)s->textOut,
      (void *)s->getSize,   (void *)s->getBox};
  for (const void *p : all)
    if (p == nullptr) return false;
  return true;
}

int Report(MTX_HANDLE handle, const char *sourceModule, int line, UINT id, const char *text, WORD flags) {
  if (handle == 0) return (flags & ZRMSG_STOP) ? 0 : 1;
  MtxInstance *instance = FindInstance(handle);
  if (instance == nullptr) return 0;
  MessageCallback callback = instance->callback;
  if (callback == nullptr) return (flags & ZRMSG_STOP) ? 0 : 1;
  MessageRecord record;
  memset(&record, 0, sizeof record);
  record.flags = flags;
  record.id = static_cast<WORD>(id);
  int answer = callback(&record);
  if (answer == ZRMSG_WANTTEXT) {
    char loaded[80];
    char help[256];
    if (text == nullptr) {
      if (id == 0 || LoadString(gLib.module, id, loaded, sizeof loaded) == 0) loaded[0] = '\0';
      text = loaded;
    }
    bool hasHelp = LoadString(gLib.module, 1005, help, sizeof help) > 0;
    memset(&record, 0, sizeof record);
    record.flags = static_cast<WORD>(flags | ZRMSG_TEXT);
    record.id = static_cast<WORD>(id);
    record.module = gLib.module;
    record.internalName = gLib.internalName;
    record.sourceModule = sourceModule;
    record.line = line;
    record.text = text;
    record.helpFile = hasHelp ? help : nullptr;
    answer = callback(&record);
  }
  return (answer == ZRMSG_NO || (flags & ZRMSG_STOP)) ? 0 : 1;
}

}  // namespace mtx

using namespace mtx;

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return Attach(module);
  if (reason == DLL_PROCESS_DETACH) Detach();
  return TRUE;
}

ZR_EXPORT int WINAPI _WEP(int) {
  Detach();
  return 1;
}

ZR_EXPORT int WINAPI MTX_INFO(MTX_INFOREC *info) {
  if (info == nullptr) return 0;
  info->versionGiven = MTX_VERSION;
  if (info->versionAsked != MTX_VERSION) return 0;
  if ((info->flags & MTX_INFO_NAME) && LoadString(gLib.module, 1000, info->name, sizeof info->name) == 0) return 0;
  return 1;
}

ZR_EXPORT MTX_HANDLE WINAPI MTX_INIT(const CallerInfo *caller, const IMA_TABLE *table) {
  Slots slots;
  if (gLib.instanceTable == nullptr || caller == nullptr || !BindSlots(table, &slots)) return 0;
  WORD index = 0;
  for (WORD i = 1; i < gLib.instanceCount && index == 0; ++i)
    if (!gLib.instanceTable[i].inUse) index = i;
  if (index == 0) {
    WORD before = gLib.instanceCount;
    if (!GrowTable(gLib.instanceTable, gLib.instanceCount, kInstanceEntries)) return 0;
    index = before;
  }
  MtxInstance &e = gLib.instanceTable[index];
  e.inUse = 1;
  e.callerValue = caller->callerValue;
  CopyBounded(e.appName, sizeof e.appName, caller->appName);
  CopyBounded(e.profilePath, sizeof e.profilePath, caller->profilePath);
  e.callback = caller->callback;
  e.component = 0;
  e.componentClass = 0;
  e.callerVersion = caller->version;
  e.table = table;
  ++gLib.instances;
  const MTX_HANDLE handle = MAKELONG(index, e.reuse);
  char path[260];
  if (GetModuleFileName(gLib.module, path, sizeof path) == 0) path[0] = '\0';
  char text[300];
  snprintf(text, sizeof text, "Version: %s\r\n%s", "1.08", path);
  Report(handle, "mtxcom", 120, 0, text, 4);
  return handle;
}

ZR_EXPORT int WINAPI MTX_DONE(MTX_HANDLE handle) {
  if (FindInstance(handle) == nullptr) return 0;
  int result = CloseInstance(handle);
  if (gLib.instances <= 0) FreeTables();
  return result;
}

ZR_EXPORT int WINAPI MTX_CLOSECONTEXT(MTX_HANDLE, MTX_ZDC zdc) {
  if (zdc == nullptr || gLib.contextTable == nullptr) return 0;
  for (WORD i = 1; i < gLib.contextCount; ++i) {
    MtxContext &e = gLib.contextTable[i];
    if (e.zdc == zdc) {
      memset(static_cast<void *>(&e), 0, sizeof e);
      return 1;
    }
  }
  return 0;
}

ZR_EXPORT int WINAPI MTX_SETTABSTOPS(MTX_HANDLE handle, MTX_ZDC zdc, int count, const float *stops) {
  WORD index = GetContext(handle, zdc);
  if (index == 0) return 0;
  if (count != 1) {
    gLib.contextTable[index].tabWidth = 10.0f;
    return 1;
  }
  // A width must be positive and finite; a refused one keeps the old.
  if (stops == nullptr || !(stops[0] > 0) || !isfinite(stops[0])) return 0;
  gLib.contextTable[index].tabWidth = stops[0];
  return 1;
}

ZR_EXPORT int WINAPI MTX_TEXTOUT(MTX_HANDLE handle, MTX_ZDC zdc, float x, float y, const char *text, const float *box) {
  MtxContext c;
  if (!Enter(handle, zdc, &c)) return 0;
  if (Refused(c.instance, text, text)) return 0;
  const float point[2] = {x, y};
  if (!IsMarkup(text)) return c.ima.textOut(zdc, point, text);
  c.start = c.pos = text;
  c.pointX = x;
  c.pointY = y;
  // The bounds, the measure and the draw pass over each line measure the
  // same runs in the same text state.
  RunMemo memo;
  c.memo = &memo;
  SetTabStep(c);
  ResetLine(c);  // the mirror flag, for the given box
  float given[4];
  const float *boxInFrame = nullptr;
  if (box != nullptr && (box[0] != 0 || box[1] != 0 || box[2] != 0 || box[3] != 0)) {
    if (c.mirror)
      Reflect(box, given);
    else
      memcpy(given, box, sizeof given);
    boxInFrame = given;
  }
  if (LayOut(c, boxInFrame) == kCodeDone) return 1;
  char error[80];
  return c.ima.textOut(zdc, point, ErrorText(error, sizeof error));
}

ZR_EXPORT int WINAPI MTX_GETTEXTBOUNDS(MTX_HANDLE handle, MTX_ZDC zdc, const char *text, float *out) {
  MtxContext c;
  if (!Enter(handle, zdc, &c)) return 0;
  if (Refused(c.instance, text, out)) return 0;
  if (!IsMarkup(text)) return c.ima.getBox(zdc, text, out);
  c.start = c.pos = text;
  SetTabStep(c);
  float box[4];
  if (ComputeBounds(c, false, box) != kCodeDone) {
    char error[80];
    return c.ima.getBox(zdc, ErrorText(error, sizeof error), out);
  }
  if (c.mirror)
    Reflect(box, out);
  else
    memcpy(out, box, sizeof box);
  return 1;
}

ZR_EXPORT int WINAPI MTX_GETTEXTEXTENT(MTX_HANDLE handle, MTX_ZDC zdc, const char *text, float *out) {
  MtxContext c;
  if (!Enter(handle, zdc, &c)) return 0;
  if (Refused(c.instance, text, out)) return 0;
  if (!IsMarkup(text)) return c.ima.getSize(zdc, text, out);
  c.start = c.pos = text;
  SetTabStep(c);
  float size[2];
  if (FirstLineExtent(c, size) != kCodeDone) {
    char error[80];
    return c.ima.getSize(zdc, ErrorText(error, sizeof error), out);
  }
  out[0] = size[0];
  out[1] = size[1];
  return 1;
}
