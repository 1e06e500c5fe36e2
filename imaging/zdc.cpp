// Device contexts: the five creators and their processor binding,
// destruction, push and pop, the user words, the device queries and the
// point list.

#include <string.h>

#include <map>

#include "imaging.h"
#include "zrmem/zrmem.h"

namespace ima {
namespace {

// The live device contexts by their keys; keys are never reused.
std::map<uintptr_t, Zdc *> &Live() {
  static std::map<uintptr_t, Zdc *> live;
  return live;
}
uintptr_t gNextKey = 0x5A0001;
// The record last found: drawing sends many calls in a row to one device
// context. Keys are never reused, so a key seen again is the same record.
uintptr_t gLastKey = 0;
Zdc *gLastZdc = nullptr;

void Free(Zdc *zdc) {
  Live().erase(zdc->key);
  if (gLastZdc == zdc) {
    gLastKey = 0;
    gLastZdc = nullptr;
  }
  zdc->magic = 0;
  LocalFree(zdc);
}

// Frees a record whose processor call never happened or failed.
void Discard(Zdc *zdc) {
  ImaInstance *instance = zdc->instance;
  int index = zdc->processor;
  Free(zdc);
  DetachOP(instance, index);
  UnloadOP(instance, index);
}

// The creator's common steps around the processor's creator `Slot`,
// called through the list entry's table once AllocZDC has loaded it.
template <auto Slot, typename Call>
IMA_ZDC Create(int index, DWORD extra, int kind, Call call) {
  Zdc *zdc = AllocZDC(index, extra);
  if (zdc == nullptr) return nullptr;
  auto creator = zdc->instance->processors[index].table.*Slot;
  if (creator == nullptr) {
    IMA_REPORT(ZRMSG_INTERNALWARN, kMsgNullSlot);
    Discard(zdc);
    return nullptr;
  }
  HODC odc = call(zdc, creator);
  if (odc == nullptr) {
    Discard(zdc);
    return nullptr;
  }
  zdc->odc = odc;
  if (!InitTextState(zdc)) {
    ImaDestroyZDC(HandleOf(zdc));
    return nullptr;
  }
  zdc->kind = kind;
  return HandleOf(zdc);
}

// Checks an access of `width` bytes at `offset` of the extra bytes.
BYTE *UserBytes(const void *handle, DWORD offset, DWORD width, int line) {
  Zdc *zdc = CheckZdc(handle, line);
  if (zdc == nullptr) return nullptr;
  if (static_cast<uint64_t>(offset) + width > zdc->extraBytes) {
    ReportAt(__FILE_NAME__, line, ZRMSG_INTERNALERROR, kMsgInternal);
    return nullptr;
  }
  return zdc->Extra() + offset;
}

}  // namespace

bool ZdcSizeFits(DWORD extra) { return sizeof(Zdc) + static_cast<uint64_t>(extra) < kRecordLimit; }

Zdc *CheckZdc(const void *handle, int line) {
  const auto key = reinterpret_cast<uintptr_t>(handle);
  if (key != 0 && key == gLastKey && gLastZdc->magic == kZdcMagic) return gLastZdc;
  auto found = Live().find(key);
  if (found == Live().end() || found->second->magic != kZdcMagic) {
    ReportAt(__FILE_NAME__, line, ZRMSG_INTERNALERROR, kMsgInternal);
    return nullptr;
  }
  gLastKey = key;
  gLastZdc = found->second;
  return found->second;
}

Zdc *AllocZDC(int index, DWORD extra) {
  ImaInstance *instance = CurrentInstance();
  if (instance == nullptr) {
    IMA_INTERNAL();
    return nullptr;
  }
  if (!ZdcSizeFits(extra)) return nullptr;
  if (!LoadOP(instance, index)) return nullptr;
  auto *zdc = static_cast<Zdc *>(LocalAlloc(LPTR, sizeof(Zdc) + extra));
  if (zdc == nullptr) {
    IMA_REPORT(ZRMSG_INTERNALERROR, kMsgLocalMemory);
    UnloadOP(instance, index);
    return nullptr;
  }
  zdc->table = instance->processors[index].table;
  void *opInstance = AttachOP(instance, index);
  if (opInstance == nullptr) {
    UnloadOP(instance, index);
    LocalFree(zdc);
    return nullptr;
  }
  zdc->magic = kZdcMagic;
  zdc->instance = instance;
  zdc->processor = index;
  zdc->opInstance = opInstance;
  zdc->lineStyleScale = 1.0f;
  zdc->lineEndSize = 1.0f;
  zdc->extraBytes = extra;
  zdc->dash.x = zdc->dash.y = 0x7FFFFFFF;
  ImaIdentity3D(zdc->matrix);
  zdc->key = gNextKey++;
  Live()[zdc->key] = zdc;
  return zdc;
}

void DestroyInstanceZdcs(ImaInstance *instance) {
  for (;;) {
    Zdc *found = nullptr;
    for (auto &[key, zdc] : Live())
      if (zdc->instance == instance) {
        found = zdc;
        break;
      }
    if (found == nullptr) return;
    ImaDestroyZDC(HandleOf(found));
  }
}

int NextPointCapacity(int capacity) {
  if (capacity >= kPointLimit) return 0;
  return capacity > kPointLimit - kPointGrowth ? kPointLimit : capacity + kPointGrowth;
}

int AddZDCPoint(Zdc *zdc, int32_t a, int32_t b) {
  if (zdc->pointCount >= zdc->pointCapacity) {
    int capacity = NextPointCapacity(zdc->pointCapacity);
    if (capacity == 0) {
      IMA_REPORT(ZRMSG_INTERNALWARN, kMsgTooManyPoints);
      return 0;
    }
    DWORD bytes = static_cast<DWORD>(static_cast<uint64_t>(capacity) * sizeof(ZdcPoint));
    void *grown = zdc->points ? MemRealloc(zdc->points, bytes) : MemAlloc(bytes);
    if (grown == nullptr) {
      IMA_REPORT(ZRMSG_INTERNALWARN, kMsgGlobalMemory);
      return 0;
    }
    zdc->points = static_cast<ZdcPoint *>(grown);
    zdc->pointCapacity = capacity;
  }
  zdc->points[zdc->pointCount++] = ZdcPoint{a, b};
  return 1;
}

bool CopyClipChain(const ClipNode *chain, ClipNode **copy) {
  *copy = nullptr;
  ClipNode **tail = copy;
  for (const ClipNode *node = chain; node; node = node->next) {
    auto *twin = static_cast<ClipNode *>(MemDup(const_cast<ClipNode *>(node)));
    if (twin == nullptr) {
      FreeClipChain(*copy);
      *copy = nullptr;
      return false;
    }
    twin->next = nullptr;
    *tail = twin;
    tail = &twin->next;
  }
  return true;
}

void FreeClipChain(ClipNode *chain) {
  while (chain) {
    ClipNode *next = chain->next;
    MemFree(chain);
    chain = next;
  }
}

}  // namespace ima

using namespace ima;

extern "C" {

IMA_ZDC WINAPI ImaCreatePaintZDC(HWND window, int index, DWORD extra) {
  return Create<&ZRO_TABLE::createBeginPaintODC>(index, extra, kZdcWindow, [&](Zdc *zdc, auto creator) {
    return creator(zdc->opInstance, window, &kImaTable, &zdc->table);
  });
}

IMA_ZDC WINAPI ImaCreateWindowZDC(HWND window, int index, DWORD extra) {
  return Create<&ZRO_TABLE::createWindowODC>(index, extra, kZdcWindow, [&](Zdc *zdc, auto creator) {
    return creator(zdc->opInstance, window, &kImaTable, &zdc->table);
  });
}

IMA_ZDC WINAPI ImaCreatePrinterZDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE *settings, int index,
                                   DWORD extra) {
  return Create<&ZRO_TABLE::createPrinterODC>(index, extra, kZdcPrinter, [&](Zdc *zdc, auto creator) {
    return creator(zdc->opInstance, driver, device, output, settings, &kImaTable, &zdc->table);
  });
}

IMA_ZDC WINAPI ImaCreateMetafileZDC(int index, DWORD extra) {
  return Create<&ZRO_TABLE::createMetafileODC>(index, extra, kZdcMetafile, [&](Zdc *zdc, auto creator) {
    return creator(zdc->opInstance, &kImaTable, &zdc->table);
  });
}

IMA_ZDC WINAPI ImaCreateBitmapZDC(IMA_ZDC other, int index, DWORD extra) {
  return Create<&ZRO_TABLE::createBitmapODC>(index, extra, kZdcBitmap, [&](Zdc *zdc, auto creator) -> HODC {
    // Another processor's output would be a foreign record to this one.
    Zdc *compatible = CheckZdc(other, __LINE__);
    if (compatible == nullptr) return nullptr;
    if (compatible->processor != index || compatible->instance != zdc->instance) {
      IMA_INTERNAL();
      return nullptr;
    }
    return creator(zdc->opInstance, compatible->odc, &kImaTable, &zdc->table);
  });
}

IMA_ZDC WINAPI ImaCreateFileZDC(LPCSTR file, ExportParams *request, int index, DWORD extra) {
  return Create<&ZRO_TABLE::createExportODC>(index, extra, kZdcFile, [&](Zdc *zdc, auto creator) -> HODC {
    if (request == nullptr) {
      IMA_INTERNAL();
      return nullptr;
    }
    request->zdc = HandleOf(zdc);
    return creator(zdc->opInstance, file, request, &kImaTable, &zdc->table);
  });
}

LONG_PTR WINAPI ImaDestroyZDC(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  while (zdc->pushed) {
    IMA_REPORT(ZRMSG_FAILURE, 0, "ZDC not popped");
    ImaPopZDC(handle);
  }
  FreeClipChain(zdc->clip);
  zdc->clip = nullptr;
  if (zdc->points) MemFree(zdc->points);
  zdc->points = nullptr;
  zdc->pointCount = zdc->pointCapacity = 0;
  ReleaseFont(zdc);
  LONG_PTR result = 1;
  if (zdc->odc) result = CallOP<&ZRO_TABLE::deleteODC>(zdc, zdc->odc);
  Discard(zdc);
  return result;
}

WORD WINAPI ImaSetUserWord(IMA_ZDC zdc, DWORD offset, WORD value) {
  BYTE *at = UserBytes(zdc, offset, 2, __LINE__);
  if (at == nullptr) return 0;
  WORD previous;
  memcpy(&previous, at, 2);
  memcpy(at, &value, 2);
  return previous;
}

WORD WINAPI ImaGetUserWord(IMA_ZDC zdc, DWORD offset) {
  BYTE *at = UserBytes(zdc, offset, 2, __LINE__);
  if (at == nullptr) return 0;
  WORD value;
  memcpy(&value, at, 2);
  return value;
}

DWORD WINAPI ImaSetUserLong(IMA_ZDC zdc, DWORD offset, DWORD value) {
  BYTE *at = UserBytes(zdc, offset, 4, __LINE__);
  if (at == nullptr) return 0;
  DWORD previous;
  memcpy(&previous, at, 4);
  memcpy(at, &value, 4);
  return previous;
}

DWORD WINAPI ImaGetUserLong(IMA_ZDC zdc, DWORD offset) {
  BYTE *at = UserBytes(zdc, offset, 4, __LINE__);
  if (at == nullptr) return 0;
  DWORD value;
  memcpy(&value, at, 4);
  return value;
}

LONG WINAPI ImaGetDeviceCaps(IMA_ZDC handle, int index) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? CallOP<&ZRO_TABLE::getOutputCaps>(zdc, zdc->odc, index) : 0;
}

HDC WINAPI ImaGetDeviceHandle(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? CallOP<&ZRO_TABLE::getDC>(zdc, zdc->odc) : nullptr;
}

int WINAPI ImaPushZDC(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (!CallOP<&ZRO_TABLE::pushODC>(zdc, zdc->odc)) return 0;
  // Every failure after the processor's push undoes it.
  auto undo = [&](Zdc *copy) {
    if (copy) {
      FreeClipChain(copy->clip);
      LocalFree(copy);
    }
    CallOP<&ZRO_TABLE::popODC>(zdc, zdc->odc);
    return 0;
  };
  // Not zeroed: the whole record is copied over it at once.
  auto *copy = static_cast<Zdc *>(LocalAlloc(LMEM_FIXED, sizeof(Zdc)));
  if (copy == nullptr) {
    IMA_REPORT(ZRMSG_INTERNALERROR, kMsgLocalMemory);
    return undo(nullptr);
  }
  memcpy(copy, zdc, sizeof(Zdc));
  copy->points = nullptr;
  copy->pointCount = copy->pointCapacity = 0;
  // The saved state owns a chain of its own, so a clip set in between
  // cannot free what the pop restores.
  if (!CopyClipChain(zdc->clip, &copy->clip)) {
    IMA_REPORT(ZRMSG_INTERNALERROR, kMsgGlobalMemory);
    copy->clip = nullptr;
    return undo(copy);
  }
  // A font never realised has no context to keep; the live record opens
  // its own when its text is realised.
  if (zdc->text.fontContext) {
    const ZRT_TABLE &t = G().typeTable;
    void *context = t.openFontContext ? t.openFontContext(zdc->instance->typeInstance, &zdc->text.request) : nullptr;
    if (context == nullptr) return undo(copy);
    zdc->text.fontContext = context;
  }
  zdc->pushed = copy;
  return 1;
}

int WINAPI ImaPopZDC(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  Zdc *copy = zdc->pushed;
  if (copy == nullptr) {
    IMA_INTERNAL();
    return 0;
  }
  ReleaseFont(zdc);
  FreeClipChain(zdc->clip);
  // The point list stays with the live record.
  ZdcPoint *points = zdc->points;
  int count = zdc->pointCount, capacity = zdc->pointCapacity;
  memcpy(zdc, copy, sizeof(Zdc));
  zdc->points = points;
  zdc->pointCount = count;
  zdc->pointCapacity = capacity;
  LocalFree(copy);
  return CallOP<&ZRO_TABLE::popODC>(zdc, zdc->odc) ? 1 : 0;
}

int WINAPI ImaGetZDCKind(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? zdc->kind : 0;
}

}  // extern "C"
